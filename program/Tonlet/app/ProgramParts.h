/*
 * Owns one instance of every part the main window calls into. Login, service, playback, chat, the
 * chat windows and the web panels are real; popups, boards, viewer, time machine and preferences
 * are null parts. Parts hands out references to these members, so its result is valid only while
 * this object lives. Copying is deleted so each part exists once.
 */
#pragma once

#include "program/Tonlet/app/MainWindowParts.h"
#include "program/Tonlet/chat/MeadowChatWindows.h"
#include "program/Tonlet/chat/MeadowTalkLink.h"
#include "program/Tonlet/login/LoginSession.h"
#include "program/Tonlet/panels/NullBoardPanels.h"
#include "program/Tonlet/player/ChannelPlayback.h"
#include "program/Tonlet/popups/NullPopupWindows.h"
#include "program/Tonlet/preferences/NullPreferenceDialogs.h"
#include "program/Tonlet/replay/NullTimeMachine.h"
#include "program/Tonlet/service/ServiceQueryClient.h"
#include "program/Tonlet/viewer/NullRadioViewer.h"
#include "program/Tonlet/web/TonletWebPanels.h"

// The program's parts as far as they are built; the others are served by their null parts.
class ProgramParts {
public:
    explicit ProgramParts(platform::Services& sys) : m_service(sys.urlOpener) {}
    ProgramParts(const ProgramParts&) = delete;
    ProgramParts& operator=(const ProgramParts&) = delete;

    MainWindowParts Parts()
    {
        return {m_login, m_service, m_playback, m_chat, m_web, m_popups, m_boards, m_viewer, m_timeMachine,
                m_preferences};
    }
    const ChannelPlayer& Channels() const { return m_playback.Channels(); }
    TonletWebPanels& Web() { return m_web; }
    MeadowChatWindows& Meadow() { return m_meadow; }

private:
    // Members are built in declaration order, and the initializers rely on it: m_service comes
    // before m_login, m_chat before m_meadow, and m_meadow before m_web.
    ServiceQueryClient m_service;
    LoginSession m_login{m_service};
    ChannelPlayback m_playback;
    MeadowTalkLink m_chat;
    MeadowChatWindows m_meadow{m_chat};
    TonletWebPanels m_web{m_meadow};
    NullPopupWindows m_popups;
    NullBoardPanels m_boards;
    NullRadioViewer m_viewer;
    NullTimeMachine m_timeMachine;
    NullPreferenceDialogs m_preferences;
};
