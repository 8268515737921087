// Feeds arbitrary bodies to every chat message reader, as a hostile chat server or client would send them, and
// the pushes an envelope carries to the inner readers.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "Lib/chat/ChatMessage.h"
#include "Lib/chat/ChatPacket.h"
#include "Lib/chat/MtNotifyEnvelope.h"
#include "Lib/util/ApiCommon.h"
#include "Lib/util/CApiSerial.h"

namespace {

constexpr std::int32_t kIds[] = {1501, 1502, 1503, 1504, 1505, 1506, 1507, 1508, 1509,
                                 1510, 1516, 1517, 1518, 1600, 1611, 1612, 1613, 1614};

// Whatever was read must write out again.
void WriteBack(ChatMessage& message)
{
    CApiSerial packet;
    ChatPacket::Build(packet, message, -1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > (1 << 20)) {
        return 0;
    }
    ApiSetAssertHook([](const char*, int, const char*) {});
    const std::uint8_t* body = data + 1;
    const auto bodySize = static_cast<int>(size - 1);

    auto message = ChatMessage::Create(kIds[data[0] % (sizeof kIds / sizeof kIds[0])]);
    ChatPacket::ReadBody(body, bodySize, *message);
    WriteBack(*message);

    MtNotifyEnvelope envelope;
    ChatPacket::ReadBody(body, bodySize, envelope);
    if (auto inner = envelope.DecodeInner()) {
        WriteBack(*inner);
    }
    return 0;
}
