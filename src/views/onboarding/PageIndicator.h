#pragma once

#include <QWidget>

namespace pw {

// One dot per page, the current one in the primary colour; read as a whole ("Page 2 of 3").
class PageIndicator : public QWidget {
    Q_OBJECT

public:
    static constexpr int dotSize = 8;
    static constexpr int dotSpacing = 7;

    explicit PageIndicator(int pageCount, QWidget* parent = nullptr);

    [[nodiscard]] int pageCount() const { return m_pageCount; }
    [[nodiscard]] int current() const { return m_current; }
    void setCurrent(int page);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_pageCount;
    int m_current = 0;
};

} // namespace pw
