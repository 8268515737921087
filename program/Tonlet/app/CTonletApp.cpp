/*
 * Runs the program's start and end. Start-up takes the single-instance and partner locks, checks
 * sockets and components, and settles with an instance already running. It then creates the HTTP
 * session, reads the command line and the settings, and fetches the descriptor and lists. Last it
 * binds the network module and runs the main window until that returns. While this object lives,
 * g_platform, g_theApp, g_session and g_meadowTalk point into it, and release clears each of them.
 * ConstructStatics has to run before InitInstance, because InitInstance acts on the lock results
 * it stores. A tray exit, a platform termination and another instance's quit request all lead to
 * OnAppExit, which runs once.
 */
#include "program/Tonlet/app/CTonletApp.h"

#include "Lib/middle/ApiModuleBinding.h"
#include "Lib/util/Util.h"
#include "program/LibQx/Qxclient/CMeadowTalkService.h"
#include "program/Tonlet/app/CTonletDlg.h"
#include "program/Tonlet/app/ProgramParts.h"
#include "program/Tonlet/app/TrayMenuModel.h"
#include "program/Tonlet/core/FormEncode.h"
#include "program/Tonlet/core/Globals.h"
#include "program/Tonlet/core/ShowMessage.h"
#include "program/Tonlet/core/Texts.h"
#include "program/Tonlet/core/Version.h"
#include "program/Tonlet/login/CLoginDlg.h"
#include "program/Tonlet/service/AnswerText.h"
#include "program/Tonlet/service/HttpFetch.h"
#include "program/Tonlet/service/InfoLists.h"
#include "program/Tonlet/service/ServerClock.h"
#include "program/Tonlet/service/ServiceAddress.h"
#include "program/Tonlet/service/ServiceDescriptor.h"
#include "program/Tonlet/service/TabMenuItems.h"
#include "program/Tonlet/settings/CUserSettings.h"
#include "program/Tonlet/skin/InstalledSkins.h"
#include "program/Tonlet/skin/ModelessDialogs.h"
#include "program/Tonlet/skin/SkinManager.h"

namespace {

// Five tries at the lock: with 500 ms between tries and no sleep after the last one,
// HoldAfterRetries gives up after about 2000 ms.
constexpr int kLockTries = 5;
constexpr std::uint32_t kLockRetryMs = 500;
constexpr std::uint32_t kStartDelayMs = 100;
// How long the quit request waits for the running instance to answer.
constexpr std::uint32_t kQuitRequestTimeoutMs = 1000;
// How long the other instance has to exit by itself (longer once it answered that it is exiting, because its exit
// waits for the service's logout), then after a termination request, then after a kill.
constexpr std::uint32_t kOwnExitGraceMs = 1000;
constexpr std::uint32_t kAnsweredExitGraceMs = 20000;
constexpr std::uint32_t kTerminateGraceMs = 3000;
constexpr std::uint32_t kKillGraceMs = 1000;
// Step of WaitForInstanceLock. Each grace period above is counted in steps of this size.
constexpr std::uint32_t kLockPollMs = 100;
// Lets the player and the peer client see the stop before the peer client itself is stopped.
constexpr std::uint32_t kExitPauseMs = 20;

bool HoldAfterRetries(platform::InstanceLock& lock, platform::Clock& clock)
{
    for (int attempt = 1; attempt <= kLockTries; ++attempt) {
        if (lock.TryAcquire()) {
            return true;
        }
        // Returns true as soon as one try wins the lock; after the fifth failure it returns at
        // once without sleeping.
        if (attempt < kLockTries) {
            clock.SleepMs(kLockRetryMs);
        }
    }
    return false;
}

}  // namespace

// The globals are set before anything else runs, so the other parts reach the platform and the
// application through them. The descriptor address starts as the built-in one, and
// ParseCommandLine may replace it.
CTonletApp::CTonletApp(platform::Services& services) : m_sys(services), m_descriptorAddress(kBuiltInDescriptorAddress)
{
    g_platform = &m_sys;
    g_theApp = this;
}

CTonletApp::~CTonletApp()
{
    // The network module is also released here, so it goes even when start-up ended before
    // ExitInstance.
    ReleaseNetModule();
    m_sys.instanceChannel->StopListening();
    // The global is cleared only while it still points to this object.
    if (g_theApp == this) {
        g_theApp = nullptr;
    }
}

void CTonletApp::ConstructStatics()
{
    // Both results are stored inverted: true means another process held the lock through all five
    // tries.
    g_instanceExisted = !HoldAfterRetries(*m_sys.instanceLock, *m_sys.clock);
    g_partnerExisted = !HoldAfterRetries(*m_sys.partnerLock, *m_sys.clock);
}

CTonletApp::StartupEnd CTonletApp::InitInstance(const std::vector<std::string>& args)
{
    m_sys.clock->SleepMs(kStartDelayMs);
    // The hidden command window is where another instance's quit request is posted; see
    // ListenForOtherInstances.
    m_commandWindow = m_sys.loop->CreateWindow(platform::WindowOptions{}, *this);
    // A termination from the platform takes the same exit path as the tray's exit command.
    m_sys.loop->SetTerminationHandler([this] { OnAppExit(); });

    // A missing initSockets or initComponents hook counts as success.
    if (m_sys.initSockets && !m_sys.initSockets()) {
        ShowMessage(texts::kSocketInitFailed, platform::MessageBoxButtons::Ok);
        return StartupEnd::SocketsFailed;
    }
    if (m_sys.initComponents && !m_sys.initComponents()) {
        return StartupEnd::ComponentsFailed;
    }

    // The partner lock served only to learn whether the partner program runs, so it is released
    // before that answer is acted on.
    m_sys.partnerLock->Release();
    if (g_partnerExisted) {
        ShowMessage(texts::kPartnerRunning, platform::MessageBoxButtons::Ok);
        return StartupEnd::PartnerRunning;
    }
    if (g_instanceExisted) {
        // Any answer but Yes keeps the other instance running and ends this start-up.
        if (ShowMessage(texts::kAlreadyRunning, platform::MessageBoxButtons::YesNo) != platform::MessageBoxResult::Yes) {
            return StartupEnd::OtherInstanceKept;
        }
        StopRunningInstance();
    }
    // The lock is held here either from the start or after StopRunningInstance won it. If stopping
    // failed, start-up goes on without listening for quit requests.
    if (m_sys.instanceLock->IsHeld()) {
        ListenForOtherInstances();
    }

    // Without an HTTP service, m_session stays empty and the later fetches are handed a null
    // session.
    if (m_sys.http != nullptr) {
        platform::HttpSessionOptions options;
        options.agent = "Tonlet";
        options.caFile = m_sys.trustedCaFile;
        m_session = m_sys.http->CreateSession(options);
        g_session = m_session.get();
    }
    // The command line is read before the descriptor fetch, so an "http..." argument can replace
    // the address that is fetched.
    ParseCommandLine(args);
    g_skinManager.SetProgramDir(ProgramDir());

    // Only the general section is loaded before the autostart check; the skin lists and the
    // schedule are loaded once start-up is sure to go on.
    g_settings.SetStores(m_sys.profile, m_sys.secrets);
    g_settings.MigrateLegacySections();
    g_settings.Load(CUserSettings::kGeneral);

    // A launch with "autostart" ends here when the listener has turned start-with-Windows off (0).
    if (g_settings.m_startWithWin == 0 && g_autoStart) {
        return StartupEnd::AutostartDisabled;
    }

    // The descriptor is fetched before the version report, which reads its address from it.
    g_descriptor.Fetch(m_session.get(), m_descriptorAddress);
    SendVersionReport();

    g_settings.Load(CUserSettings::kSkinLists);
    g_settings.Load(CUserSettings::kSchedule);
    g_settings.Save();

    CheckInstalledSkins();
    g_tabMenuItems.FetchTabMenuList(m_session.get());
    g_serverClock.QueryServerTime(m_session.get());
    // A missing or unbound network module ends start-up before the chat service exists.
    if (!LoadNetModule()) {
        return StartupEnd::NetModuleMissing;
    }
    // The chat service is created only after the module is bound; ReleaseNetModule closes it
    // before unbinding.
    m_meadowTalk = std::make_unique<CMeadowTalkService>();
    g_meadowTalk = m_meadowTalk.get();
    m_meadowTalk->StartNetwork();

    // If OnAppExit already ran during start-up, the main window is skipped.
    if (!m_exitRequested) {
        RunMainWindow();
    }
    return StartupEnd::MainWindowEnded;
}

std::string CTonletApp::ProgramDir() const
{
    return m_sys.folders != nullptr ? m_sys.folders->ProgramDir() : std::string();
}

// A pack that is missing, unreadable or older than the service's is forgotten from the stored list, so the update
// check treats it as new and fetches it again.
void CTonletApp::CheckInstalledSkins()
{
    // Without the service's skin list, nothing is checked and the stored list stays as it was.
    if (!g_infoLists.Fetch(InfoLists::Kind::Skins, m_session.get())) {
        ShowMessage(texts::kSkinListUnavailable, platform::MessageBoxButtons::Ok);
        return;
    }
    const std::string programDir = ProgramDir();
    for (const InfoRecord& record : g_infoLists.List(InfoLists::Kind::Skins)) {
        const std::optional<std::string> installed = ReadInstalledSkinVersion(programDir, record.id);
        // A pack stays only when its installed version can be read, is not empty and compares
        // equal to or newer than the service's version.
        if (installed && !installed->empty() && CompareVersions(*installed, record.version) >= 0) {
            continue;
        }
        // Any outdated pack resets the skin-update flag to "0".
        g_settings.m_skinUpdate = "0";
        if (g_settings.m_skinList) {
            // Ids match without regard to case, and every stored record with that id is removed.
            std::erase_if(*g_settings.m_skinList,
                          [&record](const InfoRecord& stored) { return util::EqualsNoCase(stored.id, record.id); });
        }
    }
}

void CTonletApp::RunMainWindow()
{
    // The parts live on this stack frame and the dialog borrows them, so both end when Run
    // returns.
    ProgramParts parts(m_sys);
    CTonletDlg dialog(parts.Parts());
    dialog.Run();
}

int CTonletApp::ExitInstance()
{
    m_sys.instanceChannel->StopListening();
    // A profile flag of "1" moves to "2" at exit; any other value is left alone.
    if (m_sys.profile->GetString("2.0", "InstallingQuickDock", "") == "1") {
        m_sys.profile->WriteString("2.0", "InstallingQuickDock", "2");
    }
    g_modelessDialogs.DeleteAll();
    g_settings.Save();
    // The global pointer is cleared before the session it points to is destroyed.
    g_session = nullptr;
    m_session.reset();
    ReleaseNetModule();
    g_settings.ReleaseLists();
    m_commandWindow.reset();
    // The instance lock is released last, so an instance waiting in WaitForInstanceLock goes on
    // only after the settings are saved and the module is released.
    m_sys.instanceLock->Release();
    return 0;
}

// The network module is loaded from the program's own folder only, never from a search path.
bool CTonletApp::LoadNetModule()
{
    // With no module service, m_netModule stays null and the bind is skipped, so loading fails.
    m_netModule = m_sys.modules != nullptr ? m_sys.modules->Load(ProgramDir() + "/" + kNetModuleFile) : nullptr;
    g_netModuleState =
        m_netModule ? BindExports([this](const char* pName) { return m_netModule->Symbol(pName); }) : 0;
    // Only a state of 1 counts as bound. Any other state releases the module, shows the message
    // and clears the stored DLL stamps.
    if (g_netModuleState == 1) {
        return true;
    }
    ReleaseNetModule();
    ShowMessage(texts::kNetModuleMissing, platform::MessageBoxButtons::Ok);
    g_settings.ClearDllStamps();
    return false;
}

// The plexers stop before the instance goes, and the instance goes before the module is unloaded.
void CTonletApp::ReleaseNetModule()
{
    if (m_meadowTalk) {
        m_meadowTalk->CloseAll();
        g_meadowTalk = nullptr;
        m_meadowTalk.reset();
    }
    UnbindModule();
    m_netModule.reset();
    // State 0 marks the module as not bound.
    g_netModuleState = 0;
}

// Tells the service once which version replaced which, the first time a newer program runs.
void CTonletApp::SendVersionReport()
{
    // The OS version goes into the globals even when no report is sent.
    g_osMajor = m_sys.osVersion.major;
    g_osMinor = m_sys.osVersion.minor;
    const std::string& address = g_descriptor.Get("verreporturl");
    // Nothing is sent when this program is not newer than the stored version, or when the
    // descriptor gives no address.
    if (CompareVersions(kProgramVersion, g_settings.m_storedVersion) <= 0 || address.empty()) {
        return;
    }
    // An unknown OS version is reported as "0.0".
    const std::string osVersion =
        m_sys.osVersion.known ? std::to_string(g_osMajor) + "." + std::to_string(g_osMinor) : std::string("0.0");
    const std::string url = address + "?gover=" + FormEncode(kProgramVersion) + "&osver=" + FormEncode(osVersion) +
                            "&prever=" + FormEncode(g_settings.m_storedVersion);
    std::string answer;
    // Sent with no body, and the answer is dropped.
    HttpFetch(m_session.get(), url.c_str(), answer, nullptr, true, nullptr);
}

void CTonletApp::ParseCommandLine(const std::vector<std::string>& args)
{
    // Later arguments win, so with two "http..." arguments the last one is the descriptor address.
    // "autostart" must match whole and ignores case, while the other two are case-sensitive
    // prefixes, so "testadx" also turns on test ads.
    for (const auto& arg : args) {
        if (util::EqualsNoCase(arg, "autostart")) {
            g_autoStart = true;
        } else if (arg.starts_with("http")) {
            m_descriptorAddress = arg;
        } else if (arg.starts_with("testad")) {
            g_testAd = true;
        }
    }
}

// The running instance is asked to exit the way its exit command does, so it saves its settings; only when it
// does not go in time is it terminated, and only after checking that it really runs this program.
void CTonletApp::StopRunningInstance()
{
    // An answer within 1000 ms gives the other instance 20000 ms to give up the lock; silence
    // gives it only 1000 ms.
    const bool answered = m_sys.instanceChannel->SendRequest(kQuitRequest, kQuitRequestTimeoutMs);
    if (WaitForInstanceLock(answered ? kAnsweredExitGraceMs : kOwnExitGraceMs)) {
        return;
    }
    // No signal is sent unless the lock's holder is known and runs this program. The holder is
    // checked again before the kill, in case it changed after the termination request.
    const auto holder = m_sys.instanceLock->HolderPid();
    if (!holder || !m_sys.processes->IsOwnProgram(*holder)) {
        return;
    }
    m_sys.processes->Signal(*holder, platform::ProcessSignal::Terminate);
    if (WaitForInstanceLock(kTerminateGraceMs)) {
        return;
    }
    if (m_sys.processes->IsOwnProgram(*holder)) {
        m_sys.processes->Signal(*holder, platform::ProcessSignal::Kill);
    }
    // The result of the last wait is not checked; InitInstance then listens only if the lock was
    // won.
    WaitForInstanceLock(kKillGraceMs);
}

bool CTonletApp::WaitForInstanceLock(std::uint32_t ms)
{
    // Tries at once and then every 100 ms. With ms = 1000 that is up to 11 tries over about 1000
    // ms of sleeping.
    for (std::uint32_t waited = 0;; waited += kLockPollMs) {
        if (m_sys.instanceLock->TryAcquire()) {
            return true;
        }
        if (waited >= ms) {
            return false;
        }
        m_sys.clock->SleepMs(kLockPollMs);
    }
}

void CTonletApp::ListenForOtherInstances()
{
    platform::MessageLoop* loop = m_sys.loop;
    const platform::WindowHandle target = m_commandWindow->Handle();
    // The callback captures the loop and the window handle, not this. It only posts the exit
    // command, so OnAppExit runs later from the message loop through OnMessage. Any request other
    // than kQuitRequest is ignored.
    m_sys.instanceChannel->Listen([loop, target](const std::string& request) {
        if (request == kQuitRequest) {
            loop->PostMessage(target, platform::kMsgCommand, kCmdAppExit, 0);
        }
    });
}

platform::LResult CTonletApp::OnMessage(std::uint32_t msg, platform::WParam wParam, platform::LParam)
{
    if (msg == platform::kMsgCommand && wParam == kCmdAppExit) {
        OnAppExit();
    }
    return 0;
}

void CTonletApp::OnCommand(int command)
{
    // The exit command works without a main window; every other command needs one and is dropped
    // otherwise.
    CTonletDlg* main = g_mainDlg;
    if (command == TrayMenuModel::kCmdExit) {
        OnAppExit();
        return;
    }
    if (main == nullptr) {
        return;
    }
    const MainWindowParts& parts = main->Parts();
    switch (command) {
    case TrayMenuModel::kCmdOnTop:
        // Toggles between 1 and 0, and any other stored value becomes 1. The windows are shown
        // before being made topmost.
        g_settings.m_onTop = g_settings.m_onTop == 1 ? 0 : 1;
        if (g_settings.m_onTop == 1) {
            main->ShowAllWindows();
        }
        main->SetTopMost(g_settings.m_onTop == 1);
        break;
    case TrayMenuModel::kCmdWake:
        // While logged in, wake hides a visible window to the tray and shows a hidden one.
        if (g_loggedIn) {
            if (main->IsVisible()) {
                main->HideToTray();
            } else {
                main->ShowAllWindows();
            }
        }
        break;
    case TrayMenuModel::kCmdPlay:
        if (g_loggedIn) {
            main->PressButton(CTonletDlg::kBtnPlay);
        }
        break;
    case TrayMenuModel::kCmdStop:
        if (g_loggedIn) {
            main->PressButton(CTonletDlg::kBtnStop);
        }
        break;
    case TrayMenuModel::kCmdSchedule:
        // Each browser command passes OpenInBrowser the descriptor's address for its key, with a
        // new-window target.
        parts.service.OpenInBrowser(g_descriptor.Get("aboutprogramurl"), "_BLANK");
        break;
    case TrayMenuModel::kCmdLarkHome:
        parts.service.OpenInBrowser(g_descriptor.Get("channelurl.1"), "_BLANK");
        break;
    case TrayMenuModel::kCmdPulseHome:
        parts.service.OpenInBrowser(g_descriptor.Get("channelurl.2"), "_BLANK");
        break;
    case TrayMenuModel::kCmdHomePage:
        parts.service.OpenInBrowser(g_descriptor.Get("mainhomeurl"), "_BLANK");
        break;
    case TrayMenuModel::kCmdPreferences:
        OnPreferences();
        break;
    case TrayMenuModel::kCmdLogin:
        OnLoginCommand();
        break;
    case TrayMenuModel::kCmdLogout:
        OnLogoutCommand();
        break;
    case TrayMenuModel::kCmdAbout:
        // The about box is not opened over another modal dialog.
        if (!parts.preferences.IsModalDialogOpen()) {
            parts.preferences.RunAboutBox();
        }
        break;
    case TrayMenuModel::kCmdAdTest:
        parts.popups.OpenSurpriseAd(g_descriptor.Get("testpopadurl"));
        break;
    default:
        break;
    }
}

void CTonletApp::OnPreferences()
{
    // Reached only from OnCommand after the main dialog was checked, so g_mainDlg is set here.
    const MainWindowParts& parts = g_mainDlg->Parts();
    if (!g_loggedIn || g_mainDlg->IsBufferingShown() || parts.preferences.IsModalDialogOpen()) {
        return;
    }
    const bool wasHidden = !g_mainDlg->IsVisible();
    parts.preferences.RunPreferences();
    // A run started while the window was hidden hides it again afterwards. g_mainDlg is checked
    // again because the main dialog may be gone once preferences return.
    if (wasHidden && g_mainDlg != nullptr) {
        g_mainDlg->HideToTray();
    }
}

void CTonletApp::OnLoginCommand()
{
    const MainWindowParts& parts = g_mainDlg->Parts();
    parts.popups.BringPopupsToFront();
    if (parts.login.IsLoginDialogOpen()) {
        parts.login.BringLoginDialogToFront();
        return;
    }
    // Only a logged-out program logs in, so a live session is never half reset.
    if (g_loggedIn) {
        return;
    }
    g_mainDlg->Login();
    // After the login, the terms-and-start timer is armed on the main window to fire 100 ms later.
    m_sys.loop->SetTimer(g_hwndMain, CTonletDlg::kTimerTermsAndStart, 100);
}

void CTonletApp::OnLogoutCommand()
{
    if (!g_loggedIn) {
        ShowMessage(texts::kNotLoggedIn, platform::MessageBoxButtons::Ok);
        return;
    }
    // The logout comes first, then the logout advertisement if one is due.
    g_mainDlg->Logout();
    g_mainDlg->Parts().popups.ShowLogoutAd();
}

void CTonletApp::OnAppExit()
{
    // Runs only once: a termination, a tray exit and a quit request may all arrive.
    if (m_exitRequested) {
        return;
    }
    m_exitRequested = true;
    // Saved first, and again at the end: an end asked for from outside may yet be cut short by a kill.
    g_settings.Save();
    // An end asked for from outside (the session, another instance) may come while a box waits for the
    // listener; nobody is there to answer it.
    m_sys.loop->CloseMessageBoxes();
    // A login dialog still waiting is cancelled, so the start-up it belongs to can end.
    if (CLoginDlg* login = CLoginDlg::Current()) {
        login->EndDialog(CLoginDlg::kCancelled);
    }
    // The main window is closed down before its modal loop ends, so the logout and the player stop
    // happen while its parts still exist.
    if (g_mainDlg != nullptr) {
        CloseDownMainWindow(*g_mainDlg);
    }
    if (g_hwndMain != 0) {
        m_sys.loop->EndModal(g_hwndMain, 0);
    }
}

void CTonletApp::CloseDownMainWindow(CTonletDlg& main)
{
    const MainWindowParts& parts = main.Parts();
    // Logging out, removing the tray icon and showing the logout advertisement happen only for a
    // logged-in listener.
    if (g_loggedIn) {
        parts.popups.EndFirstPopup();
        main.Logout();
        main.RemoveTrayIcon();
        parts.popups.ShowLogoutAd();
    }
    parts.web.ShowSidePanel(false);
    parts.viewer.CloseViewer();
    if (main.GetWindow() != nullptr) {
        main.GetWindow()->Show(false);
    }
    // The player stops with a client reset after the window is hidden and before the companions
    // go; the peer client is stopped only after the pause.
    parts.playback.StopPlaying(true);
    parts.popups.HideCompanions();
    main.HideToTray();
    m_sys.clock->SleepMs(kExitPauseMs);
    parts.playback.StopPeerClient();
}
