// Measures the serializer on a record shaped like the chat login request (a nested user record, strings, memory
// blocks and a key/value tail), beside a plain memcpy of the same bytes in the same run.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Lib/util/Util.h"

namespace {

// Fields are written and read in one fixed order, and the extra block goes out four times, each
// time after extraTag. The read half must mirror the write half field for field, or everything
// after a mismatch is misread.
struct LoginRequest : CApiSerialObj {
    std::int32_t kind = 2;
    CApiString id = "demo-listener";
    std::int32_t a = 0, b = 0, c = 0;
    std::int32_t extraTag = 1;
    CApiSerial extra;
    CApiString text1 = "CHAT", text2 = "NICK", text3 = "\xB5\xA5\xB8\xF0\xC3\xBB\xC3\xEB\xC0\xDA";
    std::int32_t d = 0;
    std::int32_t attempt = 1;
    std::int32_t unique[5] = {0x12345678, 0x1ABCDEF0, 0x0FEDCBA9, 0x07654321, 0x13572468};
    CApiString sessionKey = "3f2b9c4e8a1d7f60b5c3e9a2d4f18b7c";
    CApiString empty1, empty2, empty3;
    std::int32_t zero1 = 0, zero2 = 0, tailCount = 0, tailTag = 1;

    void Serialize(bool bWrite, CApiSerial& s) override
    {
        if (bWrite) {
            s.WriteInt(kind).WriteString(id).WriteInt(a).WriteInt(b).WriteInt(c).WriteInt(extraTag).WriteMem(extra);
            s.WriteString(text1).WriteString(text2).WriteString(text3).WriteInt(d).WriteInt(extraTag).WriteMem(extra);
            s.WriteInt(attempt);
            for (const std::int32_t part : unique) {
                s.WriteInt(part);
            }
            s.WriteString(sessionKey).WriteInt(extraTag).WriteMem(extra);
            s.WriteString(empty1).WriteInt(zero1).WriteInt(zero2).WriteString(empty2).WriteString(empty3);
            s.WriteInt(tailCount).WriteInt(tailTag).WriteMem(extra);
            return;
        }
        s.ReadInt(kind).ReadString(id).ReadInt(a).ReadInt(b).ReadInt(c).ReadInt(extraTag).ReadMem(extra);
        s.ReadString(text1).ReadString(text2).ReadString(text3).ReadInt(d).ReadInt(extraTag).ReadMem(extra);
        s.ReadInt(attempt);
        for (std::int32_t& part : unique) {
            s.ReadInt(part);
        }
        s.ReadString(sessionKey).ReadInt(extraTag).ReadMem(extra);
        s.ReadString(empty1).ReadInt(zero1).ReadInt(zero2).ReadString(empty2).ReadString(empty3);
        s.ReadInt(tailCount).ReadInt(tailTag).ReadMem(extra);
    }
};

double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

}  // namespace

int main()
{
    constexpr int kRounds = 1'000'000;
    LoginRequest request;
    std::size_t recordBytes = 0;
    std::int64_t checksum = 0;

    const auto serialStart = std::chrono::steady_clock::now();
    // Each round serializes into a new buffer, rewinds it and reads into a new object, so the
    // timing includes constructing both.
    for (int i = 0; i < kRounds; ++i) {
        // attempt changes every round and is read back into the checksum, so every read result is
        // used.
        request.attempt = i;
        CApiSerial written;
        written.WriteObj(request);
        recordBytes = static_cast<std::size_t>(written.GetSize());
        written.Rewind();
        LoginRequest read;
        written.ReadObj(read);
        // A session key read back at any length other than 32 adds 1, so a faulty round trip shows
        // in the checksum.
        checksum += read.attempt + (read.sessionKey.GetLength() == 32 ? 0 : 1);
    }
    const double serialSeconds = Seconds(std::chrono::steady_clock::now() - serialStart);

    CApiSerial sample;
    sample.WriteObj(request);
    std::vector<std::uint8_t> source(sample.GetData(), sample.GetData() + sample.GetSize());
    // The memcpy side works on exactly the bytes one serialized record takes.
    std::vector<std::uint8_t> copy(source.size());
    const auto copyStart = std::chrono::steady_clock::now();
    for (int i = 0; i < kRounds; ++i) {
        // The first byte changes each round and copy[0] goes into the checksum, so each copy's
        // result is used.
        source[0] = static_cast<std::uint8_t>(i);
        std::memcpy(copy.data(), source.data(), source.size());
        // Copy the bytes back too, so both sides move the record twice (once out, once in).
        std::memcpy(source.data(), copy.data(), copy.size());
        checksum += copy[0];
    }
    const double copySeconds = Seconds(std::chrono::steady_clock::now() - copyStart);

    // Megabytes are counted once per round for both sides, so the two MB/s figures compare
    // directly even though each side moves the record twice.
    const double megabytes = static_cast<double>(recordBytes) * kRounds / 1e6;
    std::printf("record: %zu bytes, %d rounds of write + read\n", recordBytes, kRounds);
    std::printf("serializer: %.0f records/s, %.1f MB/s\n", kRounds / serialSeconds, megabytes / serialSeconds);
    std::printf("memcpy:     %.0f records/s, %.1f MB/s\n", kRounds / copySeconds, megabytes / copySeconds);
    // A ratio above 1 means the serializer is slower; the checksum is printed so that its value is
    // used.
    std::printf("serializer takes %.1f times as long as memcpy (checksum %lld)\n", serialSeconds / copySeconds,
                static_cast<long long>(checksum));
    return 0;
}
