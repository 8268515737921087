#pragma once

#include <memory>
#include <vector>

#include "Lib/middle/CApiMidPlexer.h"
#include "Lib/middle/CApiMidTcpCtrl.h"
#include "Lib/middle/CApiMidUdpCtrl.h"

class CApiSerialObj;
class CApiString;
class CApiTcpSockEvent;
class CApiUdpSockEvent;

// The module's proxy instance, where the program declares its plexers (entries, by key), their settings, their
// server table and their controls before everything starts. The plexer and control wrappers it hands out are its
// own and go with it.
class CApiMidProxyInst {
public:
    // A trace fits in this many bytes, terminator included.
    enum { enTraceSize = 16384 };

    explicit CApiMidProxyInst(void* hProxyInst) : m_hProxyInst(hProxyInst) {}
    virtual ~CApiMidProxyInst() = default;
    CApiMidProxyInst(const CApiMidProxyInst&) = delete;
    CApiMidProxyInst& operator=(const CApiMidProxyInst&) = delete;

    // A plexer under nKey (bThread 0: one that runs on the thread calling StartMain); nullptr when the module
    // refuses it.
    virtual CApiMidPlexer* AddOneProxyInst(int nKey, int bThread);
    // clsSetting is the TCP or UDP setting record; controls of the entry name it by nSetKey.
    virtual void AddTcpSetting(int nKey, CApiSerialObj& clsSetting, int nSetKey);
    virtual void AddUdpSetting(int nKey, CApiSerialObj& clsSetting, int nSetKey);
    virtual int AddProxyTable(int nKey, int nEntryID, int nCtrlID, int nProxyMod, int nSetKey);
    // A control whose events go to pEvent, which must outlive the control; nullptr when the module refuses it.
    virtual CApiMidTcpCtrl* AddTcpSockEvent(int nKey, int nCtrlID, CApiTcpSockEvent* pEvent, int bUseProxy,
                                            int nSetKey);
    virtual CApiMidUdpCtrl* AddUdpSockEvent(int nKey, int nCtrlID, CApiUdpSockEvent* pEvent, int bUseProxy,
                                            int nSetKey, int nExtra);
    // Starts every plexer; each reports its start through CApiMidInst::OnPlexerStarted on its own thread.
    virtual int StartMain();
    // The trace of the entry nKey into pStr (0, and pStr stays empty, when it does not fit in enTraceSize
    // bytes); without a text into the global trace buffer.
    virtual int TraceSize(int nKey, CApiString* pStr);
    // Attaches the controls of entry nKey to its plexer; called on that plexer's thread once it has started.
    virtual int OnStartProxyThread(int nKey);
    virtual int OnStartStubThread(int nEntryID);

    void* GetHandle() const { return m_hProxyInst; }

private:
    bool HasHandle() const;

    void* const m_hProxyInst;
    std::vector<std::unique_ptr<CApiMidPlexer>> m_vecPlexers;
    std::vector<std::unique_ptr<CApiMidTcpCtrl>> m_vecTcpCtrls;
    std::vector<std::unique_ptr<CApiMidUdpCtrl>> m_vecUdpCtrls;
};
