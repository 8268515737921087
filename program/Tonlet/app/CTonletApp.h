#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Platform.h"

class CTonletDlg;

// The application object: decides whether this instance may run, prepares the process-wide services, runs
// the main window and tears everything down in a fixed order.
class CMeadowTalkService;

class CTonletApp : private platform::WindowHandler {
public:
    // The exit command of the tray menu; other instances and termination signals ask for it too.
    static constexpr std::uint32_t kCmdAppExit = 32777;
    // What another instance sends over the instance channel to make this one exit.
    static constexpr const char* kQuitRequest = "quit";

    // Where start-up ended.
    enum class StartupEnd {
        SocketsFailed,
        ComponentsFailed,
        PartnerRunning,
        OtherInstanceKept,
        AutostartDisabled,
        NetModuleMissing,
        MainWindowEnded,
    };

    // The network module's file in the program's folder.
    static constexpr const char* kNetModuleFile = "libQxNetModule10.so";

    explicit CTonletApp(platform::Services& services);
    ~CTonletApp() override;
    CTonletApp(const CTonletApp&) = delete;
    CTonletApp& operator=(const CTonletApp&) = delete;

    // Takes the instance lock and probes the partner edition's, each up to five times 500 ms apart, so an
    // instance that is just ending has time to go.
    void ConstructStatics();
    StartupEnd InitInstance(const std::vector<std::string>& args);
    int ExitInstance();

    // The address of the service descriptor page; an "http..." argument replaces the built-in one.
    const std::string& DescriptorAddress() const { return m_descriptorAddress; }

    // The shared HTTP session of every service request; null before start-up made it and after exit.
    platform::HttpSession* Session() const { return m_session.get(); }

    // A command of the tray menu (or of the main window's own menu).
    void OnCommand(int command);

protected:
    // Runs the main window until it ends.
    virtual void RunMainWindow();
    // Ends the program in order: session, side panel, viewer, sound, companions, then the main window.
    void OnAppExit();
    platform::Services& Sys() { return m_sys; }

private:
    platform::LResult OnMessage(std::uint32_t msg, platform::WParam wParam, platform::LParam lParam) override;

    void ParseCommandLine(const std::vector<std::string>& args);
    void StopRunningInstance();
    bool WaitForInstanceLock(std::uint32_t ms);
    void ListenForOtherInstances();
    void SendVersionReport();
    void CheckInstalledSkins();
    // Loads and binds the network module; on failure the listener is told and the library stamps are cleared,
    // so that the next start fetches the libraries again.
    bool LoadNetModule();
    void ReleaseNetModule();
    void CloseDownMainWindow(CTonletDlg& main);
    std::string ProgramDir() const;
    void OnPreferences();
    void OnLoginCommand();
    void OnLogoutCommand();

    platform::Services& m_sys;
    std::unique_ptr<platform::Window> m_commandWindow;
    std::unique_ptr<platform::HttpSession> m_session;
    std::unique_ptr<platform::Module> m_netModule;
    std::unique_ptr<CMeadowTalkService> m_meadowTalk;
    std::string m_descriptorAddress;
    bool m_exitRequested = false;
};
