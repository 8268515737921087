#pragma once

#include "program/Tonlet/MainWindowPeers.h"
#include "program/Tonlet/MemberLogin.h"

// The parts of the program the main window calls into, as far as they are built.
class ProgramPeers : public MainWindowPeers {
public:
    bool Login() override;
    void Logout() override;
    bool IsLoginDialogOpen() const override;
    void BringLoginDialogToFront() override;

private:
    MemberLogin m_login;
};
