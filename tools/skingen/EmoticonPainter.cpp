/*
 * Paints the chat emoticons as vector pictures with cairo. Each picture function draws on a 24 by
 * 24 grid. Draw picks one from a table by index, moves and scales the context so that grid fills
 * the requested square, and restores the context afterwards. Nine pictures start with Face, a
 * shaded disc of radius 10.5 around (12,12), and add features on it; Present, Coffee and Promise
 * draw objects instead. Stroke sets colour and width just before each stroke, while cap and join
 * settings stay on the context until Draw restores it.
 */
#include "tools/skingen/EmoticonPainter.h"

#include <cmath>
#include <initializer_list>

#include "tools/skingen/Colour.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

constexpr Colour kFace = Colour::Hex(0xFFD057);
constexpr Colour kFaceShade = Colour::Hex(0xF3A93A);
constexpr Colour kAngry = Colour::Hex(0xFF7B54);
constexpr Colour kAngryShade = Colour::Hex(0xE0493A);
constexpr Colour kFeature = Colour::Hex(0x4A2F22);
constexpr Colour kBlush = Colour::Hex(0xFF8A7A);
constexpr Colour kTear = Colour::Hex(0x55B6F2);
constexpr Colour kMouth = Colour::Hex(0x9C2F2A);
constexpr Colour kRed = Colour::Hex(0xEF4A5B);
constexpr Colour kWhite = Colour::Hex(0xFFFFFF);

// Every picture is drawn on a 24-unit grid.
void Circle(cairo_t* cr, double cx, double cy, double r)
{
    // A new sub-path keeps the arc from being joined by a straight line to wherever the path
    // ended, so several circles can share one path.
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
}

void Face(cairo_t* cr, Colour light, Colour shade)
{
    // The inner circle of radius 1 at (9,8) lies up and left of the centre, so the lightest stop
    // makes a highlight there; the outer circle of radius 11 just covers the face of radius 10.5.
    cairo_pattern_t* gradient = cairo_pattern_create_radial(9, 8, 1, 12, 12, 11);
    // Cairo takes stop colours as 0..1 fractions, hence each 0..255 channel is divided by 255; the
    // stop at 0.7 keeps the plain colour over most of the face before it turns to the shade at the
    // rim.
    cairo_pattern_add_color_stop_rgb(gradient, 0, light.Mix(kWhite, 0.35).r / 255.0, light.Mix(kWhite, 0.35).g / 255.0,
                                     light.Mix(kWhite, 0.35).b / 255.0);
    cairo_pattern_add_color_stop_rgb(gradient, 0.7, light.r / 255.0, light.g / 255.0, light.b / 255.0);
    cairo_pattern_add_color_stop_rgb(gradient, 1, shade.r / 255.0, shade.g / 255.0, shade.b / 255.0);
    Circle(cr, 12, 12, 10.5);
    cairo_set_source(cr, gradient);
    // Preserving the circle lets the outline stroke the same path; the pattern can be released
    // once it is the source, since the context holds its own reference.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(gradient);
    shade.Mix(kFeature, 0.25).Use(cr);
    cairo_set_line_width(cr, 0.9);
    cairo_stroke(cr);
}

void Dot(cairo_t* cr, double x, double y, double r, Colour colour)
{
    Circle(cr, x, y, r);
    colour.Use(cr);
    cairo_fill(cr);
}

// Stroking also clears the path, so the next shape in a picture starts without a line from the
// previous one.
void Stroke(cairo_t* cr, Colour colour, double width)
{
    colour.Use(cr);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

void Eyes(cairo_t* cr)
{
    Dot(cr, 8.6, 10, 1.5, kFeature);
    Dot(cr, 15.4, 10, 1.5, kFeature);
}

void Blush(cairo_t* cr)
{
    // Each cheek is a circle of radius 1.3 stretched 1.6 times sideways, giving 4.16 by 2.6 units,
    // at 0.55 opacity; save and restore keep the stretch from reaching later shapes.
    cairo_save(cr);
    kBlush.Use(cr, 0.55);
    cairo_translate(cr, 6.4, 14.2);
    cairo_scale(cr, 1.6, 1);
    Circle(cr, 0, 0, 1.3);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_save(cr);
    kBlush.Use(cr, 0.55);
    cairo_translate(cr, 17.6, 14.2);
    cairo_scale(cr, 1.6, 1);
    Circle(cr, 0, 0, 1.3);
    cairo_fill(cr);
    cairo_restore(cr);
}

void ClosedEyes(cairo_t* cr, bool happy)
{
    // Angles grow clockwise in cairo's y-down space, so the happy arc passes 1.5π at the top of
    // its circle and peaks at y = 11 − 2.2 = 8.8, while the other passes 0.5π and sags to y = 9.2
    // + 2.2 = 11.4.
    for (const double x : {8.6, 15.4}) {
        if (happy) {
            cairo_arc(cr, x, 11, 2.2, kPi * 1.1, kPi * 1.9);
        } else {
            cairo_arc(cr, x, 9.2, 2.2, kPi * 0.15, kPi * 0.85);
        }
        // Without this the second eye's arc would begin with a line from the first eye's end.
        cairo_new_sub_path(cr);
    }
    Stroke(cr, kFeature, 1.3);
}

void SmallHeart(cairo_t* cr, double cx, double cy, double size)
{
    // The heart is built in a local frame whose control points span x −6..6 and y −5..4, scaled by
    // size/10: for size 5.2 the tip lands 2.08 units below cy. The path keeps its place after
    // restore.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, size / 10, size / 10);
    cairo_move_to(cr, 0, 4);
    cairo_curve_to(cr, -6, 0, -5, -5, -2.5, -5);
    cairo_curve_to(cr, -1, -5, 0, -4, 0, -3);
    cairo_curve_to(cr, 0, -4, 1, -5, 2.5, -5);
    cairo_curve_to(cr, 5, -5, 6, 0, 0, 4);
    cairo_close_path(cr);
    cairo_restore(cr);
    kRed.Use(cr);
    cairo_fill(cr);
}

void Smile(cairo_t* cr)
{
    Face(cr, kFace, kFaceShade);
    Eyes(cr);
    Blush(cr);
    // The arc passes 0.5π, the bottom of its circle, so the mouth curves down; its ends sit near y
    // = 12.5 + 4.6·sin(0.18π) ≈ 14.96.
    cairo_arc(cr, 12, 12.5, 4.6, kPi * 0.18, kPi * 0.82);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    Stroke(cr, kFeature, 1.4);
}

void Disappointed(cairo_t* cr)
{
    Face(cr, kFace, kFaceShade);
    cairo_move_to(cr, 6.4, 10.4);
    cairo_line_to(cr, 10.4, 11.2);
    cairo_move_to(cr, 17.6, 10.4);
    cairo_line_to(cr, 13.6, 11.2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    Stroke(cr, kFeature, 1.4);
    // An arc through 1.5π on a circle centred low at y = 20 bends upward into a frown peaking at y
    // = 15.8.
    cairo_arc(cr, 12, 20, 4.2, kPi * 1.25, kPi * 1.75);
    Stroke(cr, kFeature, 1.4);
    Dot(cr, 18.4, 6.6, 1.1, kTear);
}

void Grimace(cairo_t* cr)
{
    Face(cr, kFace, kFaceShade);
    cairo_move_to(cr, 6.6, 8.2);
    cairo_line_to(cr, 10, 10);
    cairo_line_to(cr, 6.6, 11.8);
    cairo_move_to(cr, 17.4, 8.2);
    cairo_line_to(cr, 14, 10);
    cairo_line_to(cr, 17.4, 11.8);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    Stroke(cr, kFeature, 1.4);
    // The vertical lines at x = 10.5 and 13.5 split the 9-unit mouth into three 3-unit teeth, and
    // the line at y = 16 halves its 4-unit height.
    cairo_rectangle(cr, 7.5, 14, 9, 4);
    kWhite.Use(cr);
    cairo_fill_preserve(cr);
    Stroke(cr, kFeature, 1.1);
    for (const double x : {10.5, 13.5}) {
        cairo_move_to(cr, x, 14);
        cairo_line_to(cr, x, 18);
    }
    cairo_move_to(cr, 7.5, 16);
    cairo_line_to(cr, 16.5, 16);
    Stroke(cr, kFeature, 0.8);
}

void Sleepy(cairo_t* cr)
{
    Face(cr, kFace, kFaceShade);
    ClosedEyes(cr, false);
    Circle(cr, 12, 16.2, 1.6);
    Stroke(cr, kFeature, 1.2);
    // Two Z-shaped polylines, a 4-unit one at the face's right and a 2.5-unit one above it.
    cairo_move_to(cr, 17, 6.5);
    cairo_line_to(cr, 21, 6.5);
    cairo_line_to(cr, 17, 10.5);
    cairo_line_to(cr, 21, 10.5);
    cairo_move_to(cr, 19.5, 1.5);
    cairo_line_to(cr, 22, 1.5);
    cairo_line_to(cr, 19.5, 4);
    cairo_line_to(cr, 22, 4);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    Stroke(cr, Colour::Hex(0x5B6BD6), 1.2);
}

void Wow(cairo_t* cr)
{
    Face(cr, kFace, kFaceShade);
    for (const double x : {8.6, 15.4}) {
        Dot(cr, x, 9.6, 2.3, kWhite);
        Circle(cr, x, 9.6, 2.3);
        Stroke(cr, kFeature, 0.9);
        Dot(cr, x, 9.9, 1.1, kFeature);
    }
    cairo_save(cr);
    // Radius 2.2 stretched 1.25 times upright gives an oval mouth 4.4 wide and 5.5 tall.
    cairo_translate(cr, 12, 16);
    cairo_scale(cr, 1, 1.25);
    Circle(cr, 0, 0, 2.2);
    cairo_restore(cr);
    kMouth.Use(cr);
    cairo_fill(cr);
}

void Angry(cairo_t* cr)
{
    Face(cr, kAngry, kAngryShade);
    cairo_move_to(cr, 5.6, 7.4);
    cairo_line_to(cr, 10.4, 9.4);
    cairo_move_to(cr, 18.4, 7.4);
    cairo_line_to(cr, 13.6, 9.4);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    Stroke(cr, kFeature, 1.6);
    Dot(cr, 8.8, 11.4, 1.3, kFeature);
    Dot(cr, 15.2, 11.4, 1.3, kFeature);
    cairo_arc(cr, 12, 20.5, 4.4, kPi * 1.22, kPi * 1.78);
    Stroke(cr, kFeature, 1.6);
}

void Laugh(cairo_t* cr)
{
    Face(cr, kFace, kFaceShade);
    ClosedEyes(cr, true);
    // The arc from 0 to π is the lower half, and closing it draws the chord across y = 13, making
    // a half-disc mouth.
    cairo_arc(cr, 12, 13, 5.2, 0, kPi);
    cairo_close_path(cr);
    kMouth.Use(cr);
    cairo_fill(cr);
    // This full-opacity oval, centred 3.6 units below the chord, stays inside the half disc, whose
    // lowest point is y = 18.2.
    cairo_save(cr);
    cairo_translate(cr, 12, 16.6);
    cairo_scale(cr, 1.6, 1);
    Circle(cr, 0, 0, 1.3);
    cairo_restore(cr);
    kBlush.Use(cr);
    cairo_fill(cr);
    Blush(cr);
}

void Wail(cairo_t* cr)
{
    Face(cr, kFace, kFaceShade);
    ClosedEyes(cr, true);
    // Each tear is two mirrored curves bulging 1.6 units either side of x, pointed at y = 11.5 and
    // 20.5, and is filled before the next starts.
    for (const double x : {7.2, 16.8}) {
        cairo_move_to(cr, x, 11.5);
        cairo_curve_to(cr, x - 1.6, 15, x - 1.6, 18, x, 20.5);
        cairo_curve_to(cr, x + 1.6, 18, x + 1.6, 15, x, 11.5);
        kTear.Use(cr);
        cairo_fill(cr);
    }
    cairo_save(cr);
    cairo_translate(cr, 12, 16.5);
    cairo_scale(cr, 1.25, 1);
    Circle(cr, 0, 0, 2.4);
    cairo_restore(cr);
    kMouth.Use(cr);
    cairo_fill(cr);
}

void Love(cairo_t* cr)
{
    Face(cr, kFace, kFaceShade);
    SmallHeart(cr, 8.4, 10, 5.2);
    SmallHeart(cr, 15.6, 10, 5.2);
    cairo_arc(cr, 12, 13, 4.4, kPi * 0.18, kPi * 0.82);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    Stroke(cr, kFeature, 1.4);
}

void Present(cairo_t* cr)
{
    constexpr Colour kBox = Colour::Hex(0xEF4A5B);
    constexpr Colour kLid = Colour::Hex(0xF2606F);
    constexpr Colour kRibbon = Colour::Hex(0xFFD057);
    // The lid, 18.4 wide from x = 2.8, overhangs the 16-wide box by 1.2 on each side, and the
    // ribbon centred on x = 12 runs down to the box's bottom at 21.5.
    cairo_rectangle(cr, 4, 11, 16, 10.5);
    kBox.Use(cr);
    cairo_fill(cr);
    cairo_rectangle(cr, 2.8, 7.5, 18.4, 4.2);
    kLid.Use(cr);
    cairo_fill(cr);
    cairo_rectangle(cr, 10.6, 7.5, 2.8, 14);
    kRibbon.Use(cr);
    cairo_fill(cr);
    // Each bow loop is a curve from the knot at (12,7.5) closed by a line back to it, and is only
    // stroked.
    cairo_move_to(cr, 12, 7.5);
    cairo_curve_to(cr, 9, 1.5, 4.5, 3, 6.5, 6.2);
    cairo_close_path(cr);
    cairo_move_to(cr, 12, 7.5);
    cairo_curve_to(cr, 15, 1.5, 19.5, 3, 17.5, 6.2);
    cairo_close_path(cr);
    Stroke(cr, kRibbon, 1.6);
}

void Coffee(cairo_t* cr)
{
    constexpr Colour kCup = Colour::Hex(0xFFFFFF);
    constexpr Colour kRim = Colour::Hex(0x8A5A3C);
    constexpr Colour kSteam = Colour::Hex(0xB9A79B);
    // The cup narrows from 13 units at the rim to 11 near the bottom, with curves rounding its
    // lower corners.
    cairo_move_to(cr, 4, 10);
    cairo_line_to(cr, 17, 10);
    cairo_line_to(cr, 16, 19);
    cairo_curve_to(cr, 15.8, 20.5, 15, 21, 13.5, 21);
    cairo_line_to(cr, 7.5, 21);
    cairo_curve_to(cr, 6, 21, 5.2, 20.5, 5, 19);
    cairo_close_path(cr);
    kCup.Use(cr);
    cairo_fill_preserve(cr);
    Stroke(cr, kRim, 1.3);
    // A right half circle from −π/2 to π/2 forms the handle beside the cup's right side.
    cairo_arc(cr, 17.2, 13.8, 2.6, -kPi / 2, kPi / 2);
    Stroke(cr, kRim, 1.3);
    cairo_rectangle(cr, 5, 10.6, 11, 2.2);
    Colour::Hex(0x6B3F26).Use(cr);
    cairo_fill(cr);
    for (const double x : {8.0, 12.5}) {
        cairo_move_to(cr, x, 8);
        cairo_curve_to(cr, x - 1.5, 6.5, x + 1.5, 5, x, 2.8);
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    Stroke(cr, kSteam, 1.2);
}

void Promise(cairo_t* cr)
{
    constexpr Colour kPage = Colour::Hex(0xFFFFFF);
    constexpr Colour kTop = Colour::Hex(0x5B8DEF);
    constexpr Colour kEdge = Colour::Hex(0x4A5F86);
    cairo_rectangle(cr, 3.5, 5, 17, 16);
    kPage.Use(cr);
    cairo_fill_preserve(cr);
    Stroke(cr, kEdge, 1.1);
    cairo_rectangle(cr, 3.5, 5, 17, 4.5);
    kTop.Use(cr);
    cairo_fill(cr);
    for (const double x : {8.0, 16.0}) {
        cairo_move_to(cr, x, 3);
        cairo_line_to(cr, x, 7);
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    Stroke(cr, kEdge, 1.4);
    SmallHeart(cr, 12, 15.2, 8);
}

}  // namespace

void EmoticonPainter::Draw(cairo_t* cr, int index, double cx, double cy, double side)
{
    using Picture = void (*)(cairo_t*);
    // The order follows the list in the header and must hold kCount entries.
    constexpr Picture kPictures[kCount] = {Smile, Disappointed, Grimace, Sleepy,  Wow,    Angry,
                                           Laugh, Wail,         Love,    Present, Coffee, Promise};
    if (index < 0 || index >= kCount) {
        return;
    }
    cairo_save(cr);
    // The square's top-left corner becomes the origin and 24 units span side: cx = cy = 30 with
    // side 48 gives an origin at (6,6) and a scale of 2.
    cairo_translate(cr, cx - side / 2, cy - side / 2);
    cairo_scale(cr, side / 24, side / 24);
    // Clearing any leftover path keeps a picture's first segment from joining it.
    cairo_new_path(cr);
    kPictures[index](cr);
    cairo_restore(cr);
}
