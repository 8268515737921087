#pragma once

#include <ctime>
#include <optional>
#include <string>

#include "platform/Platform.h"
#include "program/Tonlet/player/RadioChannels.h"
#include "program/Tonlet/player/StreamKey.h"
#include "program/Tonlet/service/BroadcastPlan.h"

class MainWindow;

// Turns a channel choice into a playing stream: the channel of the broadcast plan, its programme on air, a fresh
// stream key and the keyed address for the player; and the logs that go with it.
class ChannelPlayer {
public:
    static constexpr int kMaxBufferingMs = 8000;

    // A listener's choice plays at once; an automatic one (the start) plays when "AutoPlay" says so.
    void SelectChannel(MainWindow& main, const std::string& name, bool automatic);
    // True when a play was started on the player.
    bool PlayChannel(MainWindow& main, const std::string& name, bool restart);
    void StopPlaying(MainWindow& main, bool resetClient);
    void SetCurrentProgram(MainWindow& main, const BroadcastPlan::Program& programme);
    // Takes the programme's visible-radio mark and the address of its title page for the title view.
    void ShowProgramTitle(MainWindow& main, const BroadcastPlan::Program& programme);
    // The programme on air on the current channel becomes the current one.
    void TakeProgrammeOnAir(MainWindow& main);
    void SendChannelClickLog();
    void SendListeningLog(const std::string& address);

    const std::string& CurrentProgramId() const { return m_programId; }
    const std::string& CurrentProgramTitle() const { return m_programTitle; }
    bool VisibleRadioOn() const { return m_visibleRadioOn; }
    const std::string& TitleAddress() const { return m_titleAddress; }

private:
    // Sets the channel's keyed address on the player, and plays it when asked; false without a key or a play.
    bool PlayDirect(const RadioChannels::Channel& channel, bool start);
    std::string ChannelCode(const char* lark, const char* pulse, const char* other) const;

    StreamKey m_keys;
    std::string m_programId;
    std::string m_programTitle;
    bool m_visibleRadioOn = false;
    std::string m_titleAddress;
};
