#pragma once

#include "platform/Platform.h"
#include "program/Tonlet/CUserSettings.h"
#include "program/Tonlet/ServiceDescriptor.h"

class CTonletApp;

// Program-wide state shared by the windows and services of the program.
extern CUserSettings g_settings;
extern bool g_instanceExisted;  // another instance held the instance lock at start
extern bool g_partnerExisted;   // the partner edition held its lock at start
extern bool g_autoStart;        // started by the desktop's autostart entry
extern bool g_testAd;           // advertisement test mode
extern int g_netModuleState;    // 1 when the network module is loaded
extern int g_osMajor;
extern int g_osMinor;
extern ServiceDescriptor g_descriptor;
extern std::string g_userId;      // the logged-in listener
extern std::string g_sessionKey;  // the "otpkey" of every request that names the listener
extern std::string g_password;    // typed at the last login, kept for the run; never logged or shown
extern std::string g_userName;    // the listener's display name from the login answer
extern std::string g_loginType;
extern bool g_loggedIn;
extern bool g_agreementGiven;
extern bool g_loginCancelled;    // the login dialog was left with Cancel
extern platform::Services* g_platform;  // the desktop; set before start-up
extern CTonletApp* g_theApp;
