#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace pw {

// The sheet over the capture panel that asks for a web link. It only collects the text;
// the panel decides whether the link is acceptable and closes the sheet when it is.
class LinkSheet : public QDialog {
    Q_OBJECT

public:
    explicit LinkSheet(QWidget* parent);

    [[nodiscard]] QString text() const;
    void clearText();
    [[nodiscard]] QLineEdit* field() const { return m_field; }

Q_SIGNALS:
    void attachRequested(const QString& text);

private:
    QLineEdit* m_field;
    QPushButton* m_attach;
};

} // namespace pw
