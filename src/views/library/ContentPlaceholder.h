#pragma once

#include <QWidget>

class QLabel;

namespace pw {
class SymbolGlyph;
}

namespace pw::library {

// What stands in for missing content: a large symbol and a title, centred.
class ContentPlaceholder : public QWidget {
    Q_OBJECT

public:
    explicit ContentPlaceholder(QWidget* parent = nullptr);

    void present(const QString& iconName, const QString& title);
    [[nodiscard]] QString title() const;
    [[nodiscard]] const QString& iconName() const;

private:
    SymbolGlyph* m_icon;
    QLabel* m_title;
};

} // namespace pw::library
