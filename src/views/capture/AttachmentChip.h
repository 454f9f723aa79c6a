#pragma once

#include <QFrame>

class QLabel;
class QToolButton;

namespace pw {

// One held attachment or the screenshot in the capture panel's chip row: an icon, a
// one-line title and a button that removes it.
class AttachmentChip : public QFrame {
    Q_OBJECT

public:
    AttachmentChip(const QString& iconName, const QString& title, QWidget* parent = nullptr);

    [[nodiscard]] QString title() const { return m_title; }
    [[nodiscard]] QToolButton* removeButton() const { return m_remove; }

    void applyTheme();

Q_SIGNALS:
    void removeRequested();

private:
    QString m_title;
    QLabel* m_titleLabel;
    QToolButton* m_remove;
};

} // namespace pw
