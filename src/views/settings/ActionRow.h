#pragma once

#include <QList>
#include <QRect>
#include <QWidget>

namespace pw::settings {

// A row of buttons with one held at the trailing end, as on a wide window. When the window
// is too narrow for one line the buttons wrap (the trailing one stays at the right edge)
// instead of being cut off.
class ActionRow : public QWidget {
    Q_OBJECT

public:
    // As tight as a layout's own row of buttons, so the settings' four fit one row at the
    // window's usual width.
    static constexpr int spacing = 6;

    explicit ActionRow(QWidget* parent = nullptr);

    void addLeading(QWidget* button);
    void setTrailing(QWidget* button);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Placement {
        QList<QRect> leading;
        QRect trailing;
        int height = 0;
    };
    [[nodiscard]] Placement place(int width) const;
    void arrange();

    QList<QWidget*> m_leading;
    QWidget* m_trailing = nullptr;
};

} // namespace pw::settings
