#pragma once

#include "views/theme/PocketwispTheme.h"

#include <QPushButton>

namespace pw {

// The emphasised push button of a row: filled with a theme colour (resolved again whenever
// the appearance changes), its label in a colour that reads on that fill. A label longer
// than the room the row leaves is cut with an ellipsis rather than widening the panel.
class ProminentButton : public QPushButton {
    Q_OBJECT

public:
    ProminentButton(const QString& label, ThemeColor tint, QWidget* parent = nullptr);

    [[nodiscard]] const QString& label() const { return m_label; }
    void setLabel(const QString& label);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyTint();
    void fitLabel();
    // The button's width besides its text.
    [[nodiscard]] int chromeWidth() const;

    ThemeColor m_tint;
    QString m_label;
};

} // namespace pw
