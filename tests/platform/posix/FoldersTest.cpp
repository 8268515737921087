/*
 * Tests XdgFolders, which resolves home, config, state, temp, runtime and program folders from the
 * environment, and MakePrivateDir, which creates or accepts owner-only folders. EnvironmentGuard
 * snapshots the variables involved and restores them on destruction, so each case can set or unset
 * them freely. Cases needing a folder of another owner chown it to a different uid and are skipped
 * unless running as root. Modes are read with lstat, so a symbolic link is seen as a link and not
 * as its target.
 */
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <map>
#include <optional>

#include "platform/posix/MakePrivateDir.h"
#include "platform/posix/XdgFolders.h"
#include "tests/platform/posix/TestFolder.h"

namespace platform {
namespace {

using test::TestFolder;

// Changes environment variables for one test and puts back what was there.
class EnvironmentGuard {
public:
    EnvironmentGuard()
    {
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"}) {
            const char* value = std::getenv(name);
            // Unset variables are saved as nullopt, so the destructor unsets them again instead of
            // leaving an empty value.
            m_saved[name] = value != nullptr ? std::optional<std::string>(value) : std::nullopt;
        }
    }
    ~EnvironmentGuard()
    {
        for (const auto& [name, value] : m_saved) {
            Set(name, value);
        }
    }
    EnvironmentGuard(const EnvironmentGuard&) = delete;
    EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;

    // nullopt means unset. Overwrite flag 1 replaces any existing value.
    static void Set(const std::string& name, const std::optional<std::string>& value)
    {
        if (value) {
            ::setenv(name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::optional<std::string>> m_saved;
};

std::optional<mode_t> ModeOf(const std::string& path)
{
    struct stat info {};
    // Returns the full st_mode including type bits, so expectations compare against S_IFDIR |
    // 0700. A missing path gives nullopt.
    if (::lstat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return info.st_mode;
}

std::string RealPath(const std::string& path)
{
    char resolved[PATH_MAX];
    // Returns empty on failure. Resolving both sides lets paths that differ only by links compare
    // equal.
    return ::realpath(path.c_str(), resolved) != nullptr ? resolved : "";
}

// Used only when running as root, where it names an owner other than the running user.
constexpr uid_t kOtherUser = 65534;

TEST(XdgFoldersTest, FollowsTheEnvironmentWhenItHoldsAbsolutePaths)
{
    using Value = std::optional<std::string>;
    TestFolder folder;
    const std::string home = folder / "home";
    // Trailing and doubled slashes are trimmed, and relative or empty values are ignored in favour
    // of the defaults. A root home gives /.config, not //.config.
    const struct {
        const char* name;
        Value home;
        Value config;
        Value state;
        Value temp;
        std::string expectedHome;
        std::string expectedConfig;
        std::string expectedState;
        std::string expectedTemp;
    } cases[] = {
        {"nothing set", home, {}, {}, {}, home, home + "/.config", home + "/.local/state", "/tmp"},
        {"absolute", home + "//", "/x/config/", "/x/state", "/x/tmp/", home, "/x/config", "/x/state", "/x/tmp"},
        {"relative or empty", home, "config", "", "tmp", home, home + "/.config", home + "/.local/state", "/tmp"},
        {"home is the root", "/", {}, {}, {}, "/", "/.config", "/.local/state", "/tmp"},
    };
    // The object is built once before the loop, so the per-case results hold only if each getter
    // reads the environment when called.
    const XdgFolders folders(folder.Path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Restores the variables at the end of each case.
        const EnvironmentGuard guard;
        EnvironmentGuard::Set("HOME", c.home);
        EnvironmentGuard::Set("XDG_CONFIG_HOME", c.config);
        EnvironmentGuard::Set("XDG_STATE_HOME", c.state);
        EnvironmentGuard::Set("TMPDIR", c.temp);
        EXPECT_EQ(folders.HomeDir(), c.expectedHome);
        EXPECT_EQ(folders.ConfigDir(), c.expectedConfig);
        EXPECT_EQ(folders.StateDir(), c.expectedState);
        EXPECT_EQ(folders.TempDir(), c.expectedTemp);
    }

    const EnvironmentGuard guard;
    EnvironmentGuard::Set("HOME", std::nullopt);
    // With HOME unset, the result must still be an absolute path.
    EXPECT_TRUE(folders.HomeDir().starts_with('/'));
    EXPECT_EQ(RealPath(folders.ProgramDir()), RealPath(VELOMIRA_TEST_BINARY_DIR));
}

TEST(XdgFoldersTest, RuntimeFallbackIsUsedOnlyWhenPrivate)
{
    enum class Before { Nothing, PrivateFolder, OpenFolder, LinkToPrivateFolder, ForeignFolder };
    const struct {
        const char* name;
        Before before;
        bool usable;
    } cases[] = {
        {"missing", Before::Nothing, true},
        {"private folder", Before::PrivateFolder, true},
        {"folder others may enter", Before::OpenFolder, false},
        {"link to a private folder", Before::LinkToPrivateFolder, false},
        {"folder of another user", Before::ForeignFolder, false},
    };
    const EnvironmentGuard guard;
    EnvironmentGuard::Set("XDG_RUNTIME_DIR", std::nullopt);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder base;
        // The fallback is a per-user folder under base, named with the effective uid.
        const std::string expected = base / ("velomira-runtime-" + std::to_string(::geteuid()));
        switch (c.before) {
        case Before::Nothing: break;
        case Before::PrivateFolder: ASSERT_EQ(::mkdir(expected.c_str(), 0700), 0); break;
        case Before::OpenFolder:
            ASSERT_EQ(::mkdir(expected.c_str(), 0700), 0);
            ASSERT_EQ(::chmod(expected.c_str(), 0755), 0);
            break;
        case Before::LinkToPrivateFolder:
            ASSERT_EQ(::mkdir((base / "elsewhere").c_str(), 0700), 0);
            ASSERT_EQ(::symlink((base / "elsewhere").c_str(), expected.c_str()), 0);
            break;
        case Before::ForeignFolder:
            // chown to another user needs root, so this case is skipped otherwise.
            if (::geteuid() != 0) {
                continue;
            }
            ASSERT_EQ(::mkdir(expected.c_str(), 0700), 0);
            ASSERT_EQ(::chown(expected.c_str(), kOtherUser, kOtherUser), 0);
            break;
        }
        const XdgFolders folders(base.Path());
        // An unusable fallback gives an empty string. A missing one is created and must come out
        // as a real folder with mode 0700.
        EXPECT_EQ(folders.RuntimeDir(), c.usable ? expected : std::string());
        if (c.usable) {
            EXPECT_EQ(ModeOf(expected), S_IFDIR | 0700);
        }
    }

    TestFolder base;
    const XdgFolders folders(base.Path());
    // An absolute value is used with its trailing slash removed. A relative one is ignored and the
    // fallback is returned.
    EnvironmentGuard::Set("XDG_RUNTIME_DIR", "/run/user/4242/");
    EXPECT_EQ(folders.RuntimeDir(), "/run/user/4242");
    EnvironmentGuard::Set("XDG_RUNTIME_DIR", "relative");
    EXPECT_EQ(folders.RuntimeDir(), base / ("velomira-runtime-" + std::to_string(::geteuid())));
}

TEST(MakePrivateDirTest, CreatesMissingFoldersAndAcceptsOnlyOwnFolders)
{
    enum class Before { Nothing, OpenFolder, RegularFile, ForeignFolder };
    // A folder the user owns but others may enter is accepted and tightened. A regular file or
    // another user's folder is refused.
    const struct {
        const char* name;
        std::string path;
        Before before;
        bool made;
    } cases[] = {
        {"missing chain", "a/b/c", Before::Nothing, true},
        {"trailing and doubled slashes", "d//e/", Before::Nothing, true},
        {"folder others may enter", "f", Before::OpenFolder, true},
        {"regular file", "g", Before::RegularFile, false},
        {"folder of another user", "h", Before::ForeignFolder, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder base;
        const std::string path = base / c.path;
        switch (c.before) {
        case Before::Nothing: break;
        case Before::OpenFolder:
            ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
            ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
            break;
        case Before::RegularFile: std::ofstream(path) << "file"; break;
        case Before::ForeignFolder:
            if (::geteuid() != 0) {
                continue;
            }
            ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
            ASSERT_EQ(::chown(path.c_str(), kOtherUser, kOtherUser), 0);
            break;
        }
        EXPECT_EQ(MakePrivateDir(path), c.made);
        if (c.made) {
            // Every folder that had to be made is private, not only the last.
            std::string folder = base.Path();
            // Walks c.path piece by piece, skipping the empty pieces left by doubled or trailing
            // slashes; d//e/ checks base/d and then base/d/e.
            for (size_t start = 0; start < c.path.size();) {
                const size_t end = std::min(c.path.find('/', start), c.path.size());
                if (end > start) {
                    folder += "/" + c.path.substr(start, end - start);
                    SCOPED_TRACE(folder);
                    EXPECT_EQ(ModeOf(folder), S_IFDIR | 0700);
                }
                start = end + 1;
            }
        }
    }
    // An empty path is refused.
    EXPECT_FALSE(MakePrivateDir(""));
}

}  // namespace
}  // namespace platform
