/*
 * Paints the picture of one control in one state. Button copies the background under the control,
 * then switches on the look's style to a painter that draws fill, border, icon and text in palette
 * colours. SliderTrack and SliderThumb do the same for sliders. Every picture starts as a crop of
 * a canvas and ends with a WindowPainter::AvoidKeys pass over the result. Content lays out an icon
 * and label as one centred block for the text styles, and the file-local helpers share the stroke,
 * shadow and seven-segment drawing.
 */
#include "tools/skingen/ElementPainter.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "tools/skingen/EmoticonPainter.h"
#include "tools/skingen/Furniture.h"
#include "tools/skingen/TextPainter.h"
#include "tools/skingen/WindowPainter.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr Colour kWhite = Colour::Hex(0xFFFFFF);
constexpr Colour kBlack = Colour::Hex(0x000000);

Rect Whole(const Canvas& canvas)
{
    return {0, 0, canvas.Width(), canvas.Height()};
}

double Side(const Canvas& canvas)
{
    return std::min(canvas.Width(), canvas.Height());
}

// cairo strokes centre the line on its path. Insetting the path by half the width keeps the line
// inside rect, and shrinking the radius by the same amount keeps it on the fill's curve. With
// width 2, the path starts at x + 1 and is w - 2 wide.
void Stroke(cairo_t* cr, const Rect& rect, double radius, Colour colour, double alpha, double width = 1)
{
    const double inset = width / 2;
    Furniture::RoundedPath(cr, rect.x + inset, rect.y + inset, rect.w - width, rect.h - width, radius - inset);
    colour.Use(cr, alpha);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

// The same shape is drawn one pixel lower at 12% alpha. Painters draw it before the body, so only
// a sliver shows under the bottom edge.
void Shadow(cairo_t* cr, const Rect& rect, double radius, Colour colour)
{
    Furniture::RoundedPath(cr, rect.x, rect.y + 1, rect.w, rect.h, radius);
    colour.Use(cr, 0.12);
    cairo_fill(cr);
}

// The lit bars of each figure: bit 0 the top bar, then clockwise round the figure, bit 6 the middle bar.
constexpr std::array<unsigned, 10> kSegments = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

void Segments(cairo_t* cr, const Rect& box, unsigned lit, Colour on, double offAlpha)
{
    // Bar thickness is 16% of the box width but at least 2. A 12-wide box gives 1.92, which
    // becomes 2.
    const double t = std::max(2.0, box.w * 0.16);
    const double left = box.x + t / 2 + 1;
    const double right = box.Right() - t / 2 - 1;
    const double top = box.y + t / 2 + 1;
    const double bottom = box.Bottom() - t / 2 - 1;
    const double middle = (top + bottom) / 2;
    // Each bar stops this far short of the corners, so the round caps of neighbouring bars do not
    // meet.
    const double gap = t * 0.45;
    struct Bar {
        double x1, y1, x2, y2;
    };
    const Bar bars[7] = {
        {left + gap, top, right - gap, top},        {right, top + gap, right, middle - gap},
        {right, middle + gap, right, bottom - gap}, {left + gap, bottom, right - gap, bottom},
        {left, middle + gap, left, bottom - gap},   {left, top + gap, left, middle - gap},
        {left + gap, middle, right - gap, middle},
    };
    cairo_set_line_width(cr, t);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (unsigned i = 0; i < 7; ++i) {
        cairo_move_to(cr, bars[i].x1, bars[i].y1);
        cairo_line_to(cr, bars[i].x2, bars[i].y2);
        // Bit i lights bars[i], which follow the kSegments order. For 1 (0x06), only bits 1 and 2
        // are set, so only the two right bars are full. The others show faintly at offAlpha, which
        // is why the colour is set per bar.
        on.Use(cr, (lit >> i & 1) != 0 ? 1.0 : offAlpha);
        cairo_stroke(cr);
    }
}

}  // namespace

Canvas ElementPainter::Button(const Canvas& base, const ButtonLook& look, State state) const
{
    // Cropping the whole base gives a fresh copy, so the base stays untouched for the other
    // states.
    Canvas canvas = base.Crop(Whole(base));
    cairo_t* cr = canvas.Context();
    // Save and restore undo whatever context state the style painter leaves, before AvoidKeys and
    // the return.
    cairo_save(cr);
    switch (look.style) {
    case ButtonLook::Style::None:
        throw std::runtime_error("a button has no look");
    case ButtonLook::Style::Icon:
        IconOnly(canvas, look, state);
        break;
    case ButtonLook::Style::TitleIcon:
        TitleIcon(canvas, look, state);
        break;
    case ButtonLook::Style::Round:
        Round(canvas, look, state);
        break;
    case ButtonLook::Style::Pill:
        Pill(canvas, look, state);
        break;
    case ButtonLook::Style::Primary:
        Primary(canvas, look, state);
        break;
    case ButtonLook::Style::Tab:
        Tab(canvas, look, state);
        break;
    case ButtonLook::Style::Choice:
        Choice(canvas, look, state);
        break;
    case ButtonLook::Style::TitleChoice:
        TitleChoice(canvas, look, state);
        break;
    case ButtonLook::Style::Link:
        Link(canvas, look, state);
        break;
    case ButtonLook::Style::Plain:
        Plain(canvas, look, state);
        break;
    case ButtonLook::Style::Swatch:
        Swatch(canvas, look, state);
        break;
    case ButtonLook::Style::Emoticon:
        Emoticon(canvas, look, state);
        break;
    case ButtonLook::Style::Digit:
        Digit(canvas, look, state);
        break;
    case ButtonLook::Style::Row:
        Row(canvas, look, state);
        break;
    case ButtonLook::Style::Notice:
        Notice(canvas, look);
        break;
    }
    cairo_restore(cr);
    WindowPainter::AvoidKeys(canvas);
    return canvas;
}

void ElementPainter::Content(Canvas& canvas, const ButtonLook& look, Colour colour, bool bold) const
{
    cairo_t* cr = canvas.Context();
    const TextPainter::Style style{look.textPixels, bold ? TextPainter::Weight::Bold : TextPainter::Weight::Regular,
                                   TextPainter::Align::Left};
    const double iconSide = look.icon == Icon::None ? 0 : std::min(16.0, canvas.Height() * 0.6);
    const double gap = look.icon != Icon::None && !look.label.empty() ? 5 : 0;
    // The text width is capped so icon, gap and text fit with 4 pixels to spare.
    const double textWidth = std::min(TextPainter::Width(cr, look.label, style), canvas.Width() - iconSide - gap - 4);
    // Icon, gap and text are centred as one block. With width 100, height 30, an icon and a
    // 40-wide label: iconSide is 16 (18 capped), gap is 5, left is 19.5, the icon centre is 27.5
    // and textLeft is 40.
    const double left = (canvas.Width() - iconSide - gap - textWidth) / 2;
    if (look.icon != Icon::None) {
        IconPainter::Draw(cr, look.icon, left + iconSide / 2, canvas.Height() / 2.0, iconSide, colour);
    }
    const int textLeft = static_cast<int>(left + iconSide + gap);
    TextPainter::Draw(cr, look.label, {textLeft, 0, canvas.Width() - textLeft, canvas.Height()}, style, colour);
}

void ElementPainter::IconOnly(Canvas& canvas, const ButtonLook& look, State state) const
{
    cairo_t* cr = canvas.Context();
    const Rect whole = Whole(canvas);
    // Ordinary icons use the text colour moved 35% toward muted; danger icons use the danger
    // colour.
    Colour colour = look.danger ? m_palette.danger : m_palette.text.Mix(m_palette.muted, 0.35);
    if (state == State::Over) {
        Furniture::Fill(cr, whole.Inset(1, 1), 6, look.danger ? m_palette.danger : m_palette.accentSoft);
        colour = look.danger ? kWhite : m_palette.accent;
    } else if (state == State::Disabled) {
        colour = m_palette.disabled;
    }
    const double side = std::min(18.0, Side(canvas) * 0.64);
    IconPainter::Draw(cr, look.icon, canvas.Width() / 2.0, canvas.Height() / 2.0, side, colour);
    if (!look.badge.empty()) {
        // The badge box is a square 60% of the icon side, one pixel in from the bottom-right
        // corner. A side of 18 gives size 10 and a box at (w - 11, h - 11).
        const int size = static_cast<int>(side * 0.6);
        TextPainter::Draw(cr, look.badge, {canvas.Width() - size - 1, canvas.Height() - size - 1, size, size},
                          {size * 0.95, TextPainter::Weight::Bold, TextPainter::Align::Centre}, colour);
    }
}

void ElementPainter::TitleIcon(Canvas& canvas, const ButtonLook& look, State state) const
{
    cairo_t* cr = canvas.Context();
    // Icon opacity is 0.86 at rest, 1 on hover and 0.35 when disabled.
    double alpha = 0.86;
    if (state == State::Over) {
        if (look.danger) {
            Furniture::Fill(cr, Whole(canvas).Inset(1, 1), 6, m_palette.danger);
        } else {
            Furniture::Fill(cr, Whole(canvas).Inset(1, 1), 6, kWhite, 0.2);
        }
        alpha = 1;
    } else if (state == State::Disabled) {
        alpha = 0.35;
    }
    const double side = std::min(18.0, Side(canvas) * 0.66);
    IconPainter::Draw(cr, look.icon, canvas.Width() / 2.0, canvas.Height() / 2.0, side,
                      look.danger && state == State::Over ? kWhite : m_palette.onTitle, alpha);
}

void ElementPainter::Round(Canvas& canvas, const ButtonLook& look, State state) const
{
    cairo_t* cr = canvas.Context();
    // The circle is 2 pixels in from the shorter side. On hover, a 22% halo reaches 1.5 pixels
    // past it.
    const double diameter = Side(canvas) - 4;
    const double cx = canvas.Width() / 2.0;
    const double cy = canvas.Height() / 2.0;
    const Colour base = look.danger ? m_palette.danger : m_palette.accent;
    Colour top = base.Mix(kWhite, 0.18);
    Colour bottom = base;
    Colour ink = look.danger ? kWhite : m_palette.onAccent;
    if (state == State::Over) {
        top = base.Mix(kWhite, 0.32);
        bottom = base.Mix(kWhite, 0.12);
        cairo_arc(cr, cx, cy, diameter / 2 + 1.5, 0, 2 * kPi);
        base.Use(cr, 0.22);
        cairo_fill(cr);
    } else if (state == State::Disabled) {
        top = m_palette.disabled.Mix(kWhite, 0.15);
        bottom = m_palette.disabled;
        ink = m_palette.surface;
    }
    // A copy of the disc one pixel lower, at 16% frame colour, acts as the drop shadow under the
    // gradient disc.
    cairo_arc(cr, cx, cy + 1, diameter / 2, 0, 2 * kPi);
    m_palette.frame.Use(cr, 0.16);
    cairo_fill(cr);
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, cy - diameter / 2, 0, cy + diameter / 2);
    cairo_pattern_add_color_stop_rgb(gradient, 0, top.r / 255.0, top.g / 255.0, top.b / 255.0);
    cairo_pattern_add_color_stop_rgb(gradient, 1, bottom.r / 255.0, bottom.g / 255.0, bottom.b / 255.0);
    cairo_arc(cr, cx, cy, diameter / 2, 0, 2 * kPi);
    cairo_set_source(cr, gradient);
    cairo_fill(cr);
    // cairo_set_source keeps its own reference, so the pattern can be released right after the
    // fill.
    cairo_pattern_destroy(gradient);
    const double side = diameter * 0.46;
    // A play triangle looks centred when it sits a little right of the middle.
    const double shift = look.icon == Icon::Play ? side * 0.08 : 0;
    IconPainter::Draw(cr, look.icon, cx + shift, cy, side, ink);
}

void ElementPainter::Pill(Canvas& canvas, const ButtonLook& look, State state) const
{
    cairo_t* cr = canvas.Context();
    // Insetting by one pixel vertically leaves room for the shadow. A radius of at most half the
    // height makes short buttons fully rounded.
    const Rect body = Whole(canvas).Inset(0, 1);
    const double radius = std::min(8.0, body.h / 2.0);
    Shadow(cr, body, radius, m_palette.frame);
    Colour fill = m_palette.surfaceAlt;
    Colour border = m_palette.border.Mix(m_palette.muted, 0.15);
    Colour ink = m_palette.text;
    if (state == State::Over) {
        fill = m_palette.accentSoft;
        border = m_palette.accent.Mix(m_palette.accentSoft, 0.45);
        ink = m_palette.accent;
    } else if (state == State::Disabled) {
        ink = m_palette.disabled;
    }
    Furniture::Fill(cr, body, radius, fill);
    Stroke(cr, body, radius, border, 1);
    Content(canvas, look, ink, false);
}

void ElementPainter::Primary(Canvas& canvas, const ButtonLook& look, State state) const
{
    cairo_t* cr = canvas.Context();
    const Rect body = Whole(canvas).Inset(0, 1);
    const double radius = std::min(8.0, body.h / 2.0);
    Shadow(cr, body, radius, m_palette.frame);
    Colour top = m_palette.accent.Mix(kWhite, 0.1);
    Colour bottom = m_palette.accent;
    Colour ink = m_palette.onAccent;
    if (state == State::Over) {
        top = m_palette.accentHover.Mix(kWhite, 0.15);
        bottom = m_palette.accentHover;
    } else if (state == State::Disabled) {
        top = m_palette.disabled;
        bottom = m_palette.disabled;
        ink = m_palette.surface;
    }
    // Hover swaps in accentHover, and disabled flattens the gradient to one colour.
    Furniture::Gradient(cr, body, radius, top, bottom);
    Content(canvas, look, ink, true);
}

void ElementPainter::Tab(Canvas& canvas, const ButtonLook& look, State state) const
{
    cairo_t* cr = canvas.Context();
    Colour ink = m_palette.muted;
    bool bold = false;
    if (state == State::Over) {
        Furniture::Fill(cr, Whole(canvas).Inset(1, 1), 6, m_palette.accentSoft, 0.7);
        const int barWidth = canvas.Width() - 16;
        // On hover, a 3-pixel underline bar runs along the bottom edge, 8 pixels in from each
        // side.
        Furniture::Fill(cr, {8, canvas.Height() - 3, barWidth, 3}, 1.5, m_palette.accent);
        ink = m_palette.accent;
        bold = true;
    } else if (state == State::Disabled) {
        ink = m_palette.disabled;
    }
    Content(canvas, look, ink, bold);
}

void ElementPainter::Choice(Canvas& canvas, const ButtonLook& look, State state) const
{
    cairo_t* cr = canvas.Context();
    const Rect body = Whole(canvas).Inset(0, 1);
    const double radius = std::min(9.0, body.h / 2.0);
    Colour ink = m_palette.text;
    bool bold = false;
    if (state == State::Over) {
        Shadow(cr, body, radius, m_palette.accent);
        Furniture::Gradient(cr, body, radius, m_palette.accent.Mix(kWhite, 0.12), m_palette.accent);
        ink = m_palette.onAccent;
        bold = true;
    } else {
        Shadow(cr, body, radius, m_palette.frame);
        Furniture::Fill(cr, body, radius, m_palette.surface);
        Stroke(cr, body, radius, m_palette.border.Mix(m_palette.muted, 0.15), 1);
        if (state == State::Disabled) {
            ink = m_palette.disabled;
        } else if (look.label.empty()) {
            ink = m_palette.muted;
        }
    }
    if (look.label.empty()) {
        const double side = std::min(18.0, Side(canvas) * 0.62);
        IconPainter::Draw(cr, look.icon, canvas.Width() / 2.0, canvas.Height() / 2.0, side, ink);
        if (!look.badge.empty()) {
            // On the screen of the television icon.
            const int screenMiddle = static_cast<int>(canvas.Height() / 2.0 + side * 0.073 + 0.5);
            TextPainter::Draw(cr, look.badge, {0, screenMiddle - 6, canvas.Width(), 12},
                              {side * 0.52, TextPainter::Weight::Bold, TextPainter::Align::Centre}, ink);
        }
        return;
    }
    Content(canvas, look, ink, bold);
}

void ElementPainter::TitleChoice(Canvas& canvas, const ButtonLook& look, State state) const
{
    cairo_t* cr = canvas.Context();
    const Rect body = Whole(canvas);
    // A radius of half the height gives a capsule. On hover, the colours invert: an onTitle fill
    // with titleTop text.
    const double radius = body.h / 2.0;
    Colour ink = m_palette.onTitle;
    bool bold = false;
    if (state == State::Over) {
        Furniture::Fill(cr, body, radius, m_palette.onTitle);
        ink = m_palette.titleTop;
        bold = true;
    } else {
        Furniture::Fill(cr, body, radius, kWhite, 0.14);
        Stroke(cr, body, radius, kWhite, 0.22);
    }
    Content(canvas, look, ink, bold);
}

void ElementPainter::Link(Canvas& canvas, const ButtonLook& look, State state) const
{
    cairo_t* cr = canvas.Context();
    Colour ink = m_palette.muted;
    if (state == State::Over) {
        ink = m_palette.accent;
        const TextPainter::Style style{look.textPixels, TextPainter::Weight::Regular, TextPainter::Align::Left};
        const double width = std::min<double>(TextPainter::Width(cr, look.label, style), canvas.Width());
        // The underline sits 0.62 text heights below the middle, and its width is the label's
        // clamped to the canvas. It matches where Content centres an icon-less label: 11.5-pixel
        // text on a 24-high button lands at y 19.13.
        const double y = canvas.Height() / 2.0 + look.textPixels * 0.62;
        cairo_move_to(cr, (canvas.Width() - width) / 2, y);
        cairo_line_to(cr, (canvas.Width() + width) / 2, y);
        ink.Use(cr);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    } else if (state == State::Disabled) {
        ink = m_palette.disabled;
    }
    Content(canvas, look, ink, false);
}

void ElementPainter::Plain(Canvas& canvas, const ButtonLook& look, State state) const
{
    // Without the hover flag, every state is just the copied background.
    if (look.hover && state == State::Over) {
        Furniture::Fill(canvas.Context(), Whole(canvas), 4, m_palette.accentSoft, 0.55);
    }
}

void ElementPainter::Swatch(Canvas& canvas, const ButtonLook& look, State state) const
{
    cairo_t* cr = canvas.Context();
    const Rect chip = Whole(canvas).Inset(3, 3);
    if (state == State::Over) {
        Stroke(cr, Whole(canvas), 7, m_palette.accent, 1, 2);
    }
    Furniture::Fill(cr, chip, 4, look.swatch);
    Stroke(cr, chip, 4, kBlack, 0.18);
    if (state == State::Over) {
        // Brightness uses the 0.299, 0.587, 0.114 luma weights. Yellow (255, 255, 0) gives 225.9,
        // above 150, so it gets a black check.
        const double light = 0.299 * look.swatch.r + 0.587 * look.swatch.g + 0.114 * look.swatch.b;
        IconPainter::Draw(cr, Icon::Check, canvas.Width() / 2.0, canvas.Height() / 2.0, Side(canvas) * 0.5,
                          light > 150 ? kBlack : kWhite);
    }
}

void ElementPainter::Emoticon(Canvas& canvas, const ButtonLook& look, State state) const
{
    cairo_t* cr = canvas.Context();
    const double side = Side(canvas);
    const double cx = canvas.Width() / 2.0;
    const double cy = canvas.Height() / 2.0;
    if (state == State::Over) {
        Furniture::Fill(cr, Whole(canvas), std::min(8.0, side / 2), m_palette.accentSoft);
        Stroke(cr, Whole(canvas), std::min(8.0, side / 2), m_palette.accent, 1, 1.5);
    }
    // A negative index draws a circle crossed from lower left to upper right. Both shapes are
    // stroked in one call, with a line at least 1.2 pixels wide.
    if (look.index >= 0) {
        EmoticonPainter::Draw(cr, look.index, cx, cy, side * 0.8);
        return;
    }
    const double radius = side * 0.3;
    cairo_arc(cr, cx, cy, radius, 0, 2 * kPi);
    cairo_move_to(cr, cx - radius * 0.7, cy + radius * 0.7);
    cairo_line_to(cr, cx + radius * 0.7, cy - radius * 0.7);
    (state == State::Over ? m_palette.accent : m_palette.muted).Use(cr);
    cairo_set_line_width(cr, std::max(1.2, side / 14));
    cairo_stroke(cr);
}

void ElementPainter::Digit(Canvas& canvas, const ButtonLook& look, State state) const
{
    cairo_t* cr = canvas.Context();
    m_palette.lcd.Use(cr);
    cairo_paint(cr);
    const Colour on = state == State::Over ? m_palette.lcdInk.Mix(kWhite, 0.35) : m_palette.lcdInk;
    // at() throws std::out_of_range for any index outside 0 to 9; a negative index becomes a huge
    // size_t. Unlit bars show at 9%.
    Segments(cr, Whole(canvas).Inset(1, 2), kSegments.at(static_cast<std::size_t>(look.index)), on, 0.09);
}

void ElementPainter::Row(Canvas& canvas, const ButtonLook& look, State state) const
{
    cairo_t* cr = canvas.Context();
    Colour ink = m_palette.muted;
    if (state == State::Over) {
        Furniture::Fill(cr, Whole(canvas), 6, m_palette.accentSoft);
        ink = m_palette.accent;
    }
    // The icon is fixed at x 14 and 14 pixels in size, whatever the row width.
    IconPainter::Draw(cr, look.icon, 14, canvas.Height() / 2.0, 14, ink);
}

void ElementPainter::Notice(Canvas& canvas, const ButtonLook& look) const
{
    cairo_t* cr = canvas.Context();
    // The icon is at most 28 pixels or 40% of the height, and its top sits 8 pixels down. The text
    // fills the space from 4 pixels below the icon to 4 above the bottom. The state is not used.
    const double side = std::min(28.0, canvas.Height() * 0.4);
    IconPainter::Draw(cr, look.icon, canvas.Width() / 2.0, side / 2 + 8, side, m_palette.disabled);
    const int top = static_cast<int>(side + 12);
    TextPainter::Draw(cr, look.label, {0, top, canvas.Width(), canvas.Height() - top - 4},
                      {look.textPixels, TextPainter::Weight::Regular, TextPainter::Align::Centre}, m_palette.muted);
}

Canvas ElementPainter::SliderTrack(const Canvas& base, const ButtonLook& look) const
{
    Canvas canvas = base.Crop(Whole(base));
    cairo_t* cr = canvas.Context();
    const double h = canvas.Height();
    // The groove is 4 pixels high, centred vertically, and inset by h / 2 - 3 at each end. For
    // height 16 it is {5, 6, w - 10, 4}.
    const Rect groove{static_cast<int>(h / 2 - 3), static_cast<int>(h / 2 - 2),
                      canvas.Width() - 2 * static_cast<int>(h / 2 - 3), 4};
    // Title-bar sliders get a translucent white groove; others get the border colour moved 30%
    // toward muted.
    if (look.style == ButtonLook::Style::TitleChoice) {
        Furniture::Fill(cr, groove, 2, kWhite, 0.32);
    } else {
        Furniture::Fill(cr, groove, 2, m_palette.border.Mix(m_palette.muted, 0.3));
    }
    WindowPainter::AvoidKeys(canvas);
    return canvas;
}

Canvas ElementPainter::SliderThumb(const Canvas& track, const ButtonLook& look) const
{
    const int side = track.Height();
    // The thumb is a square the height of the track, cut from the track's middle, so its corners
    // show the groove and background behind it.
    Canvas canvas = track.Crop({(track.Width() - side) / 2, 0, side, side});
    cairo_t* cr = canvas.Context();
    const double centre = side / 2.0;
    const double radius = side / 2.0 - 1;
    const bool onTitle = look.style == ButtonLook::Style::TitleChoice;
    cairo_arc(cr, centre, centre + 0.8, radius, 0, 2 * kPi);
    m_palette.frame.Use(cr, 0.25);
    cairo_fill(cr);
    cairo_arc(cr, centre, centre, radius, 0, 2 * kPi);
    (onTitle ? m_palette.onTitle : m_palette.accent).Use(cr);
    cairo_fill(cr);
    // The disc radius is half the side minus 1, with an inner dot of 36% of that, at least 1.5. A
    // 16-pixel thumb gives radius 7 and a dot of 2.52.
    cairo_arc(cr, centre, centre, std::max(1.5, radius * 0.36), 0, 2 * kPi);
    (onTitle ? m_palette.titleTop : m_palette.onAccent).Use(cr);
    cairo_fill(cr);
    WindowPainter::AvoidKeys(canvas);
    return canvas;
}
