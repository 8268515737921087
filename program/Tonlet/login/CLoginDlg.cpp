/*
 * Runs the skinned login dialog. Run creates and skins the window, builds the controls at the
 * skin's element rectangles, centres the window, fills it from the user settings and blocks in
 * DoModal. While the dialog runs, g_loginDlg points at it so that Current and BringToFront can
 * reach it; the destructor clears the pointer if it is still set. Confirm copies the typed id and
 * password into the globals and writes the remember choices back to the settings. Skin buttons,
 * Return, Escape and closing the window end the dialog with kConfirmed or kCancelled.
 */
#include "program/Tonlet/login/CLoginDlg.h"

#include "Lib/util/Util.h"
#include "program/Tonlet/core/Globals.h"
#include "program/Tonlet/core/Texts.h"
#include "program/Tonlet/service/ServiceDescriptor.h"
#include "program/Tonlet/service/ServiceQueries.h"
#include "program/Tonlet/settings/CUserSettings.h"
#include "program/Tonlet/skin/SkinManager.h"
#include "program/Tonlet/skin/SkinMessages.h"

namespace {

constexpr std::uint32_t kGreen = 0x00FF00;
constexpr const char* kNewBrowser = "_BLANK";

}  // namespace

CLoginDlg::CLoginDlg(ServiceQueries* pages) : m_pages(pages) {}

CLoginDlg* CLoginDlg::Current()
{
    return g_loginDlg;
}

CLoginDlg::~CLoginDlg()
{
    if (g_loginDlg == this) {
        g_loginDlg = nullptr;
    }
}

bool CLoginDlg::Run(platform::WindowHandle owner)
{
    platform::WindowOptions options;
    options.parent = owner;
    options.title = texts::kLoginWindowTitle.Get();
    // Any failure in creating the window, skinning it or building the controls returns before
    // g_loginDlg is set, and the login reads as cancelled.
    if (!Create(options) || !ApplySkin(g_settings.m_selectedSkinId, kWindowNumber, CSkinDialog::kDefaultGroup, kGreen) ||
        !CreateControls()) {
        g_loginCancelled = true;
        return false;
    }
    SetHandCursor(true);
    const platform::Rect work = g_platform->loop->WorkArea();
    platform::Rect bounds = GetWindow()->Bounds();
    // Centres the window in the work area: with a 1920-wide area at x 0 and a 400-wide window, x
    // becomes 760.
    bounds.x = work.x + (work.width - bounds.width) / 2;
    bounds.y = work.y + (work.height - bounds.height) / 2;
    GetWindow()->SetBounds(bounds);
    Fill();
    // The pointer is set only around the modal run and cleared right after it, so Current returns
    // this dialog while DoModal waits.
    g_loginDlg = this;
    const int result = DoModal();
    g_loginDlg = nullptr;
    // Escape, Cancel and closing the window all return kCancelled, so they set the same flag that
    // a failed creation sets.
    g_loginCancelled = result != kConfirmed;
    return result == kConfirmed;
}

void CLoginDlg::BringToFront()
{
    if (GetWindow() != nullptr) {
        GetWindow()->Show(true);
        GetWindow()->Raise();
    }
}

std::unique_ptr<platform::Control> CLoginDlg::MakeControl(platform::ControlKind kind, int id, int element,
                                                           const platform::ControlOptions& options)
{
    platform::Rect rect;
    // Element 0 skips the skin lookup and keeps the default Rect. An element the skin cannot place
    // fails this control.
    if (element != 0 && !g_skinManager.GetElementRect(element, rect, kWindowNumber)) {
        return nullptr;
    }
    return g_platform->loop->CreateControl(Handle(), kind, id, rect, options);
}

bool CLoginDlg::CreateControls()
{
    platform::ControlOptions id;
    id.byteLimit = kIdBytes;
    m_id = MakeControl(platform::ControlKind::Edit, kIdEdit, kIdField, id);
    platform::ControlOptions password;
    password.byteLimit = kPasswordBytes;
    password.password = true;
    m_password = MakeControl(platform::ControlKind::Edit, kPasswordEdit, kPasswordField, password);
    platform::ControlOptions remember;
    remember.text = texts::kLoginRememberId.Get();
    m_rememberId = MakeControl(platform::ControlKind::CheckBox, kRememberId, kRememberIdBox, remember);
    platform::ControlOptions automatic;
    automatic.text = texts::kLoginAutomatic.Get();
    m_autoLogin = MakeControl(platform::ControlKind::CheckBox, kAutoLogin, kAutoLoginBox, automatic);
    platform::ControlOptions progress;
    progress.text = texts::kLoginInProgress.Get();
    progress.visible = false;
    // The in-progress label shares the id field's rectangle and starts hidden.
    m_inProgress = MakeControl(platform::ControlKind::Label, kInProgress, kIdField, progress);
    // A missing control fails the whole dialog, so Fill and Confirm can dereference every control
    // without checks.
    return m_id && m_password && m_rememberId && m_autoLogin && m_inProgress;
}

void CLoginDlg::Fill()
{
    m_id->SetText(g_settings.m_userId);
    // The stored password is shown only when automatic login is on, which is the only case in
    // which Confirm stores it.
    m_password->SetText(g_settings.m_autoLogin == 1 ? g_settings.GetStoredPassword() : std::string());
    m_rememberId->SetCheck(g_settings.m_remId == 1);
    m_autoLogin->SetCheck(g_settings.m_autoLogin == 1);
    // When the id is remembered, focus goes to the password field; otherwise it goes to the id
    // field.
    GetWindow()->Show(true);
    (g_settings.m_remId == 1 ? m_password : m_id)->Focus();
}

void CLoginDlg::Confirm()
{
    g_userId = m_id->GetText();
    g_password = m_password->GetText();
    const bool rememberId = m_rememberId->GetCheck();
    const bool automatic = m_autoLogin->GetCheck();
    // An unchecked box clears what was stored, so the next run shows an empty field.
    g_settings.m_userId = rememberId ? g_userId : std::string();
    g_settings.SetStoredPassword(automatic ? g_password : std::string());
    g_settings.m_remId = rememberId ? 1 : 0;
    g_settings.m_autoLogin = automatic ? 1 : 0;
    EndDialog(kConfirmed);
}

void CLoginDlg::OnSkinButton(int element)
{
    switch (element) {
    case kOk:
        Confirm();
        break;
    case kCancel:
        EndDialog(kCancelled);
        break;
    case kFindAccount:
    case kRegister:
    case kInfo:
        if (m_pages != nullptr) {
            // Each button reads its page address from a descriptor entry; kInfo is the remaining
            // case and gets "infourl".
            const char* key = element == kFindAccount ? "findaccurl" : element == kRegister ? "registerurl" : "infourl";
            m_pages->OpenInBrowser(g_descriptor.Get(key), kNewBrowser);
        }
        break;
    default:
        break;
    }
}

platform::LResult CLoginDlg::OnDialogMessage(std::uint32_t msg, platform::WParam wParam, platform::LParam)
{
    switch (msg) {
    case WM_SKIN_BUTTON:
        OnSkinButton(static_cast<int>(wParam));
        break;
    case platform::kMsgKeyDown:
        // Return confirms as OK does, and Escape cancels as Cancel does.
        if (wParam == platform::kKeyReturn) {
            Confirm();
        } else if (wParam == platform::kKeyEscape) {
            EndDialog(kCancelled);
        }
        break;
    case platform::kMsgClose:
        EndDialog(kCancelled);
        break;
    default:
        break;
    }
    // Every message returns 0, whether it was handled or not.
    return 0;
}
