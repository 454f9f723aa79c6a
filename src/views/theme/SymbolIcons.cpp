#include "SymbolIcons.h"

#include "resources/Resources.h"

#include <QFile>
#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>

#include <functional>
#include <utility>

namespace pw {

namespace {

using TintSource = std::function<QColor(QIcon::Mode)>;

// Draws the black glyph through the SVG icon engine, then paints the tint through its alpha.
class TintedSymbolEngine final : public QIconEngine {
public:
    TintedSymbolEngine(QString path, TintSource tint)
        : m_path(std::move(path))
        , m_glyph(m_path)
        , m_tint(std::move(tint))
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, scaledPixmap(rect.size() * ratio, mode, state, ratio));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // The size is in device pixels already; scale only says how many there are per point.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        if (size.isEmpty())
            return {};
        QImage image = m_glyph.pixmap(size, 1.0, QIcon::Normal, state).toImage();
        if (image.isNull())
            return {};
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter tint(&image);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(image.rect(), m_tint(mode));
        tint.end();
        QPixmap result = QPixmap::fromImage(std::move(image));
        result.setDevicePixelRatio(scale);
        return result;
    }

    QSize actualSize(const QSize& size, QIcon::Mode /*mode*/, QIcon::State /*state*/) override { return size; }

    // Scalable; these are the sizes a tray host or a toolkit is told it can have.
    QList<QSize> availableSizes(QIcon::Mode /*mode*/, QIcon::State /*state*/) override
    {
        return {{16, 16}, {22, 22}, {24, 24}, {32, 32}, {48, 48}, {64, 64}};
    }

    QIconEngine* clone() const override { return new TintedSymbolEngine(m_path, m_tint); }
    QString key() const override { return QStringLiteral("pocketwisp-symbol"); }
    // No theme name: a tray would look the name up in the icon theme instead of drawing us.
    QString iconName() override { return {}; }

private:
    QString m_path;
    QIcon m_glyph;
    TintSource m_tint;
};

QColor fainter(QColor colour, QIcon::Mode mode)
{
    if (mode == QIcon::Disabled)
        colour.setAlphaF(colour.alphaF() * 0.4);
    return colour;
}

QIcon tinted(const QString& name, TintSource tint)
{
    if (!hasSymbolIcon(name))
        return {};
    // QIcon takes ownership of the engine.
    return QIcon(new TintedSymbolEngine(symbolIconPath(name), std::move(tint)));
}

} // namespace

QString symbolIconPath(const QString& name)
{
    return QStringLiteral(":/icons/%1.svg").arg(name);
}

bool hasSymbolIcon(const QString& name)
{
    initResources();
    return !name.isEmpty() && QFile::exists(symbolIconPath(name));
}

QIcon applicationIcon()
{
    initResources();
    QIcon icon(QStringLiteral(":/icons/pocketwisp.svg"));
    icon.addFile(QStringLiteral(":/pocketwisp.png"));
    return icon;
}

QIcon symbolIcon(const QString& name)
{
    return tinted(name, [](QIcon::Mode mode) {
        const QPalette palette = QGuiApplication::palette();
        switch (mode) {
        case QIcon::Disabled: return palette.color(QPalette::Disabled, QPalette::WindowText);
        case QIcon::Selected: return palette.color(QPalette::Active, QPalette::HighlightedText);
        default: return palette.color(QPalette::Active, QPalette::WindowText);
        }
    });
}

QIcon symbolIcon(const QString& name, const QColor& tint)
{
    return tinted(name, [tint](QIcon::Mode mode) { return fainter(tint, mode); });
}

QIcon symbolIcon(const QString& name, const ThemeColor& tint)
{
    return tinted(name, [tint](QIcon::Mode mode) { return fainter(tint.resolved(), mode); });
}

} // namespace pw
