/*
 * Resolves the desktop folders from XDG variables, $HOME and the password database, and each
 * variable counts only when it holds an absolute path. Trailing slashes are trimmed, so Below can
 * join names without doubling slashes. RuntimeDir falls back to a per-user folder under the base
 * given to the constructor. It creates that folder and accepts it only when it is private to this
 * user.
 */
#include "platform/posix/XdgFolders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/posix/FileIo.h"

namespace platform {
namespace {

std::string WithoutTrailingSlashes(std::string path)
{
    // A lone "/" is kept, so "/home/u//" becomes "/home/u" while "/" stays "/".
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

std::string Below(const std::string& base, const char* relative)
{
    // Joining under "/" gives "/x" rather than "//x"; an empty base also gives a path under the
    // root, such as "/.config".
    return (base == "/" ? std::string() : base) + "/" + relative;
}

std::optional<std::string> AbsoluteFromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/') {
        return std::nullopt;
    }
    return WithoutTrailingSlashes(value);
}

std::string HomeFromPasswordDatabase()
{
    const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf may give -1 when it has no suggestion, in which case 16384 bytes are tried first.
    std::vector<char> buffer(suggested > 0 ? static_cast<size_t>(suggested) : 16384);
    for (;;) {
        passwd entry{};
        passwd* found = nullptr;
        const int error = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
        // On ERANGE the buffer doubles, up to 1 MiB. Past that limit, on any other failure or with
        // no entry, the home is empty.
        if (error == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (error != 0 || found == nullptr || found->pw_dir == nullptr) {
            return std::string();
        }
        return WithoutTrailingSlashes(found->pw_dir);
    }
}

// The shared /tmp lets anyone create the name first, so an existing folder is used only when it is a real
// folder (not a link) of this user that nobody else may enter.
bool EnsurePrivateRuntimeFolder(const std::string& path)
{
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    struct stat info {};
    // Because EEXIST leaves an existing entry in place, lstat checks that it is a folder rather
    // than a link, owned by the effective user, with no group or other bits.
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid()
        && (info.st_mode & 077) == 0;
}

}  // namespace

XdgFolders::XdgFolders(std::string fallbackRuntimeBase)
    : m_fallbackRuntimeBase(WithoutTrailingSlashes(std::move(fallbackRuntimeBase)))
{
}

std::string XdgFolders::ProgramDir() const
{
    const auto exe = ReadLink("/proc/self/exe");
    if (!exe) {
        return std::string();
    }
    const size_t slash = exe->rfind('/');
    if (slash == std::string::npos) {
        return std::string();
    }
    // A program at the root gives "/" rather than an empty string.
    return slash == 0 ? std::string("/") : exe->substr(0, slash);
}

std::string XdgFolders::ConfigDir() const
{
    return AbsoluteFromEnvironment("XDG_CONFIG_HOME").value_or(Below(HomeDir(), ".config"));
}

std::string XdgFolders::StateDir() const
{
    return AbsoluteFromEnvironment("XDG_STATE_HOME").value_or(Below(HomeDir(), ".local/state"));
}

std::string XdgFolders::RuntimeDir() const
{
    if (auto runtime = AbsoluteFromEnvironment("XDG_RUNTIME_DIR")) {
        return *runtime;
    }
    const std::string name = "velomira-runtime-" + std::to_string(::geteuid());
    const std::string fallback = Below(m_fallbackRuntimeBase, name.c_str());
    // The uid in the name gives each user a folder of their own; a folder that fails the checks
    // gives an empty path.
    return EnsurePrivateRuntimeFolder(fallback) ? fallback : std::string();
}

std::string XdgFolders::HomeDir() const
{
    if (auto home = AbsoluteFromEnvironment("HOME")) {
        return *home;
    }
    return HomeFromPasswordDatabase();
}

std::string XdgFolders::TempDir() const
{
    // TMPDIR is trimmed like the other variables, and without it /tmp is used.
    return AbsoluteFromEnvironment("TMPDIR").value_or("/tmp");
}

}  // namespace platform
