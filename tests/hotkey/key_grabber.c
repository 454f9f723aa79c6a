/* key_grabber KEYSYM all|plain|numlock
   Another program holding Super+Shift+KEYSYM (a number, e.g. 0x20) on the root window:
   all four Caps/Num Lock variants, only the plain one, or only the Num Lock one. Prints
   "grabbed" or "refused <X error code>", then lives until killed. */
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: %s KEYSYM all|plain|numlock\n", argv[0]);
        return 2;
    }
    const xcb_keysym_t sym = (xcb_keysym_t)strtoul(argv[1], NULL, 0);
    xcb_connection_t* c = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(c))
        return 1;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(c);
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, sym);
    if (!codes || codes[0] == XCB_NO_SYMBOL)
        return 1;

    const uint16_t base = XCB_MOD_MASK_4 | XCB_MOD_MASK_SHIFT;
    uint16_t variants[4];
    int count = 0;
    if (strcmp(argv[2], "numlock") == 0) {
        variants[count++] = base | XCB_MOD_MASK_2;
    } else if (strcmp(argv[2], "plain") == 0) {
        variants[count++] = base;
    } else {
        variants[count++] = base;
        variants[count++] = base | XCB_MOD_MASK_LOCK;
        variants[count++] = base | XCB_MOD_MASK_2;
        variants[count++] = base | XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2;
    }
    int refused = 0;
    for (int i = 0; i < count && !refused; ++i) {
        xcb_generic_error_t* error = xcb_request_check(
            c, xcb_grab_key_checked(c, 1, screen->root, variants[i], codes[0], XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        if (error) {
            refused = error->error_code;
            free(error);
        }
    }
    free(codes);
    if (refused)
        printf("refused %d\n", refused);
    else
        printf("grabbed\n");
    fflush(stdout);

    xcb_generic_event_t* event;
    while ((event = xcb_wait_for_event(c)))
        free(event);
    xcb_key_symbols_free(symbols);
    xcb_disconnect(c);
    return 0;
}
