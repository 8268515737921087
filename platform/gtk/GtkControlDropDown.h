#pragma once

#include <string>
#include <vector>

#include "platform/gtk/GtkControl.h"

namespace platform {

// A drop-down list the user picks from but cannot type into (GtkComboBoxText without an entry).
class GtkControlDropDown final : public GtkControl {
public:
    GtkControlDropDown(const Site& site, const Rect& bounds, const ControlOptions& options);

    std::string GetText() const override { return GetItem(GetSelection()); }
    bool Clear() override;
    int GetCount() const override { return static_cast<int>(items_.size()); }
    bool SetSelection(int index) override;
    int GetSelection() const override;
    int AddItem(const std::string& cp949) override;
    std::string GetItem(int index) const override;

private:
    static void OnChanged(GtkComboBox* combo, gpointer self);

    GtkComboBoxText* Combo() const { return GTK_COMBO_BOX_TEXT(Widget()); }

    // The program's own bytes, which a round trip through UTF-8 could change.
    std::vector<std::string> items_;
};

}  // namespace platform
