#pragma once

#include <QWidget>

namespace pw::library {

// Word-wrapped text cut to a number of lines, the last one ending in an ellipsis when
// the text goes on.
class ElidedLabel : public QWidget {
    Q_OBJECT

public:
    ElidedLabel(QString text, int maxLines, QWidget* parent = nullptr);

    [[nodiscard]] const QString& text() const { return m_text; }
    // The lines shown at a given width.
    [[nodiscard]] QStringList visibleLines(int width) const;

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    int m_maxLines;
};

} // namespace pw::library
