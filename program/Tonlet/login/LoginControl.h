#pragma once

class MainWindow;

// The listener's login as the main window runs it: the dialog or the remembered login, and the logout.
class LoginControl {
public:
    virtual ~LoginControl() = default;

    // The main window owns the login dialog while it exists; null when it is gone.
    virtual void Attach(MainWindow* main) = 0;
    // Runs the login (dialog or remembered login); true when the listener is logged in afterwards.
    virtual bool Login() = 0;
    virtual void Logout() = 0;
    virtual bool IsLoginDialogOpen() const = 0;
    virtual void BringLoginDialogToFront() = 0;
};
