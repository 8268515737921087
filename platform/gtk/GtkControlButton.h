#pragma once

#include <memory>
#include <string>

#include "platform/gtk/GtkControl.h"

namespace platform {

class GtkControlRadioGroup;

// A push button (GtkButton), check box (GtkCheckButton) or radio (GtkRadioButton of a shared group).
class GtkControlButton final : public GtkControl {
public:
    // A radio needs its group; the other kinds take none.
    GtkControlButton(const Site& site, ControlKind kind, const Rect& bounds, const ControlOptions& options,
                     std::shared_ptr<GtkControlRadioGroup> group);

    bool SetText(const std::string& cp949) override;
    std::string GetText() const override { return text_; }
    bool SetCheck(bool checked) override;
    bool GetCheck() const override;

private:
    static void OnClicked(GtkButton* button, gpointer self);

    std::shared_ptr<GtkControlRadioGroup> group_;
    std::string text_;
};

}  // namespace platform
