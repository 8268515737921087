#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Lib/chat/ChatExtra.h"
#include "Lib/util/CApiSerialObj.h"

// One chat server of the list in the login answer. The client keeps the list and never uses it; the stand-in
// sends it empty.
class ServerEntry : public CApiSerialObj {
public:
    // srvName, serverNo, serverKind, ip, port, data, spareText, extra, refCount, then proxyAr as an int32 count
    // and (ip text, int32 port) pairs; at most ChatWire::enMaxProxies pairs are read.
    void Serialize(bool bWrite, CApiSerial& clsSerial) override;

    std::string srvName;
    std::int32_t serverNo = 0;
    std::int32_t serverKind = 0;
    std::string ip;
    std::int32_t port = 0;
    std::string data;
    std::string spareText;
    ChatExtra extra;
    std::int32_t refCount = 0;
    std::vector<std::pair<std::string, std::int32_t>> proxyAr;
};
