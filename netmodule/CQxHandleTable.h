#pragma once

#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

class CApiBaseMplexer;
class CApiBlockingIo;
class CApiMiddleInstImple;
class CApiProxyInstImple;
class CApiSetupFile;
class CApiTcpSockCtrl;
class CApiUdpSockCtrl;

// Every handle the module has handed out, with its kind and the main instance it came from. An export looks its
// handle up here before it touches the object, so a null handle, a handle of another kind or one whose main
// instance is gone is refused instead of followed. The table owns the main instances and the blocking requests,
// the two kinds of object a client destroys; everything else lives inside a main instance and leaves the table
// with it.
//
// Any thread may call; the lock is held only while the table itself changes or is read. A handle found stays
// usable for as long as the client's own calling rules keep its main instance alive.
class CQxHandleTable {
public:
    static CQxHandleTable& Get();

    CQxHandleTable() = default;
    // At unload: main instances the client left are closed, so that no plexer outlives the module's code.
    ~CQxHandleTable();
    CQxHandleTable(const CQxHandleTable&) = delete;
    CQxHandleTable& operator=(const CQxHandleTable&) = delete;

    // Takes the new main instance over; it becomes the process-wide one. Its embedded proxy instance and setup
    // file become handles too.
    CApiMiddleInstImple* AddMainInstance(std::shared_ptr<CApiMiddleInstImple> pInst);
    // Forgets the main instance and every handle that came from it, closes it (which also wakes the blocking
    // requests that use it) and lets it go; it is destroyed here unless a blocking request still holds it, and
    // then when that request returns. False for a handle that names no main instance.
    bool DeleteMainInstance(const void* hInst);
    // The latest main instance still alive, held for the caller; empty when there is none.
    std::shared_ptr<CApiMiddleInstImple> GetProcessInstance();

    // Objects a proxy instance created; they go with its main instance.
    void AddPlexer(const CApiProxyInstImple* pProxy, CApiBaseMplexer* pPlexer);
    void AddTcpCtrl(const CApiProxyInstImple* pProxy, CApiTcpSockCtrl* pCtrl);
    void AddUdpCtrl(const CApiProxyInstImple* pProxy, CApiUdpSockCtrl* pCtrl);

    CApiBlockingIo* AddBlocking(std::unique_ptr<CApiBlockingIo> pIo);
    // False for a handle that names no blocking request.
    bool DeleteBlocking(const void* hIo);

    // The object a handle names when it is of that kind, else nullptr.
    CApiMiddleInstImple* FindMainInstance(const void* h);
    CApiProxyInstImple* FindProxyInst(const void* h);
    CApiSetupFile* FindSetupFile(const void* h);
    CApiBaseMplexer* FindPlexer(const void* h);
    CApiTcpSockCtrl* FindTcpCtrl(const void* h);
    CApiUdpSockCtrl* FindUdpCtrl(const void* h);
    CApiBlockingIo* FindBlocking(const void* h);

private:
    enum class EKind { MainInst, ProxyInst, SetupFile, Plexer, TcpCtrl, UdpCtrl };
    struct SHandle {
        EKind eKind;
        // The main instance the object lives in.
        const void* pOwner;
    };

    // The handle as it was registered when it is of the kind, else nullptr.
    void* Find(const void* h, EKind eKind);
    // The caller holds the lock.
    bool HasKind(const void* h, EKind eKind) const;
    void AddOwned(const CApiProxyInstImple* pProxy, const void* h, EKind eKind);

    std::mutex m_mtx;
    std::unordered_map<const void*, SHandle> m_mapHandles;
    // In the order they were created: the last is the process-wide instance.
    std::vector<std::shared_ptr<CApiMiddleInstImple>> m_vecInstances;
    std::unordered_map<const void*, std::unique_ptr<CApiBlockingIo>> m_mapBlocking;
};
