/*
 * Finds a folder entry by name, ignoring ASCII case, and checks whether a name may be one path
 * part by its length and characters.
 */
#include "Lib/util/FileNames.h"

#include <dirent.h>

#include <memory>

#include "Lib/util/TextCase.h"

namespace util {

std::optional<std::string> FindFileNoCase(const std::string& folder, const std::string& name)
{
    struct CloseDir {
        void operator()(DIR* dir) const { closedir(dir); }
    };
    // The deleter closes the directory on every return, the early return on an exact match
    // included.
    const std::unique_ptr<DIR, CloseDir> dir(opendir(folder.c_str()));
    if (!dir) {
        return std::nullopt;
    }
    std::optional<std::string> found;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string candidate = entry->d_name;
        if (candidate == name) {
            return folder + "/" + candidate;
        }
        // Only the first case-insensitive match in readdir order is kept, and scanning goes on in
        // case a later entry matches exactly.
        if (!found && EqualsNoCase(candidate, name)) {
            found = folder + "/" + candidate;
        }
    }
    return found;
}

bool IsSafePathPart(const std::string& name)
{
    if (name.empty() || name.size() > 31) {
        return false;
    }
    for (const char c : name) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!allowed) {
            return false;
        }
    }
    return true;
}

}  // namespace util
