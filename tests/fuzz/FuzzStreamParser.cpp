// Feeds arbitrary bytes to the stream parser as a hostile peer would send them, cut into reads of sizes the input
// itself chooses, on a framed and on a raw connection.
#include <cstddef>
#include <cstdint>

#include "Lib/common/CApiSockHead.h"
#include "Lib/common/CApiStreamParser.h"
#include "Lib/util/Util.h"

namespace {

constexpr int kMaxPacket = 4096;
constexpr std::size_t kPlanBytes = 8;

// What every delivered packet must look like, whatever the peer sent.
void CheckDelivered(const CApiStreamParser& parser, const CApiSerial& packet)
{
    if (parser.IsRaw()) {
        if (packet.GetSize() <= 0) {
            __builtin_trap();
        }
        return;
    }
    if (packet.GetSize() < CApiSockHead::enHeadSize) {
        __builtin_trap();
    }
    const CApiSockHead head(packet.GetData());
    const std::uint64_t wire = head.GetTotalSize() - CApiSockHead::enHeadSize;
    const std::uint64_t delivered = static_cast<std::uint64_t>(packet.GetSize() - CApiSockHead::enHeadSize);
    const bool sizeMatches = head.IsCompressed() ? delivered <= 256 * wire : wire == delivered;
    if (!head.IsValid() || head.GetTotalSize() > static_cast<std::uint32_t>(kMaxPacket) || !sizeMatches) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size <= kPlanBytes + 1) {
        return 0;
    }
    ApiSetAssertHook([](const char*, int, const char*) {});
    // Bombs are refused at this size as surely as at the real cap, and each run stays quick.
    ApiZip::SetMaxInflateBytes(1 << 20);
    const std::uint8_t control = data[0];
    const std::uint8_t* plan = data + 1;
    const std::uint8_t* stream = data + 1 + kPlanBytes;
    const std::size_t streamSize = size - 1 - kPlanBytes;

    CApiStreamParser parser;
    parser.Init(control & 1, kMaxPacket, "Fuzz");
    CApiMemItem buffer;
    CApiSerial packet;
    CApiSerial answer;
    const std::size_t scale = 1 + (control >> 1);
    bool closed = false;
    for (std::size_t fed = 0, step = 0; fed < streamSize && !closed; ++step) {
        const std::size_t cut = 1 + plan[step % kPlanBytes] * scale;
        const std::size_t take = cut < streamSize - fed ? cut : streamSize - fed;
        buffer.Append(stream + fed, static_cast<int>(take));
        fed += take;
        while (true) {
            const int result = parser.Parse(buffer, packet);
            if (result == CApiStreamParser::enParseOne) {
                CheckDelivered(parser, packet);
                parser.LinkFilter(packet, answer);
                continue;
            }
            closed = result == CApiStreamParser::enParseClose;
            break;
        }
    }
    ApiSetAssertHook(nullptr);
    return 0;
}
