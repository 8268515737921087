#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "program/Tonlet/settings/InfoRecord.h"
#include "program/Tonlet/settings/ReservationItem.h"

// Every per-user choice of the program, kept in the profile store under the section "2.0" and its
// subsections. Values that were never loaded are never saved, so an early exit cannot overwrite what the
// profile holds with defaults.
class CUserSettings {
public:
    enum LoadPart { kAll = 0, kGeneral = 1, kSkinLists = 2, kSchedule = 3 };

    CUserSettings();

    // The stores the settings live in; without them nothing is read or written.
    void SetStores(platform::ProfileStore* profile, platform::SecretStore* secrets);

    void Load(int part);
    void Save();
    void MigrateLegacySections();
    void ClearDllStamps();
    void ClearSkinStamps();
    // The remembered password, which the desktop keyring keeps; "" when none.
    std::string GetStoredPassword();
    // Remembers the password for automatic login ("" forgets it); false when no keyring can keep it.
    bool SetStoredPassword(const std::string& password);
    // Drops the lists at exit.
    void ReleaseLists();

    // The skin used when none is chosen: "skin1", or the one the service names.
    const std::string& DefaultSkinId() const { return m_defaultSkinId; }
    void SetDefaultSkinId(const std::string& id);

    std::string m_version;
    std::string m_storedVersion;
    std::string m_channel;
    std::int32_t m_volume;
    std::string m_skinUpdate;
    std::string m_adSkinUpdate;
    std::string m_tabUpdate;
    std::string m_wavUpdate;
    std::string m_dllUpdate;
    std::string m_selectedSkinId;
    std::string m_userId;
    std::string m_localAck;  // always "": the password itself lives in the keyring
    std::int32_t m_remId;
    std::int32_t m_autoLogin;
    std::int32_t m_reserve;
    std::int32_t m_autoPlay;
    std::int32_t m_startWithWin;
    std::int32_t m_startWithOnair;
    std::int32_t m_startWithToday;
    std::string m_winKind;
    std::int32_t m_onTop;
    std::int32_t m_trans;
    std::int32_t m_hotMuteKey;
    std::int32_t m_timeMachine;
    std::int32_t m_afterProgram;
    std::int32_t m_afterTime;
    std::int32_t m_selHour;
    std::int32_t m_selMin;
    std::int32_t m_resMyProgram;
    std::int32_t m_resSelect;
    std::string m_userChatName;
    std::string m_userFontColor;
    std::int32_t m_userChatEmoticon;
    std::string m_mtLatestChannel;
    std::string m_mtLatestRoomKey;
    std::int32_t m_autoShutdown = 0;  // not stored: off at every start

    // The lists move between the profile and these arrays; the Parts that use them own their meaning.
    // An empty optional is a list that does not exist (never loaded, or released).
    std::optional<std::vector<InfoRecord>> m_skinList;
    std::optional<std::vector<InfoRecord>> m_adSkinList;
    std::optional<std::vector<InfoRecord>> m_tabSkinList;
    std::optional<std::vector<InfoRecord>> m_libraryList;
    std::optional<std::vector<ReservationItem>> m_scheduleList;

private:
    void LoadGeneral();
    void LoadSkinLists();
    void LoadLibraryList();
    void LoadSchedule();
    void SaveGeneral();
    void SaveRecordList(const char* section, const char* keyFormat, const std::vector<InfoRecord>& records,
                        bool libraryForm);
    void SaveSchedule(const char* section, const std::vector<ReservationItem>& items);
    void BlankNumberedKeys(const char* section, const char* keyFormat);
    void MoveLegacyRecords(const char* from, const char* to, const char* keyFormat, bool withCommonPacks,
                           bool libraryForm);
    void MoveLegacySchedule();
    void MovePasswordToKeyring();

    platform::ProfileStore* m_profile = nullptr;
    platform::SecretStore* m_secrets = nullptr;
    std::string m_defaultSkinId;
    bool m_generalLoaded = false;
    bool m_skinListsLoaded = false;
};
