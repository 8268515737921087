/*
 * Creates and resolves the service's private folder, then reads and replaces whole files in it by
 * name. Prepare must succeed first, since File, Read and Write all build on the absolute path it
 * stores. Every file open uses O_NOFOLLOW, so a symbolic link in a file's place is not followed.
 * Write puts the bytes in a per-process scratch file, syncs it and renames it over the target.
 */
#include "service/server/DataFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "service/server/UniqueFd.h"

namespace obk {

namespace {

// Loops because write may take only part of the bytes. A call interrupted by a signal is retried,
// and a zero or failing write ends with false.
bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

}  // namespace

bool DataFolder::Prepare(const std::string& path)
{
    if (path.empty()) {
        return false;
    }
    std::error_code error;
    // lexically_normal folds "a/./b/../c" into "a/c", so the loop below creates only folders that
    // the final path really contains.
    const std::filesystem::path absolute = std::filesystem::absolute(path, error).lexically_normal();
    if (error) {
        return false;
    }
    std::filesystem::path folder;
    // Builds the path one part at a time, so /srv/obk gives /, /srv and then /srv/obk. The root
    // and empty trailing parts are skipped. A folder that already exists keeps its own mode; only
    // new ones get 0700.
    for (const auto& part : absolute) {
        folder /= part;
        if (part.empty() || folder == folder.root_path()) {
            continue;
        }
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
    }
    struct stat info {};
    // The mkdir loop accepts EEXIST even when the existing entry is a file, so this stat is what
    // rejects a path that names something other than a folder.
    if (::stat(absolute.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return false;
    }
    m_path = absolute.string();
    // Trailing slashes are dropped so that File never yields a double slash; a lone "/" is kept.
    while (m_path.size() > 1 && m_path.back() == '/') {
        m_path.pop_back();
    }
    return true;
}

std::string DataFolder::File(std::string_view name) const
{
    return m_path + "/" + std::string(name);
}

std::optional<std::string> DataFolder::Read(std::string_view name) const
{
    // Because of O_NOFOLLOW, a symbolic link in the name's place fails the open and reads as a
    // missing file.
    UniqueFd fd(::open(File(name).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd.Valid()) {
        return std::nullopt;
    }
    std::string contents;
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(fd.Get(), buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return std::nullopt;
        }
        if (count == 0) {
            return contents;
        }
        contents.append(buffer, static_cast<size_t>(count));
    }
}

bool DataFolder::Write(std::string_view name, std::string_view bytes, mode_t mode) const
{
    const std::string target = File(name);
    // Per process, so two services starting on one folder never write into each other's scratch file.
    const std::string scratch = target + "." + std::to_string(::getpid()) + ".tmp";
    // fchmod sets exactly the mode asked for, since open's mode is reduced by the umask and is
    // ignored when a leftover scratch file is reused. Closing inside the chain makes a failing
    // close count as a failed write.
    UniqueFd fd(::open(scratch.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, mode));
    const bool written = fd.Valid() && ::fchmod(fd.Get(), mode) == 0 && WriteAll(fd.Get(), bytes) &&
                         ::fsync(fd.Get()) == 0 && fd.Close();
    // rename swaps the name within one folder, so the target keeps its old contents until this
    // point. On any failure the scratch file is removed and false is returned.
    if (!written || ::rename(scratch.c_str(), target.c_str()) != 0) {
        ::unlink(scratch.c_str());
        return false;
    }
    return true;
}

}  // namespace obk
