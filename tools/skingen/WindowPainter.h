#pragma once

#include "tools/skingen/Canvas.h"
#include "tools/skingen/WindowLayout.h"

// Draws a window's background: the frame, the title bar and the layout's furniture, and cuts the shape out of
// it with the window's key colour.
class WindowPainter {
public:
    // The whole rectangle, before the shape is cut, so that element images can be taken from any part of it.
    static Canvas Paint(const WindowLayout& layout);
    // Pixels outside the rounded outline become the key colour; pixels inside that happen to have a key colour
    // move one step away from it, so nothing inside the window is cut by accident.
    static void CutShape(Canvas& canvas, const WindowLayout& layout);
    // Moves the key colours out of an image that must keep all its pixels.
    static void AvoidKeys(Canvas& canvas);

private:
    static double CornerRadius(const WindowLayout& layout);
};
