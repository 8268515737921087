#pragma once

#include <cairo.h>

#include "tools/skingen/Colour.h"

enum class Icon {
    None,
    Play,
    Stop,
    Record,
    TimeMachine,
    Live,
    Speaker,
    SpeakerMuted,
    Tv,
    // The television without its picture, for a mark drawn on the screen.
    Screen,
    Gear,
    Minimise,
    Close,
    Restore,
    PanelOpen,
    PanelClose,
    ChevronDown,
    ChevronUp,
    Search,
    // A page opened in the browser.
    Link,
    Mic,
    Trash,
    Send,
    Help,
    List,
    Palette,
    Smiley,
    Eraser,
    UserPlus,
    Users,
    Exit,
    Pencil,
    Gift,
    Bell,
    Star,
    Cart,
    Check,
    Opacity,
    Kiwi,
    Chat,
    Spinner,
};

// Line icons on a 24-unit grid in the manner of current desktop icon sets: two-unit round strokes, solid shapes
// only where a shape reads better filled (the transport controls).
class IconPainter {
public:
    // Centred on cx, cy in a square of the given side.
    static void Draw(cairo_t* cr, Icon icon, double cx, double cy, double side, Colour colour, double alpha = 1.0);
};
