#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "service/SqliteDatabase.h"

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

    bool RecordVersionReport(const VersionReport& report);
    // Oldest first; empty optional when the store cannot be read.
    std::optional<std::vector<VersionReport>> VersionReports();

    const std::string& Error() const { return m_error; }

private:
    bool Migrate();
    bool SeedDemoMembers();
    bool Fail(std::string what);

    std::mutex m_mutex;
    SqliteDatabase m_db;
    std::string m_error;
};

}  // namespace obk
