/*
 * Keeps the service's time as a base time plus the platform tick count at the moment the base was
 * set. QueryServerTime sets the base, Tick asks only while no base exists, and Now adds the whole
 * seconds passed since then. Local time is used until the first query.
 */
#include "program/Tonlet/service/ServerClock.h"

#include "Lib/util/Util.h"
#include "program/Tonlet/core/Globals.h"
#include "program/Tonlet/service/AnswerLines.h"
#include "program/Tonlet/service/AnswerText.h"
#include "program/Tonlet/service/ServiceDescriptor.h"

namespace {

std::time_t LocalNow()
{
    const platform::LocalTime now = g_platform->clock->Now();
    std::tm tm{};
    tm.tm_year = now.year - 1900;
    tm.tm_mon = now.month - 1;
    tm.tm_mday = now.day;
    tm.tm_hour = now.hour;
    tm.tm_min = now.minute;
    tm.tm_sec = now.second;
    // The value -1 lets mktime decide whether daylight saving applies to the platform's local
    // fields.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

}  // namespace

bool ServerClock::QueryServerTime(platform::HttpSession* session)
{
    std::string value;
    const bool answered = FetchAnswerLines(session, g_descriptor.Get("servertimeurl"), nullptr, true,
                                           [&value](const std::string& line) {
                                               // Only the first "servertime" value in the answer
                                               // counts.
                                               if (value.empty()) {
                                                   GetAnswerValue(line, "servertime", value);
                                               }
                                           });
    std::time_t serverTime = 0;
    const bool read = answered && ParseStamp(util::TrimBlanks(value), serverTime) == 1;
    // The base is set either way, so after one query, even a failed one, the clock counts as asked
    // and Tick never asks again.
    SetBase(read ? serverTime : LocalNow());
    return read;
}

void ServerClock::Tick(platform::HttpSession* session)
{
    if (!m_asked) {
        QueryServerTime(session);
    }
}

std::time_t ServerClock::Now() const
{
    if (!m_asked) {
        return LocalNow();
    }
    const std::uint64_t elapsedMs = g_platform->clock->NowMs() - m_baseTicks;
    // Only whole seconds are added: a base of 1000 set 2500 ms ago gives 1002.
    return m_base + static_cast<std::time_t>(elapsedMs / 1000);
}

std::string ServerClock::NowStamp() const
{
    const std::time_t now = Now();
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    // The 14 digits and the terminator fit the 32-byte buffer.
    std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &tm);
    return stamp;
}

void ServerClock::SetBase(std::time_t base)
{
    m_asked = true;
    m_base = base;
    m_baseTicks = g_platform->clock->NowMs();
}
