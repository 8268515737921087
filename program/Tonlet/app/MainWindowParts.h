#pragma once

#include "program/Tonlet/chat/ChatLink.h"
#include "program/Tonlet/login/LoginControl.h"
#include "program/Tonlet/panels/BoardPanels.h"
#include "program/Tonlet/player/Playback.h"
#include "program/Tonlet/popups/PopupWindows.h"
#include "program/Tonlet/preferences/PreferenceDialogs.h"
#include "program/Tonlet/replay/TimeMachine.h"
#include "program/Tonlet/service/ServiceQueries.h"
#include "program/Tonlet/viewer/RadioViewer.h"
#include "program/Tonlet/web/WebPanels.h"

// The parts of the program the main window calls into, each through its own interface. Whoever makes the main
// window keeps them alive for as long as it exists.
struct MainWindowParts {
    LoginControl& login;
    ServiceQueries& service;
    Playback& playback;
    ChatLink& chat;
    WebPanels& web;
    PopupWindows& popups;
    BoardPanels& boards;
    RadioViewer& viewer;
    TimeMachine& timeMachine;
    PreferenceDialogs& preferences;
};
