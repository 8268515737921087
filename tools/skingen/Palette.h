#pragma once

#include <string_view>

#include "tools/skingen/Colour.h"

// The colours of one pack. The four selectable skins share one design and differ only here, so a listener who
// switches skins finds every control where it was.
struct Palette {
    // Title bar gradient and what is drawn on it.
    Colour titleTop;
    Colour titleBottom;
    Colour onTitle;
    // Window body gradient, fixed to absolute heights so that layouts of different heights match where they
    // overlap.
    Colour bodyTop;
    Colour bodyBottom;
    // Cards and the controls drawn on them.
    Colour surface;
    Colour surfaceAlt;
    Colour border;
    Colour frame;
    Colour text;
    Colour muted;
    Colour accent;
    Colour accentHover;
    Colour accentSoft;
    Colour onAccent;
    Colour disabled;
    Colour danger;
    // Text boxes and web pages paint white themselves; their frames match.
    Colour field;
    Colour fieldBorder;
    // The time display of the voice letter panel.
    Colour lcd;
    Colour lcdInk;
    // Given to the program through colour rectangles: the scrolling text draws RGB(50,50,50) on the first, the
    // title texts are drawn in the second.
    Colour marquee;
    Colour titleText;

    // Unknown packs get the first skin's colours.
    static Palette ForPack(std::string_view pack);
};
