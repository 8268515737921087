#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3_stmt;

namespace obk {

// One prepared statement. Values only ever reach SQL through its bound parameters (numbered from 1).
class SqliteStatement {
public:
    enum class Step { Row, Done, Failed };

    explicit SqliteStatement(sqlite3_stmt* statement) : m_statement(statement) {}
    ~SqliteStatement();
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&& other) noexcept;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool BindText(int index, std::string_view text);
    bool BindBlob(int index, std::string_view bytes);
    bool BindInteger(int index, std::int64_t value);

    Step Next();
    // Columns of the current row, numbered from 0.
    std::string Text(int column) const;
    std::string Blob(int column) const;
    std::int64_t Integer(int column) const;

private:
    sqlite3_stmt* m_statement = nullptr;
};

}  // namespace obk
