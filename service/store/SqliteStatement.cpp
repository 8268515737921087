/*
 * Owns one SQLite prepared statement and finalises it when it goes. A move hands the statement
 * over and leaves the source holding null, which finalises as a no-op. Callers bind values, call
 * Next until it returns Done or Failed, and read columns while it returns Row.
 */
#include "service/store/SqliteStatement.h"

#include <sqlite3.h>

#include <utility>

namespace obk {

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_statement);
}

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : m_statement(std::exchange(other.m_statement, nullptr))
{
}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept
{
    if (this != &other) {
        sqlite3_finalize(m_statement);
        m_statement = std::exchange(other.m_statement, nullptr);
    }
    return *this;
}

bool SqliteStatement::BindText(int index, std::string_view text)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view may die as soon as the call
    // returns.
    return sqlite3_bind_text64(m_statement, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) ==
           SQLITE_OK;
}

bool SqliteStatement::BindBlob(int index, std::string_view bytes)
{
    return sqlite3_bind_blob64(m_statement, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT) == SQLITE_OK;
}

bool SqliteStatement::BindInteger(int index, std::int64_t value)
{
    return sqlite3_bind_int64(m_statement, index, value) == SQLITE_OK;
}

SqliteStatement::Step SqliteStatement::Next()
{
    switch (sqlite3_step(m_statement)) {
    case SQLITE_ROW:
        return Step::Row;
    case SQLITE_DONE:
        return Step::Done;
    default:
        // Every other result counts as Failed, including a lock still held when the busy timeout
        // runs out.
        return Step::Failed;
    }
}

std::string SqliteStatement::Text(int column) const
{
    // The text is asked for before the byte count, since reading it as text can change the count
    // SQLite reports.
    const unsigned char* text = sqlite3_column_text(m_statement, column);
    const int size = sqlite3_column_bytes(m_statement, column);
    // A NULL column reads as an empty string.
    return text != nullptr ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(size)) : "";
}

std::string SqliteStatement::Blob(int column) const
{
    // A zero-length blob also gives a null pointer, and reads as empty just like NULL.
    const void* bytes = sqlite3_column_blob(m_statement, column);
    const int size = sqlite3_column_bytes(m_statement, column);
    return bytes != nullptr ? std::string(static_cast<const char*>(bytes), static_cast<size_t>(size)) : "";
}

std::int64_t SqliteStatement::Integer(int column) const
{
    // NULL reads as 0.
    return sqlite3_column_int64(m_statement, column);
}

}  // namespace obk
