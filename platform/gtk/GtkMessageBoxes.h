#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "platform/MessageLoop.h"

namespace platform {

// The message boxes being shown, innermost last, so the program can answer one itself (its exit path must
// never wait for a user).
class GtkMessageBoxes {
public:
    GtkMessageBoxes() = default;
    GtkMessageBoxes(const GtkMessageBoxes&) = delete;
    GtkMessageBoxes& operator=(const GtkMessageBoxes&) = delete;

    // Texts are CP949. Runs a nested loop until the box is answered.
    MessageBoxResult Show(GtkWindow* owner, const std::string& text, const std::string& caption,
                          MessageBoxButtons buttons);
    // Answers the innermost box; false when none is shown.
    bool CloseInnermost(MessageBoxResult result);
    void CloseAll();

private:
    std::vector<GtkDialog*> shown_;
};

}  // namespace platform
