#pragma once

#include "ThemedLabel.h"

#include <QWidget>

namespace pw::library {

// A symbol followed by a text, the symbol sized to the text's line.
class IconLabel : public QWidget {
    Q_OBJECT

public:
    IconLabel(const QString& iconName, const QString& text, QWidget* parent = nullptr);

    [[nodiscard]] ThemedLabel* textLabel() const { return m_text; }
    [[nodiscard]] QString text() const { return m_text->text(); }
    // Sets the text's font and resizes the symbol to match it.
    void setTextFont(const QFont& font);

protected:
    void changeEvent(QEvent* event) override;

private:
    void refreshIcon();

    QString m_iconName;
    QLabel* m_icon;
    ThemedLabel* m_text;
};

} // namespace pw::library
