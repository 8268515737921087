#pragma once

#include <optional>
#include <string>

// The folder of an installed skin pack, "skin2/<id>" in the program folder, whatever the case of the folder's
// name; empty when the id cannot name a folder or there is no such folder.
std::optional<std::string> FindSkinPackFolder(const std::string& programDir, const std::string& skinId);

// The "Version" of an installed skin pack, read from its description file "skin.txt" (the folder and the file
// found as FindSkinPackFolder finds them). Empty when there is no such pack, the file cannot be read or has no
// version.
std::optional<std::string> ReadInstalledSkinVersion(const std::string& programDir, const std::string& skinId);
