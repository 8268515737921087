/*
 * Keeps the skin elements of every open skinned window in one list, each tagged with its window
 * number, group and host window. LoadWindowSkin turns the catalogue rows for a window into
 * elements with rectangles and images, and derives the window's size and shape from its first
 * background. UnloadWindowSkin removes them again. The setters find elements by catalogue number.
 * Painting, pointer handling, tooltips and hit tests walk the list for one window and group. One
 * captured element receives the release after a press.
 */
#include "program/Tonlet/skin/SkinManager.h"

#include <algorithm>

#include "program/Tonlet/core/Globals.h"
#include "program/Tonlet/skin/InstalledSkins.h"
#include "program/Tonlet/skin/SkinShape.h"

namespace {

const util::Cp949Literal kBadRectangle(": 좌표 오류");
const util::Cp949Literal kDuplicate(":중복 오류");

// "x,y,w,h": four parts, each read as the C library reads a number.
std::optional<platform::Rect> ParseRect(const std::string& value)
{
    std::vector<int> numbers;
    size_t start = 0;
    while (true) {
        const size_t comma = value.find(',', start);
        // Each part is read by util::ParseLeadingInt, so "10,20,30,40" gives {10,20,30,40}, while
        // "10,20,30" or "1,2,3,4,5" give no rectangle. An empty part still counts as one of the
        // four.
        numbers.push_back(util::ParseLeadingInt(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    if (numbers.size() != 4) {
        return std::nullopt;
    }
    return platform::Rect{numbers[0], numbers[1], numbers[2], numbers[3]};
}

std::optional<BmpImage> LoadImage(const std::string& folder, const std::string& fileName)
{
    const auto path = util::FindFileNoCase(folder, fileName);
    // The file name is matched within the folder without regard to case.
    return path ? BmpImage::Load(*path) : std::nullopt;
}

}  // namespace

bool SkinManager::Fail(int kind, const std::string& name)
{
    // The latest failure overwrites any earlier kind and name. The false answer lets callers write
    // return Fail(...).
    m_errorKind = kind;
    m_errorName = name;
    return false;
}

bool SkinManager::InGroup(const Element& e, int windowNumber, int group)
{
    // kAnyGroup on either side matches any group, but the window number must match exactly.
    return e.window == windowNumber && (e.group == group || group == kAnyGroup || e.group == kAnyGroup);
}

bool SkinManager::LoadElement(const std::string& folder, const CPropertyFile& file, const SkinCatalogue::ElementDef& def,
                              platform::Window& host, int windowNumber, int group)
{
    std::string value;
    // A missing optional entry is not an error and adds no element. A missing required entry fails
    // as a bad rectangle (kind 3).
    const bool placed = file.GetValue(def.name, value) != 0;
    if (!placed && def.optional) {
        return true;
    }
    const auto rect = placed ? ParseRect(value) : std::nullopt;
    if (!rect) {
        return Fail(3, std::string(def.name) + kBadRectangle.Get());
    }
    // Duplicates are judged by window and catalogue number only, whatever the group, so an element
    // cannot be loaded twice for one window until it is unloaded.
    for (const auto& e : m_elements) {
        if (e->window == windowNumber && e->def->number == def.number) {
            return Fail(4, std::string(def.name) + kDuplicate.Get());
        }
    }
    auto element = std::make_unique<Element>();
    element->def = &def;
    element->rect = *rect;
    element->host = &host;
    element->window = windowNumber;
    element->group = group;
    const std::string name = def.name;
    switch (def.kind) {
    case SkinCatalogue::Kind::Background:
        element->background = LoadImage(folder, name + ".bmp");
        if (!element->background) {
            return Fail(5, name + ".bmp");
        }
        element->backgroundSurface = element->background->CreateSurface();
        break;
    case SkinCatalogue::Kind::Button: {
        const bool threeState = def.style == SkinCatalogue::ButtonStyle::ThreeState;
        std::vector<BmpImage> images;
        // The suffixes are tried in the order normal, lit, disabled. A two-state button stops
        // after two, so it never needs a disabled image, and any missing image fails the element
        // with kind 6.
        for (const char* suffix : {"_e.bmp", "_o.bmp", "_d.bmp"}) {
            if (images.size() == (threeState ? 3u : 2u)) {
                break;
            }
            auto image = LoadImage(folder, name + suffix);
            if (!image) {
                return Fail(6, name);
            }
            images.push_back(std::move(*image));
        }
        element->button = std::make_unique<SkinButton>(def.number, threeState, std::move(images), SkinCatalogue::Tooltip(def));
        break;
    }
    case SkinCatalogue::Kind::Slider: {
        // A slider needs both its thumb image (name + "bar.bmp") and its track image (name +
        // "BG.bmp").
        auto thumb = LoadImage(folder, name + "bar.bmp");
        auto track = LoadImage(folder, name + "BG.bmp");
        if (!thumb || !track) {
            return Fail(7, name);
        }
        element->slider = std::make_unique<SkinSlider>(def.number, std::move(*thumb), std::move(*track), SkinCatalogue::Tooltip(def));
        break;
    }
    // A region keeps only its rectangle.
    case SkinCatalogue::Kind::Region:
        break;
    }
    // The element joins the list only after all its images loaded, so a failing element leaves
    // nothing behind.
    m_elements.push_back(std::move(element));
    return true;
}

std::optional<SkinManager::LoadedWindow> SkinManager::LoadWindowSkin(platform::Window& window, int windowNumber,
                                                                     int group, const std::string& skinId,
                                                                     std::uint32_t transparentRgb)
{
    // Each load starts clean, so one damaged window does not make every later one fail.
    m_errorKind = 0;
    m_errorName.clear();
    const auto folder = FindSkinPackFolder(m_programDir, skinId);
    const auto description = folder ? util::FindFileNoCase(*folder, "Skin.txt") : std::nullopt;
    CPropertyFile file;
    // When no description file is found, the expected path is still set, so the failure names a
    // file.
    file.SetFileName(description.value_or(m_programDir + "/skin2/" + skinId + "/Skin.txt"));
    if (!description || file.Load() == 0) {
        Fail(1, file.FileName());
        return std::nullopt;
    }
    bool loaded = true;
    // The first element that fails stops the load. Everything loaded for this window and group is
    // then removed, so a window ends up fully skinned or not at all.
    for (const auto& def : SkinCatalogue::WindowRows(windowNumber)) {
        if (def.group != group && def.group != kAnyGroup && group != kAnyGroup) {
            continue;
        }
        if (!LoadElement(*folder, file, def, window, windowNumber, group)) {
            loaded = false;
            break;
        }
    }
    if (!loaded) {
        UnloadWindowSkin(windowNumber, group);
        return std::nullopt;
    }
    LoadedWindow result;
    // Only the first background in list order sizes and shapes the window. The position comes from
    // its rectangle, and the size comes from the bitmap.
    for (const auto& e : m_elements) {
        if (InGroup(*e, windowNumber, group) && e->background) {
            result.background = platform::Rect{e->rect.x, e->rect.y, e->background->Width(), e->background->Height()};
            result.shape = SkinShape::FromBackground(*e->background, transparentRgb);
            break;
        }
    }
    return result;
}

void SkinManager::UnloadWindowSkin(int windowNumber, int group)
{
    // The captured element is forgotten before it is destroyed, so a later release does not reach
    // a deleted element.
    if (m_captured != nullptr && InGroup(*m_captured, windowNumber, group)) {
        m_captured = nullptr;
    }
    std::erase_if(m_elements, [&](const auto& e) { return InGroup(*e, windowNumber, group); });
    // The shared tooltip is deleted once no element remains. Otherwise it is only hidden, since
    // other windows' elements still use it.
    if (m_elements.empty()) {
        m_tooltip.reset();
    } else if (m_tooltip) {
        m_tooltip->Dismiss();
    }
}

SkinManager::Element* SkinManager::Find(int element, int windowNumber)
{
    for (const auto& e : m_elements) {
        // A windowNumber of 0 searches every window and returns the first match in load order.
        if (e->def->number == element && (windowNumber == 0 || e->window == windowNumber)) {
            return e.get();
        }
    }
    return nullptr;
}

const SkinManager::Element* SkinManager::Find(int element, int windowNumber) const
{
    return const_cast<SkinManager*>(this)->Find(element, windowNumber);
}

int SkinManager::SetButtonState(int element, int state, int windowNumber)
{
    Element* e = Find(element, windowNumber);
    if (e == nullptr || !e->button || e->button->SetState(state) == 0) {
        return 0;
    }
    // Only a state change repaints here; the other setters leave repainting to the caller.
    e->host->Invalidate();
    return 1;
}

int SkinManager::GetButtonState(int element, int windowNumber) const
{
    const Element* e = Find(element, windowNumber);
    return e != nullptr && e->button ? e->button->GetState() : 0;
}

int SkinManager::ShowButton(int element, bool shown, int windowNumber)
{
    Element* e = Find(element, windowNumber);
    if (e == nullptr || !e->button) {
        return 0;
    }
    e->button->Show(shown);
    return 1;
}

int SkinManager::ShowSlider(int element, bool shown, int windowNumber)
{
    Element* e = Find(element, windowNumber);
    if (e == nullptr || !e->slider) {
        return 0;
    }
    e->slider->Show(shown);
    return 1;
}

int SkinManager::SetButtonText(int element, const std::string& text, bool centred, int windowNumber)
{
    Element* e = Find(element, windowNumber);
    if (e == nullptr || !e->button) {
        return 0;
    }
    e->button->SetText(text, centred);
    return 1;
}

int SkinManager::SetButtonFont(int element, int tenthsOfPoint, const std::string& face, int windowNumber)
{
    Element* e = Find(element, windowNumber);
    if (e == nullptr || !e->button) {
        return 0;
    }
    e->button->SetFont(tenthsOfPoint, face);
    return 1;
}

int SkinManager::SetButtonColours(int element, std::uint32_t text, std::uint32_t background, std::uint32_t hoveredText,
                                  bool transparent, int windowNumber)
{
    Element* e = Find(element, windowNumber);
    if (e == nullptr || !e->button) {
        return 0;
    }
    e->button->SetColours(text, background, hoveredText, transparent);
    return 1;
}

int SkinManager::SetButtonValue(int element, std::int32_t value, int windowNumber)
{
    Element* e = Find(element, windowNumber);
    if (e == nullptr || !e->button) {
        return 0;
    }
    e->button->SetValue(value);
    return 1;
}

int SkinManager::GetSliderPos(int element, int windowNumber) const
{
    const Element* e = Find(element, windowNumber);
    // The slider converts between its position and pixels using its rectangle's width.
    return e != nullptr && e->slider ? e->slider->GetPos(e->rect.width) : 0;
}

int SkinManager::SetSliderPos(int element, int position, int windowNumber)
{
    Element* e = Find(element, windowNumber);
    if (e == nullptr || !e->slider) {
        return 0;
    }
    e->slider->SetPos(position, e->rect.width);
    return 1;
}

bool SkinManager::GetElementRect(int element, platform::Rect& rect, int windowNumber) const
{
    const Element* e = Find(element, windowNumber);
    if (e == nullptr) {
        return false;
    }
    rect = e->rect;
    return true;
}

void SkinManager::PaintBackground(int windowNumber, int group, cairo_t* cr) const
{
    // All backgrounds are painted first and every button and slider over them, so no background
    // covers a control, whatever the load order.
    for (const auto& e : m_elements) {
        if (InGroup(*e, windowNumber, group) && e->backgroundSurface) {
            cairo_set_source_surface(cr, e->backgroundSurface.get(), 0, 0);
            cairo_paint(cr);
        }
    }
    for (const auto& e : m_elements) {
        if (!InGroup(*e, windowNumber, group)) {
            continue;
        }
        if (e->button) {
            e->button->Paint(cr, e->rect);
        } else if (e->slider) {
            e->slider->Paint(cr, e->rect);
        }
    }
}

bool SkinManager::OnPointer(int windowNumber, int group, std::uint32_t msg, int x, int y)
{
    platform::MessageLoop& loop = *g_platform->loop;
    TrackTooltip(windowNumber, group, msg, x, y);
    bool changed = false;
    // A release goes only to the element captured by the press, even if the pointer has left it,
    // and no other element sees it. The capture is cleared before the handler runs.
    if (msg == platform::kMsgLButtonUp && m_captured != nullptr) {
        Element& e = *m_captured;
        m_captured = nullptr;
        if (e.button) {
            return e.button->OnRelease(loop, e.host->Handle());
        }
        return e.slider && e.slider->OnRelease(e.rect.width, loop, e.host->Handle());
    }
    for (const auto& e : m_elements) {
        // Backgrounds and regions take no pointer input.
        if (!InGroup(*e, windowNumber, group) || (!e->button && !e->slider)) {
            continue;
        }
        const bool shown = e->button ? e->button->IsVisible() : e->slider->IsVisible();
        // A hidden control never counts as inside, so it cannot be pressed. Local coordinates are
        // relative to the element's top-left corner.
        const bool inside = shown && e->rect.Contains(x, y);
        const int localX = x - e->rect.x;
        const int localY = y - e->rect.y;
        switch (msg) {
        case platform::kMsgLButtonDown:
            if (inside) {
                m_captured = e.get();
                changed |= e->button ? e->button->OnPress(localX, localY) : e->slider->OnPress(localX, e->rect.width);
            }
            break;
        case platform::kMsgMouseMove:
            // Buttons follow every move to track hover, while a slider follows the pointer only
            // while it holds the capture.
            if (e->button) {
                changed |= e->button->OnMove(localX, localY, e->rect.width, e->rect.height, loop, e->host->Handle());
            } else if (e.get() == m_captured) {
                changed |= e->slider->OnMove(localX, e->rect.width);
            }
            break;
        case platform::kMsgMouseLeave:
            if (e->button) {
                changed |= e->button->OnLeave();
            }
            break;
        default:
            break;
        }
        // A hidden button drops any hover or press it had, so it reappears in its normal look.
        if (e->button && !shown) {
            changed |= e->button->OnLeave();
        }
    }
    return changed;
}

void SkinManager::TrackTooltip(int windowNumber, int group, std::uint32_t msg, int x, int y)
{
    // Leaving the window hides the tooltip, while presses and releases leave it as it is.
    if (msg == platform::kMsgMouseLeave) {
        if (m_tooltip) {
            m_tooltip->Dismiss();
        }
        return;
    }
    if (msg != platform::kMsgMouseMove) {
        return;
    }
    // The first visible button or slider under the pointer, in list order, gets the tooltip. The
    // tooltip is made when first needed and kept afterwards.
    for (const auto& e : m_elements) {
        if (!InGroup(*e, windowNumber, group) || !e->rect.Contains(x, y)) {
            continue;
        }
        const bool shown = (e->button && e->button->IsVisible()) || (e->slider && e->slider->IsVisible());
        if (!shown) {
            continue;
        }
        const std::string& text = e->button ? e->button->Tooltip() : e->slider->Tooltip();
        if (!m_tooltip) {
            m_tooltip = std::make_unique<SkinTooltip>();
        }
        m_tooltip->OnPointerMove(*e->host, e->def->number, text, x, y);
        return;
    }
    // Over no visible control, the tooltip is hidden.
    if (m_tooltip) {
        m_tooltip->Dismiss();
    }
}

SkinManager::Hit SkinManager::HitTest(int windowNumber, int group, int x, int y) const
{
    // An element under the point that is hidden, a background or a region is passed over, so a
    // visible control later in the list still counts.
    for (const auto& e : m_elements) {
        if (!InGroup(*e, windowNumber, group) || !e->rect.Contains(x, y)) {
            continue;
        }
        if (e->button && e->button->IsVisible()) {
            // A disabled button is reported apart, so the dialog shows the arrow over it but still
            // does not start a drag there.
            return e->button->GetState() == SkinButton::kDisabled ? Hit::DisabledButton : Hit::Button;
        }
        if (e->slider && e->slider->IsVisible()) {
            return Hit::Slider;
        }
    }
    return Hit::Nothing;
}
