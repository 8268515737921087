#pragma once

#include <cstdint>

class CApiTcpSetting;
class CApiUdpSetting;

// Where a control attached without a setting finds the one registered for it (the main instance keeps them).
class CApiSettingRegistry {
public:
    // The setting registered under nSettingId for control nCtrlId of plexer uPlexerId, which then counts as
    // started. False when there is none, or when it has started already.
    virtual bool TakeTcpSetting(int nSettingId, std::uint32_t uPlexerId, int nCtrlId, CApiTcpSetting& clsSetting) = 0;
    virtual bool TakeUdpSetting(int nSettingId, std::uint32_t uPlexerId, int nCtrlId, CApiUdpSetting& clsSetting) = 0;

protected:
    ~CApiSettingRegistry() = default;
};
