#pragma once

#include "views/theme/PocketwispTheme.h"

#include <QLabel>
#include <QStringList>

#include <optional>

namespace pw {

// A label in a theme colour (resolved again whenever the appearance or the palette changes),
// or in the palette's text colour when it has none. It shows its text as plain text: labels
// show what the user typed. With a line limit the text is wrapped and cut to that many lines,
// the last one ending in "…".
class ThemedLabel : public QLabel {
    Q_OBJECT

public:
    explicit ThemedLabel(const QString& text = {}, std::optional<ThemeColor> ink = std::nullopt,
                         QWidget* parent = nullptr);

    void setInk(ThemeColor ink);
    // On a selection's highlight the text takes the highlight's text colour instead.
    void setHighlighted(bool highlighted);

    // 0 (the default): an ordinary label, wrapped or not as setWordWrap says.
    void setMaxLines(int maxLines);
    [[nodiscard]] int maxLines() const { return m_maxLines; }
    // The lines drawn at this width with a line limit, the last one ending in "…" when the
    // text was cut.
    [[nodiscard]] QStringList displayedLines(int width) const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override;
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyInk();
    [[nodiscard]] bool cuts() const { return m_maxLines > 0; }
    [[nodiscard]] int verticalChrome() const;
    [[nodiscard]] int horizontalChrome() const;

    std::optional<ThemeColor> m_ink;
    bool m_highlighted = false;
    int m_maxLines = 0;
};

} // namespace pw
