#pragma once

#include <string>
#include <utility>

#include "tools/skingen/Colour.h"
#include "tools/skingen/IconPainter.h"

// How a button of a layout is drawn in its states (and, for sliders, which surface they sit on). Labels are
// UTF-8; buttons whose text the program sets itself carry none, so the two never overlap.
struct ButtonLook {
    enum class Style {
        // Sliders on a card; regions.
        None,
        // An icon on a card; hover tints a rounded square behind it.
        Icon,
        // An icon on the title bar.
        TitleIcon,
        // The main action: a filled accent circle.
        Round,
        // A secondary text button.
        Pill,
        // The default text button of a form.
        Primary,
        // A board tab above the board area: the selected one is underlined.
        Tab,
        // One of a row of choices: channels and panel pages; the selected one is filled.
        Choice,
        // Channel choices and sliders on the title gradient of the mini bar.
        TitleChoice,
        // A text link.
        Link,
        // No drawing of its own: the program writes its text on the surface under it.
        Plain,
        // A colour of the chat colour picker.
        Swatch,
        // A chat emoticon; index -1 is the "none" choice.
        Emoticon,
        // A figure of the voice letter time display.
        Digit,
        // A row of the chat intro list; the program writes the programme's name after the icon.
        Row,
        // A picture with a message, shown instead of an empty list.
        Notice,
    };

    Style style = Style::None;
    Icon icon = Icon::None;
    std::string label;
    // A short mark on the icon, telling apart buttons that share one.
    std::string badge;
    Colour swatch;
    int index = 0;
    // The record button and the close buttons turn red.
    bool danger = false;
    // Plain buttons that react to the pointer show a faint tint.
    bool hover = false;
    double textPixels = 12;

    static ButtonLook IconButton(Icon icon, std::string badge = {})
    {
        ButtonLook look;
        look.style = Style::Icon;
        look.icon = icon;
        look.badge = std::move(badge);
        return look;
    }
    static ButtonLook TitleButton(Icon icon, bool danger = false)
    {
        ButtonLook look;
        look.style = Style::TitleIcon;
        look.icon = icon;
        look.danger = danger;
        return look;
    }
    static ButtonLook RoundButton(Icon icon, bool danger = false)
    {
        ButtonLook look;
        look.style = Style::Round;
        look.icon = icon;
        look.danger = danger;
        return look;
    }
    static ButtonLook Text(Style style, std::string label, Icon icon = Icon::None, double pixels = 12)
    {
        ButtonLook look;
        look.style = style;
        look.label = std::move(label);
        look.icon = icon;
        look.textPixels = pixels;
        return look;
    }
    static ButtonLook PlainButton(bool hover)
    {
        ButtonLook look;
        look.style = Style::Plain;
        look.hover = hover;
        return look;
    }
    static ButtonLook SwatchButton(Colour colour)
    {
        ButtonLook look;
        look.style = Style::Swatch;
        look.swatch = colour;
        return look;
    }
    static ButtonLook Indexed(Style style, int index)
    {
        ButtonLook look;
        look.style = style;
        look.index = index;
        return look;
    }
    static ButtonLook OnTitle()
    {
        ButtonLook look;
        look.style = Style::TitleChoice;
        return look;
    }
};
