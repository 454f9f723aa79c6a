/* pattern_window X Y WIDTH HEIGHT [backdrop|managed]
   Shows a window filled with the test pattern. Its background is a pixmap, so the server
   repaints uncovered parts itself. A managed window asks for its position and carries
   _NET_WM_PID; a backdrop bypasses the window manager and lies below every other window,
   as a desktop background would. Prints
   "ready <window>" once on screen, then lives until killed or the display goes away. */
#include "Pattern.h"

#include <xcb/xcb.h>
#include <xcb/xcb_icccm.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* The atom is created if it does not exist yet; a failed reply gives XCB_ATOM_NONE. Each call
   waits for a round trip to the server. */
static xcb_atom_t intern(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, (uint16_t)strlen(name), name), NULL);
    xcb_atom_t a = r ? r->atom : XCB_ATOM_NONE;
    free(r);
    return a;
}

int main(int argc, char** argv)
{
    /* Four numbers are required; any fifth word other than "backdrop", "managed" included, gives a
       managed window. */
    if (argc < 5) {
        fprintf(stderr, "usage: %s X Y WIDTH HEIGHT [backdrop|managed]\n", argv[0]);
        return 2;
    }
    /* atoi yields 0 for text that is not a number; the values are later cast to the 16-bit sizes
       and positions that X requests carry. */
    const int x = atoi(argv[1]), y = atoi(argv[2]);
    const int width = atoi(argv[3]), height = atoi(argv[4]);
    const int overrideRedirect = argc > 5 && strcmp(argv[5], "backdrop") == 0;

    /* A null display name connects to $DISPLAY, which `launch` and `runOn` set for their children. */
    xcb_connection_t* c = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(c))
        return 1;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;

    /* The pattern is painted once into a pixmap, uploaded in strips of at most 64 rows; a height
       of 900 gives 14 full strips and a last strip of 4 rows, since 14 * 64 = 896. */
    xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, screen->root_depth, pixmap, screen->root, (uint16_t)width, (uint16_t)height);
    xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, pixmap, 0, NULL);
    const int rowsPerRequest = 64;
    uint32_t* rows = malloc((size_t)width * rowsPerRequest * 4);
    for (int top = 0; top < height; top += rowsPerRequest) {
        const int count = height - top < rowsPerRequest ? height - top : rowsPerRequest;
        for (int row = 0; row < count; ++row)
            for (int col = 0; col < width; ++col)
                rows[row * width + col] = pattern_pixel(col, top + row);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, (uint16_t)width, (uint16_t)count, 0, (int16_t)top, 0,
                      screen->root_depth, (uint32_t)(width * count * 4), (const uint8_t*)rows);
    }
    free(rows);

    xcb_window_t window = xcb_generate_id(c);
    /* X takes the attribute values in the bit order of the mask: background pixmap, override
       redirect, event mask. Structure-notify brings MapNotify and exposure brings Expose, which
       the loop below waits for. */
    const uint32_t values[] = {pixmap, (uint32_t)overrideRedirect, XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_EXPOSURE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, (int16_t)x, (int16_t)y, (uint16_t)width,
                      (uint16_t)height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);

    const uint32_t pid = (uint32_t)getpid();
    /* The property is set on every window, backdrop or managed, holding this process's id. */
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, intern(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
    xcb_icccm_set_wm_name(c, window, XCB_ATOM_STRING, 8, 7, "pattern");
    xcb_size_hints_t hints;
    memset(&hints, 0, sizeof hints);
    /* The position is flagged as user-specified, so a window manager that honours it places the
       window where asked instead of choosing a place itself. */
    xcb_icccm_size_hints_set_position(&hints, 1, x, y);
    xcb_icccm_size_hints_set_size(&hints, 1, width, height);
    xcb_icccm_set_wm_normal_hints(c, window, &hints);
    xcb_map_window(c, window);
    /* An override-redirect window is stacked by this request alone; moving it below its siblings
       after mapping puts it under every other top-level window. */
    if (overrideRedirect) {
        const uint32_t below = XCB_STACK_MODE_BELOW;
        xcb_configure_window(c, window, XCB_CONFIG_WINDOW_STACK_MODE, &below);
    }
    xcb_flush(c);

    /* "ready" is printed once, only after both the map and a first expose, so the server has shown
       the window; later events are read and dropped. Masking with 0x7f clears the bit that marks
       sent events. */
    int mapped = 0, exposed = 0, announced = 0;
    xcb_generic_event_t* event;
    /* xcb_wait_for_event returns null once the connection breaks, so losing the display ends the
       loop and the program with status 0. */
    while ((event = xcb_wait_for_event(c))) {
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_MAP_NOTIFY)
            mapped = 1;
        else if (type == XCB_EXPOSE)
            exposed = 1;
        free(event);
        if (mapped && exposed && !announced) {
            announced = 1;
            printf("ready %u\n", window);
            fflush(stdout);
        }
    }
    xcb_disconnect(c);
    return 0;
}
