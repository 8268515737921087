#pragma once

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

namespace platform {

// The pixels of a cairo image surface as a GdkPixbuf, the form GTK takes icons in. GTK keeps references of its
// own to what it is given, so the copy only has to live through the call that hands it over.
class GtkPixbufCopy {
public:
    // No pixbuf for a null image, or for one that is not a readable image surface.
    explicit GtkPixbufCopy(cairo_surface_t* image);
    ~GtkPixbufCopy();

    GtkPixbufCopy(const GtkPixbufCopy&) = delete;
    GtkPixbufCopy& operator=(const GtkPixbufCopy&) = delete;

    GdkPixbuf* Get() const { return pixbuf_; }

private:
    GdkPixbuf* pixbuf_ = nullptr;
};

}  // namespace platform
