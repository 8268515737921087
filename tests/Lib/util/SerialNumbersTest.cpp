#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <thread>

#include "Lib/util/ApiCommon.h"

namespace {

// Runs in a process of its own: the counters' first values are those of a fresh process.
TEST(SerialNumbers, StartAtTwoAnd1234AndNeverRepeatAcrossThreads)
{
    EXPECT_EQ(ApiGetOneSerialInt(), 2);
    EXPECT_EQ(ApiGetOneSerial(), 1234);

    std::mutex mutex;
    std::set<std::int64_t> seen;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            std::vector<std::int64_t> mine;
            for (int i = 0; i < 1000; ++i) {
                mine.push_back(ApiGetOneSerial());
            }
            std::lock_guard lock(mutex);
            seen.insert(mine.begin(), mine.end());
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(seen.size(), 4000u);
    EXPECT_EQ(*seen.begin(), 1235);
}

}  // namespace
