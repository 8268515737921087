/*
 * Checks a file-backed profile store on POSIX. It covers value round trips under any ASCII case of
 * names, kind mismatches, visibility between store objects, and private permissions. It also
 * covers consistency when a writer is killed or two processes write at once. Writers for the last
 * two run in forked ChildProcess copies synchronised through a Pipe, so a SIGKILL or a competing
 * writer acts on the real file. Helpers read the raw bytes, list the folder and report permission
 * bits, so tests see what is on disk and not only what the store reads back.
 */
#include "platform/posix/FileProfileStore.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "Lib/util/Util.h"
#include "tests/platform/posix/ChildProcess.h"
#include "tests/platform/posix/Pipe.h"
#include "tests/platform/posix/TestFolder.h"

namespace platform {
namespace {

using test::ChildProcess;
using test::Pipe;
using test::TestFolder;

// Gives the store non-ASCII bytes by passing the UTF-8 literal through the library's Cp949
// converter.
std::string Korean(const char* utf8)
{
    return util::Cp949::FromUtf8Lossy(utf8);
}

std::string ToUpperAscii(std::string text)
{
    // Only a–z change, so non-ASCII bytes pass through untouched and the two spellings differ only
    // in ASCII case.
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::set<std::string> FolderEntries(const std::string& path)
{
    std::set<std::string> names;
    // A failed opendir leaves folder null, so the loop never runs and an empty set comes back.
    const std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(path.c_str()), &::closedir);
    while (folder) {
        const dirent* entry = ::readdir(folder.get());
        if (entry == nullptr) {
            break;
        }
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.insert(name);
        }
    }
    return names;
}

mode_t ModeOf(const std::string& path)
{
    struct stat info {};
    // Keeps only the permission bits and drops the file type. A failed stat reads as 0, which no
    // expected mode matches.
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

class FileProfileStoreTest : public ::testing::Test {
protected:
    std::string Folder() const { return m_root / "OBK/Velomira"; }
    std::string ProfilePath() const { return Folder() + "/profile.reg"; }

    TestFolder m_root;
};

TEST_F(FileProfileStoreTest, ValuesSurviveTheFileWithAnyCaseOfNames)
{
    struct Case {
        std::string section;
        std::string key;
        ProfileValue value;
    };
    // The cases cover both int32 bounds and text with quotes, a tab, a backslash and a newline.
    // They also cover an empty string, a non-ASCII section and key, raw 0xff bytes, and an
    // embedded NUL, hence the explicit length 4.
    const Case cases[] = {
        {"Player", "Volume", ProfileValue::Integer(75)},
        {"Player", "Balance", ProfileValue::Integer(-32)},
        {"Player", "Lowest", ProfileValue::Integer(INT32_MIN)},
        {"Player", "Highest", ProfileValue::Integer(INT32_MAX)},
        {"Station", "Name", ProfileValue::Text(Korean("코뿔소"))},
        {"Station", "Title", ProfileValue::Text(Korean("코뿔소 \"특집\"\t\\ 방송\n둘째 줄"))},
        {"Station", "Empty", ProfileValue::Text("")},
        {Korean("방송국"), Korean("제목"), ProfileValue::Text(Korean("코뿔소"))},
        {"Raw", "NotCp949", ProfileValue::Text("\xff\xff")},
        {"Raw", "Control", ProfileValue::Text(std::string("a\x01\0b", 4))},
    };
    {
        // The writer lives in its own scope, so a fresh store reads only what reached the file.
        FileProfileStore writer(ProfilePath());
        for (const auto& c : cases) {
            const bool written = c.value.kind == ProfileValue::Kind::Integer
                ? writer.WriteInt(c.section, c.key, c.value.integer)
                : writer.WriteString(c.section, c.key, c.value.text);
            ASSERT_TRUE(written) << c.key;
        }
    }

    FileProfileStore reader(ProfilePath());
    for (const auto& c : cases) {
        // Each name is looked up as written and again with the section upper-cased and the key
        // lower-cased, for example Player/Volume and PLAYER/volume.
        for (const auto& [section, key] : {std::pair{c.section, c.key},
                                           std::pair{ToUpperAscii(c.section), util::ToLowerAscii(c.key)}}) {
            SCOPED_TRACE(section + "/" + key);
            ASSERT_TRUE(reader.HasValue(section, key));
            if (c.value.kind == ProfileValue::Kind::Integer) {
                EXPECT_EQ(reader.GetInt(section, key, 12345), c.value.integer);
            } else {
                EXPECT_EQ(reader.GetString(section, key, "fallback"), c.value.text);
            }
        }
    }
}

TEST_F(FileProfileStoreTest, ValueOfTheOtherKindOrMissingReadsAsDefault)
{
    {
        FileProfileStore writer(ProfilePath());
        ASSERT_TRUE(writer.WriteString("Player", "Volume", "75"));
        ASSERT_TRUE(writer.WriteInt("Player", "Skin", 3));
    }
    FileProfileStore reader(ProfilePath());
    // The text "75" is not read as an integer, and an integer is not returned as text. Both fall
    // back to the default.
    EXPECT_EQ(reader.GetInt("Player", "Volume", -1), -1);
    EXPECT_EQ(reader.GetString("Player", "Skin", "fallback"), "fallback");
    EXPECT_EQ(reader.GetInt("Player", "Missing", 7), 7);
    EXPECT_FALSE(reader.HasValue("Player", "Missing"));
    EXPECT_FALSE(reader.HasValue("Missing", "Volume"));
}

TEST_F(FileProfileStoreTest, SeesWhatAnotherStoreWrote)
{
    // Both stores open the path before any write, so each must pick up the other's later changes
    // on its own calls.
    FileProfileStore first(ProfilePath());
    FileProfileStore second(ProfilePath());
    EXPECT_EQ(first.GetString("Station", "Name", "none"), "none");

    // Same sizes on purpose, so only the replacement of the file can tell the versions apart.
    for (const char* name : {"one", "two", "six"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(second.WriteString("Station", "Name", name));
        EXPECT_EQ(first.GetString("Station", "Name", "none"), name);
    }
    // first writes after second's updates, so this write must keep second's Name instead of
    // writing back a stale copy.
    ASSERT_TRUE(first.WriteInt("Station", "Volume", 9));
    EXPECT_EQ(second.GetString("Station", "Name", "none"), "six");
    EXPECT_EQ(second.GetInt("Station", "Volume", 0), 9);
}

TEST_F(FileProfileStoreTest, FileAndFolderArePrivate)
{
    // Covers a folder the store creates, a file and folder that already exist with 0644 and 0755,
    // and a umask that removes owner write.
    const struct {
        const char* name;
        bool existedOpen;
        mode_t umask;
    } cases[] = {
        {"created by the store", false, 022},
        {"left open by someone else", true, 022},
        {"umask without owner write", true, 0277},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder root;
        const std::string folder = root / "OBK/Velomira";
        const std::string path = folder + "/profile.reg";
        if (c.existedOpen) {
            ASSERT_EQ(::mkdir((root / "OBK").c_str(), 0755), 0);
            ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
            std::ofstream(path) << "[Old]\n\"Kept\"=dword:00000001\n";
            ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
            ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
        }

        // The umask is put back before ASSERT_TRUE, so a failed write does not leave 0277 in force
        // for later tests.
        const mode_t previousUmask = ::umask(c.umask);
        const bool written = FileProfileStore(path).WriteInt("New", "Value", 2);
        ::umask(previousUmask);
        ASSERT_TRUE(written);

        EXPECT_EQ(ModeOf(folder), 0700u);
        EXPECT_EQ(ModeOf(path), 0600u);
        FileProfileStore reader(path);
        EXPECT_EQ(reader.GetInt("New", "Value", 0), 2);
        // Tightening permissions must not discard content: Old/Kept survives exactly where it
        // existed before.
        EXPECT_EQ(reader.GetInt("Old", "Kept", 0), c.existedOpen ? 1 : 0);
    }
}

// Every write of a batch replaces the same keys, so each commit leaves one of two complete contents.
constexpr int kAtomicKeys = 200;

// The ProfileBatch groups all 200 writes. Value i holds length + i % 7 letters; for example, key 8
// at length 40 holds 41.
void WriteContents(ProfileStore& store, char letter, size_t length)
{
    ProfileBatch batch(store);
    for (int i = 0; i < kAtomicKeys; ++i) {
        store.WriteString("Atomic", "Key" + std::to_string(i), std::string(length + i % 7, letter));
    }
}

// Serialises the same 200 values through ProfileData, giving the exact bytes a complete
// WriteContents commit should leave on disk.
std::string ExpectedFile(char letter, size_t length)
{
    ProfileData data;
    for (int i = 0; i < kAtomicKeys; ++i) {
        data.Set("Atomic", "Key" + std::to_string(i), ProfileValue::Text(std::string(length + i % 7, letter)));
    }
    return data.Serialize();
}

TEST_F(FileProfileStoreTest, KilledWriterLeavesOldOrNewFileNeverBroken)
{
    const std::string contentsA = ExpectedFile('a', 40);
    const std::string contentsB = ExpectedFile('b', 90);
    FileProfileStore store(ProfilePath());
    WriteContents(store, 'a', 40);
    ASSERT_EQ(ReadText(ProfilePath()), contentsA);

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Pipe committed;
        // The child alternates the b and a contents without end and signals once after its first
        // pair, so the kill lands while it is still committing.
        ChildProcess writer([&] {
            FileProfileStore childStore(ProfilePath());
            for (bool first = true;; first = false) {
                WriteContents(childStore, 'b', 90);
                WriteContents(childStore, 'a', 40);
                if (first && !committed.Signal()) {
                    return 1;
                }
            }
        });
        // After this, only the child holds the write end.
        committed.CloseWriteEnd();
        ASSERT_TRUE(committed.WaitForSignal());
        // A random delay of 0 to 29999 microseconds spreads the kill across the commit. The logged
        // seed reproduces a failing round.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 30000));
        writer.Kill(SIGKILL);
        const pid_t writerPid = writer.Pid();
        // 128 + SIGKILL shows the child died from the signal and did not return.
        ASSERT_EQ(writer.Wait(), 128 + SIGKILL);

        const std::string text = ReadText(ProfilePath());
        EXPECT_TRUE(text == contentsA || text == contentsB) << text.size() << " bytes:\n" << text.substr(0, 200);
        // Besides the file and its lock, only the killed writer's own temporary file may remain.
        std::set<std::string> allowed = {"profile.reg", "profile.reg.lock",
                                         "profile.reg.tmp." + std::to_string(writerPid)};
        for (const auto& name : FolderEntries(Folder())) {
            EXPECT_TRUE(allowed.count(name)) << name;
        }

        // The next writer clears what the killed one left behind.
        WriteContents(store, 'a', 40);
        EXPECT_EQ(FolderEntries(Folder()), (std::set<std::string>{"profile.reg", "profile.reg.lock"}));
        ASSERT_EQ(ReadText(ProfilePath()), contentsA);
    }
}

TEST_F(FileProfileStoreTest, WritersInTwoProcessesLoseNothing)
{
    constexpr int kKeysEach = 200;
    Pipe start;
    // Each child waits for the start signal so both write at the same time. Key i of a writer
    // holds i * 10 + writer; for example, writer 2 key 5 holds 52.
    const auto writeKeys = [&](int writer) {
        return [&, writer] {
            if (!start.WaitForSignal()) {
                return 2;
            }
            FileProfileStore store(ProfilePath());
            for (int i = 0; i < kKeysEach; ++i) {
                if (!store.WriteInt("Writers", "W" + std::to_string(writer) + "-" + std::to_string(i), i * 10 + writer)) {
                    return 1;
                }
            }
            return 0;
        };
    };
    ChildProcess first(writeKeys(1));
    ChildProcess second(writeKeys(2));
    // One signal is sent per child.
    ASSERT_TRUE(start.Signal());
    ASSERT_TRUE(start.Signal());
    ASSERT_EQ(first.Wait(), 0);
    ASSERT_EQ(second.Wait(), 0);

    FileProfileStore reader(ProfilePath());
    int found = 0;
    for (int writer = 1; writer <= 2; ++writer) {
        for (int i = 0; i < kKeysEach; ++i) {
            found += reader.GetInt("Writers", "W" + std::to_string(writer) + "-" + std::to_string(i), -1)
                == i * 10 + writer;
        }
    }
    // Finding all 400 shows that no commit dropped keys the other process committed in between.
    EXPECT_EQ(found, 2 * kKeysEach);
}

}  // namespace
}  // namespace platform
