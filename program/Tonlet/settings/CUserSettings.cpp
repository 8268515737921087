/*
 * Moves the program's per-user values between member fields and a profile store, and moves the
 * remembered password into a secret store. One table of rows with member pointers drives the
 * constructor defaults, LoadGeneral and SaveGeneral alike. Skin, library and schedule lists live
 * in numbered or named keys of subsections. SetStores must come first, Save writes nothing until
 * LoadGeneral has run, and MigrateLegacySections copies old sections into current ones.
 */
#include "program/Tonlet/settings/CUserSettings.h"

#include <cstdio>

#include "Lib/util/Util.h"
#include "program/Tonlet/core/Version.h"
#include "program/Tonlet/settings/SettingsRecordCodec.h"

namespace {

constexpr const char* kGeneralSection = "2.0";
constexpr const char* kSkinSection = "2.0\\skin";
constexpr const char* kAdSkinSection = "2.0\\adskin";
constexpr const char* kTabSection = "2.0\\tab";
constexpr const char* kDllSection = "2.0\\dll";
constexpr const char* kScheduleSection = "2.0\\schedule";
constexpr const char* kSkinKeyFormat = "skin%d";
constexpr const char* kDllKeyFormat = "dll%d";
// Lists read keys 1 to 50 only, such as "skin1" to "skin50".
constexpr int kNumberedKeys = 50;
// The same name serves as the general profile key and as the secret store key.
constexpr const char* kPasswordKey = "LocalAck";

constexpr const char* kDefaultSkinUpdate = "20090326000001";
constexpr const char* kDefaultAdSkinUpdate = "20080321000001";
constexpr const char* kDefaultTabUpdate = "20080609000003";
constexpr const char* kDefaultWavUpdate = "20071125000001";
constexpr const char* kDefaultDllUpdate = "20080212000001";

struct ScheduleKey {
    const char* channel;
    int dayKind;
};
// Three schedule keys, named by ScheduleKeyName as "LarkFM-0", "LarkFM-1" and "PulseFM-0"; each is
// read and written in this order.
constexpr ScheduleKey kScheduleKeys[] = {{"LarkFM", 0}, {"LarkFM", 1}, {"PulseFM", 0}};

// The 32-byte buffer holds any of the formats here with a number up to 50; NumberedKey("dll%d", 7)
// gives "dll7".
std::string NumberedKey(const char* format, int number)
{
    char key[32];
    std::snprintf(key, sizeof key, format, number);
    return key;
}

std::string ScheduleKeyName(const ScheduleKey& key)
{
    return std::string(key.channel) + "-" + std::to_string(key.dayKind);
}

// One row of the general values: its name, its member and its default. Rows are kept in the order in which
// they are written.
struct GeneralValue {
    const char* key;
    std::string CUserSettings::* text;
    std::int32_t CUserSettings::* number;
    const char* textDefault;
    std::int32_t numberDefault;
};

// Text and Number leave the other member pointer null; every loop tests row.text against null to
// pick which of the two to use.
constexpr GeneralValue Text(const char* key, std::string CUserSettings::* member, const char* fallback)
{
    return {key, member, nullptr, fallback, 0};
}

constexpr GeneralValue Number(const char* key, std::int32_t CUserSettings::* member, std::int32_t fallback)
{
    return {key, nullptr, member, nullptr, fallback};
}

// "Version", "Volume", "SelectedSkinId" and "LocalAck" have defaults that depend on the moment; their rows
// carry a placeholder and the code below treats them by name.
const GeneralValue kGeneralValues[] = {
    Text("Version", &CUserSettings::m_storedVersion, kProgramVersion),
    Text("Channel", &CUserSettings::m_channel, ""),
    Number("Volume", &CUserSettings::m_volume, 50),
    Text("SkinUpdate", &CUserSettings::m_skinUpdate, kDefaultSkinUpdate),
    Text("AdSkinUpdate", &CUserSettings::m_adSkinUpdate, kDefaultAdSkinUpdate),
    Text("TabUpdate", &CUserSettings::m_tabUpdate, kDefaultTabUpdate),
    Text("WavUpdate", &CUserSettings::m_wavUpdate, kDefaultWavUpdate),
    Text("DllUpdate", &CUserSettings::m_dllUpdate, kDefaultDllUpdate),
    Text("SelectedSkinId", &CUserSettings::m_selectedSkinId, "skin1"),
    Text("UserID", &CUserSettings::m_userId, ""),
    Text(kPasswordKey, &CUserSettings::m_localAck, ""),
    Number("RemID", &CUserSettings::m_remId, 0),
    Number("AutoLogin", &CUserSettings::m_autoLogin, 0),
    Number("Reserve", &CUserSettings::m_reserve, 0),
    Number("AutoPlay", &CUserSettings::m_autoPlay, 1),
    Number("StartWithWin", &CUserSettings::m_startWithWin, 1),
    Number("StartWithOnair", &CUserSettings::m_startWithOnair, 0),
    Number("StartWithToday", &CUserSettings::m_startWithToday, 1),
    Text("WinKind", &CUserSettings::m_winKind, ""),
    Number("OnTop", &CUserSettings::m_onTop, 0),
    Number("Trans", &CUserSettings::m_trans, 100),
    Number("HotMuteKey", &CUserSettings::m_hotMuteKey, 1),
    Number("TimeMachine", &CUserSettings::m_timeMachine, 0),
    Number("AfterProgram", &CUserSettings::m_afterProgram, 0),
    Number("AfterTime", &CUserSettings::m_afterTime, 0),
    Number("SelHour", &CUserSettings::m_selHour, 0),
    Number("SelMin", &CUserSettings::m_selMin, 0),
    Number("ResMyProgram", &CUserSettings::m_resMyProgram, 0),
    Number("ResSelect", &CUserSettings::m_resSelect, 1),
    Text("UserChatName", &CUserSettings::m_userChatName, ""),
    Text("UserFontColor", &CUserSettings::m_userFontColor, ""),
    Number("UserChatEmoticon", &CUserSettings::m_userChatEmoticon, -1),
    Text("MTLatestChannel", &CUserSettings::m_mtLatestChannel, ""),
    Text("MTLatestRoomKey", &CUserSettings::m_mtLatestRoomKey, ""),
};

bool Is(const GeneralValue& row, const char* key)
{
    return std::string_view(row.key) == key;
}

// Stamps older than the program's own defaults are raised to them; the time-machine stamp is left alone.
struct RaisedStamp {
    std::string CUserSettings::* member;
    const char* floor;
};
const RaisedStamp kRaisedStamps[] = {
    {&CUserSettings::m_skinUpdate, kDefaultSkinUpdate},
    {&CUserSettings::m_adSkinUpdate, kDefaultAdSkinUpdate},
    {&CUserSettings::m_tabUpdate, kDefaultTabUpdate},
    {&CUserSettings::m_dllUpdate, kDefaultDllUpdate},
};

// Skin ids that LoadGeneral no longer accepts as a choice, compared without regard to case.
bool IsRetiredSkinId(const std::string& id)
{
    return util::EqualsNoCase(id, "worldcup") || util::EqualsNoCase(id, "_common_") || util::EqualsNoCase(id, "skin11");
}

}  // namespace

// Every table row gets its default, then m_winKind is set to "smallmain"; LoadGeneral still falls
// back to the row's "" when the profile lacks "WinKind".
CUserSettings::CUserSettings() : m_version(kProgramVersion), m_defaultSkinId("skin1")
{
    for (const auto& row : kGeneralValues) {
        if (row.text != nullptr) {
            this->*row.text = row.textDefault;
        } else {
            this->*row.number = row.numberDefault;
        }
    }
    m_winKind = "smallmain";
}

void CUserSettings::SetStores(platform::ProfileStore* profile, platform::SecretStore* secrets)
{
    m_profile = profile;
    m_secrets = secrets;
}

void CUserSettings::SetDefaultSkinId(const std::string& id)
{
    m_defaultSkinId = id.empty() ? "skin1" : id;
}

// Without a profile nothing changes. kAll reads all three parts and any other value reads only the
// matching one, while the library list is read on every call whatever the part.
void CUserSettings::Load(int part)
{
    if (m_profile == nullptr) {
        return;
    }
    if (part == kAll || part == kGeneral) {
        LoadGeneral();
    }
    if (part == kAll || part == kSkinLists) {
        LoadSkinLists();
    }
    if (part == kAll || part == kSchedule) {
        LoadSchedule();
    }
    LoadLibraryList();
}

void CUserSettings::LoadGeneral()
{
    for (const auto& row : kGeneralValues) {
        if (row.text != nullptr) {
            // The selected skin falls back to the current default skin, which SetDefaultSkinId may
            // have changed, rather than to the row's "skin1".
            const std::string fallback = Is(row, "SelectedSkinId") ? m_defaultSkinId : row.textDefault;
            this->*row.text = m_profile->GetString(kGeneralSection, row.key, fallback);
        } else {
            // A missing volume keeps the value the field already holds: 50 from the constructor,
            // unless it was changed before loading.
            const std::int32_t fallback = Is(row, "Volume") ? m_volume : row.numberDefault;
            this->*row.number = m_profile->GetInt(kGeneralSection, row.key, fallback);
        }
    }
    if (IsRetiredSkinId(m_selectedSkinId)) {
        m_selectedSkinId = m_defaultSkinId;
    }
    // Stamps compare as strings, byte by byte. An empty stamp, such as ClearSkinStamps leaves
    // behind, is always raised to its floor, and equal-length digit strings compare as numbers.
    // The wav stamp has no floor.
    for (const auto& stamp : kRaisedStamps) {
        if (this->*stamp.member < stamp.floor) {
            this->*stamp.member = stamp.floor;
        }
    }
    // m_storedVersion keeps what the profile held, while m_version, which SaveGeneral writes,
    // becomes the running program's version.
    m_version = kProgramVersion;
    // This must follow the row loop, which has just read the profile's LocalAck into m_localAck.
    MovePasswordToKeyring();
    m_generalLoaded = true;
}

// Profiles of earlier versions kept the password as typed; it moves to the keyring and the profile keeps "".
void CUserSettings::MovePasswordToKeyring()
{
    if (m_localAck.empty()) {
        return;
    }
    // Without a usable secret store the value is not kept anywhere, yet it is still cleared below.
    if (m_secrets != nullptr && m_secrets->IsAvailable()) {
        m_secrets->Store(kPasswordKey, m_localAck);
    }
    m_localAck.clear();
    m_profile->WriteString(kGeneralSection, kPasswordKey, "");
}

std::string CUserSettings::GetStoredPassword()
{
    if (m_secrets == nullptr || !m_secrets->IsAvailable()) {
        return "";
    }
    // A missing entry also gives "", so callers cannot tell it apart from an unavailable store.
    return m_secrets->Lookup(kPasswordKey).value_or("");
}

bool CUserSettings::SetStoredPassword(const std::string& password)
{
    if (m_secrets == nullptr || !m_secrets->IsAvailable()) {
        return false;
    }
    return password.empty() ? m_secrets->Clear(kPasswordKey) : m_secrets->Store(kPasswordKey, password);
}

namespace {

std::vector<InfoRecord> ReadRecordList(platform::ProfileStore& profile, const char* section, const char* keyFormat,
                                       bool libraryForm)
{
    std::vector<InfoRecord> records;
    // Empty keys are skipped, so gaps close up: values under skin1 and skin3 give two records, in
    // that order.
    for (int n = 1; n <= kNumberedKeys; ++n) {
        const std::string value = profile.GetString(section, NumberedKey(keyFormat, n), "");
        if (!value.empty()) {
            records.push_back(SettingsRecordCodec::ReadRecord(value, libraryForm));
        }
    }
    return records;
}

}  // namespace

void CUserSettings::LoadSkinLists()
{
    m_skinList = ReadRecordList(*m_profile, kSkinSection, kSkinKeyFormat, false);
    m_adSkinList = ReadRecordList(*m_profile, kAdSkinSection, kSkinKeyFormat, false);
    m_tabSkinList = ReadRecordList(*m_profile, kTabSection, kSkinKeyFormat, false);
    m_skinListsLoaded = true;
}

void CUserSettings::LoadLibraryList()
{
    m_libraryList = ReadRecordList(*m_profile, kDllSection, kDllKeyFormat, true);
}

namespace {

void AppendScheduleItems(platform::ProfileStore& profile, const char* section, std::vector<ReservationItem>& items)
{
    for (const auto& key : kScheduleKeys) {
        // Each id of a key becomes one item tagged with that key's channel and day kind; items
        // follow the key order of kScheduleKeys.
        const std::string value = profile.GetString(section, ScheduleKeyName(key), "");
        for (const auto& id : SettingsRecordCodec::ReadScheduleIds(value)) {
            items.push_back({key.channel, key.dayKind, id});
        }
    }
}

}  // namespace

void CUserSettings::LoadSchedule()
{
    // Starting from a fresh empty list keeps a second load from appending duplicates.
    m_scheduleList.emplace();
    AppendScheduleItems(*m_profile, kScheduleSection, *m_scheduleList);
}

void CUserSettings::Save()
{
    // m_generalLoaded is set only by LoadGeneral, so a Load of kSkinLists or kSchedule alone is
    // not enough for Save to write anything.
    if (m_profile == nullptr || !m_generalLoaded) {
        return;
    }
    // The batch object lives until Save returns, around every write below.
    platform::ProfileBatch batch(*m_profile);
    SaveGeneral();
    if (m_skinListsLoaded) {
        // value_or writes an empty list when the flag is set but the optional is empty, which
        // blanks that section's numbered keys.
        SaveRecordList(kSkinSection, kSkinKeyFormat, m_skinList.value_or(std::vector<InfoRecord>{}), false);
        SaveRecordList(kAdSkinSection, kSkinKeyFormat, m_adSkinList.value_or(std::vector<InfoRecord>{}), false);
        SaveRecordList(kTabSection, kSkinKeyFormat, m_tabSkinList.value_or(std::vector<InfoRecord>{}), false);
    }
    if (m_libraryList) {
        SaveRecordList(kDllSection, kDllKeyFormat, *m_libraryList, true);
    }
    if (m_scheduleList) {
        SaveSchedule(kScheduleSection, *m_scheduleList);
    }
}

void CUserSettings::SaveGeneral()
{
    if (util::EqualsNoCase(m_selectedSkinId, "_common_")) {
        m_selectedSkinId = m_defaultSkinId;
    }
    for (const auto& row : kGeneralValues) {
        // The HotMuteKey row is never written, so its value comes only from the profile or the
        // default.
        if (Is(row, "HotMuteKey")) {
            continue;
        }
        // Version is written from m_version, not from m_storedVersion, the member its row names.
        if (Is(row, "Version")) {
            m_profile->WriteString(kGeneralSection, row.key, m_version);
        } else if (Is(row, kPasswordKey)) {
            m_profile->WriteString(kGeneralSection, row.key, "");
        } else if (row.text != nullptr) {
            m_profile->WriteString(kGeneralSection, row.key, this->*row.text);
        } else {
            m_profile->WriteInt(kGeneralSection, row.key, this->*row.number);
        }
    }
}

void CUserSettings::BlankNumberedKeys(const char* section, const char* keyFormat)
{
    for (int n = 1; n <= kNumberedKeys; ++n) {
        const std::string key = NumberedKey(keyFormat, n);
        if (!m_profile->GetString(section, key, "").empty()) {
            m_profile->WriteString(section, key, "");
        }
    }
}

void CUserSettings::SaveRecordList(const char* section, const char* keyFormat, const std::vector<InfoRecord>& records,
                                   bool libraryForm)
{
    // Blanking first removes entries no longer in the list. Each record then goes under the key
    // named by its id, so a record with id "skin3" lands in "skin3".
    BlankNumberedKeys(section, keyFormat);
    for (const auto& record : records) {
        m_profile->WriteString(section, record.id, SettingsRecordCodec::WriteRecord(record, libraryForm));
    }
}

void CUserSettings::SaveSchedule(const char* section, const std::vector<ReservationItem>& items)
{
    for (const auto& key : kScheduleKeys) {
        std::string value;
        for (const auto& item : items) {
            // Channels compare without regard to case, and items whose channel and day kind match
            // none of the three keys are not written. Two LarkFM items with day kind 0, "a" and
            // "b", give LarkFM-0 the value "a;b;".
            if (util::EqualsNoCase(item.channel, key.channel) && item.dayKind == key.dayKind) {
                value += item.programId + ";";
            }
        }
        m_profile->WriteString(section, ScheduleKeyName(key), value);
    }
}

void CUserSettings::MigrateLegacySections()
{
    if (m_profile == nullptr) {
        return;
    }
    platform::ProfileBatch batch(*m_profile);
    // Each target section is filled from its old section only while a marker key in it is empty;
    // the advertisement section's marker is "skin11", not "skin1".
    if (m_profile->GetString(kSkinSection, "skin1", "").empty()) {
        MoveLegacyRecords("skin2", kSkinSection, kSkinKeyFormat, true, false);
    }
    if (m_profile->GetString(kAdSkinSection, "skin11", "").empty()) {
        MoveLegacyRecords("adskin2", kAdSkinSection, kSkinKeyFormat, false, false);
    }
    if (m_profile->GetString(kTabSection, "skin1", "").empty()) {
        MoveLegacyRecords("tab2", kTabSection, kSkinKeyFormat, false, false);
    }
    if (m_profile->GetString(kDllSection, "dll1", "").empty()) {
        MoveLegacyRecords("dll2", kDllSection, kDllKeyFormat, false, true);
    }
    if (m_profile->GetString(kScheduleSection, "PulseFM-0", "").empty()) {
        MoveLegacySchedule();
    }
}

void CUserSettings::MoveLegacyRecords(const char* from, const char* to, const char* keyFormat, bool withCommonPacks,
                                      bool libraryForm)
{
    std::vector<std::string> keys;
    for (int n = 1; n <= kNumberedKeys; ++n) {
        keys.push_back(NumberedKey(keyFormat, n));
    }
    // Only the skin section also moves the "_common_" and "emoticon" entries alongside the
    // numbered keys.
    if (withCommonPacks) {
        keys.insert(keys.end(), {"_common_", "emoticon"});
    }
    for (const auto& key : keys) {
        const std::string value = m_profile->GetString(from, key, "");
        if (value.empty()) {
            continue;
        }
        // Records are decoded and re-encoded in the same form, so missing fields come out as empty
        // fields.
        const InfoRecord record = SettingsRecordCodec::ReadRecord(value, libraryForm);
        // Each record lands in the new section under its id, not under the key it came from.
        m_profile->WriteString(to, record.id, SettingsRecordCodec::WriteRecord(record, libraryForm));
        m_profile->WriteString(from, key, "");
    }
}

// Only an old layout that still holds reservations is moved: rewriting the three keys from an empty old
// section would erase the reservations of the other two keys every time "PulseFM-0" happens to be empty.
void CUserSettings::MoveLegacySchedule()
{
    std::vector<ReservationItem> items;
    AppendScheduleItems(*m_profile, "schedule2", items);
    if (items.empty()) {
        return;
    }
    SaveSchedule(kScheduleSection, items);
    for (const auto& key : kScheduleKeys) {
        m_profile->WriteString("schedule2", ScheduleKeyName(key), "");
    }
}

void CUserSettings::ClearDllStamps()
{
    m_dllUpdate.clear();
    // An empty but present library list makes the next Save blank the library section again.
    m_libraryList.emplace();
    if (m_profile == nullptr) {
        return;
    }
    platform::ProfileBatch batch(*m_profile);
    m_profile->WriteString(kGeneralSection, "DllUpdate", "");
    BlankNumberedKeys(kDllSection, kDllKeyFormat);
}

void CUserSettings::ClearSkinStamps()
{
    m_skinUpdate.clear();
    m_adSkinUpdate.clear();
    m_tabUpdate.clear();
    // m_wavUpdate is cleared in memory only; its profile key keeps its value until the next
    // SaveGeneral writes it.
    m_wavUpdate.clear();
    if (util::EqualsNoCase(m_selectedSkinId, "_common_")) {
        m_selectedSkinId = m_defaultSkinId;
    }
    m_skinList.emplace();
    m_adSkinList.emplace();
    m_tabSkinList.emplace();
    // Setting the flag makes Save write the three empty lists even if they were never loaded.
    m_skinListsLoaded = true;
    if (m_profile == nullptr) {
        return;
    }
    platform::ProfileBatch batch(*m_profile);
    m_profile->WriteString(kGeneralSection, "SkinUpdate", "");
    m_profile->WriteString(kGeneralSection, "AdSkinUpdate", "");
    m_profile->WriteString(kGeneralSection, "TabUpdate", "");
    m_profile->WriteString(kGeneralSection, "SelectedSkinId", m_selectedSkinId);
    BlankNumberedKeys(kSkinSection, kSkinKeyFormat);
    BlankNumberedKeys(kAdSkinSection, kSkinKeyFormat);
    BlankNumberedKeys(kTabSection, kSkinKeyFormat);
    // "_common_" is blanked separately because BlankNumberedKeys covers only "skin1" to "skin50".
    m_profile->WriteString(kSkinSection, "_common_", "");
}

void CUserSettings::ReleaseLists()
{
    m_skinList.reset();
    m_adSkinList.reset();
    m_tabSkinList.reset();
    m_libraryList.reset();
    m_scheduleList.reset();
    // Resetting the flag keeps a later Save from writing empty skin lists. General values stay
    // saveable, since m_generalLoaded is left as it is.
    m_skinListsLoaded = false;
}
