#pragma once

// Public header of the headless backend: deterministic fakes of every desktop service, for tests and for
// runs without a display.
#include "platform/Platform.h"
#include "platform/headless/FakeHttpClient.h"
#include "platform/headless/FakeInstanceChannel.h"
#include "platform/headless/FakeInstanceLock.h"
#include "platform/headless/FakeMediaPlayer.h"
#include "platform/headless/FakeMediaSystem.h"
#include "platform/headless/FakeModuleLoader.h"
#include "platform/headless/FakePeerSystem.h"
#include "platform/headless/FakeProcessControl.h"
#include "platform/headless/FakeSecretStore.h"
#include "platform/headless/FakeFolders.h"
#include "platform/headless/FakeUrlOpener.h"
#include "platform/headless/FakeWebSystem.h"
#include "platform/headless/HeadlessMessageLoop.h"
#include "platform/headless/HeadlessTrayIcon.h"
#include "platform/headless/HeadlessWindow.h"
#include "platform/headless/MemoryProfileStore.h"
#include "platform/headless/SequenceRandom.h"
#include "platform/headless/VirtualClock.h"

namespace platform {

// Owns one of each fake and hands them out as the program's services.
class HeadlessPlatform {
public:
    static constexpr int kOwnPid = 4242;

    explicit HeadlessPlatform(std::string rootFolder = "/nonexistent/velomira-test");

    Services& Get() { return m_services; }

    VirtualClock clock;
    HeadlessMessageLoop loop{clock};
    FakeHttpClient http;
    SequenceRandom random;
    FakeInstanceLock instanceLock{kOwnPid};
    FakeInstanceLock partnerLock{kOwnPid};
    FakeInstanceChannel instanceChannel;
    FakeProcessControl processes{kOwnPid};
    FakeUrlOpener urlOpener;
    FakeModuleLoader modules;
    FakeFolders folders;
    MemoryProfileStore profile;
    FakeSecretStore secrets;
    FakeMediaSystem media;
    FakePeerSystem peers;
    FakeWebSystem web;

private:
    Services m_services;
};

}  // namespace platform
