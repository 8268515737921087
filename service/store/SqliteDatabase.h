#pragma once

#include <optional>
#include <string>

#include "service/store/SqliteStatement.h"

struct sqlite3;

namespace obk {

// One connection to an SQLite file, set up for a server that shares the file with other processes (tests,
// a second service): write-ahead logging, and waiting a while for a lock rather than failing at once.
class SqliteDatabase {
public:
    SqliteDatabase() = default;
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // Creates the file when missing.
    bool Open(const std::string& path);
    void Close();
    // Only for the service's own fixed statements, which take no values.
    bool Execute(const char* sql);
    std::optional<SqliteStatement> Prepare(const char* sql);
    std::string ErrorMessage() const;

private:
    sqlite3* m_db = nullptr;
};

}  // namespace obk
