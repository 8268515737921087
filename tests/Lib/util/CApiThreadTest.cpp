/*
 * Checks CApiThread, CApiLock and CApiFile. A thread starts once and Wait reports whether it ended
 * within the limit. The lock is re-entrant on the thread that holds it and closed to every other
 * thread until each level is released. CApiFile reads and writes whole files, fails on files that
 * are missing or cannot be flushed, and fires assertion checks when it is used in the wrong state.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "Lib/util/Util.h"
#include "tests/Lib/util/AssertCapture.h"

namespace {

// The thread body polls open every millisecond, so the test decides when the thread may end; ran
// shows that the body got past the loop.
class Gate : public CApiThread {
public:
    std::atomic<bool> open{false};
    std::atomic<bool> ran{false};

protected:
    void Run() override
    {
        while (!open) {
            usleep(1000);
        }
        ran = true;
    }
};

TEST(CApiThread, WaitTellsWhetherTheThreadEndedInTime)
{
    Gate gate;
    ASSERT_TRUE(gate.Start());
    AssertCapture asserts;
    // A second Start while the thread runs fails; the capture made just before keeps any assertion
    // it fires.
    EXPECT_FALSE(gate.Start()) << "one thread at a time";
    // The gate is still shut, so the short wait runs out and Wait reports false.
    EXPECT_FALSE(gate.Wait(20));
    gate.open = true;
    EXPECT_TRUE(gate.Wait(10000));
    EXPECT_TRUE(gate.ran);
    EXPECT_FALSE(gate.IsRunning());
}

// The lock is tried from a new thread and released at once if taken, so the probe never leaves it
// held. The join comes before bTaken is read.
bool TryLockFromAnotherThread(CApiLock& lock)
{
    bool bTaken = false;
    std::thread other([&] {
        bTaken = lock.TryLock();
        if (bTaken) {
            lock.UnLock();
        }
    });
    other.join();
    return bTaken;
}

TEST(CApiLock, TheHoldingThreadMayTakeItAgainAndNoOtherThreadMay)
{
    CApiLock lock;
    {
        CApiAutoLock outer(lock);
        {
            CApiAutoLock inner(lock);
            // A third level on the holding thread must be matched by its own UnLock before the
            // scopes unwind.
            ASSERT_TRUE(lock.TryLock()) << "a third level on the holding thread";
            lock.UnLock();
            EXPECT_FALSE(TryLockFromAnotherThread(lock)) << "held twice";
        }
        EXPECT_FALSE(TryLockFromAnotherThread(lock)) << "still held once after the inner release";
    }
    EXPECT_TRUE(TryLockFromAnotherThread(lock)) << "free once every level is released";
}

TEST(CApiFile, ReadsAndWritesWholeFilesAndChecksItsState)
{
    char pattern[] = "/tmp/velomira-apifile-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string path = std::string(pattern) + "/data.bin";
    // WriteWholeFile and ReadWholeFile return the byte count, 6 here. The zeroed 16-byte buffer
    // keeps the text NUL-terminated for the STREQ, and a missing file gives -1.
    EXPECT_EQ(CApiFile::WriteWholeFile(path.c_str(), "abcdef", 6), 6);
    char buffer[16] = {};
    EXPECT_EQ(CApiFile::ReadWholeFile(path.c_str(), buffer, sizeof buffer), 6);
    EXPECT_STREQ(buffer, "abcdef");
    EXPECT_EQ(CApiFile::ReadWholeFile((path + ".missing").c_str(), buffer, 4), -1);

    AssertCapture asserts;
    CApiFile file;
    // Reading before any open returns 0 and fires the "m_pFile != NULL" check.
    EXPECT_EQ(file.Read(buffer, 4), 0);
    EXPECT_TRUE(asserts.Saw("m_pFile != NULL"));
    ASSERT_TRUE(file.OpenRead(path.c_str()));
    // Opening for writing while already open is refused with the "m_pFile == NULL" check.
    EXPECT_FALSE(file.OpenWrite(path.c_str()));
    EXPECT_TRUE(asserts.Saw("m_pFile == NULL"));
    EXPECT_EQ(file.Read(buffer, 0), 0);
    EXPECT_EQ(file.Read(buffer, -3), -3);
    file.Close();
    file.Close();
    std::filesystem::remove_all(pattern);
}

// /dev/full takes the bytes into the stream's buffer and refuses them only when the close flushes them.
TEST(CApiFile, AWholeFileThatCannotBeFlushedOnCloseIsAFailure)
{
    // Some systems have no /dev/full, so the test is skipped there rather than failed.
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    EXPECT_EQ(CApiFile::WriteWholeFile("/dev/full", "abcdef", 6), -1);
}

}  // namespace
