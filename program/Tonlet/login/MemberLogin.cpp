/*
 * Runs the member login. Login alternates TakeCredentials and Request until a request succeeds or
 * the dialog is cancelled, then announces the session and reports the login. Request posts the
 * form-encoded id and password over a fresh HTTP session, and only to an address that
 * MayCarryPassword allows. It maps the answer's "login" code through MessageFor, and on "ok"
 * TakeAnswer fills the login globals. Logout tells the logout address and then clears the
 * credentials whatever the answer.
 */
#include "program/Tonlet/login/MemberLogin.h"

#include "Lib/util/Util.h"
#include "program/Tonlet/core/FormEncode.h"
#include "program/Tonlet/core/Globals.h"
#include "program/Tonlet/core/ShowMessage.h"
#include "program/Tonlet/core/Texts.h"
#include "program/Tonlet/core/Url.h"
#include "program/Tonlet/login/CLoginDlg.h"
#include "program/Tonlet/service/AnswerText.h"
#include "program/Tonlet/service/HttpFetch.h"
#include "program/Tonlet/service/ReportService.h"
#include "program/Tonlet/service/ServiceDescriptor.h"
#include "program/Tonlet/service/SessionQuery.h"
#include "program/Tonlet/settings/CUserSettings.h"

namespace {

constexpr const char* kLoginServiceId = "SI10000000001";

std::string AnswerValue(const std::string& answer, const char* key)
{
    // Wraps GetAnswerValue so that callers get the value directly; its return value is not used.
    std::string value;
    GetAnswerValue(answer, key, value);
    return value;
}

}  // namespace

std::string MemberLogin::MessageFor(const std::string& code)
{
    if (code == "ok") {
        return {};
    }
    // An empty code, as when the answer carries no "login" value, is shown as the server being
    // unreachable.
    if (code.empty()) {
        return texts::kLoginServerUnreachable.Get();
    }
    if (code == "failPW") {
        return texts::kLoginWrongPassword.Get();
    }
    if (code == "failBlackID" || code == "failBlackSocial") {
        return texts::kLoginBlacklisted.Get();
    }
    // The member service spells this code so.
    if (code == "fallNotExistID") {
        return texts::kLoginUnknownId.Get();
    }
    if (code == "failSecedingID") {
        return texts::kLoginSeceding.Get();
    }
    if (code == "failNotValidForeignSocial") {
        return texts::kLoginForeignSocialFirst.Get() + texts::kSupportMail.Get() + texts::kLoginForeignSocialLast.Get();
    }
    if (code == "failNotValidSocial") {
        return texts::kLoginNeedsRealName.Get();
    }
    // Any code not matched above gets the generic check-your-id message.
    return texts::kLoginCheckIdAndPassword.Get();
}

bool MemberLogin::MayCarryPassword(const std::string& address)
{
    if (util::StartsWithNoCase(address, "https://")) {
        return true;
    }
    const std::optional<std::string> host = HostOfWebUrl(address);
    return host && (*host == "127.0.0.1" || *host == "localhost" || *host == "[::1]");
}

bool MemberLogin::Login(platform::HttpSession* shared, platform::WindowHandle owner)
{
    // With a dialog already open, this call refuses instead of opening a second dialog.
    if (CLoginDlg::Current() != nullptr) {
        return false;
    }
    g_loggedIn = false;
    g_agreementGiven = false;
    // The loop has no bound. A failed request shows its message and the loop asks again; only a
    // cancelled or failed dialog ends it with false.
    for (int attempt = 1;; ++attempt) {
        if (!TakeCredentials(attempt, owner)) {
            return false;
        }
        if (Request() == Attempt::LoggedIn) {
            break;
        }
    }
    AnnounceSession(shared);
    ReportService(shared, kLoginServiceId, "");
    return true;
}

// The remembered login is tried once, without the dialog; a remembered login without a password in the keyring
// asks as any other.
bool MemberLogin::TakeCredentials(int attempt, platform::WindowHandle owner)
{
    // Only the first attempt may use the remembered credentials, so after a failed request the
    // dialog always asks and a wrong stored password cannot repeat.
    if (attempt == 1 && g_settings.m_autoLogin == 1) {
        const std::string password = g_settings.GetStoredPassword();
        if (!password.empty() && !g_settings.m_userId.empty()) {
            g_userId = g_settings.m_userId;
            g_password = password;
            return true;
        }
    }
    CLoginDlg dialog(m_pages);
    return dialog.Run(owner);
}

MemberLogin::Attempt MemberLogin::Request()
{
    const std::string& address = g_descriptor.Get("loginurl");
    // The check runs before the body is built, so the password is never sent over plain http to a
    // remote host; the listener sees the generic network message.
    if (!MayCarryPassword(address)) {
        ShowMessage(texts::kLoginNetworkFailed, platform::MessageBoxButtons::Ok);
        return Attempt::Failed;
    }
    const std::string body = "uid=" + FormEncode(g_userId) + "&pwd=" + FormEncode(g_password);
    std::string answer;
    // Starts non-zero so that a program without an HTTP client reports a network failure.
    int result = 2;
    if (g_platform->http != nullptr) {
        platform::HttpSessionOptions options;
        options.agent = "Tonlet";
        options.caFile = g_platform->trustedCaFile;
        // Each attempt gets a private session with the configured CA file, separate from the
        // shared one; it is destroyed when Request returns.
        const std::unique_ptr<platform::HttpSession> own = g_platform->http->CreateSession(options);
        // Any non-zero result from the fetch counts as a network failure.
        result = HttpFetch(own.get(), address.c_str(), answer, body.c_str(), true, nullptr);
    }
    if (result != 0) {
        ShowMessage(texts::kLoginNetworkFailed, platform::MessageBoxButtons::Ok);
        return Attempt::Failed;
    }
    const std::string message = MessageFor(AnswerValue(answer, "login"));
    if (!message.empty()) {
        ShowMessage(message, platform::MessageBoxButtons::Ok);
        return Attempt::Failed;
    }
    TakeAnswer(answer);
    return Attempt::LoggedIn;
}

void MemberLogin::TakeAnswer(const std::string& answer)
{
    g_loggedIn = true;
    g_userName = AnswerValue(answer, "name");
    const std::string loginType = AnswerValue(answer, "logintype");
    // An answer without "logintype" falls back to the descriptor's value.
    g_loginType = loginType.empty() ? g_descriptor.Get("logintype") : loginType;
    // The agreement counts as given only for "yes", in any letter case.
    g_agreementGiven = util::EqualsNoCase(AnswerValue(answer, "agreement"), "yes");
    g_sessionKey = AnswerValue(answer, "otpkey");
}

void MemberLogin::AnnounceSession(platform::HttpSession* shared)
{
    const std::string& address = g_descriptor.Get("otploginurl");
    std::string body;
    // With no address, or a session query that cannot be built, the announcement is skipped
    // without a message.
    if (address.empty() || !AppendSessionQuery(body, address)) {
        return;
    }
    std::string answer;
    // The answer is ignored, and Login reports success either way.
    HttpFetch(shared, address.c_str(), answer, body.c_str(), true, nullptr);
}

void MemberLogin::Logout(platform::HttpSession* shared)
{
    // Without a user id no logout request is sent, and only the local clearing runs.
    if (!g_userId.empty()) {
        const std::string& address = g_descriptor.Get("logouturl");
        // The session query names the listener and proves the request is theirs.
        std::string body;
        if (!address.empty() && AppendSessionQuery(body, address)) {
            std::string answer;
            HttpFetch(shared, address.c_str(), answer, body.c_str(), true, nullptr);
        }
    }
    g_userId.clear();
    g_sessionKey.clear();
    g_password.clear();
    g_loggedIn = false;
}
