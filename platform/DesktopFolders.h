#pragma once

#include <string>

namespace platform {

// Folders of the user and the program, without a trailing slash, as UTF-8 file-system paths.
class DesktopFolders {
public:
    virtual ~DesktopFolders() = default;
    virtual std::string ProgramDir() const = 0;   // the folder of the running executable
    virtual std::string ConfigDir() const = 0;    // $XDG_CONFIG_HOME or ~/.config
    virtual std::string StateDir() const = 0;     // $XDG_STATE_HOME or ~/.local/state
    // $XDG_RUNTIME_DIR, or a private folder under /tmp; "" when no private folder can be had.
    virtual std::string RuntimeDir() const = 0;
    virtual std::string HomeDir() const = 0;
    virtual std::string TempDir() const = 0;
};

}  // namespace platform
