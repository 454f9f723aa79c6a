#pragma once

#include <QLabel>

namespace pw {

// The number of open threads in a small capsule, white on the accent colour. Hidden at 0.
class CreatureBadge : public QLabel {
    Q_OBJECT

public:
    explicit CreatureBadge(QWidget* parent = nullptr);

    void setCount(qsizetype count);
    [[nodiscard]] qsizetype count() const { return m_count; }

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    qsizetype m_count = 0;
};

} // namespace pw
