#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tools/skingen/Rect.h"

// Everything one pack is made of, gathered before anything is written: the elements' places in the order they
// first appear and the files. Windows of a pack share an element by name, so a second window must give it the same
// place and the same images.
class PackContents {
public:
    using Bytes = std::vector<std::uint8_t>;

    explicit PackContents(std::string_view version) : m_version(version) {}

    // Throws std::runtime_error when another window gave the element another place.
    void Place(int window, const std::string& name, const Rect& rect);
    // Throws std::runtime_error when another window drew the file differently.
    void AddImage(int window, const std::string& element, const std::string& file, Bytes bytes);
    void AddFile(const std::string& file, Bytes bytes);

    // "Version" first, then one line per element; every line ends with CR LF, as the program's reader needs.
    std::string SkinText() const;
    // Throws std::runtime_error when a file cannot be written or "Skin.txt" is longer than the program reads.
    void WriteTo(const std::filesystem::path& folder) const;

private:
    std::string m_version;
    std::map<std::string, Rect> m_places;
    std::vector<std::string> m_order;
    std::map<std::string, Bytes> m_files;
};
