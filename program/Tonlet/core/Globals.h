#pragma once

#include <string>

#include "platform/Platform.h"

class BroadcastPlan;
class CMeadowTalkService;
class CLoginDlg;
class CPlayerHost;
class CTonletApp;
class CTonletDlg;
class CUserSettings;
class InfoLists;
class LinkTexts;
class MemberCounts;
class ModelessDialogs;
class ProgramTables;
class RadioChannels;
class ServerClock;
class ServiceDescriptor;
class ServiceLists;
class SkinManager;
class TabMenuItems;
class TabMenuSchedule;
class TimedList;
class WindowDock;

// Every piece of program-wide state, defined together so that one call can make all of it fresh again.

// The desktop and the program's own objects, set by their owners while they exist.
extern platform::Services* g_platform;  // the desktop; set before start-up
extern CTonletApp* g_theApp;
extern CTonletDlg* g_mainDlg;
extern CLoginDlg* g_loginDlg;  // the login dialog while it is open
extern platform::WindowHandle g_hwndMain;  // the main window while it exists; owns the program's message boxes
extern platform::HttpSession* g_session;   // the shared session of every service request; null outside a run
extern CPlayerHost* g_playerHost;
extern CMeadowTalkService* g_meadowTalk;

// Start-up.
extern CUserSettings g_settings;
extern bool g_instanceExisted;  // another instance held the instance lock at start
extern bool g_partnerExisted;   // the partner edition held its lock at start
extern bool g_autoStart;        // started by the desktop's autostart entry
extern bool g_testAd;           // advertisement test mode
extern int g_netModuleState;    // 1 when the network module is loaded
extern int g_osMajor;
extern int g_osMinor;

// The listener's session.
extern std::string g_userId;      // the logged-in listener
extern std::string g_sessionKey;  // the "otpkey" of every request that names the listener
extern std::string g_password;    // typed at the last login, kept for the run; never logged or shown
extern std::string g_userName;    // the listener's display name from the login answer
extern std::string g_loginType;
extern bool g_loggedIn;
extern bool g_agreementGiven;
extern bool g_loginCancelled;  // the login dialog was left with Cancel

// What the service told.
extern ServiceDescriptor g_descriptor;
extern ServerClock g_serverClock;
extern InfoLists g_infoLists;
extern MemberCounts g_memberCounts;
extern BroadcastPlan g_broadcastPlan;
extern ProgramTables g_programTables;
extern ServiceLists g_serviceLists;
extern TabMenuSchedule g_tabMenuSchedule;
extern TabMenuItems g_tabMenuItems;  // the side panel's tab menu
extern TimedList g_balloons;
extern TimedList g_timedAds;
extern TimedList g_keywordSchedule;
extern TimedList g_loginAds;
extern TimedList g_logoutAds;

// Skinned windows.
extern SkinManager g_skinManager;
extern WindowDock g_windowDock;
extern ModelessDialogs g_modelessDialogs;
// The text boxes made the windows opaque since a transparency was last applied.
extern bool g_textBoxesOpaque;

// Links of the pages.
extern std::string g_lastLinkText;  // the parameters of the link handled last
extern LinkTexts g_linkTexts;       // the parameters of the links whose messages are on their way

// Channels and playing.
extern RadioChannels g_radioChannels;
extern std::string g_currentChannel;
extern std::string g_previousChannel;  // the channel chosen before the current one
extern bool g_viewerMode;       // the current channel is watched in the viewer
extern int g_selectedBoardTab;  // the element of the board tab selected last
extern std::string g_streamKey;
extern int g_lastPlayerNotice;
// The peer-to-peer retries of the run: failed passes, attempts in this pass, and whether the next pass waits for
// minute 55.
extern int g_p2pRetryRounds;
extern int g_p2pAttempted;
extern bool g_p2pWaitFor55;

// Makes every piece of state above as it is when the program starts; the desktop and the objects' own pointers are
// left to their owners. Tests call it before and after each case.
void ResetGlobals();
