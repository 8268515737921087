/*
 * Finds installed skin packs under the program folder's skin2 folder by case-insensitive name, and
 * reads a pack's version from its description file.
 */
#include "program/Tonlet/skin/InstalledSkins.h"

#include "Lib/util/Util.h"

std::optional<std::string> FindSkinPackFolder(const std::string& programDir, const std::string& skinId)
{
    // The id is checked with util::IsSafePathPart before it is joined to a path, and a refused id
    // gives no folder.
    if (!util::IsSafePathPart(skinId)) {
        return std::nullopt;
    }
    return util::FindFileNoCase(programDir + "/skin2", skinId);
}

std::optional<std::string> ReadInstalledSkinVersion(const std::string& programDir, const std::string& skinId)
{
    const auto folder = FindSkinPackFolder(programDir, skinId);
    const auto path = folder ? util::FindFileNoCase(*folder, "skin.txt") : std::nullopt;
    if (!path) {
        return std::nullopt;
    }
    CPropertyFile file;
    file.SetFileName(*path);
    std::string version;
    // A Load or GetValue answer of 0 and an empty version all count as no version.
    if (file.Load() == 0 || file.GetValue("Version", version) == 0 || version.empty()) {
        return std::nullopt;
    }
    return version;
}
