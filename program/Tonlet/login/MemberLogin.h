#pragma once

#include <string>

#include "platform/Platform.h"

class ServiceQueries;

// The listener's membership of the service: the login (the dialog or the remembered login, the request and every
// answer the member service gives) and the logout request. The session it gets identifies the listener to every
// later request for the service's own addresses.
class MemberLogin {
public:
    // The login dialog's links to the member pages open through the pages given; without them they do nothing.
    explicit MemberLogin(ServiceQueries* pages = nullptr) : m_pages(pages) {}

    // The message shown for a login answer other than "ok"; empty for "ok".
    static std::string MessageFor(const std::string& answerCode);
    // Whether the password may go to this address: only encrypted, or to this machine itself.
    static bool MayCarryPassword(const std::string& address);

    // Logs in, asking again after every failure until the listener cancels; true when logged in.
    bool Login(platform::HttpSession* shared, platform::WindowHandle owner);
    // Tells the member service the listener left; the program forgets the session whatever the answer.
    void Logout(platform::HttpSession* shared);

private:
    enum class Attempt { LoggedIn, Failed };

    bool TakeCredentials(int attempt, platform::WindowHandle owner);
    Attempt Request();
    void TakeAnswer(const std::string& answer);
    void AnnounceSession(platform::HttpSession* shared);

    ServiceQueries* m_pages;
};
