#pragma once

#include <optional>
#include <string>

// The "Version" of an installed skin pack, read from its description file "skin2/<id>/skin.txt" in the
// program folder (the file name in any case). Empty when the id cannot name a folder, the file cannot be read
// or has no version.
std::optional<std::string> ReadInstalledSkinVersion(const std::string& programDir, const std::string& skinId);
