/*
 * Encodes one server entry in both directions with the same calls, so writer and reader share the
 * field order. The proxy list follows the fixed fields as a count and then the pairs.
 */
#include "Lib/chat/ServerEntry.h"

#include "Lib/chat/ChatWire.h"
#include "Lib/util/CApiSerial.h"

void ServerEntry::Serialize(bool bWrite, CApiSerial& clsSerial)
{
    ChatWire::Text(bWrite, clsSerial, srvName);
    ChatWire::Int(bWrite, clsSerial, serverNo);
    ChatWire::Int(bWrite, clsSerial, serverKind);
    ChatWire::Text(bWrite, clsSerial, ip);
    ChatWire::Int(bWrite, clsSerial, port);
    ChatWire::Text(bWrite, clsSerial, data);
    ChatWire::Text(bWrite, clsSerial, spareText);
    extra.Serialize(bWrite, clsSerial);
    ChatWire::Int(bWrite, clsSerial, refCount);
    // The count comes from the list when writing and is overwritten by the value read when
    // reading. If ChatWire::Count refuses it, no pair is written or read.
    auto count = static_cast<std::int32_t>(proxyAr.size());
    if (!ChatWire::Count(bWrite, clsSerial, count, ChatWire::enMaxProxies)) {
        return;
    }
    if (bWrite) {
        for (auto& [proxyIp, proxyPort] : proxyAr) {
            ChatWire::Text(true, clsSerial, proxyIp);
            ChatWire::Int(true, clsSerial, proxyPort);
        }
        return;
    }
    // Reading replaces the list. The loop stops at the first stream error, and a pair is kept only
    // when both its parts were read, so a cut stream leaves just the complete pairs before the
    // cut.
    proxyAr.clear();
    for (std::int32_t i = 0; i < count && !clsSerial.IsError(); ++i) {
        std::pair<std::string, std::int32_t> proxy{"", 0};
        ChatWire::Text(false, clsSerial, proxy.first);
        ChatWire::Int(false, clsSerial, proxy.second);
        if (!clsSerial.IsError()) {
            proxyAr.push_back(std::move(proxy));
        }
    }
}
