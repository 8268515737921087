#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Reads from the current position to the end; empty optional on a read error.
std::optional<std::string> ReadAll(int fd);
// Writes every byte, resuming after short writes and interruptions.
bool WriteAll(int fd, std::string_view data);
// The whole file, or an empty optional when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::string& path);
// The target of a symbolic link, however long.
std::optional<std::string> ReadLink(const std::string& path);

}  // namespace platform
