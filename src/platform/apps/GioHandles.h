/*
 * Deleters that let std::unique_ptr own GLib objects, errors and strings, releasing each through
 * g_object_unref, g_error_free or g_free.
 */
#pragma once

#include <glib-object.h>
#include <glib.h>

#include <memory>

namespace pw::apps {

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GFree {
    void operator()(gpointer p) const { g_free(p); }
};
using GCharPtr = std::unique_ptr<gchar, GFree>;

} // namespace pw::apps
