/*
 * Defines the program-wide globals with their starting values: flags false, numbers zero, strings
 * empty and pointers null until set.
 */
#include "program/Tonlet/Globals.h"

CUserSettings g_settings;
bool g_instanceExisted = false;
bool g_partnerExisted = false;
bool g_autoStart = false;
bool g_testAd = false;
int g_netModuleState = 0;
int g_osMajor = 0;
int g_osMinor = 0;
ServiceDescriptor g_descriptor;
std::string g_userId;
std::string g_sessionKey;
std::string g_password;
std::string g_userName;
std::string g_loginType;
bool g_loggedIn = false;
bool g_agreementGiven = false;
bool g_loginCancelled = false;
// Null until start-up sets it; the CPlayerHost constructor already reads it.
platform::Services* g_platform = nullptr;
CTonletApp* g_theApp = nullptr;
