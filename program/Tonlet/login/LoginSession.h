#pragma once

#include "program/Tonlet/login/LoginControl.h"
#include "program/Tonlet/login/MemberLogin.h"

class ServiceQueries;

// The login of the running program: the member login over the shared session, owned by the main window, with the
// listener's counts asked as soon as the login succeeds.
class LoginSession : public LoginControl {
public:
    // The dialog's links to the member pages open through the service's pages.
    explicit LoginSession(ServiceQueries& pages);

    void Attach(MainWindow* main) override;
    bool Login() override;
    void Logout() override;
    bool IsLoginDialogOpen() const override;
    void BringLoginDialogToFront() override;

private:
    MemberLogin m_login;
    MainWindow* m_main = nullptr;
};
