#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Lib/util/Util.h"
#include "platform/Platform.h"
#include "program/Tonlet/skin/BmpImage.h"
#include "program/Tonlet/skin/SkinButton.h"
#include "program/Tonlet/skin/SkinSlider.h"
#include "program/Tonlet/skin/SkinTooltip.h"
#include "program/Tonlet/skin/catalogue/SkinCatalogue.h"

// Builds windows from skin packs: reads a window's elements from the pack's "Skin.txt", loads their images, and
// offers the operations on them by element number. Window number 0 in an operation means the first loaded element
// with that number, whatever its window.
class SkinManager {
public:
    static constexpr std::uint32_t kTransparentGreen = 0x00FF00;
    // Matches every group.
    static constexpr int kAnyGroup = 13;

    struct LoadedWindow {
        // The background's rectangle; none for a window laid on a region of its parent, which keeps that size.
        std::optional<platform::Rect> background;
        std::optional<std::vector<platform::Rect>> shape;  // empty: the window keeps no shape
    };

    // The folder whose "skin2" holds the packs.
    void SetProgramDir(const std::string& programDir) { m_programDir = programDir; }

    // Loads the elements of a window (group as given, or any-group rows) from the pack; false with the error kind
    // and name set when the pack is damaged, and nothing of the window stays loaded.
    std::optional<LoadedWindow> LoadWindowSkin(platform::Window& window, int windowNumber, int group,
                                               const std::string& skinId, std::uint32_t transparentRgb);
    void UnloadWindowSkin(int windowNumber, int group);

    int SetButtonState(int element, int state, int windowNumber);
    int GetButtonState(int element, int windowNumber) const;
    int ShowButton(int element, bool shown, int windowNumber);
    int ShowSlider(int element, bool shown, int windowNumber);
    int SetButtonText(int element, const std::string& text, bool centred, int windowNumber);
    int SetButtonFont(int element, int tenthsOfPoint, const std::string& face, int windowNumber);
    int SetButtonColours(int element, std::uint32_t text, std::uint32_t background, std::uint32_t hoveredText,
                         bool transparent, int windowNumber);
    int SetButtonValue(int element, std::int32_t value, int windowNumber);
    int GetSliderPos(int element, int windowNumber) const;
    int SetSliderPos(int element, int position, int windowNumber);
    // False, with the rectangle untouched, when the element is not loaded.
    bool GetElementRect(int element, platform::Rect& rect, int windowNumber) const;

    // Draws the window's background, then its buttons and sliders.
    void PaintBackground(int windowNumber, int group, cairo_t* cr) const;
    // Pointer input of a skinned window (the window's coordinates); true when something must be redrawn.
    bool OnPointer(int windowNumber, int group, std::uint32_t msg, int x, int y);
    // The tooltip of the controls; null while none has been wanted since the last window unloaded.
    const SkinTooltip* Tooltip() const { return m_tooltip.get(); }
    enum class Hit { Nothing, Button, DisabledButton, Slider };
    // What of the window's shown buttons and sliders lies at a point.
    Hit HitTest(int windowNumber, int group, int x, int y) const;

    // The program's hand cursor, which the main window sets: from then on the pointer shows the hand over every
    // enabled button of every skinned window.
    void SetHandCursor(bool set) { m_handCursor = set; }
    bool HandCursor() const { return m_handCursor; }

    // The last load's failure: kind 0 is none.
    int ErrorKind() const { return m_errorKind; }
    const std::string& ErrorName() const { return m_errorName; }

private:
    struct Element {
        const SkinCatalogue::ElementDef* def;
        platform::Rect rect;
        platform::Window* host;
        int window;
        int group;
        std::optional<BmpImage> background;
        BmpImage::Surface backgroundSurface{nullptr, &cairo_surface_destroy};
        std::unique_ptr<SkinButton> button;
        std::unique_ptr<SkinSlider> slider;
    };

    bool Fail(int kind, const std::string& name);
    // True also for an optional element the pack leaves out; nothing of it is loaded then.
    bool LoadElement(const std::string& folder, const CPropertyFile& file, const SkinCatalogue::ElementDef& def,
                     platform::Window& host, int windowNumber, int group);
    Element* Find(int element, int windowNumber);
    const Element* Find(int element, int windowNumber) const;
    static bool InGroup(const Element& e, int windowNumber, int group);
    void TrackTooltip(int windowNumber, int group, std::uint32_t msg, int x, int y);

    std::string m_programDir;
    std::vector<std::unique_ptr<Element>> m_elements;
    int m_errorKind = 0;
    std::string m_errorName;
    Element* m_captured = nullptr;
    bool m_handCursor = false;
    // Its window must be gone before the message loop is, so it lives only while skinned windows do.
    std::unique_ptr<SkinTooltip> m_tooltip;
};
