/*
 * Encodes an image to PNG in memory; a null image, an unopenable buffer or a failed write all give
 * an empty array.
 */
#include "PngEncoding.h"

#include <QBuffer>
#include <QImageWriter>

namespace pw {

QByteArray encodePng(const QImage& image, int compression)
{
    if (image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return {};
    QImageWriter writer(&buffer, "png");
    writer.setCompression(compression);
    if (!writer.write(image))
        return {};
    return bytes;
}

} // namespace pw
