#pragma once

#include <string>

#include "platform/gtk/GtkControl.h"

namespace platform {

// Static text (GtkLabel): wrapped at its width, from the top, over what the window paints unless given a
// background colour. It has no input of its own, so clicks on it reach the window.
class GtkControlLabel final : public GtkControl {
public:
    GtkControlLabel(const Site& site, const Rect& bounds, const ControlOptions& options);

    bool SetText(const std::string& cp949) override;
    std::string GetText() const override { return text_; }

private:
    std::string text_;
};

}  // namespace platform
