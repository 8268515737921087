/*
 * Plain integer point and rectangle values compared member by member; Contains treats the right
 * and bottom edges as outside.
 */
#pragma once

namespace platform {

struct Point {
    int x = 0;
    int y = 0;

    bool operator==(const Point&) const = default;
};

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const Rect&) const = default;
    bool Contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};

}  // namespace platform
