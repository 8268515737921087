/*
 * Maps each desktop folder to a fixed subdirectory of one root by plain string concatenation; no
 * directory is created or checked.
 */
#pragma once

#include "platform/DesktopFolders.h"

namespace platform {

// Every folder below one root that the test chose.
class FakeFolders : public DesktopFolders {
public:
    // The root is used as given, so a root of "/t/" yields paths such as "/t//config".
    explicit FakeFolders(std::string root) : m_root(std::move(root)) {}

    std::string ProgramDir() const override { return m_root + "/program"; }
    std::string ConfigDir() const override { return m_root + "/config"; }
    std::string StateDir() const override { return m_root + "/state"; }
    std::string RuntimeDir() const override { return m_root + "/runtime"; }
    std::string HomeDir() const override { return m_root + "/home"; }
    std::string TempDir() const override { return m_root + "/tmp"; }

private:
    std::string m_root;
};

}  // namespace platform
