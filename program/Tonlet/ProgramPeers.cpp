#include "program/Tonlet/ProgramPeers.h"

#include "program/Tonlet/CLoginDlg.h"
#include "program/Tonlet/CTonletApp.h"
#include "program/Tonlet/CTonletDlg.h"
#include "program/Tonlet/Globals.h"

namespace {

platform::HttpSession* SharedSession()
{
    return g_theApp != nullptr ? g_theApp->Session() : nullptr;
}

}  // namespace

bool ProgramPeers::Login()
{
    return m_login.Login(SharedSession(), g_mainDlg != nullptr ? g_mainDlg->Handle() : 0);
}

void ProgramPeers::Logout()
{
    m_login.Logout(SharedSession());
}

bool ProgramPeers::IsLoginDialogOpen() const
{
    return CLoginDlg::Current() != nullptr;
}

void ProgramPeers::BringLoginDialogToFront()
{
    if (CLoginDlg* dialog = CLoginDlg::Current()) {
        dialog->BringToFront();
    }
}
