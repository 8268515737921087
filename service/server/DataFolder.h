#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace obk {

// The service's own folder: keys, certificates, store and request log. Only the service's user may enter a
// folder the service creates. Names handed to it are the service's own file names, never request paths.
class DataFolder {
public:
    // Makes the path absolute and creates every missing folder of it; false when that fails or the path
    // names something other than a folder.
    bool Prepare(const std::string& path);

    const std::string& Path() const { return m_path; }
    std::string File(std::string_view name) const;
    // The whole file, or an empty optional when it is missing or unreadable.
    std::optional<std::string> Read(std::string_view name) const;
    // Replaces the file as a whole, so that a reader, or a service started after a crash, sees either the
    // old or the new contents and never a torn key or certificate.
    bool Write(std::string_view name, std::string_view bytes, mode_t mode) const;

private:
    std::string m_path;
};

}  // namespace obk
