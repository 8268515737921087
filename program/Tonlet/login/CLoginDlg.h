#pragma once

#include <memory>
#include <string>

#include "platform/Platform.h"
#include "program/Tonlet/skin/CSkinDialog.h"

class ServiceQueries;

// The skinned login dialog: the member's id and password, whether to remember the id and to log in by itself next
// time, and the links to the member pages. It runs modally and stores the choices when the listener confirms.
class CLoginDlg : public CSkinDialog {
public:
    static constexpr int kWindowNumber = 15;
    enum Control { kIdEdit = 1000, kPasswordEdit = 1002, kRememberId = 1036, kAutoLogin = 1037, kInProgress = 1089 };
    enum Element {
        kOk = 5214,
        kCancel = 5215,
        kFindAccount = 5216,
        kRegister = 5217,
        kInfo = 5218,
        kRememberIdBox = 5212,
        kAutoLoginBox = 5213,
        kIdField = 5219,
        kPasswordField = 5220,
    };
    // The CP949 bytes a listener may type.
    static constexpr std::size_t kIdBytes = 20;
    static constexpr std::size_t kPasswordBytes = 30;
    enum Result { kConfirmed = 1, kCancelled = 2 };

    // The dialog open at the moment, or null.
    static CLoginDlg* Current();

    // The links to the member pages open through the pages given; without them they do nothing.
    explicit CLoginDlg(ServiceQueries* pages = nullptr);
    ~CLoginDlg() override;

    // Shows the dialog filled from the settings and waits for the listener; true when confirmed. A dialog that
    // cannot be shown (a damaged skin) counts as cancelled.
    bool Run(platform::WindowHandle owner);
    void BringToFront();

protected:
    platform::LResult OnDialogMessage(std::uint32_t msg, platform::WParam wParam, platform::LParam lParam) override;

private:
    bool CreateControls();
    std::unique_ptr<platform::Control> MakeControl(platform::ControlKind kind, int id, int element,
                                                   const platform::ControlOptions& options);
    void Fill();
    void Confirm();
    void OnSkinButton(int element);

    ServiceQueries* m_pages;
    std::unique_ptr<platform::Control> m_id;
    std::unique_ptr<platform::Control> m_password;
    std::unique_ptr<platform::Control> m_rememberId;
    std::unique_ptr<platform::Control> m_autoLogin;
    std::unique_ptr<platform::Control> m_inProgress;
};
