#pragma once

#include <string>

#include "platform/DesktopFolders.h"

namespace platform {

// Follows the XDG base directory rules: a variable counts only when it holds an absolute path.
class XdgFolders final : public DesktopFolders {
public:
    // Without $XDG_RUNTIME_DIR the runtime folder is "velomira-runtime-<uid>" under fallbackRuntimeBase.
    explicit XdgFolders(std::string fallbackRuntimeBase = "/tmp");

    std::string ProgramDir() const override;
    std::string ConfigDir() const override;
    std::string StateDir() const override;
    // Empty when the fallback folder exists but is not private to this user, as someone else may read or
    // plant files there.
    std::string RuntimeDir() const override;
    std::string HomeDir() const override;
    std::string TempDir() const override;

private:
    std::string m_fallbackRuntimeBase;
};

}  // namespace platform
