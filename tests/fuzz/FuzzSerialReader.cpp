// Feeds arbitrary bytes to the serializer's readers, in an order the input itself chooses, as a hostile peer would.
#include <cstddef>
#include <cstdint>

#include "Lib/util/Util.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The first byte is the read plan, so an empty input has nothing to run.
    if (size == 0) {
        return 0;
    }
    // A no-op assertion hook is installed for the run and cleared again at the end.
    ApiSetAssertHook([](const char*, int, const char*) {});
    CApiSerial serial;
    serial.SetBuffer(data + 1, static_cast<int>(size - 1));
    serial.Rewind();
    std::uint8_t plan = data[0];
    for (int step = 0; step < 64 && serial.GetLeft() > 0; ++step) {
        // Each step uses two bits of the plan, bits 0–1, then 2–3, 4–5 and 6–7. Plan 0x1B
        // (00011011) runs cases 3, 2, 1, 0 over its four steps.
        switch ((plan >> (step % 4 * 2)) & 3) {
        case 0: {
            std::int32_t value = 0;
            serial.ReadInt(value);
            break;
        }
        case 1: {
            CApiString text;
            serial.ReadString(text);
            break;
        }
        case 2: {
            CApiSerial block;
            serial.ReadMem(block);
            CApiMemItem inflated;
            inflated.UnZip(block.GetData(), block.GetSize());
            break;
        }
        default:
            // Case 3 alternates: even steps read a string array, odd steps read a 24-byte fixed
            // string followed by a 64-bit integer.
            if (step % 2 == 0) {
                CApiStringArray list;
                list.Serialize(false, serial);
            } else {
                char field[24];
                std::int64_t wide = 0;
                serial.ReadFixedString(field, sizeof field).ReadInt64(wide);
            }
            break;
        }
        if (step % 4 == 3) {
            // After four steps the plan is remixed modulo 256: 0x1B becomes (27*31+7) & 255 = 844
            // & 255 = 76. Reading stops after 64 steps or once the buffer is used up.
            plan = static_cast<std::uint8_t>(plan * 31 + 7);
        }
    }
    ApiSetAssertHook(nullptr);
    return 0;
}
