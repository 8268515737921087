/*
 * Walks the path one component at a time, creating each prefix with mode 0700 and accepting ones
 * that already exist. It then checks the final folder and narrows its mode.
 */
#include "platform/posix/MakePrivateDir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

bool MakePrivateDir(const std::string& path)
{
    if (path.empty()) {
        return false;
    }
    // The search starts at index 1, so a leading slash yields no empty prefix. For example, "/a/b"
    // tries "/a" and then "/a/b".
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        // Prefixes ending in '/', from a doubled or trailing slash, are skipped.
        if (!folder.empty() && folder.back() != '/' && ::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
        if (slash == std::string::npos) {
            break;
        }
    }
    struct stat info {};
    // Fails for anything other than a folder, or for a folder owned by another user.
    if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
        return false;
    }
    // The mask also keeps the setuid, setgid and sticky bits, so only an exact 0700 skips the
    // chmod.
    return (info.st_mode & 07777) == 0700 || ::chmod(path.c_str(), 0700) == 0;
}

}  // namespace platform
