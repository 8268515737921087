#pragma once

#include <vector>

class CApiMidUdpSource;
class CApiSerial;
class CApiSerialObj;
class CApiSockUni;

// A UDP control of the module, reached through its handle. Its operations belong on the thread of the control's
// plexer, normally inside one of its events.
class CApiMidUdpCtrl {
public:
    // A socket registration comes back serialized within this many bytes.
    enum { enRegSize = 1024 };

    explicit CApiMidUdpCtrl(void* hUdpCtrl) : m_hUdpCtrl(hUdpCtrl) {}
    virtual ~CApiMidUdpCtrl() = default;
    CApiMidUdpCtrl(const CApiMidUdpCtrl&) = delete;
    CApiMidUdpCtrl& operator=(const CApiMidUdpCtrl&) = delete;

    // One datagram to the address of clsTo.
    virtual void SendOne(CApiMidUdpSource& clsTo, const CApiSerial& clsData);
    // The same datagram to each address.
    virtual void SendMany(std::vector<CApiMidUdpSource>& vecTo, const CApiSerial& clsData);
    // Adopts a socket (unicast controls only); clsReg is its registration when the answer is 1, else -1/-1.
    virtual int BlockConnectAttach(int hSock, CApiSockUni& clsReg);
    virtual int IsAliveSock();
    // Opens the socket with the multicast parameters, unless one is open.
    virtual void SetLive(CApiSerialObj& clsMcastParam);
    virtual int SetClose();
    // The registration of the control's one stub; -1/-1 for a direct control. clsReg is -1/-1 unless the answer
    // is 1.
    virtual int GetOneStubHandle(CApiSockUni& clsReg);

    void* GetHandle() const { return m_hUdpCtrl; }

private:
    // Reports a wrapper without a handle; the module is not called then.
    bool HasHandle() const;

    void* const m_hUdpCtrl;
};
