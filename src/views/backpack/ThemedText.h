#pragma once

#include "views/theme/PocketwispTheme.h"

#include <QStringList>
#include <QWidget>

#include <optional>

namespace pw {

// Read-only text in a theme colour (resolved each time it is drawn), wrapped at word
// boundaries and cut to a number of lines with an ellipsis when it runs longer.
class ThemedText : public QWidget {
    Q_OBJECT

public:
    // maxLines 0: as many lines as the text needs. No colour: the palette's text colour.
    explicit ThemedText(QString text = {}, QFont font = {}, std::optional<ThemeColor> color = std::nullopt,
                        int maxLines = 0, QWidget* parent = nullptr);

    [[nodiscard]] const QString& text() const { return m_text; }
    void setText(const QString& text);
    void setAlignment(Qt::Alignment alignment);

    // The lines drawn at this width, the last one ending in "…" when text was cut.
    [[nodiscard]] QStringList displayedLines(int width) const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    [[nodiscard]] int naturalWidth() const;

    QString m_text;
    std::optional<ThemeColor> m_color;
    int m_maxLines;
    Qt::Alignment m_alignment = Qt::AlignLeft;
};

} // namespace pw
