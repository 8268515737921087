#pragma once

#include <cairo.h>

#include <memory>
#include <string>

typedef struct _PangoLayout PangoLayout;

// One line of text of a skinned window in a face and a pixel size. Characters the face lacks (Hangul, when the
// face the skin names is not installed) come from another installed font, so no text shows as empty boxes.
class SkinText {
public:
    struct Size {
        double width = 0;
        double height = 0;
    };

    // Texts are UTF-8.
    SkinText(cairo_t* cr, const std::string& face, double pixels);
    ~SkinText();
    SkinText(const SkinText&) = delete;
    SkinText& operator=(const SkinText&) = delete;

    Size Measure(const std::string& text);
    // The text's top-left corner at the point, in the context's current source.
    void Draw(double x, double top, const std::string& text);
    // The height of a line, whatever its characters.
    double LineHeight();
    // How many characters of the text no installed font could show.
    int MissingGlyphs(const std::string& text);

    // The size of a text on no particular surface, before any window exists.
    static Size MeasureAlone(const std::string& face, double pixels, const std::string& text);

private:
    cairo_t* m_cr;
    std::unique_ptr<PangoLayout, void (*)(PangoLayout*)> m_layout;
};
