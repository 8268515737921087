#pragma once

#include <ctime>
#include <optional>
#include <string>

#include "platform/Platform.h"
#include "program/Tonlet/BroadcastPlan.h"
#include "program/Tonlet/RadioChannels.h"
#include "program/Tonlet/StreamKey.h"

class CTonletDlg;

// Turns a channel choice into a playing stream: the channel of the broadcast plan, its programme on air, a fresh
// stream key and the keyed address for the player; and the logs that go with it.
class ChannelPlayer {
public:
    static constexpr int kMaxBufferingMs = 8000;

    // A listener's choice plays at once; an automatic one (the start) plays when "AutoPlay" says so.
    void SelectChannel(CTonletDlg& main, const std::string& name, bool automatic);
    // True when a play was started on the player.
    bool PlayChannel(CTonletDlg& main, const std::string& name, bool restart);
    void StopPlaying(CTonletDlg& main, bool resetClient);
    void SetCurrentProgram(CTonletDlg& main, const BroadcastPlan::Program& programme);
    // Takes the programme's visible-radio mark and the address of its title page for the title view.
    void ShowProgramTitle(const BroadcastPlan::Program& programme);
    // The programme on air on the current channel becomes the current one.
    void TakeProgrammeOnAir(CTonletDlg& main);
    void SendChannelClickLog();
    void SendListeningLog(const std::string& address);

    const std::string& CurrentProgramId() const { return m_programId; }
    const std::string& CurrentProgramTitle() const { return m_programTitle; }
    const std::string& PreviousChannel() const { return m_previousChannel; }
    bool VisibleRadioOn() const { return m_visibleRadioOn; }
    const std::string& TitleAddress() const { return m_titleAddress; }

private:
    // Sets the channel's keyed address on the player, and plays it when asked; false without a key or a play.
    bool PlayDirect(const RadioChannels::Channel& channel, bool start);
    std::string ChannelCode(const char* lark, const char* pulse, const char* other) const;

    StreamKey m_keys;
    std::string m_previousChannel;
    std::string m_programId;
    std::string m_programTitle;
    bool m_visibleRadioOn = false;
    std::string m_titleAddress;
};
