#pragma once

#include "program/Tonlet/preferences/PreferenceDialogs.h"

// Serves the main window until the real one is built: it shows nothing and answers every question with "no".
class NullPreferenceDialogs : public PreferenceDialogs {
public:
    bool IsModalDialogOpen() const override { return false; }
    void ShowModalDialog(bool) override {}
    void RunPreferences() override {}
    void RunAboutBox() override {}
    void PlanReservation() override {}
    void PlayReservation() override {}
    bool ShutdownAfterProgramme() override { return false; }
    bool ShutdownAtTime(const std::string&) override { return false; }
};
