#pragma once

#include <filesystem>
#include <string_view>

// Pictures of written packs for people to judge: each window as the program would first show it, read back from
// the pack's files.
class PreviewWriter {
public:
    // root: the folder that holds the pack folders.
    explicit PreviewWriter(std::filesystem::path root);

    // One PNG per window of the pack that has a background, into out/<pack>/<window>.png. Throws
    // std::runtime_error when a file of the pack is missing or broken.
    void Write(std::string_view pack, const std::filesystem::path& out) const;

private:
    std::filesystem::path m_root;
};
