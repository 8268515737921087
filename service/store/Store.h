#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "service/store/MemberStanding.h"
#include "service/store/SqliteDatabase.h"

namespace obk {

// The service's records in one SQLite file. The service's own texts are kept in UTF-8, values received from
// clients as the bytes they sent. Every call may come from any request thread; they take turns on the one
// connection.
class Store {
public:
    static constexpr const char* kFileName = "store.sqlite3";

    struct Member {
        std::string userId;
        std::string displayName;
        MemberStanding standing = MemberStanding::Active;
        bool agreedToTerms = false;
        std::int64_t kiwis = 0;
        std::int64_t newMemos = 0;
    };

    // A gift of kiwis from one member to another, with both counts after it.
    struct KiwiGift {
        // False, with nothing moved, when the giver has too few kiwis or either member is unknown.
        bool given = false;
        std::int64_t giverKiwis = 0;
        std::int64_t receiverKiwis = 0;
    };

    struct VersionReport {
        std::string time;
        std::string gover;
        std::string osver;
        std::string prever;
    };

    // Creates or upgrades the tables and makes sure the demo members exist.
    bool Open(const std::string& path);
    void Close();

    // The member, when the user id exists and the password is theirs.
    std::optional<Member> Authenticate(std::string_view userId, std::string_view password);
    std::optional<Member> FindMember(std::string_view userId);
    // A new listener in good standing who has agreed to the terms; false when the id is taken.
    bool AddListener(const std::string& userId, const std::string& displayName, const std::string& password);
    // Programme ids of the broadcast plan, in the member's order; empty optional when the store cannot be read.
    std::optional<std::vector<std::string>> MyProgrammes(std::string_view userId);

    // One more new memo for the member: the new count; empty when the member is unknown or the store cannot be
    // written.
    std::optional<std::int64_t> AddNewMemo(std::string_view userId);
    // Moves the kiwis in one transaction, so that none are made or lost; empty when the store cannot be written.
    std::optional<KiwiGift> GiveKiwis(std::string_view giver, std::string_view receiver, std::int64_t amount);

    // Session keys are kept by their hash only. Times are the service's stamps, which compare as text. Saving
    // replaces the member's earlier key, so a member holds one key at a time.
    bool SaveSessionKey(std::string_view userId, std::string_view keyHash, std::string_view expiresAt);
    // The owner of a key that has not expired at the time given.
    std::optional<std::string> SessionKeyOwner(std::string_view keyHash, std::string_view now);
    bool DeleteSessionKey(std::string_view keyHash);

    bool RecordVersionReport(const VersionReport& report);
    // Oldest first; empty optional when the store cannot be read.
    std::optional<std::vector<VersionReport>> VersionReports();

    // What clients reported about their members (log calls, service reports), each kind a list of lines the
    // service wrote, oldest first.
    bool RecordEvent(std::string_view kind, std::string_view line);
    std::optional<std::vector<std::string>> Events(std::string_view kind);

    const std::string& Error() const { return m_error; }

private:
    // The schema version the store had before; empty after a failure.
    std::optional<std::int64_t> Migrate();
    // Members that predate the member details get the demo's details once, with the upgrade.
    bool SeedDemoMembers(bool detailExisting);
    bool Fail(std::string what);

    std::mutex m_mutex;
    SqliteDatabase m_db;
    std::string m_error;
};

}  // namespace obk
