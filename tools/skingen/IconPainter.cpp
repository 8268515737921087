/*
 * Draws single-colour line icons with cairo. Draw centres a 24-unit grid on the requested point,
 * sets a 2-unit line width with round caps and joins, and opens a group whose source is the
 * colour. DrawOnGrid then adds the chosen icon's shapes, and the whole group is painted once at
 * the given alpha. Line, Stroke and Solid paint at once, while Path, RoundRect and Circle only add
 * to the path and leave painting to the caller.
 */
#include "tools/skingen/IconPainter.h"

#include <cmath>
#include <initializer_list>
#include <utility>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kGrid = 24;

using Point = std::pair<double, double>;

void Line(cairo_t* cr, double x1, double y1, double x2, double y2)
{
    cairo_move_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    cairo_stroke(cr);
}

// The first point starts a sub-path and each later one adds a straight segment; closed adds the
// segment back to the first point. An empty list adds nothing.
void Path(cairo_t* cr, std::initializer_list<Point> points, bool closed)
{
    bool first = true;
    for (const auto& [x, y] : points) {
        if (first) {
            cairo_move_to(cr, x, y);
            first = false;
        } else {
            cairo_line_to(cr, x, y);
        }
    }
    if (closed) {
        cairo_close_path(cr);
    }
}

void Stroke(cairo_t* cr, std::initializer_list<Point> points, bool closed = false)
{
    Path(cr, points, closed);
    cairo_stroke(cr);
}

// Keeping the path lets the 2-unit outline go over the fill, which rounds the corners through the
// round join and grows the shape by one unit on each side.
void Solid(cairo_t* cr, std::initializer_list<Point> points)
{
    Path(cr, points, true);
    cairo_fill_preserve(cr);
    cairo_stroke(cr);
}

// Unlike Furniture::RoundedPath the radius is not clamped; Mic passes 3 for a 6-wide body, which
// gives half-circle ends.
void RoundRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

void Circle(cairo_t* cr, double cx, double cy, double r)
{
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
}

void Gear(cairo_t* cr)
{
    // Each of the 8 teeth is a trapezoid whose base on the inner radius spans ±0.34 rad about its
    // angle and whose top on the outer radius spans ±0.154 rad.
    constexpr int kTeeth = 8;
    constexpr double kOuter = 10.5;
    constexpr double kInner = 7.6;
    constexpr double kHalfTooth = 0.22;
    for (int i = 0; i < kTeeth; ++i) {
        const double mid = i * 2 * kPi / kTeeth;
        const double gap = mid + kPi / kTeeth;
        const auto at = [](double radius, double angle) {
            return Point{12 + radius * std::cos(angle), 12 + radius * std::sin(angle)};
        };
        const auto [ax, ay] = at(kInner, mid - kHalfTooth - 0.12);
        const auto [bx, by] = at(kOuter, mid - kHalfTooth * 0.7);
        const auto [cx, cy] = at(kOuter, mid + kHalfTooth * 0.7);
        const auto [dx, dy] = at(kInner, mid + kHalfTooth + 0.12);
        if (i == 0) {
            cairo_move_to(cr, ax, ay);
        } else {
            cairo_line_to(cr, ax, ay);
        }
        cairo_line_to(cr, bx, by);
        cairo_line_to(cr, cx, cy);
        cairo_line_to(cr, dx, dy);
        // gap + π/8 equals the next tooth's angle, so the arc ends 0.34 rad before it, where that
        // tooth's base begins, and the teeth join into one closed outline.
        cairo_arc(cr, 12, 12, kInner, mid + kHalfTooth + 0.12, gap + kPi / kTeeth - kHalfTooth - 0.12);
    }
    cairo_close_path(cr);
    // Even-odd filling turns the centre circle of radius 3.4 into a hole.
    Circle(cr, 12, 12, 3.4);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(cr);
}

void Speaker(cairo_t* cr)
{
    Solid(cr, {{11, 5}, {6, 9}, {2.5, 9}, {2.5, 15}, {6, 15}, {11, 19}});
}

// Uses the source, transform and line settings prepared by Draw; None leaves the group empty, so
// nothing shows.
void DrawOnGrid(cairo_t* cr, Icon icon)
{
    switch (icon) {
    case Icon::None:
        break;
    case Icon::Play:
        Solid(cr, {{7.5, 4.5}, {19.5, 12}, {7.5, 19.5}});
        break;
    case Icon::Stop:
        RoundRect(cr, 5.5, 5.5, 13, 13, 2.5);
        cairo_fill(cr);
        break;
    case Icon::Record:
        Circle(cr, 12, 12, 6.5);
        cairo_fill(cr);
        break;
    case Icon::TimeMachine:
        // The arc sweeps 1.75π and leaves a gap on the left; the filled triangle near its start at
        // about (3.6,13.3) forms the arrowhead, and the polyline adds two strokes from the centre.
        cairo_arc(cr, 12, 12, 8.5, kPi * 0.95, kPi * 2.7);
        cairo_stroke(cr);
        Solid(cr, {{1.2, 9.4}, {3.6, 14.4}, {7.2, 10.6}});
        Stroke(cr, {{12, 7.5}, {12, 12}, {15, 14}});
        break;
    case Icon::Live:
        Solid(cr, {{4, 5.5}, {13, 12}, {4, 18.5}});
        Solid(cr, {{11.5, 5.5}, {19.5, 12}, {11.5, 18.5}});
        Line(cr, 21, 5, 21, 19);
        break;
    case Icon::Speaker:
        Speaker(cr);
        // Each wave is stroked on its own, because arcs in one path would be joined by a line from
        // the first arc's end to the second's start.
        cairo_arc(cr, 13, 12, 3.8, -kPi / 3, kPi / 3);
        cairo_stroke(cr);
        cairo_arc(cr, 13, 12, 7.8, -kPi / 3, kPi / 3);
        cairo_stroke(cr);
        break;
    case Icon::SpeakerMuted:
        Speaker(cr);
        Line(cr, 15.5, 9, 21.5, 15);
        Line(cr, 21.5, 9, 15.5, 15);
        break;
    case Icon::Tv:
    // Tv and Screen share the frame and the V above it; only Tv adds the triangle inside.
    case Icon::Screen:
        RoundRect(cr, 2.5, 7, 19, 13.5, 2.5);
        cairo_stroke(cr);
        Stroke(cr, {{7.5, 2.5}, {12, 7}, {16.5, 2.5}});
        if (icon == Icon::Tv) {
            Solid(cr, {{10, 10.8}, {14.6, 13.7}, {10, 16.6}});
        }
        break;
    case Icon::Gear:
        Gear(cr);
        break;
    case Icon::Minimise:
        Line(cr, 6, 12.5, 18, 12.5);
        break;
    case Icon::Close:
        Line(cr, 6.5, 6.5, 17.5, 17.5);
        Line(cr, 17.5, 6.5, 6.5, 17.5);
        break;
    case Icon::Restore:
        RoundRect(cr, 5, 5, 14, 14, 2.5);
        cairo_stroke(cr);
        Line(cr, 5, 9.5, 19, 9.5);
        break;
    case Icon::PanelOpen:
    // The panel icons share the frame and the divider at x = 15; the chevron points right for
    // PanelOpen and left for PanelClose.
    case Icon::PanelClose:
        RoundRect(cr, 3, 4, 18, 16, 2.5);
        cairo_stroke(cr);
        Line(cr, 15, 4, 15, 20);
        if (icon == Icon::PanelOpen) {
            Stroke(cr, {{7.5, 9}, {10.5, 12}, {7.5, 15}});
        } else {
            Stroke(cr, {{10.5, 9}, {7.5, 12}, {10.5, 15}});
        }
        break;
    case Icon::ChevronDown:
        Stroke(cr, {{6, 9}, {12, 15}, {18, 9}});
        break;
    case Icon::ChevronUp:
        Stroke(cr, {{6, 15}, {12, 9}, {18, 15}});
        break;
    case Icon::Search:
        Circle(cr, 10.5, 10.5, 6.5);
        cairo_stroke(cr);
        Line(cr, 15.5, 15.5, 20.5, 20.5);
        break;
    case Icon::Link:
        Stroke(cr, {{18, 13.5}, {18, 19}, {16, 21}, {5, 21}, {3, 19}, {3, 8}, {5, 6}, {10.5, 6}});
        Stroke(cr, {{15, 3}, {21, 3}, {21, 9}});
        Line(cr, 10.5, 13.5, 21, 3);
        break;
    case Icon::Mic:
        RoundRect(cr, 9, 2.5, 6, 12, 3);
        cairo_stroke(cr);
        // The lower half circle cradles the body and ends at y = 10.5 + 6.5 = 17, where the stand
        // begins.
        cairo_arc(cr, 12, 10.5, 6.5, 0, kPi);
        cairo_stroke(cr);
        Line(cr, 12, 17, 12, 21.5);
        Line(cr, 8.5, 21.5, 15.5, 21.5);
        break;
    case Icon::Trash:
        Line(cr, 3.5, 6, 20.5, 6);
        Stroke(cr, {{9, 6}, {9, 3.5}, {15, 3.5}, {15, 6}});
        Stroke(cr, {{5.5, 6}, {6.5, 20.5}, {17.5, 20.5}, {18.5, 6}});
        Line(cr, 10, 10.5, 10, 16.5);
        Line(cr, 14, 10.5, 14, 16.5);
        break;
    case Icon::Send:
        // The closed outline and the line from the tip to (11,13) split the shape into two faces.
        Stroke(cr, {{21.5, 2.5}, {14.5, 21.5}, {11, 13}, {2.5, 9.5}}, true);
        Line(cr, 21.5, 2.5, 11, 13);
        break;
    case Icon::Help:
        Circle(cr, 12, 12, 9.5);
        cairo_stroke(cr);
        // The arc from 1.05π over the top to 2.35π forms the hook, and line_to carries on from its
        // end at about (13.4,12.2) down to (12,14).
        cairo_arc(cr, 12, 9.5, 3, kPi * 1.05, kPi * 2.35);
        cairo_line_to(cr, 12, 14);
        cairo_stroke(cr);
        Circle(cr, 12, 17.2, 1.3);
        cairo_fill(cr);
        break;
    case Icon::List:
        // Each row is a dot at x = 4 and a line starting 4.5 units to its right.
        for (const double y : {6.0, 12.0, 18.0}) {
            Line(cr, 8.5, y, 20.5, y);
            Circle(cr, 4, y, 1.4);
            cairo_fill(cr);
        }
        break;
    case Icon::Palette:
        cairo_move_to(cr, 12, 2.5);
        cairo_curve_to(cr, 17.8, 2.5, 21.5, 6.5, 21.5, 11);
        cairo_curve_to(cr, 21.5, 15, 18.5, 16, 16.5, 15.5);
        cairo_curve_to(cr, 14, 15, 13, 17, 14, 19);
        cairo_curve_to(cr, 15, 21, 13.5, 21.5, 12, 21.5);
        cairo_curve_to(cr, 6.5, 21.5, 2.5, 17.5, 2.5, 12);
        cairo_curve_to(cr, 2.5, 6.5, 6.5, 2.5, 12, 2.5);
        cairo_close_path(cr);
        cairo_stroke(cr);
        for (const auto& [x, y] : {Point{7.5, 12}, Point{9, 7.5}, Point{13.5, 6.5}, Point{17, 9.5}}) {
            Circle(cr, x, y, 1.5);
            cairo_fill(cr);
        }
        break;
    case Icon::Smiley:
        Circle(cr, 12, 12, 9.5);
        cairo_stroke(cr);
        cairo_arc(cr, 12, 12.5, 5, kPi * 0.2, kPi * 0.8);
        cairo_stroke(cr);
        Circle(cr, 9, 9.5, 1.3);
        cairo_fill(cr);
        Circle(cr, 15, 9.5, 1.3);
        cairo_fill(cr);
        break;
    case Icon::Eraser:
        Stroke(cr, {{4, 14.5}, {12.5, 6}, {19.5, 13}, {12, 20.5}, {8, 20.5}}, true);
        Line(cr, 8.5, 10, 15.5, 17);
        Line(cr, 12, 20.5, 21, 20.5);
        break;
    case Icon::UserPlus:
        Circle(cr, 9, 7.5, 4);
        cairo_stroke(cr);
        cairo_move_to(cr, 2, 20.5);
        cairo_curve_to(cr, 2, 15, 5, 14, 9, 14);
        cairo_curve_to(cr, 13, 14, 16, 15, 16, 20.5);
        cairo_stroke(cr);
        Line(cr, 20, 8, 20, 14);
        Line(cr, 17, 11, 23, 11);
        break;
    case Icon::Users:
        Circle(cr, 9, 8, 3.8);
        cairo_stroke(cr);
        cairo_move_to(cr, 2, 20.5);
        cairo_curve_to(cr, 2, 15.5, 4.5, 14.5, 9, 14.5);
        cairo_curve_to(cr, 13.5, 14.5, 16, 15.5, 16, 20.5);
        cairo_stroke(cr);
        cairo_arc(cr, 16, 8, 3.8, -kPi / 2, kPi / 2);
        cairo_stroke(cr);
        cairo_move_to(cr, 18.5, 14.8);
        cairo_curve_to(cr, 21, 15.5, 22, 17, 22, 20.5);
        cairo_stroke(cr);
        break;
    case Icon::Exit:
        Stroke(cr, {{9, 21}, {5, 21}, {3.5, 19.5}, {3.5, 4.5}, {5, 3}, {9, 3}});
        Stroke(cr, {{16, 7}, {21, 12}, {16, 17}});
        Line(cr, 21, 12, 9, 12);
        break;
    case Icon::Pencil:
        Stroke(cr, {{16.5, 3.5}, {20.5, 7.5}, {8, 20}, {3, 21}, {4, 16}}, true);
        Line(cr, 14, 6, 18, 10);
        break;
    case Icon::Gift:
        RoundRect(cr, 2.5, 7.5, 19, 4.5, 1);
        cairo_stroke(cr);
        Stroke(cr, {{4.5, 12}, {4.5, 21}, {19.5, 21}, {19.5, 12}});
        Line(cr, 12, 7.5, 12, 21);
        cairo_move_to(cr, 12, 7.5);
        cairo_curve_to(cr, 10, 2, 5, 2.5, 6.5, 6);
        cairo_line_to(cr, 12, 7.5);
        cairo_curve_to(cr, 14, 2, 19, 2.5, 17.5, 6);
        cairo_close_path(cr);
        cairo_stroke(cr);
        break;
    case Icon::Bell:
        cairo_move_to(cr, 3, 17.5);
        cairo_line_to(cr, 21, 17.5);
        cairo_curve_to(cr, 18.5, 15.5, 18, 13, 18, 9);
        cairo_curve_to(cr, 18, 5.5, 15.5, 3, 12, 3);
        cairo_curve_to(cr, 8.5, 3, 6, 5.5, 6, 9);
        cairo_curve_to(cr, 6, 13, 5.5, 15.5, 3, 17.5);
        cairo_close_path(cr);
        cairo_stroke(cr);
        cairo_arc(cr, 12, 19.5, 2, 0, kPi);
        cairo_stroke(cr);
        break;
    case Icon::Star: {
        // With no current point, the first line_to acts as a move_to. Points alternate between
        // radius 10 and 4.4 every π/5 from the top, giving five tips; centring at y = 12.8 puts
        // the top tip at 2.8 and the lower tips near 12.8 + 10·sin(0.3π) ≈ 20.9.
        cairo_new_path(cr);
        for (int i = 0; i < 10; ++i) {
            const double radius = i % 2 == 0 ? 10 : 4.4;
            const double angle = -kPi / 2 + i * kPi / 5;
            cairo_line_to(cr, 12 + radius * std::cos(angle), 12.8 + radius * std::sin(angle));
        }
        cairo_close_path(cr);
        cairo_stroke(cr);
        break;
    }
    case Icon::Cart:
        Stroke(cr, {{1.5, 3}, {5, 3}, {7.5, 15}, {19, 15}, {21.5, 6.5}, {6, 6.5}});
        Circle(cr, 9, 19.5, 1.6);
        cairo_fill(cr);
        Circle(cr, 18, 19.5, 1.6);
        cairo_fill(cr);
        break;
    case Icon::Check:
        Stroke(cr, {{4.5, 12.5}, {9.5, 17.5}, {19.5, 7}});
        break;
    case Icon::Opacity:
        Circle(cr, 12, 12, 8.5);
        cairo_stroke(cr);
        // The arc through π covers the left half and close_path draws the diameter, so the ring's
        // left half is solid.
        cairo_arc(cr, 12, 12, 8.5, kPi / 2, 3 * kPi / 2);
        cairo_close_path(cr);
        cairo_fill(cr);
        break;
    case Icon::Kiwi:
        Circle(cr, 12, 12, 9.5);
        cairo_stroke(cr);
        Circle(cr, 12, 12, 2.3);
        cairo_fill(cr);
        // Eight dots every π/4 on a circle of radius 5.3 around the centre dot.
        for (int i = 0; i < 8; ++i) {
            const double angle = i * kPi / 4;
            Circle(cr, 12 + 5.3 * std::cos(angle), 12 + 5.3 * std::sin(angle), 0.9);
            cairo_fill(cr);
        }
        break;
    case Icon::Chat:
        cairo_move_to(cr, 7, 17.5);
        cairo_line_to(cr, 3.5, 21);
        cairo_line_to(cr, 3.5, 8);
        cairo_curve_to(cr, 3.5, 5, 5, 3.5, 8, 3.5);
        cairo_line_to(cr, 16.5, 3.5);
        cairo_curve_to(cr, 19.5, 3.5, 21, 5, 21, 8);
        cairo_line_to(cr, 21, 13);
        cairo_curve_to(cr, 21, 16, 19.5, 17.5, 16.5, 17.5);
        cairo_close_path(cr);
        cairo_stroke(cr);
        break;
    case Icon::Spinner:
        // Dots go clockwise from the top every π/4, and their opacity falls by 0.11 each: 1.0 for
        // the first, 0.23 for the eighth.
        for (int i = 0; i < 8; ++i) {
            const double angle = -kPi / 2 + i * kPi / 4;
            cairo_save(cr);
            // Each dot is filled into its own group and painted at its own opacity; restore brings
            // back the colour source that pop_group_to_source replaced, otherwise the next dot
            // would be filled with the previous group.
            cairo_push_group(cr);
            Circle(cr, 12 + 8 * std::cos(angle), 12 + 8 * std::sin(angle), 2);
            cairo_fill(cr);
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, 1.0 - i * 0.11);
            cairo_restore(cr);
        }
        break;
    }
}

}  // namespace

void IconPainter::Draw(cairo_t* cr, Icon icon, double cx, double cy, double side, Colour colour, double alpha)
{
    cairo_save(cr);
    cairo_translate(cr, cx - side / 2, cy - side / 2);
    // For side 16 a grid unit is 2/3 of a pixel, so the 2-unit line is about 1.33 pixels wide.
    cairo_scale(cr, side / kGrid, side / kGrid);
    cairo_set_line_width(cr, 2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Composing the icon in a group and painting it once with alpha keeps overlaps, such as
    // Solid's outline over its own fill, from doubling up at partial opacity.
    cairo_push_group(cr);
    colour.Use(cr);
    // A fresh path keeps anything left on the context from joining the icon's first segment.
    cairo_new_path(cr);
    DrawOnGrid(cr, icon);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
}
