#include <gtest/gtest.h>

#include <cstdint>
#include <future>
#include <string>

#include "platform/relay/StreamRing.h"

namespace {

using platform::StreamRing;

// The bytes of the stream from one offset on, each its offset modulo 256.
std::string StreamBytes(std::uint64_t from, std::size_t count)
{
    std::string bytes;
    for (std::uint64_t offset = from; offset < from + count; ++offset) {
        bytes += static_cast<char>(offset % 256);
    }
    return bytes;
}

TEST(StreamRingTest, ReadersJoinNearTheNewestAndSkipForwardWhenLeftBehind)
{
    StreamRing ring(64, 16);
    ring.Append(StreamBytes(0, 40));
    std::uint64_t position = ring.JoinPosition();
    EXPECT_EQ(position, 24u);
    std::string out;
    ASSERT_TRUE(ring.Read(position, out, 10));
    EXPECT_EQ(out, StreamBytes(24, 10));

    // The ring now holds 76..139: the reader at 34 fell behind and rejoins 16 before the newest byte.
    ring.Append(StreamBytes(40, 100));
    ASSERT_TRUE(ring.Read(position, out, 100));
    EXPECT_EQ(out, StreamBytes(124, 16));
    EXPECT_EQ(position, 140u);

    // More than the ring holds at once: only the newest bytes stay.
    ring.Append(StreamBytes(140, 200));
    ASSERT_TRUE(ring.Read(position, out, 100));
    EXPECT_EQ(out, StreamBytes(324, 16));
}

TEST(StreamRingTest, ReadersWaitForTheBeginningAndStopAtTheClose)
{
    StreamRing ring(64, 16);
    auto begun = std::async(std::launch::async, [&ring] { return ring.WaitForBegin(); });
    ring.Begin("audio/aacp");
    EXPECT_EQ(begun.get(), "audio/aacp");

    std::uint64_t position = ring.JoinPosition();
    auto read = std::async(std::launch::async, [&ring, &position] {
        std::string out;
        return ring.Read(position, out, 10) ? out : std::string("closed");
    });
    ring.Append(StreamBytes(0, 4));
    EXPECT_EQ(read.get(), StreamBytes(0, 4));

    ring.Append(StreamBytes(4, 4));
    ring.Close();
    std::string out;
    EXPECT_FALSE(ring.Read(position, out, 10));
    EXPECT_EQ(ring.WaitForBegin(), std::nullopt);
}

}  // namespace
