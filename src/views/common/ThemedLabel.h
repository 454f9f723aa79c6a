#pragma once

#include "views/theme/PocketwispTheme.h"

#include <QLabel>
#include <QStringList>

#include <optional>

namespace pw {

// A label in a theme colour (resolved again whenever the appearance or the palette changes),
// or in the palette's text colour when it has none. It shows its text as plain text: labels
// show what the user typed. Given a number of lines it lays the text out itself, wrapped and
// cut to that many lines, the last one ending in "…".
class ThemedLabel : public QLabel {
    Q_OBJECT

public:
    explicit ThemedLabel(const QString& text = {}, std::optional<ThemeColor> ink = std::nullopt,
                         QWidget* parent = nullptr);

    void setInk(ThemeColor ink);
    // On a selection's highlight the text takes the highlight's text colour instead.
    void setHighlighted(bool highlighted);

    // The label then wraps its text at word boundaries (inside a word only when one does not
    // fit) and cuts it after maxLines lines; 0: as many lines as the text needs. Until this is
    // called it is an ordinary label, wrapped or not as setWordWrap says.
    void setMaxLines(int maxLines);
    [[nodiscard]] std::optional<int> maxLines() const { return m_maxLines; }
    // The lines drawn at this width once laid out in lines, the last one ending in "…" when
    // the text was cut.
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
    [[nodiscard]] bool laysOutLines() const { return m_maxLines.has_value(); }
    [[nodiscard]] int verticalChrome() const;
    [[nodiscard]] int horizontalChrome() const;

    std::optional<ThemeColor> m_ink;
    bool m_highlighted = false;
    std::optional<int> m_maxLines;
};

} // namespace pw
