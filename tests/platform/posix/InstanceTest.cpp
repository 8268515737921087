/*
 * Checks the POSIX single-instance parts: a file lock that another process can hold, and a Unix
 * socket channel that carries one-line requests to a listener. The lock test forks a holder that
 * takes the lock and reports back through a Pipe, then checks that the lock passes to the parent
 * only once the holder dies. The channel tests collect what the handler gets in Requests. They use
 * ConnectRaw and MakeStaleSocket to make raw clients and leftover socket files, then check
 * delivery, taking over an old socket and clients that break the rules.
 */
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

#include "Lib/util/Util.h"
#include "platform/posix/FlockInstanceLock.h"
#include "platform/posix/UniqueFd.h"
#include "platform/posix/UnixInstanceChannel.h"
#include "tests/platform/posix/ChildProcess.h"
#include "tests/platform/posix/Pipe.h"
#include "tests/platform/posix/TestFolder.h"

namespace platform {
namespace {

using test::ChildProcess;
using test::Pipe;
using test::TestFolder;

// Long enough that a sender which waits out its time-out instead of failing at once runs into the test's limit.
constexpr std::uint32_t kPatientMs = 60000;

// The child takes the lock, signals and then pauses forever. The parent must see the lock held
// under the child's pid, and must get it only after killing the child.
TEST(FlockInstanceLockTest, AnotherProcessHoldsTheLockUntilItDies)
{
    TestFolder folder;
    const std::string path = folder / "instance.lock";
    Pipe acquired;
    ChildProcess holder([&] {
        FlockInstanceLock lock(path);
        // Returning without signalling makes the parent's wait end in failure instead of a signal.
        if (!lock.TryAcquire() || !acquired.Signal()) {
            return 1;
        }
        for (;;) {
            ::pause();
        }
    });
    // Without this the parent would keep its own writer open, so a child that died early would not
    // show up as end of file.
    acquired.CloseWriteEnd();
    ASSERT_TRUE(acquired.WaitForSignal());

    FlockInstanceLock lock(path);
    EXPECT_FALSE(lock.TryAcquire());
    EXPECT_FALSE(lock.IsHeld());
    EXPECT_EQ(lock.HolderPid(), holder.Pid());

    holder.Kill(SIGKILL);
    // A death by signal is reported as 128 plus the signal number, here 128 + 9 = 137.
    ASSERT_EQ(holder.Wait(), 128 + SIGKILL);
    ASSERT_TRUE(lock.TryAcquire());
    EXPECT_TRUE(lock.IsHeld());
    // Taking a lock this object already holds succeeds again.
    EXPECT_TRUE(lock.TryAcquire());
    EXPECT_EQ(lock.HolderPid(), ::getpid());

    // A second object in the same process is refused too, so holding is tied to the object and not
    // to the process.
    FlockInstanceLock other(path);
    EXPECT_FALSE(other.TryAcquire());
    lock.Release();
    EXPECT_FALSE(lock.IsHeld());
    EXPECT_EQ(lock.HolderPid(), std::nullopt);
    EXPECT_TRUE(other.TryAcquire());
}

TEST(FlockInstanceLockTest, HolderPidIsOnlyAPositiveNumber)
{
    TestFolder folder;
    const std::string path = folder / "instance.lock";
    EXPECT_EQ(FlockInstanceLock(path).HolderPid(), std::nullopt);

    // Only a positive decimal on the first line that fits an int counts. "4321\n17\n" gives 4321,
    // while a negative number, zero, trailing letters or an overflowing number give none.
    const struct {
        const char* text;
        std::optional<int> pid;
    } cases[] = {
        {"4321\n", 4321}, {"4321", 4321},       {"4321\n17\n", 4321},     {"", std::nullopt},
        {"\n", std::nullopt}, {"-5\n", std::nullopt}, {"0\n", std::nullopt}, {"12abc\n", std::nullopt},
        {"99999999999999999999\n", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The temporary stream is flushed and closed at the end of this statement, so the lock
        // reads the whole text.
        std::ofstream(path, std::ios::trunc) << c.text;
        EXPECT_EQ(FlockInstanceLock(path).HolderPid(), c.pid);
    }
}

// Collects what the channel's thread hands over.
class Requests {
public:
    // The handler runs on the channel's thread, so every access to the vector goes through the
    // mutex.
    InstanceChannel::RequestHandler Handler()
    {
        return [this](const std::string& request) {
            const std::lock_guard lock(m_mutex);
            m_received.push_back(request);
        };
    }
    // Returns a copy made under the lock, so the caller can compare it without racing the
    // channel's thread.
    std::vector<std::string> Received() const
    {
        const std::lock_guard lock(m_mutex);
        return m_received;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_received;
};

UniqueFd ConnectRaw(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copying at most size minus one leaves the zeroed last byte in place, so the path is always
    // terminated and a longer path is cut short.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // A failed connect resets the descriptor, so the caller only has to check Valid.
    if (fd.Valid() && ::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        fd.Reset();
    }
    return fd;
}

// A socket file with nobody behind it, as a crashed listener leaves it.
bool MakeStaleSocket(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // The descriptor closes on return, which leaves the bound socket file behind with nobody
    // accepting on it.
    return fd.Valid() && ::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

bool Exists(const std::string& path)
{
    // lstat tests the entry itself without following a link.
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

TEST(UnixInstanceChannelTest, DeliversRequestsAndRemovesItsSocket)
{
    TestFolder folder;
    const std::string path = folder / "instance.sock";
    Requests requests;
    UnixInstanceChannel listener(path);
    ASSERT_TRUE(listener.Listen(requests.Handler()));
    // A channel that is already listening refuses a second Listen.
    EXPECT_FALSE(listener.Listen(requests.Handler()));
    struct stat info {};
    ASSERT_EQ(::lstat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    // The socket file may only be used by its owner.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    UnixInstanceChannel sender(path);
    const std::string korean = util::Cp949::FromUtf8Lossy("코뿔소 열기");
    // One byte below kMaxRequestBytes is the longest request that is accepted; one byte more is
    // refused below.
    const std::string longest(UnixInstanceChannel::kMaxRequestBytes - 1, 'x');
    EXPECT_TRUE(sender.SendRequest("quit", kPatientMs));
    EXPECT_TRUE(sender.SendRequest(korean, kPatientMs));
    EXPECT_TRUE(sender.SendRequest(longest, kPatientMs));
    EXPECT_TRUE(sender.SendRequest("", kPatientMs));
    // A request must be a single line, so text with a newline is refused.
    EXPECT_FALSE(sender.SendRequest("two\nlines", kPatientMs));
    EXPECT_FALSE(sender.SendRequest(longest + "x", kPatientMs));
    // The listener answers only after the handler returned, so nothing is still on its way.
    EXPECT_EQ(requests.Received(), (std::vector<std::string>{"quit", korean, longest, ""}));

    // Stopping removes the socket file, so sends fail until the same object listens again.
    listener.StopListening();
    EXPECT_FALSE(Exists(path));
    EXPECT_FALSE(sender.SendRequest("quit", kPatientMs));
    ASSERT_TRUE(listener.Listen(requests.Handler()));
    EXPECT_TRUE(sender.SendRequest("again", kPatientMs));
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(UnixInstanceChannelTest, TakesOverOnlyAStaleSocket)
{
    using Texts = std::vector<std::string>;
    // Each kind of leftover sits at the path before a second channel tries to listen there.
    enum class Leftover { StaleSocket, RegularFile, LiveSocket };
    const struct {
        const char* name;
        Leftover leftover;
        bool takesOver;
        Texts reachNewListener;
        Texts reachRunningListener;
    } cases[] = {
        {"socket of a crashed listener", Leftover::StaleSocket, true, {"after"}, {}},
        {"file that is no socket", Leftover::RegularFile, false, {}, {}},
        {"socket of a running listener", Leftover::LiveSocket, false, {}, {"before", "after"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        const std::string path = folder / "instance.sock";
        Requests running;
        UnixInstanceChannel runningChannel(path);
        switch (c.leftover) {
        case Leftover::StaleSocket: ASSERT_TRUE(MakeStaleSocket(path)); break;
        case Leftover::RegularFile: std::ofstream(path) << "precious"; break;
        case Leftover::LiveSocket: ASSERT_TRUE(runningChannel.Listen(running.Handler())); break;
        }
        UnixInstanceChannel sender(path);
        // The result is ignored because it depends on the case: only a running listener receives
        // "before".
        sender.SendRequest("before", kPatientMs);

        Requests taking;
        UnixInstanceChannel newChannel(path);
        // Only a stale socket is replaced. A regular file and a live listener's socket stay as
        // they were, and the new Listen fails.
        EXPECT_EQ(newChannel.Listen(taking.Handler()), c.takesOver);
        sender.SendRequest("after", kPatientMs);
        EXPECT_EQ(taking.Received(), c.reachNewListener);
        EXPECT_EQ(running.Received(), c.reachRunningListener);
        if (c.leftover == Leftover::RegularFile) {
            EXPECT_EQ(ReadText(path), "precious");
        }
    }
}

// One client sends more than the limit, one sends nothing, and one half-closes after an unfinished
// line. A proper request sent afterwards must still arrive alone.
TEST(UnixInstanceChannelTest, MisbehavingClientsNeverReachTheHandler)
{
    TestFolder folder;
    const std::string path = folder / "instance.sock";
    Requests requests;
    UnixInstanceChannel listener(path);
    ASSERT_TRUE(listener.Listen(requests.Handler()));

    const UniqueFd flooding = ConnectRaw(path);
    ASSERT_TRUE(flooding.Valid());
    const std::string flood(UnixInstanceChannel::kMaxRequestBytes + 50, 'x');
    // MSG_NOSIGNAL turns a listener that closed early into an error result instead of SIGPIPE.
    ASSERT_EQ(::send(flooding.Get(), flood.data(), flood.size(), MSG_NOSIGNAL), static_cast<ssize_t>(flood.size()));
    const UniqueFd silent = ConnectRaw(path);
    ASSERT_TRUE(silent.Valid());
    const UniqueFd unfinished = ConnectRaw(path);
    ASSERT_TRUE(unfinished.Valid());
    ASSERT_EQ(::send(unfinished.Get(), "half", 4, MSG_NOSIGNAL), 4);
    // Closing the write side ends the request before any newline arrives.
    ASSERT_EQ(::shutdown(unfinished.Get(), SHUT_WR), 0);

    UnixInstanceChannel sender(path);
    EXPECT_TRUE(sender.SendRequest("after", kPatientMs));
    EXPECT_EQ(requests.Received(), std::vector<std::string>{"after"});
}

}  // namespace
}  // namespace platform
