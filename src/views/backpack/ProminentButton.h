#pragma once

#include "views/theme/PocketwispTheme.h"

#include <QPushButton>

namespace pw {

// The emphasised push button of a row: filled with a theme colour (resolved again whenever
// the appearance changes), its label in a colour that reads on that fill.
class ProminentButton : public QPushButton {
    Q_OBJECT

public:
    ProminentButton(const QString& text, ThemeColor tint, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyTint();

    ThemeColor m_tint;
};

} // namespace pw
