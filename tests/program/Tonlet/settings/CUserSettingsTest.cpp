/*
 * Checks how the user settings load from and save to a profile store and a secret store, both
 * in-memory stores wired in by the fixture. Tests seed keys under the 2.0 section and its skin,
 * dll, tab, adskin and schedule subsections, call Load with a part mask, change members and call
 * Save, then read the stored values back. Load fills defaults and corrects some stale values, Save
 * writes only parts that were loaded, and the record codec turns semicolon-separated lines into
 * skin, library and reservation records. Migration of older sections and the clearing of skin and
 * library stamps are checked against the store directly.
 */
#include <gtest/gtest.h>

#include "platform/headless/HeadlessPlatform.h"
#include "program/Tonlet/app/Tonlet.h"

namespace {

using platform::ProfileValue;

class SettingsTest : public ::testing::Test {
protected:
    // Both stores are attached before any test calls Load or Save.
    SettingsTest() { settings.SetStores(&profile, &secrets); }

    // Writes a text value, and SeedInt an integer value, straight into the profile data without
    // going through the settings object.
    void Seed(const std::string& section, const std::string& key, const std::string& value)
    {
        profile.Data().Set(section, key, ProfileValue::Text(value));
    }
    void SeedInt(const std::string& section, const std::string& key, int value)
    {
        profile.Data().Set(section, key, ProfileValue::Integer(value));
    }
    std::string Stored(const std::string& section, const std::string& key)
    {
        return profile.GetString(section, key, "<missing>");
    }

    platform::MemoryProfileStore profile;
    platform::FakeSecretStore secrets;
    CUserSettings settings;
};

TEST_F(SettingsTest, EmptyProfileLoadsEveryDefault)
{
    // Before Load the window kind holds its constructor value; an empty profile then loads it as
    // empty.
    EXPECT_EQ(settings.m_winKind, "smallmain") << "until the first load";
    settings.Load(CUserSettings::kAll);

    struct TextCase {
        const char* key;
        std::string CUserSettings::* member;
        const char* expected;
    };
    const TextCase texts[] = {
        {"Version", &CUserSettings::m_storedVersion, "2.056"},
        {"Channel", &CUserSettings::m_channel, ""},
        {"SkinUpdate", &CUserSettings::m_skinUpdate, "20090326000001"},
        {"AdSkinUpdate", &CUserSettings::m_adSkinUpdate, "20080321000001"},
        {"TabUpdate", &CUserSettings::m_tabUpdate, "20080609000003"},
        {"WavUpdate", &CUserSettings::m_wavUpdate, "20071125000001"},
        {"DllUpdate", &CUserSettings::m_dllUpdate, "20080212000001"},
        {"SelectedSkinId", &CUserSettings::m_selectedSkinId, "skin1"},
        {"UserID", &CUserSettings::m_userId, ""},
        {"LocalAck", &CUserSettings::m_localAck, ""},
        {"WinKind", &CUserSettings::m_winKind, ""},
        {"UserChatName", &CUserSettings::m_userChatName, ""},
        {"UserFontColor", &CUserSettings::m_userFontColor, ""},
        {"MTLatestChannel", &CUserSettings::m_mtLatestChannel, ""},
        {"MTLatestRoomKey", &CUserSettings::m_mtLatestRoomKey, ""},
    };
    for (const auto& c : texts) {
        // Member pointers let one loop check each member under the profile key it is read from.
        EXPECT_EQ(settings.*c.member, c.expected) << c.key;
    }
    struct NumberCase {
        const char* key;
        std::int32_t CUserSettings::* member;
        int expected;
    };
    const NumberCase numbers[] = {
        {"Volume", &CUserSettings::m_volume, 50}, {"RemID", &CUserSettings::m_remId, 0},
        {"AutoLogin", &CUserSettings::m_autoLogin, 0}, {"Reserve", &CUserSettings::m_reserve, 0},
        {"AutoPlay", &CUserSettings::m_autoPlay, 1}, {"StartWithWin", &CUserSettings::m_startWithWin, 1},
        {"StartWithOnair", &CUserSettings::m_startWithOnair, 0},
        {"StartWithToday", &CUserSettings::m_startWithToday, 1}, {"OnTop", &CUserSettings::m_onTop, 0},
        {"Trans", &CUserSettings::m_trans, 100}, {"HotMuteKey", &CUserSettings::m_hotMuteKey, 1},
        {"TimeMachine", &CUserSettings::m_timeMachine, 0}, {"AfterProgram", &CUserSettings::m_afterProgram, 0},
        {"AfterTime", &CUserSettings::m_afterTime, 0}, {"SelHour", &CUserSettings::m_selHour, 0},
        {"SelMin", &CUserSettings::m_selMin, 0}, {"ResMyProgram", &CUserSettings::m_resMyProgram, 0},
        {"ResSelect", &CUserSettings::m_resSelect, 1},
        {"UserChatEmoticon", &CUserSettings::m_userChatEmoticon, -1},
    };
    for (const auto& c : numbers) {
        EXPECT_EQ(settings.*c.member, c.expected) << c.key;
    }
    // The running version is set by Load, and both lists exist and are empty after a full load.
    EXPECT_EQ(settings.m_version, "2.056");
    EXPECT_EQ(settings.m_autoShutdown, 0);
    EXPECT_TRUE(settings.m_skinList && settings.m_skinList->empty());
    EXPECT_TRUE(settings.m_scheduleList && settings.m_scheduleList->empty());
}

TEST_F(SettingsTest, LoadCorrectsRetiredSkinsAndStaleStamps)
{
    // Each retired skin id is replaced by skin1 even when only the general part loads.
    const char* retired[] = {"WorldCup", "_COMMON_", "skin11"};
    for (const char* id : retired) {
        Seed("2.0", "SelectedSkinId", id);
        settings.Load(CUserSettings::kGeneral);
        EXPECT_EQ(settings.m_selectedSkinId, "skin1") << id;
    }
    // Stamps are corrected only in part: an older skin stamp and an empty library stamp are raised
    // to the built-in values, while a later tab stamp and an older sound stamp are kept as stored.
    Seed("2.0", "SelectedSkinId", "skin3");
    Seed("2.0", "SkinUpdate", "20000101000000");
    Seed("2.0", "DllUpdate", "");
    Seed("2.0", "TabUpdate", "20200101000000");
    Seed("2.0", "WavUpdate", "20000101000000");
    // The stored version is kept apart from the running version, which Load resets even after the
    // member was changed.
    Seed("2.0", "Version", "2.040");
    settings.m_version = "changed";
    settings.Load(CUserSettings::kGeneral);
    EXPECT_EQ(settings.m_selectedSkinId, "skin3");
    EXPECT_EQ(settings.m_skinUpdate, "20090326000001");
    EXPECT_EQ(settings.m_dllUpdate, "20080212000001");
    EXPECT_EQ(settings.m_tabUpdate, "20200101000000");
    EXPECT_EQ(settings.m_wavUpdate, "20000101000000");
    EXPECT_EQ(settings.m_storedVersion, "2.040");
    EXPECT_EQ(settings.m_version, "2.056");
}

TEST_F(SettingsTest, DefaultSkinFromTheServiceIsUsedForMissingAndRetiredIds)
{
    // A default skin id given before Load fills a missing id, and Save writes it in place of a
    // retired one; the lower-case _common_ is treated as retired like the upper-case id above.
    settings.SetDefaultSkinId("skin4");
    settings.Load(CUserSettings::kGeneral);
    EXPECT_EQ(settings.m_selectedSkinId, "skin4");
    settings.m_selectedSkinId = "_common_";
    settings.Save();
    EXPECT_EQ(Stored("2.0", "SelectedSkinId"), "skin4");
}

TEST_F(SettingsTest, SaveWritesVersionAndValuesButNeverHotMuteKey)
{
    settings.Load(CUserSettings::kAll);
    settings.Save();
    // HotMuteKey is never written, even with its in-memory default of 1.
    EXPECT_FALSE(profile.HasValue("2.0", "HotMuteKey"));
    EXPECT_EQ(Stored("2.0", "Version"), "2.056");
    EXPECT_EQ(profile.GetInt("2.0", "Volume", -5), 50);

    // Each Load reads the seeded 0 back, and the 1 set in memory before each Save never reaches
    // the store.
    SeedInt("2.0", "HotMuteKey", 0);
    for (int i = 0; i < 3; ++i) {
        settings.Load(CUserSettings::kAll);
        EXPECT_EQ(settings.m_hotMuteKey, 0);
        settings.m_hotMuteKey = 1;
        settings.Save();
    }
    EXPECT_EQ(profile.GetInt("2.0", "HotMuteKey", -1), 0);
}

TEST_F(SettingsTest, RecordsRoundTripThroughTheirTextForms)
{
    const InfoRecord skin{"skin1", "1.2", "기본", "http://127.0.0.1/skin1.zip", "12345"};
    // A record is written as its fields joined by semicolons with a trailing one, and the sixth,
    // extra field appears only when the second argument is true.
    EXPECT_EQ(SettingsRecordCodec::WriteRecord(skin, false), "skin1;1.2;기본;http://127.0.0.1/skin1.zip;12345;");
    EXPECT_EQ(SettingsRecordCodec::ReadRecord(SettingsRecordCodec::WriteRecord(skin, false), false), skin);

    InfoRecord library{"dll1", "3", "QUICKDOCK", "http://127.0.0.1/q.zip", "9", 7};
    EXPECT_EQ(SettingsRecordCodec::WriteRecord(library, true), "dll1;3;QUICKDOCK;http://127.0.0.1/q.zip;9;7;");
    EXPECT_EQ(SettingsRecordCodec::ReadRecord(SettingsRecordCodec::WriteRecord(library, true), true), library);
    // Without the sixth field a library record reads its extra as 0.
    EXPECT_EQ(SettingsRecordCodec::ReadRecord("dll2;1;n;u;5;", true).extra, 0);

    // Empty fields keep their place, and a line break separates fields like a semicolon.
    const InfoRecord withGap = SettingsRecordCodec::ReadRecord("skin2;;name;url;5;", false);
    EXPECT_EQ(withGap.version, "");
    EXPECT_EQ(withGap.name, "name");
    EXPECT_EQ(SettingsRecordCodec::ReadRecord("skin2;1\nname;u;", false).name, "name");

    // Reading caps the line at 2047 bytes: after the six bytes of skin3; the version gets the
    // remaining 2041, and the name, cut off, is empty.
    const std::string longValue = "skin3;" + std::string(3000, 'v') + ";tail;";
    EXPECT_EQ(SettingsRecordCodec::ReadRecord(longValue, false).version.size(), 2047u - 6u);
    EXPECT_EQ(SettingsRecordCodec::ReadRecord(longValue, false).name, "");
}

TEST_F(SettingsTest, ScheduleReadsAtMost41FieldsAndMatchesChannelsWithoutCase)
{
    std::string many;
    for (int i = 1; i <= 50; ++i) {
        many += "p" + std::to_string(i) + ";";
    }
    // Ids stop at 41 however many fields follow; the second line shows the count for text with an
    // empty field and a line break.
    EXPECT_EQ(SettingsRecordCodec::ReadScheduleIds(many).size(), 41u);
    EXPECT_EQ(SettingsRecordCodec::ReadScheduleIds("a;;b\nc;").size(), 3u);

    // A schedule key is a channel and a number joined by a dash, and each id in its value becomes
    // its own reservation, so this key loads as two items with the channel and number taken from
    // the key.
    Seed("2.0\\schedule", "LarkFM-1", "w1;w2;");
    settings.Load(CUserSettings::kAll);
    ASSERT_EQ(settings.m_scheduleList->size(), 2u);
    EXPECT_EQ(settings.m_scheduleList->at(0), (ReservationItem{"LarkFM", 1, "w1"}));
    settings.m_scheduleList->push_back({"pulsefm", 0, "x9"});
    settings.m_scheduleList->push_back({"PulseFM", 1, "never-written"});
    // Items sharing a key are written back as one semicolon list, and the lower-case channel is
    // saved under the key spelled with the upper-case channel name.
    settings.Save();
    EXPECT_EQ(Stored("2.0\\schedule", "PulseFM-0"), "x9;");
    EXPECT_EQ(Stored("2.0\\schedule", "LarkFM-1"), "w1;w2;");
    EXPECT_EQ(Stored("2.0\\schedule", "LarkFM-0"), "");
}

TEST_F(SettingsTest, SaveReplacesListsAndLeavesNoStaleNumberedKeys)
{
    Seed("2.0\\skin", "skin7", "skin7;1;seven;u;1;");
    Seed("2.0\\dll", "dll3", "dll3;1;lib;u;1;0;");
    settings.Load(CUserSettings::kAll);
    ASSERT_EQ(settings.m_skinList->size(), 1u);
    ASSERT_EQ(settings.m_libraryList->size(), 1u);
    // Save replaces each list section whole: the loaded skin7 key is emptied, the new record lands
    // on its lower-case id key, and an empty library list empties the dll section.
    settings.m_skinList->clear();
    settings.m_skinList->push_back({"SKIN2", "1", "two", "u", "1"});
    settings.m_libraryList->clear();
    settings.Save();
    EXPECT_EQ(Stored("2.0\\skin", "skin7"), "");
    EXPECT_EQ(Stored("2.0\\skin", "skin2"), "SKIN2;1;two;u;1;") << "ids land on their key whatever their case";
    EXPECT_EQ(Stored("2.0\\dll", "dll3"), "");
}

TEST_F(SettingsTest, NothingIsSavedFromPartsThatWereNeverLoaded)
{
    Seed("2.0", "Volume", "kept");
    SeedInt("2.0", "Trans", 40);
    Seed("2.0\\skin", "skin1", "skin1;1;a;u;1;");
    Seed("2.0\\schedule", "LarkFM-0", "p1;");
    const platform::ProfileData before = profile.Data();

    // Save before any Load writes nothing and commits nothing.
    settings.Save();
    EXPECT_EQ(profile.Data(), before);
    EXPECT_EQ(profile.CommitCount(), 0);

    // Loading only the general part then saving leaves the skin and schedule sections as seeded
    // and keeps the integer Trans value.
    settings.Load(CUserSettings::kGeneral);
    settings.Save();
    EXPECT_EQ(Stored("2.0\\skin", "skin1"), "skin1;1;a;u;1;");
    EXPECT_EQ(Stored("2.0\\schedule", "LarkFM-0"), "p1;");
    EXPECT_EQ(profile.GetInt("2.0", "Trans", 0), 40);
}

TEST_F(SettingsTest, MigrationMovesOldSectionsOnceAndEmptiesThem)
{
    Seed("skin2", "skin1", "skin1;1;one;u;1;");
    Seed("skin2", "_common_", "_common_;1;common;u;1;");
    Seed("skin2", "emoticon", "emoticon;1;emo;u;1;");
    Seed("adskin2", "skin3", "skin3;1;ad;u;1;");
    Seed("2.0\\adskin", "skin11", "skin11;1;present;u;1;");
    Seed("tab2", "skin2", "skin2;1;tab;u;1;");
    Seed("dll2", "dll1", "dll1;1;lib;u;1;4;");
    Seed("schedule2", "LarkFM-0", "a;b;");
    Seed("schedule2", "PulseFM-0", "c;");

    // Migration copies each old section's keys into the matching 2.0 section and empties the old
    // keys, except that the old ad skin section stays because the new one already holds the key
    // skin11.
    settings.MigrateLegacySections();

    EXPECT_EQ(Stored("2.0\\skin", "skin1"), "skin1;1;one;u;1;");
    EXPECT_EQ(Stored("2.0\\skin", "_common_"), "_common_;1;common;u;1;");
    EXPECT_EQ(Stored("2.0\\skin", "emoticon"), "emoticon;1;emo;u;1;");
    EXPECT_EQ(Stored("skin2", "skin1"), "");
    EXPECT_EQ(Stored("skin2", "_common_"), "");
    EXPECT_EQ(Stored("adskin2", "skin3"), "skin3;1;ad;u;1;") << "the guard key skin11 was set";
    EXPECT_EQ(Stored("2.0\\tab", "skin2"), "skin2;1;tab;u;1;");
    EXPECT_EQ(Stored("2.0\\dll", "dll1"), "dll1;1;lib;u;1;4;");
    EXPECT_EQ(Stored("2.0\\schedule", "LarkFM-0"), "a;b;");
    EXPECT_EQ(Stored("2.0\\schedule", "PulseFM-0"), "c;");
    EXPECT_EQ(Stored("schedule2", "LarkFM-0"), "");
}

TEST_F(SettingsTest, MigrationNeverErasesReservationsWhenTheOldScheduleIsEmpty)
{
    Seed("2.0\\schedule", "LarkFM-0", "keep;");
    // With no old schedule section, migration leaves existing reservations alone.
    settings.MigrateLegacySections();
    EXPECT_EQ(Stored("2.0\\schedule", "LarkFM-0"), "keep;");
}

TEST_F(SettingsTest, ClearSkinStampsEmptiesStampsAndListsOnDisk)
{
    Seed("2.0", "SelectedSkinId", "skin2");
    Seed("2.0\\skin", "skin2", "skin2;1;a;u;1;");
    Seed("2.0\\skin", "_common_", "_common_;1;c;u;1;");
    Seed("2.0\\tab", "skin9", "skin9;1;t;u;1;");
    Seed("2.0", "WavUpdate", "20100101000000");
    settings.Load(CUserSettings::kAll);
    // A retired id in memory is written to the store as skin1 when the stamps are cleared.
    settings.m_selectedSkinId = "_Common_";

    settings.ClearSkinStamps();

    for (const char* key : {"SkinUpdate", "AdSkinUpdate", "TabUpdate"}) {
        EXPECT_EQ(Stored("2.0", key), "") << key;
    }
    EXPECT_EQ(settings.m_wavUpdate, "");
    EXPECT_EQ(Stored("2.0", "WavUpdate"), "20100101000000") << "only cleared in memory";
    EXPECT_EQ(Stored("2.0", "SelectedSkinId"), "skin1");
    // The skin and tab sections are emptied in the store, _common_ included, along with the
    // in-memory skin list.
    EXPECT_EQ(Stored("2.0\\skin", "skin2"), "");
    EXPECT_EQ(Stored("2.0\\skin", "_common_"), "");
    EXPECT_EQ(Stored("2.0\\tab", "skin9"), "");
    EXPECT_TRUE(settings.m_skinList->empty());
}

TEST_F(SettingsTest, ClearDllStampsEmptiesTheStampAndLibraries)
{
    Seed("2.0\\dll", "dll1", "dll1;1;a;u;1;0;");
    Seed("2.0\\dll", "dll50", "dll50;1;b;u;1;0;");
    // Library records are cleared from the store even though only the general part was loaded,
    // keys with two-digit numbers included.
    settings.Load(CUserSettings::kGeneral);
    settings.ClearDllStamps();
    EXPECT_EQ(Stored("2.0", "DllUpdate"), "");
    EXPECT_EQ(Stored("2.0\\dll", "dll1"), "");
    EXPECT_EQ(Stored("2.0\\dll", "dll50"), "");
    EXPECT_TRUE(settings.m_libraryList->empty());
}

TEST_F(SettingsTest, PasswordLivesInTheKeyringNeverInTheProfile)
{
    // A password found in the profile is moved into the secret store on Load and blanked in the
    // profile.
    Seed("2.0", "LocalAck", "old-secret");
    settings.Load(CUserSettings::kGeneral);
    EXPECT_EQ(Stored("2.0", "LocalAck"), "");
    EXPECT_EQ(settings.GetStoredPassword(), "old-secret");

    EXPECT_TRUE(settings.SetStoredPassword("new-secret"));
    settings.Save();
    EXPECT_EQ(Stored("2.0", "LocalAck"), "");
    EXPECT_EQ(settings.GetStoredPassword(), "new-secret");
    // Neither password appears anywhere in the serialized profile.
    EXPECT_EQ(profile.Data().Serialize().find("secret"), std::string::npos);
}

TEST_F(SettingsTest, WithoutAKeyringNoPasswordIsRememberedAnywhere)
{
    // With the secret store unavailable the profile value is still blanked, no password is
    // returned, and setting one reports false.
    secrets.SetAvailable(false);
    Seed("2.0", "LocalAck", "old-secret");
    settings.Load(CUserSettings::kGeneral);
    EXPECT_EQ(Stored("2.0", "LocalAck"), "");
    EXPECT_EQ(settings.GetStoredPassword(), "");
    EXPECT_FALSE(settings.SetStoredPassword("typed"));
}

}  // namespace
