#include "platform/gtk/GtkMessageBoxes.h"

#include <algorithm>

#include "Lib/util/Cp949.h"
#include "platform/gtk/GtkWidgetOwner.h"

namespace platform {

namespace {

GtkResponseType ResponseFor(MessageBoxResult result)
{
    switch (result) {
    case MessageBoxResult::Ok:
        return GTK_RESPONSE_OK;
    case MessageBoxResult::Yes:
        return GTK_RESPONSE_YES;
    case MessageBoxResult::No:
        return GTK_RESPONSE_NO;
    case MessageBoxResult::Cancel:
        break;
    }
    return GTK_RESPONSE_CANCEL;
}

MessageBoxResult ResultFor(gint response, MessageBoxButtons buttons)
{
    switch (response) {
    case GTK_RESPONSE_OK:
        return MessageBoxResult::Ok;
    case GTK_RESPONSE_YES:
        return MessageBoxResult::Yes;
    case GTK_RESPONSE_NO:
        return MessageBoxResult::No;
    default:
        // Closed without a button (window manager, cancel, owner destroyed): the answer a closed box gave
        // on the program's original system.
        return buttons == MessageBoxButtons::Ok ? MessageBoxResult::Cancel : MessageBoxResult::No;
    }
}

}  // namespace

MessageBoxResult GtkMessageBoxes::Show(GtkWindow* owner, const std::string& text, const std::string& caption,
                                       MessageBoxButtons buttons)
{
    const bool yesNo = buttons == MessageBoxButtons::YesNo;
    const GtkWidgetOwner dialog(gtk_message_dialog_new(
        owner, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        yesNo ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO, yesNo ? GTK_BUTTONS_YES_NO : GTK_BUTTONS_OK, "%s",
        util::Cp949::ToUtf8Lossy(text).c_str()));
    GtkDialog* box = GTK_DIALOG(dialog.Get());
    gtk_window_set_title(GTK_WINDOW(box), util::Cp949::ToUtf8Lossy(caption).c_str());
    if (owner == nullptr)
        gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER);
    // Return answers the first choice, Yes or OK, as the program's questions expect.
    gtk_dialog_set_default_response(box, yesNo ? GTK_RESPONSE_YES : GTK_RESPONSE_OK);

    shown_.push_back(box);
    const gint response = gtk_dialog_run(box);
    shown_.erase(std::find(shown_.begin(), shown_.end(), box));
    return ResultFor(response, buttons);
}

bool GtkMessageBoxes::CloseInnermost(MessageBoxResult result)
{
    if (shown_.empty())
        return false;
    gtk_dialog_response(shown_.back(), ResponseFor(result));
    return true;
}

void GtkMessageBoxes::CloseAll()
{
    // Each box leaves the list only once its own nested loop returns, so a copy is walked.
    const std::vector<GtkDialog*> shown = shown_;
    for (auto box = shown.rbegin(); box != shown.rend(); ++box) {
        gtk_dialog_response(*box, GTK_RESPONSE_DELETE_EVENT);
    }
}

}  // namespace platform
