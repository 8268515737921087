#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <ctime>
#include <optional>
#include <string>

#include "platform/ProfileStore.h"

namespace platform {

// The profile as a file that several processes of the user share. Writers take turns under an advisory lock
// on "<file>.lock" and replace the file as a whole, so a reader sees either the old or the new contents.
// The file is private to the user (0600), as is its folder (0700), which is created when missing.
class FileProfileStore final : public ProfileStore {
public:
    explicit FileProfileStore(std::string path);

protected:
    // Reads the file again only when it was replaced or changed since the last read.
    const ProfileData& Current() override;
    // False, with the file as it was, when the new contents could not be written; also false when they were
    // written but the system could not confirm that the replacement would survive a crash.
    bool Commit(const ProfileData& changes) override;

private:
    struct FileStamp {
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        std::time_t modifiedSeconds = 0;
        long modifiedNanoseconds = 0;
        std::time_t changedSeconds = 0;
        long changedNanoseconds = 0;
        bool operator==(const FileStamp&) const = default;
    };
    struct Snapshot {
        ProfileData data;
        FileStamp stamp;
    };

    static FileStamp StampOf(const struct stat& info);
    std::optional<FileStamp> StatFile() const;
    // A missing file reads as empty; nothing when it exists but cannot be read.
    std::optional<Snapshot> ReadFile() const;
    bool WriteTemporary(const std::string& temporaryPath, const std::string& text) const;
    void RemoveStaleTemporaries() const;

    std::string m_path;
    std::string m_folder;
    std::string m_temporaryPrefix;
    ProfileData m_data;
    std::optional<FileStamp> m_stamp;
};

}  // namespace platform
