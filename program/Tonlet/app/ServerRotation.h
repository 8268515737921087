#pragma once

// Which chat server list the main window tries next: the main list once at login and then once per tick for
// as many ticks as it has servers, then the second list the same way, then it rests until the next login.
class ServerRotation {
public:
    enum class Pick { MainList, SecondList, Stop };

    // The web login tries the main list at once.
    Pick Start(int mainListSize);
    Pick Tick(int secondListSize);
    // The chat server took the login: the next round starts with the main list again.
    void Accepted();

    int Index() const { return m_serverIndex; }
    bool UsesMainList() const { return m_useMainList; }

private:
    int m_serverIndex = 0;
    bool m_useMainList = true;
};
