#pragma once

#include "views/theme/PocketwispTheme.h"

#include <QLabel>

#include <optional>

namespace pw::library {

// A label whose text takes a theme colour, resolved again whenever the appearance or the
// palette changes.
class ThemedLabel : public QLabel {
    Q_OBJECT

public:
    explicit ThemedLabel(const QString& text, QWidget* parent = nullptr);

    void setTint(ThemeColor color);
    // On a selection's highlight the text takes the highlight's text colour instead.
    void setHighlighted(bool highlighted);

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyTint();

    std::optional<ThemeColor> m_tint;
    bool m_highlighted = false;
};

} // namespace pw::library
