/*
 * Pairs GLib and GStreamer objects with unique_ptr deleters, so a reference taken by the backend
 * is released when its owner leaves scope, on early returns too.
 */
#pragma once

#include <gst/gst.h>

#include <memory>

namespace platform {

// Owners of the GLib and GStreamer references the backend takes, so each is given back exactly once.
struct GstObjectUnref {
    // One deleter serves elements, factories and buses, since gst_object_unref accepts any
    // GstObject.
    void operator()(gpointer object) const { gst_object_unref(object); }
};
struct GstMessageUnref {
    void operator()(GstMessage* message) const { gst_message_unref(message); }
};
struct GstTagListUnref {
    void operator()(GstTagList* tags) const { gst_tag_list_unref(tags); }
};
// GError and g_malloc'd text are freed rather than unreffed; unique_ptr never calls a deleter for
// null, so empty owners need no check.
struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
struct GFree {
    void operator()(gpointer memory) const { g_free(memory); }
};

using GstElementRef = std::unique_ptr<GstElement, GstObjectUnref>;
using GstElementFactoryRef = std::unique_ptr<GstElementFactory, GstObjectUnref>;
using GstBusRef = std::unique_ptr<GstBus, GstObjectUnref>;
using GstMessageRef = std::unique_ptr<GstMessage, GstMessageUnref>;
using GstTagListRef = std::unique_ptr<GstTagList, GstTagListUnref>;
using GErrorRef = std::unique_ptr<GError, GErrorFree>;
using GCharRef = std::unique_ptr<gchar, GFree>;

}  // namespace platform
