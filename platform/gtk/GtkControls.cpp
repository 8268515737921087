/*
 * Picks the GTK control class for a control kind and gives it the loop core, the parent's control
 * layer, the parent's handle and the id. Radios also share a group. Radios made one after another
 * on the same window join one group until a radio with options.groupStart begins a new one. The
 * map keeps only weak references, so a group lasts as long as its radios.
 */
#include "platform/gtk/GtkControls.h"

#include <gtk/gtk.h>

#include "platform/gtk/GtkControlButton.h"
#include "platform/gtk/GtkControlDropDown.h"
#include "platform/gtk/GtkControlEdit.h"
#include "platform/gtk/GtkControlLabel.h"
#include "platform/gtk/GtkControlListView.h"
#include "platform/gtk/GtkControlRadioGroup.h"
#include "platform/gtk/GtkTopWindow.h"

namespace platform {

GtkControls::GtkControls(GtkLoopCore& core) : core_(core) {}

GtkControls::~GtkControls() = default;

std::unique_ptr<Control> GtkControls::Create(GtkTopWindow& parent, ControlKind kind, int id, const Rect& bounds,
                                             const ControlOptions& options)
{
    const GtkControl::Site site{core_, parent.ControlLayer(), parent.Handle(), id};
    switch (kind) {
    case ControlKind::Button:
    case ControlKind::CheckBox:
        return std::make_unique<GtkControlButton>(site, kind, bounds, options, nullptr);
    case ControlKind::Radio:
        return std::make_unique<GtkControlButton>(site, kind, bounds, options,
                                                  RadioGroup(parent.Handle(), options.groupStart));
    case ControlKind::Edit:
        return std::make_unique<GtkControlEdit>(site, bounds, options);
    case ControlKind::DropDown:
        return std::make_unique<GtkControlDropDown>(site, bounds, options);
    case ControlKind::ListView:
        return std::make_unique<GtkControlListView>(site, bounds, options);
    case ControlKind::Label:
        return std::make_unique<GtkControlLabel>(site, bounds, options);
    }
    return nullptr;
}

std::shared_ptr<GtkControlRadioGroup> GtkControls::RadioGroup(WindowHandle parent, bool start)
{
    // Entries whose group has no radio left are dropped first, so the map only holds groups some
    // radio still owns.
    std::erase_if(radioGroups_, [](const auto& entry) { return entry.second.expired(); });
    // A start flag always makes a new group. Otherwise operator[] yields the window's entry or
    // inserts an empty one, and an expired or empty entry locks to null and a new group is made.
    // Example: radios A (start), B and C share a group; D (start) gets another.
    std::shared_ptr<GtkControlRadioGroup> group = start ? nullptr : radioGroups_[parent].lock();
    if (!group) {
        group = std::make_shared<GtkControlRadioGroup>();
        radioGroups_[parent] = group;
    }
    return group;
}

}  // namespace platform
