#pragma once

#include <gtest/gtest.h>

#include "platform/headless/HeadlessPlatform.h"
#include "program/Tonlet/app/Tonlet.h"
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

    platform::HeadlessPlatform platform;
};
