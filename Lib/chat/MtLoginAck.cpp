/*
 * Reads or writes a login answer, with the server list as a counted sequence between the record
 * and the spare fields. Reset empties servers before a read, so read entries are appended to an
 * empty vector.
 */
#include "Lib/chat/MtLoginAck.h"

#include "Lib/chat/ChatWire.h"
#include "Lib/util/CApiSerial.h"

void MtLoginAck::SerializeBody(bool bWrite, CApiSerial& clsSerial)
{
    ChatWire::Int(bWrite, clsSerial, result);
    record.Serialize(bWrite, clsSerial);
    SerializeServers(bWrite, clsSerial);
    ChatWire::Int(bWrite, clsSerial, spareInt1);
    ChatWire::Int(bWrite, clsSerial, spareInt2);
    ChatWire::Text(bWrite, clsSerial, spareText1);
    ChatWire::Text(bWrite, clsSerial, spareText2);
}

void MtLoginAck::Reset()
{
    *this = MtLoginAck{};
}

void MtLoginAck::SerializeServers(bool bWrite, CApiSerial& clsSerial)
{
    auto count = static_cast<std::int32_t>(servers.size());
    // On a read, a count above enMaxServers stops here with the error set, so no entry is read and
    // the later fields keep their defaults.
    if (!ChatWire::Count(bWrite, clsSerial, count, ChatWire::enMaxServers)) {
        return;
    }
    if (bWrite) {
        for (auto& server : servers) {
            server.Serialize(true, clsSerial);
        }
        return;
    }
    for (std::int32_t i = 0; i < count && !clsSerial.IsError(); ++i) {
        ServerEntry server;
        server.Serialize(false, clsSerial);
        // An entry cut short is dropped, so servers holds only complete entries; for example, 2 of
        // a claimed 3.
        if (!clsSerial.IsError()) {
            servers.push_back(std::move(server));
        }
    }
}
