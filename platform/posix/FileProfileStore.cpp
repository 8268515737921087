/*
 * Keeps a profile file shared between processes, caching its parsed contents with a stamp of the
 * file they came from. Current takes a fresh stat and rereads the file only when the stamp differs
 * from the cached one. Commit creates the private folder, takes an exclusive flock on a separate
 * lock file and removes leftover temporaries. It then rereads the file, merges the changes and
 * writes a synced temporary beside it. Finally it renames the temporary over the profile and syncs
 * the folder. The cache is refreshed from what was written, so the next Current does not reread
 * this process's own write unless another writer came in between.
 */
#include "platform/posix/FileProfileStore.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "platform/posix/FileIo.h"
#include "platform/posix/MakePrivateDir.h"
#include "platform/posix/UniqueFd.h"

namespace platform {
namespace {

// For example, "/h/p" gives "/h", "/p" gives "/" and "p" gives ".".
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// For example, "/h/p" gives "p", which forms the prefix of the temporary names.
std::string NameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Blocks until the lock is granted, retrying when a signal interrupts the wait.
bool LockExclusive(int fd)
{
    for (;;) {
        if (::flock(fd, LOCK_EX) == 0) {
            return true;
        }
        if (errno != EINTR) {
            return false;
        }
    }
}

// Without this the rename itself may be lost in a crash, leaving the old contents behind.
bool SyncFolder(const std::string& folder)
{
    const UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd.Valid() && ::fsync(fd.Get()) == 0;
}

}  // namespace

// For a path of "/h/p", the folder is "/h" and the temporary prefix is "p.tmp.".
FileProfileStore::FileProfileStore(std::string path)
    : m_path(std::move(path)), m_folder(FolderOf(m_path)), m_temporaryPrefix(NameOf(m_path) + ".tmp.")
{
}

// A rename gives a new device or inode. Size, modification time and change time catch edits made
// in place.
FileProfileStore::FileStamp FileProfileStore::StampOf(const struct stat& info)
{
    return FileStamp{true,
                     info.st_dev,
                     info.st_ino,
                     info.st_size,
                     info.st_mtim.tv_sec,
                     info.st_mtim.tv_nsec,
                     info.st_ctim.tv_sec,
                     info.st_ctim.tv_nsec};
}

// Has three outcomes: a stamp, a default stamp with exists false when the file is missing, or
// nothing for any other error.
std::optional<FileProfileStore::FileStamp> FileProfileStore::StatFile() const
{
    struct stat info {};
    if (::stat(m_path.c_str(), &info) == 0) {
        return StampOf(info);
    }
    if (errno == ENOENT) {
        return FileStamp{};
    }
    return std::nullopt;
}

std::optional<FileProfileStore::Snapshot> FileProfileStore::ReadFile() const
{
    const UniqueFd fd(::open(m_path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.Valid()) {
        if (errno == ENOENT) {
            return Snapshot{};
        }
        return std::nullopt;
    }
    // Writers never change a file in place, so what this descriptor reads matches the stamp taken from it.
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0) {
        return std::nullopt;
    }
    const auto text = ReadAll(fd.Get());
    if (!text) {
        return std::nullopt;
    }
    return Snapshot{ProfileData::Parse(*text), StampOf(info)};
}

const ProfileData& FileProfileStore::Current()
{
    const auto stamp = StatFile();
    // The first call always reads, since m_stamp starts empty. A file that stays missing yields
    // equal default stamps, so it is not read again.
    if (stamp && m_stamp && *stamp == *m_stamp) {
        return m_data;
    }
    // When the file cannot be read, the contents last read stand until it can.
    if (auto snapshot = ReadFile()) {
        m_data = std::move(snapshot->data);
        m_stamp = snapshot->stamp;
    }
    return m_data;
}

bool FileProfileStore::WriteTemporary(const std::string& temporaryPath, const std::string& text) const
{
    // O_EXCL makes the open fail if a file of that name is still there, rather than writing into
    // it.
    const UniqueFd fd(::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    // The umask may have taken the owner's write permission away.
    return fd.Valid() && ::fchmod(fd.Get(), 0600) == 0 && WriteAll(fd.Get(), text) && ::fsync(fd.Get()) == 0;
}

void FileProfileStore::RemoveStaleTemporaries() const
{
    // closedir is the deleter, so the folder is closed on every return.
    const std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(m_folder.c_str()), &::closedir);
    if (!folder) {
        return;
    }
    while (const dirent* entry = ::readdir(folder.get())) {
        // Every entry with the prefix is removed, including one this process left from an earlier
        // failed attempt.
        if (std::string_view(entry->d_name).starts_with(m_temporaryPrefix)) {
            ::unlinkat(::dirfd(folder.get()), entry->d_name, 0);
        }
    }
}

bool FileProfileStore::Commit(const ProfileData& changes)
{
    // The folder must exist before the lock file can be created in it.
    if (!MakePrivateDir(m_folder)) {
        return false;
    }
    // The lock lives on its own file because the profile is replaced by rename, so a lock taken on
    // the profile would stay on the old inode. The lock is released when this descriptor closes on
    // return.
    const UniqueFd lock(::open((m_path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!lock.Valid() || !LockExclusive(lock.Get())) {
        return false;
    }
    // Holding the lock, any temporary file belongs to a writer that died halfway.
    RemoveStaleTemporaries();

    // Another process may have written since this one last read; its values must survive.
    auto snapshot = ReadFile();
    if (!snapshot) {
        return false;
    }
    snapshot->data.Merge(changes);
    // The temporary sits in the same folder as the profile, so the rename stays within one
    // filesystem. The pid keeps the names of different processes apart.
    const std::string temporaryPath = m_folder + "/" + m_temporaryPrefix + std::to_string(::getpid());
    // On any failure the temporary is removed, and the profile keeps its old contents.
    if (!WriteTemporary(temporaryPath, snapshot->data.Serialize())
        || ::rename(temporaryPath.c_str(), m_path.c_str()) != 0) {
        ::unlink(temporaryPath.c_str());
        return false;
    }
    // The cache is updated below even when this sync fails.
    const bool durable = SyncFolder(m_folder);
    // If the new file cannot be stated, the cache keeps its older values, and the next Current
    // reads the file again.
    if (const auto stamp = StatFile(); stamp && stamp->exists) {
        m_data = std::move(snapshot->data);
        m_stamp = *stamp;
    }
    return durable;
}

}  // namespace platform
