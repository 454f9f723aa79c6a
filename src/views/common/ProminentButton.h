#pragma once

#include "views/theme/PocketwispTheme.h"

#include <QPushButton>

namespace pw {

// The push button for the one action a row, sheet or page is for: filled with a theme colour
// (primary unless told; resolved again whenever the appearance changes), its label in a
// colour that reads on that fill. A label longer than the room it is given is cut with an
// ellipsis rather than widening its window; the accessible name keeps the whole label.
class ProminentButton : public QPushButton {
    Q_OBJECT

public:
    // How much room the button takes around its label: small in a card, regular in a sheet,
    // large on a page of its own.
    enum class ControlSize { small, regular, large };

    explicit ProminentButton(const QString& label = {}, QWidget* parent = nullptr);

    [[nodiscard]] const QString& label() const { return m_label; }
    void setLabel(const QString& label);
    void setTint(ThemeColor tint);
    void setControlSize(ControlSize size);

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

    ThemeColor m_tint = PocketwispTheme::primary;
    ControlSize m_size = ControlSize::regular;
    QString m_label;
};

} // namespace pw
