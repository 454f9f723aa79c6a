#pragma once

#include <QWidget>

namespace pw {

// The one card container: its content with 16 points of padding on the warm surface,
// rounded by 14 and outlined in the border colour.
class PocketwispCard : public QWidget {
    Q_OBJECT

public:
    explicit PocketwispCard(QWidget* content, QWidget* parent = nullptr);

    [[nodiscard]] QWidget* content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_content;
};

} // namespace pw
