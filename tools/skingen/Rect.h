#pragma once

// A rectangle in a window's client coordinates, as "Skin.txt" gives it: left, top, width and height.
struct Rect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;

    constexpr int Right() const { return x + w; }
    constexpr int Bottom() const { return y + h; }
    constexpr double CentreX() const { return x + w / 2.0; }
    constexpr double CentreY() const { return y + h / 2.0; }
    // Negative amounts grow the rectangle.
    constexpr Rect Inset(int dx, int dy) const { return {x + dx, y + dy, w - 2 * dx, h - 2 * dy}; }
    constexpr bool Contains(const Rect& other) const
    {
        return other.x >= x && other.y >= y && other.Right() <= Right() && other.Bottom() <= Bottom();
    }

    bool operator==(const Rect&) const = default;
};
