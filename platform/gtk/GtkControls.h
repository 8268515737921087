#pragma once

#include <map>
#include <memory>

#include "platform/Control.h"

namespace platform {

class GtkControlRadioGroup;
class GtkLoopCore;
class GtkTopWindow;

// Makes the controls of the loop's windows and keeps, per window, the radio group that the next radio joins.
class GtkControls {
public:
    explicit GtkControls(GtkLoopCore& core);
    ~GtkControls();

    GtkControls(const GtkControls&) = delete;
    GtkControls& operator=(const GtkControls&) = delete;

    std::unique_ptr<Control> Create(GtkTopWindow& parent, ControlKind kind, int id, const Rect& bounds,
                                    const ControlOptions& options);

private:
    std::shared_ptr<GtkControlRadioGroup> RadioGroup(WindowHandle parent, bool start);

    GtkLoopCore& core_;
    // Weak, so a group goes with its last radio.
    std::map<WindowHandle, std::weak_ptr<GtkControlRadioGroup>> radioGroups_;
};

}  // namespace platform
