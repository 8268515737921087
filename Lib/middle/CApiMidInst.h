#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "Lib/middle/CApiMidLocalCall.h"
#include "Lib/middle/CApiMidProxyInst.h"
#include "Lib/middle/CApiMidSetupFile.h"

class CApiMidMessItem;
class CApiSerial;
class CApiString;

// The program's side of the module's main instance, made once the module is bound: it creates the instance with
// itself as the outer instance and receives the instance's events as its two pure operations. It holds the
// wrappers of the instance's setup file and proxy instance. Without an instance (the module refused, or is not
// bound) every operation is reported ("m_hMidInst != NULL") and answers its failure value without calling the
// module.
class CApiMidInst {
public:
    enum { enTraceSize = CApiMidProxyInst::enTraceSize };

    // Becomes the process-wide instance, then creates the module's main instance and takes its setup file and
    // proxy instance.
    CApiMidInst();
    CApiMidInst(const CApiMidInst&) = delete;
    CApiMidInst& operator=(const CApiMidInst&) = delete;

    virtual int Init(int nFirst, int nSecond);
    // An application message with the data to every plexer that runs.
    virtual void BroadMessage(int nMessID, const CApiSerial& clsData);
    virtual void PostFirstPlexer(int nMessID, const CApiSerial& clsData);
    // To the plexer started after nPlexerID.
    virtual void PostNextPlexer(int nPlexerID, int nMessID, const CApiSerial& clsData);
    virtual void PostOneMess(int nPlexerID, int nMessID, const CApiSerial& clsData);
    virtual int ClosePlexer(int nPlexerID);
    virtual int SaveLogToFile();
    virtual int ReloadSetupFile();
    // Stops every plexer and cancels the blocking requests under way; the controls report their close first.
    virtual int CloseAll();
    // The instance's trace into pStr (0, and pStr stays empty, when it does not fit in enTraceSize bytes); without
    // a text into the global trace buffer.
    virtual int TraceSize(CApiString* pStr);
    virtual CApiMidSetupFile* GetSetUpInfo();
    virtual CApiMidProxyInst* GetProxyInst();
    // 1 while the instance is not closing.
    virtual int BlockModeCanGoOn();
    // A plexer has started, on its own thread: the place to attach its controls (OnStartProxyThread).
    virtual void OnPlexerStarted(int nPlexerID) = 0;
    // An application message for the plexer's owner, on the plexer's thread.
    virtual void OnMessage(int nPlexerID, CApiMidMessItem& clsMess) = 0;
    // Deletes the main instance, then the wrappers.
    virtual ~CApiMidInst();
    // Runs pCall on its destination plexer's thread. The module owns the call from here on: it runs it exactly
    // once, at once on this thread when that plexer does not run. Without an instance the call is dropped
    // without running.
    virtual int PostMessage(std::unique_ptr<CApiMidLocalCall> pCall);

    // The instance made last, while it lives.
    static CApiMidInst* GetInstance();

private:
    bool HasHandle() const;
    // Makes pThis the process-wide instance before the module can call back, then creates the main instance.
    static void* CreateMainInstance(CApiMidInst* pThis);

    // The callbacks the main instance is created with: this object is their outer instance.
    static int OnModuleMessage(void* pOuter, std::int32_t nPlexerID, const std::uint8_t* pRecord, std::int32_t nLength);
    static int OnModulePlexerStarted(void* pOuter, std::int32_t nStarted, std::int32_t nPlexerID);
    static void OnModuleLocalCall(void* pOuter, void* pUser);

    void* const m_hMidInst;
    CApiMidSetupFile m_clsSetupFile;
    CApiMidProxyInst m_clsProxyInst;
    // Set while the main instance is deleted: the part of the object that took the pure operations is gone by then.
    std::atomic<bool> m_bDeleting{false};
};
