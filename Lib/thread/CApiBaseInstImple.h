#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "Lib/socket/CApiBlockingIo.h"
#include "Lib/socket/CApiPlexerOwner.h"
#include "Lib/socket/CApiSettingRegistry.h"
#include "Lib/socket/CApiTcpEventRelay.h"
#include "Lib/socket/CApiUdpEventRelay.h"
#include "Lib/thread/CApiLocalCallItem.h"
#include "Lib/thread/CApiMessItem.h"
#include "Lib/thread/CApiMessPool.h"
#include "Lib/thread/CApiProxyInstImple.h"
#include "Lib/thread/CApiProxyMessItem.h"
#include "Lib/thread/CApiSockRegistry.h"
#include "Lib/util/CApiLock.h"
#include "Lib/util/CApiSetupFile.h"

class CApiPlexerHandle;
class CApiString;

// The main instance of the network library: it owns the item pools and the setup file, knows every running
// plexer and posts items to them from any thread, keeps the registries the controls attach from, cancels blocking
// requests when it closes, and holds the proxy instance where plexers and controls are declared. It is the owner
// of every plexer the proxy instance starts.
//
// Plexers, pools and registries each have their own lock; the plexer list's lock is held only to find a handle,
// never while an item is delivered or a plexer stops. A subclass that answers the plexers' notifications closes
// everything in its own destructor, while its part of the object still answers them.
class CApiBaseInstImple : public CApiPlexerOwner, public CApiBlockingRegistry, public CApiSettingRegistry {
public:
    enum : int { enRegTcp = 1, enRegUdp = 2 };

    CApiBaseInstImple();
    // Closes everything first: no plexer runs once the instance is gone.
    ~CApiBaseInstImple() override;
    CApiBaseInstImple(const CApiBaseInstImple&) = delete;
    CApiBaseInstImple& operator=(const CApiBaseInstImple&) = delete;

    // Slot 1: posts the item to the plexer its destination names: 1. Without such a plexer the item is released
    // at once: 0.
    virtual int PostMessItem(CApiItemPtr<CApiBaseMessItem> pItem);
    // Slot 2: the pool of items of type 102, 103 or 107; nullptr for any other type.
    virtual CApiItemPool* GetMessPool(std::int32_t nType);
    // Slot 3: the instance's setup file.
    virtual CApiSetupFile* GetSetUpInfo();
    // Slot 4: enRegTcp or enRegUdp; nullptr for any other kind.
    virtual CApiSockRegistry* GetRegistry(int nKind);
    // Slot 5: false while closing. An id registered already is reported ("nIndex < 0") and refused.
    virtual bool RegBlocking(int nId, int hCancelSock);
    // Slot 6: true unless closing; the cancel socket stays open (it is the caller's).
    virtual bool UnRegBlocking(int nId);
    // Slot 7.
    virtual bool BlockModeCanGoOn() const;

    // Slots 8 to 11, on the plexer's thread. A started plexer joins the plexer list, a closed one leaves it.
    void OnPlexerStarted(std::uint32_t uPlexerID, CApiPlexerHandle* pHandle) override;
    void OnPlexerClosed(std::uint32_t uPlexerID) override;
    bool OnPlexerMessage(std::uint32_t uPlexerID, CApiPlexerItem* pItem) override;
    void OnPlexerTimer(std::uint32_t uPlexerID, int nTimerId) override;

    // Slot 12: nothing to set up; 1.
    virtual int Init(int nA, int nB);
    // Slot 13: a type-102 item with a copy of the data to every running plexer's owner; the count posted.
    virtual int BroadMessage(std::int32_t nMessID, const void* pData, int nSize);
    // Slot 14: to the first plexer started and still running; -1 when there is none.
    virtual int PostFirstPlexer(std::int32_t nMessID, const void* pData, int nSize);
    // Slot 15: to the plexer started after the one named; -1 when that one is the last or not running.
    virtual int PostNextPlexer(std::int32_t nPlexerID, std::int32_t nMessID, const void* pData, int nSize);
    // Slot 16: a type-102 item for the owner of one plexer; PostMessItem's answer.
    virtual int PostOneMess(std::int32_t nPlexerID, std::int32_t nMessID, const void* pData, int nSize);
    // Slot 17: takes the plexer out of the list and stops it; 1 when it stopped in time.
    virtual int ClosePlexer(std::int32_t nPlexerID);
    // Slot 18: there is no log of its own to save; 1.
    virtual int SaveLogToFile();
    // Slot 19: reads the setup file again (traced "SetupFileReloadFile"); its ReloadFile's answer.
    virtual int ReloadSetupFile();
    // Slot 20: wakes every blocking request (8 zero bytes into its cancel socket) and refuses new ones, then
    // stops every plexer in the order they started; 1 when all stopped in time.
    virtual int CloseAll();
    // Slot 21.
    virtual void Trace(CApiString* pStr);
    // Slot 22.
    virtual CApiProxyInstImple* GetProxyInst();

    // The callbacks a control's relay reports to; the base instance has none.
    virtual ApiTcpEventFunc GetTcpEventFunc() const;
    virtual ApiUdpEventFunc GetUdpEventFunc() const;

    CApiMessPool<CApiProxyMessItem>& GetProxyMessPool() { return m_clsProxyMessPool; }
    CApiMessPool<CApiLocalCallItem>& GetLocalCallPool() { return m_clsLocalCallPool; }
    // Running plexers, in the order they started.
    std::vector<std::int32_t> GetPlexerIDs();

    // CApiBlockingRegistry.
    bool Register(int nSerial, int hCancelSock) override;
    void Unregister(int nSerial) override;
    bool IsClosing() const override;
    // CApiSettingRegistry: the stub registrations of the TCP and UDP registries.
    bool TakeTcpSetting(int nSettingId, std::uint32_t uPlexerId, int nCtrlId, CApiTcpSetting& clsSetting) override;
    bool TakeUdpSetting(int nSettingId, std::uint32_t uPlexerId, int nCtrlId, CApiUdpSetting& clsSetting) override;

private:
    struct SPlexNode {
        std::int32_t m_nPlexerID;
        CApiPlexerHandle* m_pHandle;
    };

    CApiPlexerHandle* FindHandle(std::int32_t nPlexerID);
    CApiPlexerHandle* TakeHandle(std::int32_t nPlexerID);

    CApiMessPool<CApiMessItem> m_clsMessItemPool;
    CApiMessPool<CApiProxyMessItem> m_clsProxyMessPool;
    CApiMessPool<CApiLocalCallItem> m_clsLocalCallPool;

    CApiLock m_clsPlexLock;
    std::vector<SPlexNode> m_pPlexList;

    mutable CApiLock m_clsBlockLock;
    std::vector<std::pair<int, int>> m_vecBlocking;
    bool m_bBlockClosing = false;

    CApiSetupFile m_clsSetupFile;

    CApiSockRegistry m_clsTcpRegistry;
    CApiSockRegistry m_clsUdpRegistry;

    // Last: its plexers and controls go before the pools and registries they use.
    CApiProxyInstImple m_clsProxyInst;
};
