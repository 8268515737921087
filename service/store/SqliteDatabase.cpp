/*
 * Opens and configures one SQLite connection and hands out prepared statements on it. Open closes
 * any earlier connection and then opens the file with write-ahead logging, a busy timeout and
 * foreign keys turned on. Statements from Prepare belong to the caller and must be finalised
 * before Close.
 */
#include "service/store/SqliteDatabase.h"

#include <sqlite3.h>

namespace obk {

namespace {

constexpr int kBusyTimeoutMs = 5000;

}  // namespace

SqliteDatabase::~SqliteDatabase()
{
    Close();
}

bool SqliteDatabase::Open(const std::string& path)
{
    // Reopening never leaves an earlier connection open.
    Close();
    // FULLMUTEX makes SQLite serialise every use of the connection across threads.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(path.c_str(), &m_db, flags, nullptr) != SQLITE_OK) {
        return false;
    }
    return sqlite3_busy_timeout(m_db, kBusyTimeoutMs) == SQLITE_OK && Execute("PRAGMA journal_mode = WAL") &&
           Execute("PRAGMA foreign_keys = ON");
}

void SqliteDatabase::Close()
{
    // Every statement is finalised by its owner before the connection goes, so this close always succeeds.
    sqlite3_close(m_db);
    m_db = nullptr;
}

bool SqliteDatabase::Execute(const char* sql)
{
    return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::optional<SqliteStatement> SqliteDatabase::Prepare(const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        // Any half-made statement is released; finalising a null one does nothing.
        sqlite3_finalize(statement);
        return std::nullopt;
    }
    return SqliteStatement(statement);
}

std::string SqliteDatabase::ErrorMessage() const
{
    return m_db != nullptr ? sqlite3_errmsg(m_db) : "the store is not open";
}

}  // namespace obk
