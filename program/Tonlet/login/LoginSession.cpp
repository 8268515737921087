/*
 * Adapts MemberLogin to the LoginControl interface over the shared g_session, using the attached
 * main window as the dialog's owner. A successful login queries both member counts right away. The
 * questions about the dialog go through CLoginDlg::Current.
 */
#include "program/Tonlet/login/LoginSession.h"

#include "program/Tonlet/core/Globals.h"
#include "program/Tonlet/core/MainWindow.h"
#include "program/Tonlet/login/CLoginDlg.h"
#include "program/Tonlet/service/MemberCounts.h"

LoginSession::LoginSession(ServiceQueries& pages) : m_login(&pages) {}

void LoginSession::Attach(MainWindow* main)
{
    m_main = main;
}

// The counts are asked at once, so the panels that show them have them from the start.
bool LoginSession::Login()
{
    // Before Attach, or after a null main window is attached, the dialog runs with owner handle 0.
    if (!m_login.Login(g_session, m_main != nullptr ? m_main->OwnerWindow() : 0)) {
        return false;
    }
    g_memberCounts.QueryNewMessageCount(g_session);
    g_memberCounts.QueryKiwiCount(g_session);
    return true;
}

void LoginSession::Logout()
{
    m_login.Logout(g_session);
}

bool LoginSession::IsLoginDialogOpen() const
{
    return CLoginDlg::Current() != nullptr;
}

void LoginSession::BringLoginDialogToFront()
{
    if (CLoginDlg* dialog = CLoginDlg::Current()) {
        dialog->BringToFront();
    }
}
