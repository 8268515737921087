/*
 * Collects a pack's element rectangles and files in memory, rejecting any element or image that
 * two windows give differently, and writes everything out at the end. Place records each name once
 * in first-seen order, and SkinText follows that order; files are kept in a map by name, so they
 * are written in name order.
 */
#include "tools/skingen/PackContents.h"

#include <fstream>
#include <stdexcept>
#include <utility>

#include "Lib/util/CPropertyFile.h"

namespace {

std::runtime_error Conflict(int window, const std::string& name, const std::string& what)
{
    return std::runtime_error("window " + std::to_string(window) + ", " + name + ": " + what);
}

void WriteFile(const std::filesystem::path& path, const PackContents::Bytes& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

}  // namespace

void PackContents::Place(int window, const std::string& name, const Rect& rect)
{
    // A name that is already placed is accepted again only with an equal rectangle. A repeat is
    // not added to m_order, so each name gets one Skin.txt line.
    const auto [found, added] = m_places.emplace(name, rect);
    if (added) {
        m_order.push_back(name);
    } else if (!(found->second == rect)) {
        throw Conflict(window, name, "another window of the pack places it elsewhere");
    }
}

void PackContents::AddImage(int window, const std::string& element, const std::string& file, Bytes bytes)
{
    // try_emplace leaves bytes untouched when the file name already exists, so the comparison sees
    // the caller's bytes; identical images from two windows are kept once.
    const auto [found, added] = m_files.try_emplace(file, std::move(bytes));
    if (!added && found->second != bytes) {
        throw Conflict(window, element, "another window of the pack draws " + file + " differently");
    }
}

void PackContents::AddFile(const std::string& file, Bytes bytes)
{
    // Unlike AddImage, a repeated file name silently replaces the earlier bytes.
    m_files[file] = std::move(bytes);
}

std::string PackContents::SkinText() const
{
    std::string text = "Version=" + m_version + "\r\n";
    for (const auto& name : m_order) {
        const Rect& rect = m_places.at(name);
        text += name + "=" + std::to_string(rect.x) + "," + std::to_string(rect.y) + "," + std::to_string(rect.w) +
                "," + std::to_string(rect.h) + "\r\n";
    }
    return text;
}

void PackContents::WriteTo(const std::filesystem::path& folder) const
{
    const std::string text = SkinText();
    if (text.size() > CPropertyFile::kMaxReadBytes) {
        throw std::runtime_error("Skin.txt of " + folder.string() + " is longer than the program reads");
    }
    WriteFile(folder / "Skin.txt", Bytes(text.begin(), text.end()));
    for (const auto& [file, bytes] : m_files) {
        WriteFile(folder / file, bytes);
    }
}
