#pragma once

#include <functional>

#include "platform/Clock.h"
#include "platform/HttpSession.h"
#include "platform/InstanceChannel.h"
#include "platform/InstanceLock.h"
#include "platform/MediaPlayer.h"
#include "platform/MessageLoop.h"
#include "platform/ModuleLoader.h"
#include "platform/PeerClient.h"
#include "platform/ProcessControl.h"
#include "platform/ProfileStore.h"
#include "platform/Random.h"
#include "platform/SecretStore.h"
#include "platform/DesktopFolders.h"
#include "platform/SystemInfo.h"
#include "platform/UrlOpener.h"
#include "platform/WebView.h"

namespace platform {

// The desktop as the program sees it. A backend (the real one, or the headless fakes) fills it in; the
// objects live as long as the program runs.
struct Services {
    MessageLoop* loop = nullptr;
    HttpClient* http = nullptr;
    Clock* clock = nullptr;
    Random* random = nullptr;
    InstanceLock* instanceLock = nullptr;
    InstanceLock* partnerLock = nullptr;
    InstanceChannel* instanceChannel = nullptr;
    ProcessControl* processes = nullptr;
    UrlOpener* urlOpener = nullptr;
    ModuleLoader* modules = nullptr;
    DesktopFolders* folders = nullptr;
    ProfileStore* profile = nullptr;
    SecretStore* secrets = nullptr;
    MediaSystem* media = nullptr;
    // The peer-to-peer streaming client; null where none is installed.
    PeerClientSystem* peers = nullptr;
    // The browser views; null where none can be made.
    WebSystem* web = nullptr;
    // Process-wide preparation of the network and of the libraries that need it; false ends start-up.
    std::function<bool()> initSockets;
    std::function<bool()> initComponents;
    OsVersion osVersion;
    Capabilities capabilities = DesktopCapabilities();
    // The certificate authorities the program trusts for the service, when not the system's (a file path).
    std::string trustedCaFile;
};

}  // namespace platform
