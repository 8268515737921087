/*
 * Checks PosixProcessControl and XdgUrlOpener against real processes. RecordingScript writes a
 * shell script whose runs append their arguments to one file and a line to another. Calls waits on
 * the second file and splits the first back into argument lists. WaitUntil polls a condition every
 * 10 ms for up to a minute.
 */
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "platform/posix/PosixProcessControl.h"
#include "platform/posix/XdgUrlOpener.h"
#include "tests/platform/posix/ChildProcess.h"
#include "tests/platform/posix/TestFolder.h"

namespace platform {
namespace {

using test::ChildProcess;
using test::TestFolder;
using Arguments = std::vector<std::string>;

bool WaitUntil(const std::function<bool()>& condition)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > giveUp) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

std::vector<std::string> ReadLines(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// A program that notes the arguments of every run, one per line, for arguments without newlines.
class RecordingScript {
public:
    explicit RecordingScript(const TestFolder& folder)
        : m_path(folder / "record"), m_calls(folder / "calls"), m_done(folder / "done")
    {
        // Each run writes its argument count and then one argument per line. The done line comes
        // last, so a counted run has its record complete.
        std::ofstream(m_path) << "#!/bin/sh\n"
                                 "{ printf '%s\\n' \"$#\"; for arg in \"$@\"; do printf '%s\\n' \"$arg\"; done; } >> '"
                              << m_calls << "'\n"
                              << "echo done >> '" << m_done << "'\n";
        ::chmod(m_path.c_str(), 0700);
    }

    const std::string& Path() const { return m_path; }

    // The arguments of each run, once the given number of runs has finished.
    std::vector<Arguments> Calls(size_t runs) const
    {
        // A spawned run finishes on its own time, so this waits for enough done lines and returns
        // nothing on timeout.
        if (!WaitUntil([&] { return ReadLines(m_done).size() >= runs; })) {
            return {};
        }
        std::vector<Arguments> calls;
        const auto lines = ReadLines(m_calls);
        for (size_t i = 0; i < lines.size();) {
            // The lines "2", "a", "b", "0" give the runs {a, b} and {}. The min keeps a cut-off
            // record inside the vector.
            const size_t count = std::stoul(lines[i++]);
            calls.emplace_back(lines.begin() + i, lines.begin() + std::min(lines.size(), i + count));
            i += count;
        }
        return calls;
    }

private:
    std::string m_path;
    std::string m_calls;
    std::string m_done;
};

TEST(PosixProcessControlTest, RecognisesOnlyLiveCopiesOfThisProgram)
{
    PosixProcessControl processes;
    // Forking from this process gives a child that runs the same program.
    ChildProcess copy([]() -> int {
        for (;;) {
            ::pause();
        }
    });
    ChildProcess ended([] { return 0; });
    const pid_t endedPid = ended.Pid();
    // Waiting reaps the child, so its pid no longer names a live process.
    ASSERT_EQ(ended.Wait(), 0);
    const auto other = processes.Spawn("/bin/sleep", {"60"});
    ASSERT_TRUE(other.has_value());

    // Pid 0 and -1 name groups of processes rather than one process, so neither may count as alive
    // or as this program.
    const struct {
        const char* name;
        int pid;
        bool ownProgram;
        bool alive;
    } cases[] = {
        {"forked copy", copy.Pid(), true, true},
        {"this process", ::getpid(), true, true},
        {"another program", *other, false, true},
        {"init", 1, false, true},
        {"ended process", endedPid, false, false},
        {"no process", 0, false, false},
        {"process group", -1, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(processes.IsOwnProgram(c.pid), c.ownProgram);
        EXPECT_EQ(processes.IsAlive(c.pid), c.alive);
    }
    // Ends the sleep so it does not outlive the test.
    EXPECT_TRUE(processes.Signal(*other, ProcessSignal::Kill));
}

TEST(PosixProcessControlTest, SignalEndsASpawnedProgramWhichLeavesNoZombie)
{
    PosixProcessControl processes;
    for (const auto signal : {ProcessSignal::Terminate, ProcessSignal::Kill}) {
        SCOPED_TRACE(signal == ProcessSignal::Kill ? "kill" : "terminate");
        const auto pid = processes.Spawn("/bin/sleep", {"60"});
        ASSERT_TRUE(pid.has_value());
        EXPECT_TRUE(processes.IsAlive(*pid));
        EXPECT_TRUE(processes.Signal(*pid, signal));
        // Once reaped, the pid no longer exists at all, not even as a zombie.
        EXPECT_TRUE(WaitUntil([&] { return ::kill(*pid, 0) != 0; }));
        EXPECT_FALSE(processes.IsAlive(*pid));
    }
    // Init and the group pids 0 and -1 must never be signalled.
    for (const int pid : {1, 0, -1}) {
        SCOPED_TRACE(pid);
        EXPECT_FALSE(processes.Signal(pid, ProcessSignal::Terminate));
    }
}

TEST(PosixProcessControlTest, SpawnsByAbsolutePathWithArgumentsAsGiven)
{
    TestFolder folder;
    const RecordingScript script(folder);
    PosixProcessControl processes;
    // Each argument would change if a shell read it, so getting them back unchanged shows they
    // were passed directly.
    const Arguments arguments = {"two words", "", "$HOME", "'quoted'", "; echo injected"};

    // A bare name is refused even though it names the script inside the folder.
    EXPECT_FALSE(processes.Spawn("record", arguments).has_value());
    EXPECT_FALSE(processes.Spawn(folder / "missing", arguments).has_value());
    ASSERT_TRUE(processes.Spawn(script.Path(), arguments).has_value());
    EXPECT_EQ(script.Calls(1), std::vector<Arguments>{arguments});
}

TEST(XdgUrlOpenerTest, HandsOnlyWebAddressesToTheLauncherAsOneArgument)
{
    TestFolder folder;
    const RecordingScript script(folder);
    XdgUrlOpener opener(script.Path());
    // Refused: schemes other than web addresses, an address with no host, a leading dash that the
    // launcher could read as an option, an embedded newline, and the empty string.
    for (const char* url : {"file:///etc/passwd", "javascript:x", "ftp://x", "https://", "-https://x",
                            "http://a\nb", ""}) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(opener.Open(url));
    }
    // The space stays inside the single argument.
    const std::string url = "https://example.invalid/a b";
    EXPECT_TRUE(opener.Open(url));
    EXPECT_EQ(script.Calls(1), std::vector<Arguments>{{url}});

    EXPECT_FALSE(XdgUrlOpener(folder / "missing-launcher").Open(url));
}

}  // namespace
}  // namespace platform
