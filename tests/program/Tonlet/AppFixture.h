#pragma once

#include <gtest/gtest.h>

#include "platform/headless/HeadlessPlatform.h"
#include "program/Tonlet/Tonlet.h"
#include "tests/program/Tonlet/NetModuleForTests.h"

// Fresh program-wide state for each test of the application object.
class AppFixture : public ::testing::Test {
protected:
    AppFixture()
    {
        ResetGlobals();
        InstallNetModule(platform.modules, platform.folders.ProgramDir());
    }
    ~AppFixture() override { ResetGlobals(); }

    static void ResetGlobals()
    {
        g_settings = CUserSettings();
        g_descriptor = ServiceDescriptor();
        g_userId.clear();
        g_sessionKey.clear();
        g_loggedIn = false;
        g_agreementGiven = false;
        g_instanceExisted = false;
        g_partnerExisted = false;
        g_autoStart = false;
        g_testAd = false;
        g_netModuleState = 0;
        g_osMajor = 0;
        g_osMinor = 0;
        g_p2pRetryRounds = 0;
        g_p2pAttempted = 0;
        g_p2pWaitFor55 = true;
    }

    platform::HeadlessPlatform platform;
};
