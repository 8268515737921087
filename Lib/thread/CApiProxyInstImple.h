#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Lib/common/CApiTcpSetting.h"
#include "Lib/socket/CApiThrMplexer.h"
#include "Lib/socket/CApiUdpSetting.h"
#include "Lib/util/CApiLock.h"

class CApiBaseInstImple;
class CApiBaseMplexer;
class CApiString;
class CApiTcpEventRelay;
class CApiTcpSockCtrl;
class CApiThrStubManager;
class CApiUdpEventRelay;
class CApiUdpSockCtrl;
class CApiUdpThrStub;

// Where the client declares, before anything runs, its plexers (entries), their settings and controls and the
// server table that spreads a control over stub plexers; StartMain then fills the main instance's registries and
// starts every plexer. The client attaches each plexer's controls (OnStartProxyThread) or stub
// (OnStartStubThread) from the plexer-started callback, on that plexer's thread.
//
// An entry's key is its plexer id, and a server-table entry's id is the plexer id of its own threaded plexer: the
// two share one space of plexer ids. Everything the instance creates lives as long as it does; the main instance
// stops the plexers first.
class CApiProxyInstImple {
public:
    enum : std::int32_t { enInstCount = 8, enSetCount = 8 };
    // A server-table entry of mode 1 serves nothing; mode 2 runs its stub over a socket manager, any higher mode
    // over a batching one (CApiProxyManager).
    enum : std::int32_t { PROXY_MODE_NULL = 1, PROXY_MODE_THREAD = 2 };

    explicit CApiProxyInstImple(CApiBaseInstImple& clsInst);
    virtual ~CApiProxyInstImple();
    CApiProxyInstImple(const CApiProxyInstImple&) = delete;
    CApiProxyInstImple& operator=(const CApiProxyInstImple&) = delete;

    // Slot 1: a new entry with a threaded plexer (bThread non-zero) or a window plexer, which runs on the loop of
    // the thread that calls StartMain. nullptr when 8 entries exist or the plexer id is taken.
    virtual CApiBaseMplexer* AddOneProxyInst(std::int32_t nKey, int bThread);
    // Slots 2 and 3: a setting of entry nKey, known by nSetKey (its m_nSettingID becomes nSetKey); the entry's
    // count of settings of the kind.
    virtual int AddTcpSetting(std::int32_t nKey, const CApiTcpSetting& clsSetting, std::int32_t nSetKey);
    virtual int AddUdpSetting(std::int32_t nKey, const CApiUdpSetting& clsSetting, std::int32_t nSetKey);
    // Slot 4: serves control nCtrlId of entry nKey through a stub on a threaded plexer of its own, whose plexer id
    // is nEntryId, with the entry's setting nSetKey. The entry's count of server-table entries.
    virtual int AddProxyTable(std::int32_t nKey, std::int32_t nEntryId, int nCtrlId, int nProxyMod,
                              std::int32_t nSetKey);
    // Slot 5: a TCP control reporting to the main instance's TCP callback with pClientObj: a thread proxy when
    // bUseProxy is non-zero, else a socket manager.
    virtual CApiTcpSockCtrl* AddTcpSockEvent(std::int32_t nKey, int nCtrlId, void* pClientObj, int bUseProxy,
                                             std::int32_t nSetKey);
    // Slot 6: a UDP control reporting to the main instance's UDP callback: a UDP thread proxy when a server-table
    // entry of the control (added before) has a mode above 1, else a UDP manager. nExtra is kept with it.
    virtual CApiUdpSockCtrl* AddUdpSockEvent(std::int32_t nKey, int nCtrlId, void* pClientObj, int bUseProxy,
                                             std::int32_t nSetKey, std::int32_t nExtra);
    // Slot 7: once only, on the thread whose loop runs the window plexers; 1 when every plexer started.
    virtual int StartMain();
    // Slot 8: the entry's counts.
    virtual int TraceSize(std::int32_t nKey, CApiString* pStr);
    // Slot 9: attaches the entry's controls to its plexer, on that plexer's thread; 1 when all attached.
    virtual int OnStartProxyThread(std::int32_t nKey);
    // Slot 10: makes and attaches the stub of a server-table entry, on its plexer's thread; 1 when attached.
    virtual int OnStartStubThread(std::int32_t nEntryId);

    // The plexer of an entry or of a server-table entry, or nullptr.
    CApiBaseMplexer* GetPlexer(std::int32_t nPlexerID);
    // The stub of a server-table entry once it has been made, or nullptr.
    CApiThrStubManager* GetTcpStub(std::int32_t nEntryId);

private:
    struct CPlexerDeleter {
        // Constructors of its own: a member initialiser or a default argument would not count until the enclosing
        // class is complete.
        CPlexerDeleter() : m_bThread(false) {}
        explicit CPlexerDeleter(bool bThread) : m_bThread(bThread) {}
        void operator()(CApiBaseMplexer* pPlexer) const;

        bool m_bThread;
    };
    using CPlexerPtr = std::unique_ptr<CApiBaseMplexer, CPlexerDeleter>;

    struct STcpSet {
        std::int32_t m_nSetKey;
        CApiTcpSetting m_clsSetting;
    };
    struct SUdpSet {
        std::int32_t m_nSetKey;
        CApiUdpSetting m_clsSetting;
    };
    // The relay is declared before the control, which reports to it and so must go first.
    struct STcpCtrl {
        int m_nCtrlID = 0;
        bool m_bUseProxy = false;
        std::int32_t m_nSetKey = 0;
        std::unique_ptr<CApiTcpEventRelay> m_pRelay;
        std::unique_ptr<CApiTcpSockCtrl> m_pCtrl;
    };
    struct SUdpCtrl {
        int m_nCtrlID = 0;
        bool m_bUseProxy = false;
        bool m_bThrProxy = false;
        std::int32_t m_nSetKey = 0;
        std::int32_t m_nExtra = 0;
        std::unique_ptr<CApiUdpEventRelay> m_pRelay;
        std::unique_ptr<CApiUdpSockCtrl> m_pCtrl;
    };
    // The plexer is declared last, so that it stops before the stub it runs is destroyed.
    struct SServerInfo {
        std::int32_t m_nEntryID = 0;
        int m_nCtrlID = 0;
        int m_nProxyMod = PROXY_MODE_NULL;
        std::int32_t m_nSetKey = 0;
        bool m_bTcp = true;
        bool m_bValid = false;
        std::unique_ptr<CApiThrStubManager> m_pTcpStub;
        std::unique_ptr<CApiUdpThrStub> m_pUdpStub;
        std::unique_ptr<CApiThrMplexer, CApiThrMplexer::CReleaser> m_pPlexer;
    };
    struct SEntry {
        std::int32_t m_nKey = 0;
        std::vector<STcpSet> m_vecTcpSet;
        std::vector<SUdpSet> m_vecUdpSet;
        std::vector<STcpCtrl> m_vecTcpCtrl;
        std::vector<SUdpCtrl> m_vecUdpCtrl;
        std::vector<std::unique_ptr<SServerInfo>> m_vecServer;
        CPlexerPtr m_pPlexer;
    };

    SEntry* FindEntry(std::int32_t nKey);
    SServerInfo* FindServer(std::int32_t nEntryId);
    bool IsPlexerIdTaken(std::int32_t nPlexerID);
    static const CApiTcpSetting* FindTcpSet(const SEntry& clsEntry, std::int32_t nSetKey);
    static const CApiUdpSetting* FindUdpSet(const SEntry& clsEntry, std::int32_t nSetKey);
    static STcpCtrl* FindTcpCtrl(SEntry& clsEntry, int nCtrlId);
    static SUdpCtrl* FindUdpCtrl(SEntry& clsEntry, int nCtrlId);
    // Whether a server-table entry of a mode other than 1 serves the control.
    static bool IsServed(const SEntry& clsEntry, int nCtrlId);
    void RegisterEntry(SEntry& clsEntry);

    CApiBaseInstImple& m_clsInst;
    CApiLock m_clsLock;
    bool m_bStarted = false;
    std::vector<std::unique_ptr<SEntry>> m_vecEntries;
};
