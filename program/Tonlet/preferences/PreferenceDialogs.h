#pragma once

#include <string>

// The preferences and the about box, the reservations and the automatic shutdown.
class PreferenceDialogs {
public:
    virtual ~PreferenceDialogs() = default;

    virtual bool IsModalDialogOpen() const = 0;
    virtual void ShowModalDialog(bool shown) = 0;
    virtual void RunPreferences() = 0;
    virtual void RunAboutBox() = 0;
    virtual void PlanReservation() = 0;
    virtual void PlayReservation() = 0;
    // True when the program is to end now for an automatic shutdown (after the programme, or at the time).
    virtual bool ShutdownAfterProgramme() = 0;
    virtual bool ShutdownAtTime(const std::string& serverTime) = 0;
};
