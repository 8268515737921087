#pragma once

#include "tools/skingen/ButtonLook.h"
#include "tools/skingen/Canvas.h"
#include "tools/skingen/Palette.h"

// Draws the images of buttons and sliders. Buttons and sliders are opaque child windows, so each image starts from
// the part of the window background it covers and blends into it.
class ElementPainter {
public:
    enum class State { Normal, Over, Disabled };

    explicit ElementPainter(const Palette& palette) : m_palette(palette) {}

    // base: the background under the button, at the button's size.
    Canvas Button(const Canvas& base, const ButtonLook& look, State state) const;
    // The track is as large as the slider; the thumb is as wide as the slider is high and is drawn on the middle
    // of the track, which looks alike along its whole length.
    Canvas SliderTrack(const Canvas& base, const ButtonLook& look) const;
    Canvas SliderThumb(const Canvas& track, const ButtonLook& look) const;

private:
    void IconOnly(Canvas& canvas, const ButtonLook& look, State state) const;
    void TitleIcon(Canvas& canvas, const ButtonLook& look, State state) const;
    void Round(Canvas& canvas, const ButtonLook& look, State state) const;
    void Pill(Canvas& canvas, const ButtonLook& look, State state) const;
    void Primary(Canvas& canvas, const ButtonLook& look, State state) const;
    void Tab(Canvas& canvas, const ButtonLook& look, State state) const;
    void Choice(Canvas& canvas, const ButtonLook& look, State state) const;
    void TitleChoice(Canvas& canvas, const ButtonLook& look, State state) const;
    void Link(Canvas& canvas, const ButtonLook& look, State state) const;
    void Plain(Canvas& canvas, const ButtonLook& look, State state) const;
    void Swatch(Canvas& canvas, const ButtonLook& look, State state) const;
    void Emoticon(Canvas& canvas, const ButtonLook& look, State state) const;
    void Digit(Canvas& canvas, const ButtonLook& look, State state) const;
    void Row(Canvas& canvas, const ButtonLook& look, State state) const;
    void Notice(Canvas& canvas, const ButtonLook& look) const;
    // The icon and the label of a text button, centred together.
    void Content(Canvas& canvas, const ButtonLook& look, Colour colour, bool bold) const;

    Palette m_palette;
};
