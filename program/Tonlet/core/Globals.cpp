/*
 * Defines the program-wide state declared in the header, each with the starting value that
 * ResetGlobals restores. The five timed lists come from local factory functions, so the definition
 * and the reset use the same key and field form for each. ResetGlobals leaves the object pointers
 * and the main window handle alone and resets everything else. The modeless dialogs are reset with
 * DeleteAll; every other piece is cleared or assigned a default-constructed value.
 */
#include "program/Tonlet/core/Globals.h"

#include "program/Tonlet/core/LinkTexts.h"
#include "program/Tonlet/player/RadioChannels.h"
#include "program/Tonlet/service/BroadcastPlan.h"
#include "program/Tonlet/service/InfoLists.h"
#include "program/Tonlet/service/MemberCounts.h"
#include "program/Tonlet/service/ProgramTables.h"
#include "program/Tonlet/service/ServerClock.h"
#include "program/Tonlet/service/ServiceDescriptor.h"
#include "program/Tonlet/service/ServiceLists.h"
#include "program/Tonlet/service/TabMenuItems.h"
#include "program/Tonlet/service/TabMenuSchedule.h"
#include "program/Tonlet/service/TimedList.h"
#include "program/Tonlet/settings/CUserSettings.h"
#include "program/Tonlet/skin/CSkinDialog.h"
#include "program/Tonlet/skin/ModelessDialogs.h"
#include "program/Tonlet/skin/SkinManager.h"
#include "program/Tonlet/skin/WindowDock.h"

namespace {

// Each factory pairs a timed list's key with its field form; both the definitions below and
// ResetGlobals call them, so a list starts and resets with the same key and form.
TimedList Balloons() { return TimedList("balloonurl", TimedList::Form::FiveFields); }
TimedList TimedAds() { return TimedList("adurl", TimedList::Form::FiveFields); }
TimedList KeywordSchedule() { return TimedList("search.keyschedule", TimedList::Form::SixFields); }
TimedList LoginAds() { return TimedList("loginadurl", TimedList::Form::SixFields); }
TimedList LogoutAds() { return TimedList("logoutadurl", TimedList::Form::SixFields); }

}  // namespace

// These pointers and the handle are zero-initialised before any dynamic initialization runs, so
// code that reads them during start-up sees null or 0.
platform::Services* g_platform = nullptr;
CTonletApp* g_theApp = nullptr;
CTonletDlg* g_mainDlg = nullptr;
CLoginDlg* g_loginDlg = nullptr;
platform::WindowHandle g_hwndMain = 0;
platform::HttpSession* g_session = nullptr;
CPlayerHost* g_playerHost = nullptr;
CMeadowTalkService* g_meadowTalk = nullptr;

// The class-type globals here are constructed during this file's dynamic initialization in
// definition order and destroyed at exit in reverse order, which is the order the comment on
// g_modelessDialogs relies on.
CUserSettings g_settings;
bool g_instanceExisted = false;
bool g_partnerExisted = false;
bool g_autoStart = false;
bool g_testAd = false;
int g_netModuleState = 0;
int g_osMajor = 0;
int g_osMinor = 0;

std::string g_userId;
std::string g_sessionKey;
std::string g_password;
std::string g_userName;
std::string g_loginType;
bool g_loggedIn = false;
bool g_agreementGiven = false;
bool g_loginCancelled = false;

ServiceDescriptor g_descriptor;
ServerClock g_serverClock;
InfoLists g_infoLists;
MemberCounts g_memberCounts;
BroadcastPlan g_broadcastPlan;
ProgramTables g_programTables;
ServiceLists g_serviceLists;
TabMenuSchedule g_tabMenuSchedule;
TabMenuItems g_tabMenuItems;
TimedList g_balloons = Balloons();
TimedList g_timedAds = TimedAds();
TimedList g_keywordSchedule = KeywordSchedule();
TimedList g_loginAds = LoginAds();
TimedList g_logoutAds = LogoutAds();

SkinManager g_skinManager;
WindowDock g_windowDock;
// After the skin manager and the dock, so that it is destroyed first: its dialogs leave both as they close.
ModelessDialogs g_modelessDialogs;
bool g_textBoxesOpaque = false;

std::string g_lastLinkText;
LinkTexts g_linkTexts;

RadioChannels g_radioChannels;
std::string g_currentChannel;
std::string g_previousChannel;
bool g_viewerMode = false;
int g_selectedBoardTab = 0;
std::string g_streamKey;
int g_lastPlayerNotice = 0;
int g_p2pRetryRounds = 0;
int g_p2pAttempted = 0;
bool g_p2pWaitFor55 = true;

void ResetGlobals()
{
    // Assigning new values instead of destroying the objects keeps every reference and pointer to
    // these globals valid across a reset; only their contents become fresh.
    g_settings = CUserSettings();
    g_instanceExisted = false;
    g_partnerExisted = false;
    g_autoStart = false;
    g_testAd = false;
    g_netModuleState = 0;
    g_osMajor = 0;
    g_osMinor = 0;

    g_userId.clear();
    g_sessionKey.clear();
    g_password.clear();
    g_userName.clear();
    g_loginType.clear();
    g_loggedIn = false;
    g_agreementGiven = false;
    g_loginCancelled = false;

    g_descriptor = ServiceDescriptor();
    g_serverClock = ServerClock();
    g_infoLists = InfoLists();
    g_memberCounts = MemberCounts();
    g_broadcastPlan = BroadcastPlan();
    g_programTables = ProgramTables();
    g_serviceLists = ServiceLists();
    g_tabMenuSchedule = TabMenuSchedule();
    g_tabMenuItems = TabMenuItems();
    g_balloons = Balloons();
    g_timedAds = TimedAds();
    g_keywordSchedule = KeywordSchedule();
    g_loginAds = LoginAds();
    g_logoutAds = LogoutAds();

    // Closes the dialogs before the skin manager and dock are replaced, the same order as
    // destruction at exit, because the dialogs leave both as they close.
    g_modelessDialogs.DeleteAll();
    g_skinManager = SkinManager();
    g_windowDock = WindowDock();
    g_textBoxesOpaque = false;

    g_lastLinkText.clear();
    g_linkTexts = LinkTexts();

    g_radioChannels = RadioChannels();
    g_currentChannel.clear();
    g_previousChannel.clear();
    g_viewerMode = false;
    g_selectedBoardTab = 0;
    g_streamKey.clear();
    g_lastPlayerNotice = 0;
    g_p2pRetryRounds = 0;
    g_p2pAttempted = 0;
    // This is the one flag that resets to true, matching its definition, so a fresh run's first
    // pass waits for minute 55.
    g_p2pWaitFor55 = true;
}
