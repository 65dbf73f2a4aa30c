#pragma once

// Owners for GLib's reference-counted and allocated values. Only .cpp files include this, so
// GLib's headers never reach the rest of the program.
#include <gio/gio.h>

#include <memory>

namespace GLibHandles {

struct ObjectUnref
{
    void operator()(gpointer object) const { g_object_unref(object); }
};
template<typename T>
using Object = std::unique_ptr<T, ObjectUnref>;

struct Free
{
    void operator()(gpointer memory) const { g_free(memory); }
};
using String = std::unique_ptr<gchar, Free>;

struct ErrorFree
{
    void operator()(GError* error) const { g_error_free(error); }
};
using Error = std::unique_ptr<GError, ErrorFree>;

struct VariantUnref
{
    void operator()(GVariant* value) const { g_variant_unref(value); }
};
using Variant = std::unique_ptr<GVariant, VariantUnref>;

struct KeyFileUnref
{
    void operator()(GKeyFile* keyFile) const { g_key_file_unref(keyFile); }
};
using KeyFile = std::unique_ptr<GKeyFile, KeyFileUnref>;

// A GList of GObjects, each reference released with the list.
struct ObjectListFree
{
    void operator()(GList* list) const { g_list_free_full(list, g_object_unref); }
};
using ObjectList = std::unique_ptr<GList, ObjectListFree>;

} // namespace GLibHandles
