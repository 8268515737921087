/*
 * Keeps members and version reports in one SQLite database behind a single mutex. Open brings the
 * schema up to date through the numbered steps in kSchemaSteps, then adds any missing demo
 * members. Migrate and SeedDemoMembers take no lock of their own; they run under Open's lock and
 * are called only from it. Each public call takes the lock, prepares one statement and steps it,
 * and reports failure as false or as an empty optional, while Fail keeps the reason for Error().
 */
#include "service/Store.h"

#include <cstdint>
#include <iterator>

#include "service/DemoMembers.h"
#include "service/PasswordHasher.h"

namespace obk {

namespace {

// Step n brings a store from schema version n to n + 1 and records that in the same transaction, so that a
// store is never left between two versions. New tables and columns come as further steps.
constexpr const char* kSchemaSteps[] = {
    "CREATE TABLE members ("
    "  user_id TEXT PRIMARY KEY,"
    "  display_name TEXT NOT NULL,"
    "  salt BLOB NOT NULL,"
    "  iterations INTEGER NOT NULL,"
    "  password_hash BLOB NOT NULL);"
    "CREATE TABLE version_reports ("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
    "  reported_at TEXT NOT NULL,"
    "  gover TEXT NOT NULL,"
    "  osver TEXT NOT NULL,"
    "  prever TEXT NOT NULL);"
    "PRAGMA user_version = 1;",
};

// With one step this is 1: a store at user_version 0 runs step 0, which sets the version to 1.
constexpr std::int64_t kSchemaVersion = std::size(kSchemaSteps);

}  // namespace

bool Store::Open(const std::string& path)
{
    std::lock_guard lock(m_mutex);
    if (!m_db.Open(path)) {
        return Fail("cannot open the store " + path);
    }
    // Seeding runs only once the store is at the current schema.
    return Migrate() && SeedDemoMembers();
}

void Store::Close()
{
    std::lock_guard lock(m_mutex);
    m_db.Close();
}

std::optional<Store::Member> Store::Authenticate(std::string_view userId, std::string_view password)
{
    std::lock_guard lock(m_mutex);
    std::optional<SqliteStatement> select =
        m_db.Prepare("SELECT display_name, salt, iterations, password_hash FROM members WHERE user_id = ?1");
    // An unknown id, a failed bind and a failed step all give the same empty answer as a wrong
    // password.
    if (!select || !select->BindText(1, userId) || select->Next() != SqliteStatement::Step::Row) {
        return std::nullopt;
    }
    const std::int64_t iterations = select->Integer(2);
    // Column 2 holds the iterations. A count outside 1..INT32_MAX reaches the hasher as 0 instead
    // of being narrowed.
    const PasswordHasher::Digest digest{select->Blob(1),
                                        iterations > 0 && iterations <= INT32_MAX ? static_cast<int>(iterations) : 0,
                                        select->Blob(3)};
    if (!PasswordHasher::Matches(password, digest)) {
        return std::nullopt;
    }
    // The id returned is the one asked for, which matched the row's key.
    return Member{std::string(userId), select->Text(0)};
}

bool Store::RecordVersionReport(const VersionReport& report)
{
    std::lock_guard lock(m_mutex);
    std::optional<SqliteStatement> insert = m_db.Prepare(
        "INSERT INTO version_reports (reported_at, gover, osver, prever) VALUES (?1, ?2, ?3, ?4)");
    // Each value is bound as text in the order of the column list. Success means the insert
    // finished without returning a row.
    return insert && insert->BindText(1, report.time) && insert->BindText(2, report.gover) &&
           insert->BindText(3, report.osver) && insert->BindText(4, report.prever) &&
           insert->Next() == SqliteStatement::Step::Done;
}

std::optional<std::vector<Store::VersionReport>> Store::VersionReports()
{
    std::lock_guard lock(m_mutex);
    std::optional<SqliteStatement> select =
        m_db.Prepare("SELECT reported_at, gover, osver, prever FROM version_reports ORDER BY id");
    if (!select) {
        return std::nullopt;
    }
    std::vector<VersionReport> reports;
    for (;;) {
        // A failed step midway discards the rows read so far, so the caller never gets a partial
        // list.
        switch (select->Next()) {
        case SqliteStatement::Step::Row:
            reports.push_back({select->Text(0), select->Text(1), select->Text(2), select->Text(3)});
            break;
        case SqliteStatement::Step::Done:
            return reports;
        case SqliteStatement::Step::Failed:
            return std::nullopt;
        }
    }
}

bool Store::Migrate()
{
    // Each step runs under the write lock and reads the version inside it, so two services opening one
    // store at once apply every step exactly once.
    for (;;) {
        // On a fresh file, the first pass reads 0, runs step 0 and commits. The second pass reads
        // 1, which equals kSchemaVersion, so it commits the empty transaction and returns.
        if (!m_db.Execute("BEGIN IMMEDIATE")) {
            return Fail("cannot lock the store: " + m_db.ErrorMessage());
        }
        std::optional<SqliteStatement> query = m_db.Prepare("PRAGMA user_version");
        if (!query || query->Next() != SqliteStatement::Step::Row) {
            m_db.Execute("ROLLBACK");
            return Fail("cannot read the store's version: " + m_db.ErrorMessage());
        }
        const std::int64_t version = query->Integer(0);
        query.reset();
        if (version > kSchemaVersion) {
            m_db.Execute("ROLLBACK");
            return Fail("the store was written by a newer service");
        }
        if (version == kSchemaVersion) {
            // This COMMIT also releases the write lock taken by BEGIN IMMEDIATE.
            return m_db.Execute("COMMIT") || Fail("cannot read the store: " + m_db.ErrorMessage());
        }
        if (!m_db.Execute(kSchemaSteps[version]) || !m_db.Execute("COMMIT")) {
            // The message is taken before ROLLBACK, which could replace it.
            const std::string why = m_db.ErrorMessage();
            m_db.Execute("ROLLBACK");
            return Fail("cannot set up the store's tables: " + why);
        }
    }
}

bool Store::SeedDemoMembers()
{
    // Runs outside any transaction, so each insert commits on its own.
    for (const DemoMembers::Member& member : DemoMembers::All()) {
        std::optional<SqliteStatement> select = m_db.Prepare("SELECT 1 FROM members WHERE user_id = ?1");
        if (!select || !select->BindText(1, member.userId)) {
            return Fail("cannot read the members: " + m_db.ErrorMessage());
        }
        const SqliteStatement::Step found = select->Next();
        if (found == SqliteStatement::Step::Row) {
            continue;
        }
        // Done means the id is absent, and only then is the password hashed.
        if (found == SqliteStatement::Step::Failed) {
            return Fail("cannot read the members: " + m_db.ErrorMessage());
        }
        const std::optional<PasswordHasher::Digest> digest = PasswordHasher::Make(member.password);
        if (!digest) {
            return Fail("cannot hash a demo member's password");
        }
        // Another service may have added the member since the look-up; its row stays.
        std::optional<SqliteStatement> insert = m_db.Prepare(
            "INSERT OR IGNORE INTO members (user_id, display_name, salt, iterations, password_hash) "
            "VALUES (?1, ?2, ?3, ?4, ?5)");
        if (!insert || !insert->BindText(1, member.userId) || !insert->BindText(2, member.displayName) ||
            !insert->BindBlob(3, digest->salt) || !insert->BindInteger(4, digest->iterations) ||
            !insert->BindBlob(5, digest->key) || insert->Next() != SqliteStatement::Step::Done) {
            return Fail("cannot add the demo members: " + m_db.ErrorMessage());
        }
    }
    return true;
}

bool Store::Fail(std::string what)
{
    // Always false, so callers can write return Fail(...) or x || Fail(...).
    m_error = std::move(what);
    return false;
}

}  // namespace obk
