/*
 * Copies a rectangle of the root window into a QImage with one GetImage request. Before asking, it
 * checks that the area lies on the screen and that the root visual and pixmap format match RGB32
 * exactly. The reply's bytes can then be wrapped without conversion, and the image takes ownership
 * of the reply.
 */
#include "RootImage.h"

namespace pw::x11 {

namespace {

Error grabFailed(const QString& why)
{
    return {ErrorDomain::Platform, 3, QStringLiteral("The screen's picture could not be read: %1").arg(why)};
}

// Scans every allowed depth for the description of the root window's visual; returns null when no
// visual with that id is listed.
const xcb_visualtype_t* rootVisual(const xcb_screen_t* screen)
{
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem > 0; xcb_depth_next(&depths)) {
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem > 0; xcb_visualtype_next(&visuals)) {
            if (visuals.data->visual_id == screen->root_visual)
                return visuals.data;
        }
    }
    return nullptr;
}

// Bits per pixel the server stores for a pixel of this depth in images. It is 0 when no format
// matches, which then fails the RGB32 test.
std::uint8_t bitsPerPixel(const xcb_setup_t* setup, std::uint8_t depth)
{
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem > 0; xcb_format_next(&formats)) {
        if (formats.data->depth == depth)
            return formats.data->bits_per_pixel;
    }
    return 0;
}

} // namespace

Result<QImage> rootImage(Connection& connection, const QRect& area)
{
    xcb_connection_t* c = connection.get();
    const xcb_screen_t* screen = connection.screen();
    const QRect rootRect(0, 0, screen->width_in_pixels, screen->height_in_pixels);
    // An empty area, or one reaching past the screen, is refused before any request. For example,
    // 1900,0 100x50 on a 1920-wide screen ends at 2000.
    if (area.isEmpty() || !rootRect.contains(area))
        return grabFailed(QStringLiteral("the area %1,%2 %3x%4 is not on the screen.")
                              .arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height()));

    const xcb_setup_t* setup = xcb_get_setup(c);
    const xcb_visualtype_t* visual = rootVisual(screen);
    const std::uint8_t bpp = bitsPerPixel(setup, screen->root_depth);
    // 24-bit true colour in 32-bit little-endian pixels is QImage::Format_RGB32 byte for byte.
    const bool rgb32 = visual && bpp == 32 && screen->root_depth >= 24
                       && visual->_class == XCB_VISUAL_CLASS_TRUE_COLOR && visual->red_mask == 0xff0000u
                       && visual->green_mask == 0xff00u && visual->blue_mask == 0xffu
                       && setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    if (!rgb32)
        return grabFailed(QStringLiteral("the screen's pixel format (depth %1, %2 bits per pixel) is not supported.")
                              .arg(screen->root_depth).arg(bpp));

    xcb_generic_error_t* rawError = nullptr;
    // Because the area lies inside the root rectangle, its coordinates and size fit the request's
    // 16-bit fields. ~0u selects all planes.
    auto cookie = xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, connection.root(),
                                static_cast<std::int16_t>(area.x()), static_cast<std::int16_t>(area.y()),
                                static_cast<std::uint16_t>(area.width()), static_cast<std::uint16_t>(area.height()),
                                ~0u);
    XcbPtr<xcb_get_image_reply_t> reply(xcb_get_image_reply(c, cookie, &rawError));
    XcbPtr<xcb_generic_error_t> error(rawError);
    if (!reply) {
        if (error)
            return grabFailed(QStringLiteral("the X server refused (X error %1).").arg(error->error_code));
        return grabFailed(QStringLiteral("the connection to the X server was lost."));
    }

    // Rows are packed at 4 bytes per pixel, e.g. a width of 1920 gives 7680 bytes per row. A reply
    // shorter than stride times height is refused before the image would read past it.
    const qsizetype stride = qsizetype(area.width()) * 4;
    if (xcb_get_image_data_length(reply.get()) < stride * area.height())
        return grabFailed(QStringLiteral("the X server sent too few pixels."));

    // The image owns the reply and frees it with its last copy: no copy of the pixels.
    xcb_get_image_reply_t* owned = reply.release();
    // The cleanup function releases the whole reply block with free, the allocator that XCB
    // replies come from. The pixel pointer lies inside that block.
    QImage image(xcb_get_image_data(owned), area.width(), area.height(), stride, QImage::Format_RGB32,
                 [](void* p) { std::free(p); }, owned);   // NOLINT(cppcoreguidelines-no-malloc)
    return image;
}

} // namespace pw::x11
