// The program's entry: builds the desktop services from the real backends and runs the application object.
#include <cstdio>
#include <csignal>
#include <cstdlib>

#include "platform/curl/CurlPlatform.h"
#include "platform/gstreamer/GstPlatform.h"
#include "platform/gtk/GtkPlatform.h"
#include "platform/gtk/GtkWebSystem.h"
#include "platform/posix/PosixPlatform.h"
#include "platform/relay/RelayPlatform.h"
#include "platform/secret/SecretPlatform.h"
#include "program/Tonlet/app/Tonlet.h"

namespace {

constexpr const char* kRuntimeFolder = "/obk-velomira";
constexpr const char* kProfileFile = "/OBK/Velomira/profile.reg";

}  // namespace

int main(int argc, char** argv)
{
    // Without a message loop nothing else is built, and the program exits with 1.
    auto loop = platform::GtkMessageLoop::Create();
    if (!loop) {
        std::fprintf(stderr, "velomira: no X display can be opened (is DISPLAY set?)\n");
        return 1;
    }
    platform::XdgFolders folders;
    // An empty runtime folder is refused before any path is formed under it, because the locks and
    // the socket below live there.
    if (folders.RuntimeDir().empty()) {
        std::fprintf(stderr, "velomira: no private runtime folder (set XDG_RUNTIME_DIR)\n");
        return 1;
    }
    const std::string runtime = folders.RuntimeDir() + kRuntimeFolder;
    // If the private folder cannot be made, the program exits with 1 before any lock or socket is
    // opened.
    if (!platform::MakePrivateDir(runtime)) {
        std::fprintf(stderr, "velomira: cannot make the private folder %s\n", runtime.c_str());
        return 1;
    }

    platform::PosixClock clock;
    platform::PosixRandom random;
    platform::FlockInstanceLock instanceLock(runtime + "/instance.lock");
    platform::FlockInstanceLock partnerLock(runtime + "/partner.lock");
    platform::UnixInstanceChannel instanceChannel(runtime + "/instance.sock");
    platform::PosixProcessControl processes;
    platform::XdgUrlOpener urlOpener;
    platform::DlModuleLoader modules;
    platform::FileProfileStore profile(folders.ConfigDir() + kProfileFile);
    platform::LibsecretStore secrets;
    const auto http = platform::CurlHttpClient::Create();
    const auto media = platform::GstMediaSystem::Create();
    platform::RelayOptions relayOptions;
    // One environment variable feeds the relay, the web view and, through trustedCaFile, the HTTP
    // sessions. When it is unset, the relay keeps its default and the web view gets an empty
    // string.
    const char* caFile = std::getenv("VELOMIRA_CA_FILE");
    if (caFile != nullptr) {
        relayOptions.caFile = caFile;
    }
    const auto peers = platform::RelayPeerSystem::Create(relayOptions);
    platform::GtkWebSystem web(*loop, caFile != nullptr ? caFile : "", folders.ProgramDir() + "/skin2");

    // Services holds pointers to the objects above. These live on main's stack until main returns,
    // which is after ExitInstance.
    platform::Services services;
    services.loop = loop.get();
    services.http = http.get();
    services.clock = &clock;
    services.random = &random;
    services.instanceLock = &instanceLock;
    services.partnerLock = &partnerLock;
    services.instanceChannel = &instanceChannel;
    services.processes = &processes;
    services.urlOpener = &urlOpener;
    services.modules = &modules;
    services.folders = &folders;
    services.profile = &profile;
    services.secrets = &secrets;
    services.media = media.get();
    services.peers = peers.get();
    services.web = &web;
    services.osVersion = platform::ReadOsVersion();
    // The service's own certificate authority, when it is not one the system trusts (the stand-in's).
    if (caFile != nullptr) {
        services.trustedCaFile = caFile;
    }
    // A write to a peer that went away must fail with an error, not end the process.
    services.initSockets = [] { return std::signal(SIGPIPE, SIG_IGN) != SIG_ERR; };
    // Component start-up fails when no HTTP client could be created. The lambda captures http by
    // reference, which stays valid for main's lifetime.
    services.initComponents = [&http] { return http != nullptr; };

    // argv[0] is dropped, so args holds only the arguments that follow it.
    std::vector<std::string> args(argv + 1, argv + argc);
    CTonletApp app(services);
    // The statics are constructed before InitInstance, and ExitInstance's result becomes the exit
    // code.
    app.ConstructStatics();
    app.InitInstance(args);
    return app.ExitInstance();
}
