// The login and logout against scripted answers of the member service, with the skinned login dialog on the drawn
// packs driven as a listener would.
#include <gtest/gtest.h>

#include <functional>

#include "platform/headless/HeadlessPlatform.h"
#include "program/Tonlet/app/Tonlet.h"
#include "tests/program/Tonlet/AppFixture.h"

namespace {

constexpr const char* kLoginUrl = "https://127.0.0.1:18443/tonlet/login";
constexpr const char* kLogoutUrl = "https://127.0.0.1:18443/tonlet/logout";

// Scripts the member service's answers and drives the blocking login dialog the way a listener
// would, so that each test only has to set what is typed and what the service answers.
class MemberLoginTest : public AppFixture {
protected:
    // Everything here must be set before the first Login. The modal idle hook is what lets the
    // blocking dialog be answered: OnDialog runs from inside Login's call while the dialog waits.
    MemberLoginTest()
    {
        g_platform = &platform.Get();
        g_skinManager.SetProgramDir(VELOMIRA_PROGRAM_DIR);
        g_settings.SetStores(&platform.profile, &platform.secrets);
        g_settings.Load(CUserSettings::kGeneral);
        g_settings.m_selectedSkinId = "skin1";
        // LoginRequests and Answer compare against the same constant, so the descriptor has to be
        // given exactly this string.
        g_descriptor.Set("loginurl", kLoginUrl);
        g_descriptor.Set("logouturl", kLogoutUrl);
        g_descriptor.Set("otploginurl", "");
        g_descriptor.Set("kiwi.bonusurl", "");
        platform.loop.SetModalIdleHook([this](platform::WindowHandle) { OnDialog(); });
    }
    // Clears the login globals so that one test's user, password, login type and cancel flag do
    // not carry into the next. g_platform is reset because it points into this fixture's platform.
    ~MemberLoginTest() override
    {
        g_userName.clear();
        g_password.clear();
        g_loginType.clear();
        g_loginCancelled = false;
        g_platform = nullptr;
    }

    // Scripts a body with no transport error for the login address only. The tests call it again
    // between logins to change what the service answers.
    void Answer(const std::string& body)
    {
        platform::FakeHttpClient::Answer answer;
        answer.body = body;
        platform.http.SetAnswer(kLoginUrl, answer);
    }

    // What the listener does each time the dialog waits: type and confirm, or cancel.
    void OnDialog()
    {
        // The hook can run while no login dialog is open, and then nothing is done.
        CLoginDlg* dialog = CLoginDlg::Current();
        if (dialog == nullptr) {
            return;
        }
        // Each call that finds a dialog ends it with Ok or Cancel, so this counts the dialogs
        // shown. It also serves as the index into typedLogins, so the first showing uses entry 0.
        ++dialogsShown;
        // Read before anything is typed, so it is the id the dialog opened with, for example the
        // remembered "kim".
        shownId = platform.loop.FindControl(dialog->Handle(), CLoginDlg::kIdEdit)->GetText();
        // With one scripted entry, the second showing is cancelled. That is why a failed login
        // ends with dialogsShown at 2 and g_loginCancelled set.
        if (dialogsShown > typedLogins.size()) {
            platform.loop.SendMessage(dialog->Handle(), WM_SKIN_BUTTON, CLoginDlg::kCancel, 0);
            return;
        }
        const auto& [id, password, remember, automatic] = typedLogins[dialogsShown - 1];
        auto* idEdit = platform.loop.FindControl(dialog->Handle(), CLoginDlg::kIdEdit);
        auto* passwordEdit = platform.loop.FindControl(dialog->Handle(), CLoginDlg::kPasswordEdit);
        // Emptied first so that what is typed is the whole content, even when the dialog opened
        // with a remembered id.
        idEdit->SetText("");
        passwordEdit->SetText("");
        platform.loop.Type(*idEdit, id);
        platform.loop.Type(*passwordEdit, password);
        platform.loop.FindControl(dialog->Handle(), CLoginDlg::kRememberId)->SetCheck(remember);
        platform.loop.FindControl(dialog->Handle(), CLoginDlg::kAutoLogin)->SetCheck(automatic);
        platform.loop.SendMessage(dialog->Handle(), WM_SKIN_BUTTON, CLoginDlg::kOk, 0);
    }

    // The texts of all message boxes shown so far, in order, so a test can check the first or the
    // last one.
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> texts;
        for (const auto& box : platform.loop.MessageBoxes()) {
            texts.push_back(box.text);
        }
        return texts;
    }

    // Only requests to the login address count, so logout requests do not. It is used to show that
    // a login sent nothing.
    int LoginRequests() const
    {
        int count = 0;
        for (const auto& request : platform.http.Requests()) {
            count += request.request.url == kLoginUrl ? 1 : 0;
        }
        return count;
    }

    // One answer of the listener: the id and password typed, and whether the remember-id and
    // auto-login boxes are ticked.
    struct Typed {
        std::string id;
        std::string password;
        bool remember;
        bool automatic;
    };
    std::vector<Typed> typedLogins;
    std::size_t dialogsShown = 0;
    std::string shownId;
    MemberLogin login;
};

// Only a body whose tonlet.login is exactly lower-case "ok" logs in, so "OK" gets the
// check-id-and-password message. A body with no such field gets the server-unreachable message,
// and a transport error gets the network-failed message.
TEST_F(MemberLoginTest, EveryAnswerOfTheMemberServiceEndsAsItShould)
{
    struct Case {
        std::string answer;
        bool transportError;
        bool loggedIn;
        std::string message;
    };
    const Case cases[] = {
        {"tonlet.login=ok\ntonlet.name=Kim\ntonlet.agreement=YES\ntonlet.otpkey=K1\n", false, true, ""},
        {"tonlet.login=failPW\n", false, false, texts::kLoginWrongPassword.Get()},
        {"tonlet.login=fallNotExistID\n", false, false, texts::kLoginUnknownId.Get()},
        {"tonlet.login=failBlackID\n", false, false, texts::kLoginBlacklisted.Get()},
        {"tonlet.login=failSecedingID\n", false, false, texts::kLoginSeceding.Get()},
        {"tonlet.login=failBlackSocial\n", false, false,
         util::Cp949::FromUtf8Lossy("회원님은 블랙리스트에 등록되어 있습니다. 고객 센터에 문의 하세요!")},
        {"tonlet.login=failNotValidForeignSocial\n", false, false,
         util::Cp949::FromUtf8Lossy("주민등록번호가 잘못되어 있습니다. \n정보수정을 해주셔야 로그인을 하실 수 있습니다. "
                                    "\n올바른 주민등록번호를 이름, E-mail 등과 함께 ") +
             texts::kSupportMail.Get() + util::Cp949::FromUtf8Lossy(" 로 보내주시기 바랍니다.")},
        {"tonlet.login=failNotValidSocial\n", false, false,
         util::Cp949::FromUtf8Lossy(
             "'실명 인증이 필요합니다. OBK 사이트에서 로그인 후 인증을 받으신 후 이용하시기 바랍니다.!!")},
        {"tonlet.login=OK\n", false, false, texts::kLoginCheckIdAndPassword.Get()},
        {"<html>maintenance</html>\n", false, false, texts::kLoginServerUnreachable.Get()},
        {"", true, false, texts::kLoginNetworkFailed.Get()},
    };
    for (const Case& c : cases) {
        // Labels any failure below with the answer body that caused it.
        SCOPED_TRACE(c.answer);
        platform::FakeHttpClient::Answer answer;
        answer.body = c.answer;
        answer.transportError = c.transportError;
        platform.http.SetAnswer(kLoginUrl, answer);
        // Reset for each case so that every case types one login and then cancels the repeated
        // dialog. The box count is taken first so that only the new box is checked.
        typedLogins = {{"kim", "p&ss=1", false, false}};
        dialogsShown = 0;
        const std::size_t boxes = platform.loop.MessageBoxes().size();
        EXPECT_EQ(login.Login(nullptr, 0), c.loggedIn);
        EXPECT_EQ(g_loggedIn, c.loggedIn);
        if (c.loggedIn) {
            EXPECT_EQ(g_userName, "Kim");
            EXPECT_EQ(g_sessionKey, "K1");
            EXPECT_TRUE(g_agreementGiven);
            EXPECT_EQ(dialogsShown, 1u);
        } else {
            // An ASSERT ends the whole test here, since reading back() without exactly one new box
            // would check an older box's text.
            ASSERT_EQ(platform.loop.MessageBoxes().size(), boxes + 1);
            EXPECT_EQ(platform.loop.MessageBoxes().back().text, c.message);
            EXPECT_EQ(dialogsShown, 2u) << "the dialog comes again until the listener cancels";
            EXPECT_TRUE(g_loginCancelled);
        }
    }
    // The password is encoded, so its "&" and "=" do not make other fields.
    EXPECT_EQ(platform.http.Requests().front().request.formBody, "uid=kim&pwd=p%26ss%3D1");
}

TEST_F(MemberLoginTest, TheRememberedLoginAsksNothingAndFallsBackToTheDialogFilledIn)
{
    g_settings.m_userId = "kim";
    g_settings.m_remId = 1;
    g_settings.m_autoLogin = 1;
    // The login reads the password from the secrets store through the settings, as the
    // "pwd=secret" form body below shows.
    ASSERT_TRUE(g_settings.SetStoredPassword("secret"));
    Answer("tonlet.login=ok\ntonlet.otpkey=K2\n");
    EXPECT_TRUE(login.Login(nullptr, 0));
    // typedLogins is empty, so 0 means OnDialog never found a dialog open.
    EXPECT_EQ(dialogsShown, 0u);
    EXPECT_EQ(platform.http.Requests().back().request.formBody, "uid=kim&pwd=secret");

    // A wrong remembered password: the message, then the dialog with the remembered id.
    Answer("tonlet.login=failPW\n");
    // With no typed logins, the dialog that follows the failure is cancelled at once, hence the
    // false result after one showing.
    EXPECT_FALSE(login.Login(nullptr, 0));
    EXPECT_EQ(Messages().back(), texts::kLoginWrongPassword.Get());
    EXPECT_EQ(dialogsShown, 1u);
    EXPECT_EQ(shownId, "kim");

    // Without a password in the keyring the dialog opens at once.
    ASSERT_TRUE(g_settings.SetStoredPassword(""));
    dialogsShown = 0;
    // Taken before the login. An equal count afterwards shows that an empty stored password skips
    // the request entirely.
    const int requests = LoginRequests();
    EXPECT_FALSE(login.Login(nullptr, 0));
    EXPECT_EQ(dialogsShown, 1u);
    EXPECT_EQ(LoginRequests(), requests);
}

TEST_F(MemberLoginTest, TheDialogStoresWhatTheListenerTickedAndThePasswordOnlyInTheKeyring)
{
    Answer("tonlet.login=ok\ntonlet.otpkey=K3\n");
    typedLogins = {{"lee", "pw1", true, true}};
    ASSERT_TRUE(login.Login(nullptr, 0));
    EXPECT_EQ(g_settings.m_userId, "lee");
    EXPECT_EQ(g_settings.m_remId, 1);
    EXPECT_EQ(g_settings.m_autoLogin, 1);
    // A password typed with remember ticked is kept in the secrets store under "LocalAck".
    EXPECT_EQ(platform.secrets.Secrets().at("LocalAck"), "pw1");
    g_settings.Save();
    // The default "x" would come back for a missing entry, so the expected empty string shows the
    // profile holds no password there.
    EXPECT_EQ(platform.profile.GetString("2.0", "LocalAck", "x"), "");

    // Reset so that the second Login starts logged out with auto login off, and so shows the
    // dialog again.
    g_loggedIn = false;
    g_settings.m_autoLogin = 0;
    typedLogins = {{"lee", "pw1", false, false}};
    dialogsShown = 0;
    ASSERT_TRUE(login.Login(nullptr, 0));
    // Unticking remember clears the stored id and removes the password from the secrets store.
    EXPECT_EQ(g_settings.m_userId, "");
    EXPECT_EQ(g_settings.m_autoLogin, 0);
    EXPECT_EQ(platform.secrets.Secrets().count("LocalAck"), 0u) << "forgotten when not to be remembered";
}

TEST_F(MemberLoginTest, LogoutCarriesTheSessionAndForgetsItLocallyWhateverTheAnswer)
{
    Answer("tonlet.login=ok\ntonlet.otpkey=K4\n");
    typedLogins = {{"kim", "pw", false, false}};
    ASSERT_TRUE(login.Login(nullptr, 0));
    // An empty session from the fake client is handed to Logout, and the logout request goes over
    // it.
    const auto session = platform.http.CreateSession({});
    login.Logout(session.get());
    ASSERT_EQ(platform.http.Requests().back().request.url, kLogoutUrl);
    // The id is sent twice, as uid and as userid, along with the session key K4 from the login
    // answer.
    EXPECT_EQ(platform.http.Requests().back().request.formBody, "uid=kim&otpkey=K4&userid=kim");
    // No answer was scripted for the logout address, yet the local login state is cleared.
    EXPECT_FALSE(g_loggedIn);
    EXPECT_TRUE(g_userId.empty());
    EXPECT_TRUE(g_sessionKey.empty());
}

TEST_F(MemberLoginTest, APasswordGoesOnlyOverHttpsOrToThisMachine)
{
    struct Case {
        const char* address;
        bool allowed;
    };
    for (const Case c : {Case{"https://member.obk.example/login", true}, Case{"http://127.0.0.1:18080/login", true},
                         Case{"http://localhost/login", true}, Case{"http://member.obk.example/login", false},
                         Case{"ftp://127.0.0.1/login", false}}) {
        EXPECT_EQ(MemberLogin::MayCarryPassword(c.address), c.allowed) << c.address;
    }
    // A login is typed, so the refusal comes when sending and not from a missing password. The
    // network-failed message is what the listener sees.
    g_descriptor.Set("loginurl", "http://member.obk.example/login");
    typedLogins = {{"kim", "pw", false, false}};
    EXPECT_FALSE(login.Login(nullptr, 0));
    EXPECT_TRUE(platform.http.Requests().empty()) << "the password was never sent";
    EXPECT_EQ(Messages().front(), texts::kLoginNetworkFailed.Get());
}

}  // namespace
