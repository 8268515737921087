/*
 * Keeps members, session keys and reports in one SQLite file, behind a mutex that each public
 * method takes. Open opens the file, runs Migrate to bring the schema up to date, then seeds the
 * demo members, so Open must succeed before anything else is called. Each method prepares its own
 * statements, binds every value and steps them, and returns false or an empty optional when
 * anything fails. Changes that span several statements run inside a BEGIN IMMEDIATE transaction
 * and are rolled back on any failure. Messages from opening, migrating, seeding and adding a
 * listener are kept for Error.
 */
#include "service/store/Store.h"

#include <iterator>

#include "service/server/ServerClock.h"
#include "service/store/DemoMembers.h"
#include "service/store/PasswordHasher.h"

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

    // Members who were there before were in good standing and had agreed to the terms of their day.
    "ALTER TABLE members ADD COLUMN standing TEXT NOT NULL DEFAULT 'active'"
    "  CHECK (standing IN ('active', 'blacklisted', 'seceding'));"
    "ALTER TABLE members ADD COLUMN agreed_terms INTEGER NOT NULL DEFAULT 1;"
    "ALTER TABLE members ADD COLUMN kiwi_count INTEGER NOT NULL DEFAULT 0;"
    "ALTER TABLE members ADD COLUMN new_memo_count INTEGER NOT NULL DEFAULT 0;"
    "CREATE TABLE my_programmes ("
    "  user_id TEXT NOT NULL REFERENCES members (user_id),"
    "  position INTEGER NOT NULL,"
    "  programme_id TEXT NOT NULL,"
    "  PRIMARY KEY (user_id, programme_id));"
    "CREATE TABLE session_keys ("
    "  key_hash BLOB PRIMARY KEY,"
    "  user_id TEXT NOT NULL UNIQUE REFERENCES members (user_id),"
    "  expires_at TEXT NOT NULL);"
    "CREATE TABLE member_events ("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
    "  recorded_at TEXT NOT NULL,"
    "  kind TEXT NOT NULL,"
    "  line TEXT NOT NULL);"
    "PRAGMA user_version = 2;",
};

// 2, the count of steps; a store whose user_version equals it is current.
constexpr std::int64_t kSchemaVersion = std::size(kSchemaSteps);
// Members have a standing, terms, counts and programmes from this version on.
constexpr std::int64_t kDetailedMembersVersion = 2;

// MemberAt reads these columns in exactly this order.
constexpr const char* kMemberColumns = "user_id, display_name, standing, agreed_terms, kiwi_count, new_memo_count";

// The texts must match the CHECK of schema step 2.
const char* StandingText(MemberStanding standing)
{
    switch (standing) {
    case MemberStanding::Blacklisted:
        return "blacklisted";
    case MemberStanding::Seceding:
        return "seceding";
    case MemberStanding::Active:
        break;
    }
    return "active";
}

MemberStanding StandingOf(const std::string& text)
{
    if (text == "blacklisted") {
        return MemberStanding::Blacklisted;
    }
    // Any text other than the two known ones reads as Active.
    return text == "seceding" ? MemberStanding::Seceding : MemberStanding::Active;
}

// The columns of kMemberColumns from the statement's first column on.
Store::Member MemberAt(const SqliteStatement& row, int first)
{
    // Authenticate passes first = 3, because its select puts the salt, iterations and hash before
    // these columns.
    Store::Member member;
    member.userId = row.Text(first);
    member.displayName = row.Text(first + 1);
    member.standing = StandingOf(row.Text(first + 2));
    member.agreedToTerms = row.Integer(first + 3) != 0;
    member.kiwis = row.Integer(first + 4);
    member.newMemos = row.Integer(first + 5);
    return member;
}

bool RunToEnd(std::optional<SqliteStatement>& statement)
{
    // For statements that return no rows: a row or a failure both count as false.
    return statement && statement->Next() == SqliteStatement::Step::Done;
}

// The first column of every row; empty optional when a step fails.
std::optional<std::vector<std::string>> FirstColumn(std::optional<SqliteStatement>& select)
{
    if (!select) {
        return std::nullopt;
    }
    // A select with no rows gives an empty list, which differs from the empty optional of a
    // failure.
    std::vector<std::string> values;
    for (;;) {
        switch (select->Next()) {
        case SqliteStatement::Step::Row:
            values.push_back(select->Text(0));
            break;
        case SqliteStatement::Step::Done:
            return values;
        case SqliteStatement::Step::Failed:
            return std::nullopt;
        }
    }
}

// Runs an UPDATE ... RETURNING of one integer: false when it fails; the value is left empty when no row changed.
bool RunReturning(std::optional<SqliteStatement>& update, std::optional<std::int64_t>& value)
{
    if (!update) {
        return false;
    }
    switch (update->Next()) {
    case SqliteStatement::Step::Row:
        value = update->Integer(0);
        // user_id is the primary key, so at most one row comes back, and it must be followed by
        // Done.
        return update->Next() == SqliteStatement::Step::Done;
    case SqliteStatement::Step::Done:
        // No row matched; value stays empty and the call still counts as run.
        return true;
    case SqliteStatement::Step::Failed:
        break;
    }
    return false;
}

// Empty when the members cannot be read.
std::optional<bool> HasMember(SqliteDatabase& db, const char* userId)
{
    std::optional<SqliteStatement> select = db.Prepare("SELECT 1 FROM members WHERE user_id = ?1");
    if (!select || !select->BindText(1, userId)) {
        return std::nullopt;
    }
    switch (select->Next()) {
    case SqliteStatement::Step::Row:
        return true;
    case SqliteStatement::Step::Done:
        return false;
    case SqliteStatement::Step::Failed:
        break;
    }
    return std::nullopt;
}

bool AddMember(SqliteDatabase& db, const DemoMembers::Member& member)
{
    // Each add hashes under its own fresh salt.
    const std::optional<PasswordHasher::Digest> digest = PasswordHasher::Make(member.password);
    std::optional<SqliteStatement> insert = db.Prepare(
        "INSERT INTO members (user_id, display_name, salt, iterations, password_hash) VALUES (?1, ?2, ?3, ?4, ?5)");
    return digest && insert && insert->BindText(1, member.userId) && insert->BindText(2, member.displayName) &&
           insert->BindBlob(3, digest->salt) && insert->BindInteger(4, digest->iterations) &&
           insert->BindBlob(5, digest->key) && RunToEnd(insert);
}

bool DetailMember(SqliteDatabase& db, const DemoMembers::Member& member)
{
    // Overwrites whatever the member's standing, terms and counts were.
    std::optional<SqliteStatement> update = db.Prepare(
        "UPDATE members SET standing = ?2, agreed_terms = ?3, kiwi_count = ?4, new_memo_count = ?5 WHERE user_id = ?1");
    if (!update || !update->BindText(1, member.userId) || !update->BindText(2, StandingText(member.standing)) ||
        !update->BindInteger(3, member.agreedToTerms ? 1 : 0) || !update->BindInteger(4, member.kiwis) ||
        !update->BindInteger(5, member.newMemos) || !RunToEnd(update)) {
        return false;
    }
    // Positions count from 0 in the order of the member's list, which MyProgrammes sorts by.
    std::int64_t position = 0;
    for (const char* programme : member.myProgrammes) {
        std::optional<SqliteStatement> insert = db.Prepare(
            "INSERT OR IGNORE INTO my_programmes (user_id, position, programme_id) VALUES (?1, ?2, ?3)");
        if (!insert || !insert->BindText(1, member.userId) || !insert->BindInteger(2, position++) ||
            !insert->BindText(3, programme) || !RunToEnd(insert)) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool Store::Open(const std::string& path)
{
    // Held across Migrate and SeedDemoMembers, which take no lock of their own.
    std::lock_guard lock(m_mutex);
    if (!m_db.Open(path)) {
        return Fail("cannot open the store " + path);
    }
    const std::optional<std::int64_t> previous = Migrate();
    // previous is the version before migration. Members of a version 1 store got only the step 2
    // column defaults, so they are given their demo details; on a current store the demo members
    // keep counts they may have changed since. A new store reads 0 and so passes true, but there
    // its members are added and detailed anyway.
    return previous && SeedDemoMembers(*previous < kDetailedMembersVersion);
}

void Store::Close()
{
    std::lock_guard lock(m_mutex);
    m_db.Close();
}

std::optional<Store::Member> Store::Authenticate(std::string_view userId, std::string_view password)
{
    std::lock_guard lock(m_mutex);
    const std::string sql = std::string("SELECT salt, iterations, password_hash, ") + kMemberColumns +
                            " FROM members WHERE user_id = ?1";
    std::optional<SqliteStatement> select = m_db.Prepare(sql.c_str());
    // An unknown id, a wrong password and a failed read all give the same empty answer.
    if (!select || !select->BindText(1, userId) || select->Next() != SqliteStatement::Step::Row) {
        return std::nullopt;
    }
    const std::int64_t iterations = select->Integer(1);
    // A stored count that does not fit an int becomes 0, which Matches always refuses.
    const PasswordHasher::Digest digest{select->Blob(0),
                                        iterations > 0 && iterations <= INT32_MAX ? static_cast<int>(iterations) : 0,
                                        select->Blob(2)};
    if (!PasswordHasher::Matches(password, digest)) {
        return std::nullopt;
    }
    return MemberAt(*select, 3);
}

std::optional<Store::Member> Store::FindMember(std::string_view userId)
{
    std::lock_guard lock(m_mutex);
    const std::string sql = std::string("SELECT ") + kMemberColumns + " FROM members WHERE user_id = ?1";
    std::optional<SqliteStatement> select = m_db.Prepare(sql.c_str());
    if (!select || !select->BindText(1, userId) || select->Next() != SqliteStatement::Step::Row) {
        return std::nullopt;
    }
    return MemberAt(*select, 0);
}

std::optional<std::vector<std::string>> Store::MyProgrammes(std::string_view userId)
{
    std::lock_guard lock(m_mutex);
    std::optional<SqliteStatement> select =
        m_db.Prepare("SELECT programme_id FROM my_programmes WHERE user_id = ?1 ORDER BY position");
    if (!select || !select->BindText(1, userId)) {
        return std::nullopt;
    }
    return FirstColumn(select);
}

std::optional<std::int64_t> Store::AddNewMemo(std::string_view userId)
{
    std::lock_guard lock(m_mutex);
    std::optional<SqliteStatement> update = m_db.Prepare(
        "UPDATE members SET new_memo_count = new_memo_count + 1 WHERE user_id = ?1 RETURNING new_memo_count");
    std::optional<std::int64_t> count;
    // An unknown member changes no row and also gives an empty count.
    if (!update || !update->BindText(1, userId) || !RunReturning(update, count)) {
        return std::nullopt;
    }
    return count;
}

std::optional<Store::KiwiGift> Store::GiveKiwis(std::string_view giver, std::string_view receiver, std::int64_t amount)
{
    std::lock_guard lock(m_mutex);
    // The write lock is taken before anything is read, so the check of the giver's count and both
    // updates see the same rows.
    if (!m_db.Execute("BEGIN IMMEDIATE")) {
        return std::nullopt;
    }
    // The giver's row is changed only when it holds enough, so a count never goes below zero.
    std::optional<SqliteStatement> take = m_db.Prepare(
        "UPDATE members SET kiwi_count = kiwi_count - ?2 WHERE user_id = ?1 AND kiwi_count >= ?2 "
        "RETURNING kiwi_count");
    std::optional<SqliteStatement> give = m_db.Prepare(
        "UPDATE members SET kiwi_count = kiwi_count + ?2 WHERE user_id = ?1 RETURNING kiwi_count");
    if (!take || !take->BindText(1, giver) || !take->BindInteger(2, amount) || !give ||
        !give->BindText(1, receiver) || !give->BindInteger(2, amount)) {
        m_db.Execute("ROLLBACK");
        return std::nullopt;
    }
    std::optional<std::int64_t> giverKiwis;
    std::optional<std::int64_t> receiverKiwis;
    // The receiver is credited only when the take changed a row.
    const bool ran = RunReturning(take, giverKiwis) && (!giverKiwis || RunReturning(give, receiverKiwis));
    // Both statements are finalised before the transaction ends, so neither is still pending at
    // COMMIT or ROLLBACK.
    take.reset();
    give.reset();
    if (!ran) {
        m_db.Execute("ROLLBACK");
        return std::nullopt;
    }
    // Too few kiwis or an unknown receiver: the rollback undoes any take, and a default KiwiGift
    // tells the caller the gift was refused, apart from the empty optional of a failure.
    if (!giverKiwis || !receiverKiwis) {
        m_db.Execute("ROLLBACK");
        return KiwiGift{};
    }
    if (!m_db.Execute("COMMIT")) {
        m_db.Execute("ROLLBACK");
        return std::nullopt;
    }
    // demo holding 12 giving 5 to mina holding 5 gives 7 and 10; giving 13 is refused and nothing
    // changes.
    return KiwiGift{true, *giverKiwis, *receiverKiwis};
}

bool Store::SaveSessionKey(std::string_view userId, std::string_view keyHash, std::string_view expiresAt)
{
    std::lock_guard lock(m_mutex);
    // The member's row names the key, so replacing the row retires the member's earlier key.
    std::optional<SqliteStatement> insert =
        m_db.Prepare("INSERT OR REPLACE INTO session_keys (key_hash, user_id, expires_at) VALUES (?1, ?2, ?3)");
    // The hash is bound as a blob, as SessionKeyOwner and DeleteSessionKey look it up.
    return insert && insert->BindBlob(1, keyHash) && insert->BindText(2, userId) &&
           insert->BindText(3, expiresAt) && RunToEnd(insert);
}

std::optional<std::string> Store::SessionKeyOwner(std::string_view keyHash, std::string_view now)
{
    std::lock_guard lock(m_mutex);
    // An expired row stays in the table but no longer matches; the stamps are compared as text.
    std::optional<SqliteStatement> select =
        m_db.Prepare("SELECT user_id FROM session_keys WHERE key_hash = ?1 AND expires_at > ?2");
    if (!select || !select->BindBlob(1, keyHash) || !select->BindText(2, now) ||
        select->Next() != SqliteStatement::Step::Row) {
        return std::nullopt;
    }
    return select->Text(0);
}

bool Store::DeleteSessionKey(std::string_view keyHash)
{
    std::lock_guard lock(m_mutex);
    std::optional<SqliteStatement> remove = m_db.Prepare("DELETE FROM session_keys WHERE key_hash = ?1");
    // Deleting a hash that is not there still counts as success.
    return remove && remove->BindBlob(1, keyHash) && RunToEnd(remove);
}

bool Store::RecordVersionReport(const VersionReport& report)
{
    std::lock_guard lock(m_mutex);
    std::optional<SqliteStatement> insert = m_db.Prepare(
        "INSERT INTO version_reports (reported_at, gover, osver, prever) VALUES (?1, ?2, ?3, ?4)");
    return insert && insert->BindText(1, report.time) && insert->BindText(2, report.gover) &&
           insert->BindText(3, report.osver) && insert->BindText(4, report.prever) && RunToEnd(insert);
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

bool Store::RecordEvent(std::string_view kind, std::string_view line)
{
    std::lock_guard lock(m_mutex);
    std::optional<SqliteStatement> insert =
        m_db.Prepare("INSERT INTO member_events (recorded_at, kind, line) VALUES (?1, ?2, ?3)");
    // Stamped with the local time, not with the service clock that a test can pin.
    return insert && insert->BindText(1, ServerClock::LocalNow()) && insert->BindText(2, kind) &&
           insert->BindText(3, line) && RunToEnd(insert);
}

std::optional<std::vector<std::string>> Store::Events(std::string_view kind)
{
    std::lock_guard lock(m_mutex);
    // A kind never recorded gives an empty list.
    std::optional<SqliteStatement> select = m_db.Prepare("SELECT line FROM member_events WHERE kind = ?1 ORDER BY id");
    if (!select || !select->BindText(1, kind)) {
        return std::nullopt;
    }
    return FirstColumn(select);
}

// Returns the version found on the first pass, before any step ran. A store at 0 runs step 0 and
// then step 1, reads 2 on its third pass, commits and returns 0.
std::optional<std::int64_t> Store::Migrate()
{
    // Each step runs under the write lock and reads the version inside it, so two services opening one
    // store at once apply every step exactly once.
    std::optional<std::int64_t> first;
    for (;;) {
        if (!m_db.Execute("BEGIN IMMEDIATE")) {
            Fail("cannot lock the store: " + m_db.ErrorMessage());
            return std::nullopt;
        }
        std::optional<SqliteStatement> query = m_db.Prepare("PRAGMA user_version");
        if (!query || query->Next() != SqliteStatement::Step::Row) {
            m_db.Execute("ROLLBACK");
            Fail("cannot read the store's version: " + m_db.ErrorMessage());
            return std::nullopt;
        }
        const std::int64_t version = query->Integer(0);
        // Finalised before the step or COMMIT runs on the same connection.
        query.reset();
        first = first.value_or(version);
        // A store from a newer schema is refused and left untouched.
        if (version > kSchemaVersion) {
            m_db.Execute("ROLLBACK");
            Fail("the store was written by a newer service");
            return std::nullopt;
        }
        if (version == kSchemaVersion) {
            if (!m_db.Execute("COMMIT")) {
                Fail("cannot read the store: " + m_db.ErrorMessage());
                return std::nullopt;
            }
            return first;
        }
        // Each step sets its own user_version, so the step and the new version are committed
        // together. The message is taken before the ROLLBACK, which could replace it.
        if (!m_db.Execute(kSchemaSteps[version]) || !m_db.Execute("COMMIT")) {
            const std::string why = m_db.ErrorMessage();
            m_db.Execute("ROLLBACK");
            Fail("cannot set up the store's tables: " + why);
            return std::nullopt;
        }
    }
}

// Called only from Open, under its lock.
bool Store::SeedDemoMembers(bool detailExisting)
{
    // One transaction: a member is never left without its details, and a second service opening the store at
    // the same time waits and then finds every member in place.
    if (!m_db.Execute("BEGIN IMMEDIATE")) {
        return Fail("cannot lock the store: " + m_db.ErrorMessage());
    }
    for (const DemoMembers::Member& member : DemoMembers::All()) {
        const std::optional<bool> exists = HasMember(m_db, member.userId);
        // An existing member is detailed only when detailExisting is set; a missing one is added
        // and detailed.
        const bool seeded = exists && (*exists ? !detailExisting || DetailMember(m_db, member)
                                               : AddMember(m_db, member) && DetailMember(m_db, member));
        if (!seeded) {
            const std::string why = m_db.ErrorMessage();
            m_db.Execute("ROLLBACK");
            return Fail("cannot add the demo members: " + why);
        }
    }
    // A failed COMMIT records its message and returns false.
    return m_db.Execute("COMMIT") || Fail("cannot add the demo members: " + m_db.ErrorMessage());
}

bool Store::AddListener(const std::string& userId, const std::string& displayName, const std::string& password)
{
    std::lock_guard lock(m_mutex);
    // A new listener is active, has agreed to the terms, and has no kiwis, memos or programmes.
    // The pointers stay valid while the caller's strings live, which covers the whole call.
    const DemoMembers::Member member{userId.c_str(), displayName.c_str(), password.c_str(), MemberStanding::Active,
                                     true, 0, 0, {}, ""};
    if (!m_db.Execute("BEGIN IMMEDIATE")) {
        return Fail("cannot lock the store: " + m_db.ErrorMessage());
    }
    const std::optional<bool> exists = HasMember(m_db, member.userId);
    // A taken id is refused and the store stays as it was.
    if (!exists || *exists) {
        m_db.Execute("ROLLBACK");
        return Fail(exists ? "the id " + userId + " is taken" : "cannot read the store: " + m_db.ErrorMessage());
    }
    // The password is hashed inside AddMember under a fresh salt.
    if (!AddMember(m_db, member) || !DetailMember(m_db, member)) {
        const std::string why = m_db.ErrorMessage();
        m_db.Execute("ROLLBACK");
        return Fail("cannot add the listener: " + why);
    }
    return m_db.Execute("COMMIT") || Fail("cannot add the listener: " + m_db.ErrorMessage());
}

bool Store::Fail(std::string what)
{
    // Returns false so that callers can return it directly.
    m_error = std::move(what);
    return false;
}

}  // namespace obk
