/*
 * Holds fixed per-channel slot tables and expands them into dated airings. GridOf maps a channel
 * name to its weekday and weekend tables, and AddDay turns one calendar midnight into airings by
 * adding each slot's start minute, choosing the table by that date's day of the week. Week and Day
 * anchor on BroadcastMidnight, so a "now" before 05:00 counts to the previous day. Programmes,
 * Title and the key helpers read the tables alone, without any time.
 */
#include "service/pages/programme/ProgrammeGrid.h"

#include <algorithm>
#include <chrono>
#include <iterator>

namespace obk {

namespace {

using namespace std::chrono_literals;
using Slot = ProgrammeGrid::Slot;

// Minutes after midnight. Hours past 23 name the next calendar day, so At(24, 30) is 1470.
constexpr int At(int hour, int minute)
{
    return hour * 60 + minute;
}

// Every table starts at this minute, and the last slot of a day ends on it.
constexpr int kDayStart = At(5, 0);

// The schedule, home and channel pages name the same programmes at the same hours.
constexpr Slot kLarkWeekday[] = {
    {At(5, 0), "LK101", "새벽 클래식", false},
    {At(7, 0), "LK102", "라크 모닝", true},
    {At(9, 0), "LK103", "아름다운 아침", false},
    {At(12, 0), "LK104", "정오의 가요", false},
    {At(14, 0), "LK105", "라크 뉴스 와이드", false},
    {At(16, 0), "LK106", "오후의 산책", false},
    {At(18, 0), "LK107", "저녁 노을", false},
    {At(20, 0), "LK108", "라크 저녁 뉴스", false},
    {At(21, 0), "LK109", "재즈가 있는 밤", false},
    {At(22, 0), "LK110", "별밤 공개방송", true},
    {At(24, 30), "LK111", "한밤의 음악편지", false},
    {At(26, 0), "LK112", "다시 듣는 라크", false},
};

constexpr Slot kLarkWeekend[] = {
    {At(5, 0), "LK101", "새벽 클래식", false},
    {At(7, 0), "LK151", "주말 아침 라크", true},
    {At(9, 0), "LK152", "주말 가요 대행진", false},
    {At(12, 0), "LK104", "정오의 가요", false},
    {At(14, 0), "LK153", "라크 주말 뉴스", false},
    {At(15, 0), "LK154", "영화 음악 산책", false},
    {At(18, 0), "LK155", "주말 저녁 콘서트", false},
    {At(22, 0), "LK110", "별밤 공개방송", true},
    {At(24, 30), "LK111", "한밤의 음악편지", false},
    {At(26, 0), "LK112", "다시 듣는 라크", false},
};

constexpr Slot kPulse[] = {
    {At(5, 0), "PS201", "펄스 뉴스", false},
    {At(7, 0), "PS202", "출근길 펄스", false},
    {At(9, 0), "PS203", "음악 캠프", false},
    {At(12, 0), "PS204", "점심엔 펄스", false},
    {At(14, 0), "PS205", "펄스 팝스", false},
    {At(16, 0), "PS206", "드라이브 펄스", false},
    {At(18, 0), "PS207", "보이는 라디오 저녁 스튜디오", true},
    {At(20, 0), "PS208", "펄스 저녁 뉴스", false},
    {At(21, 0), "PS209", "인디 음악 여행", false},
    {At(22, 0), "PS210", "심야 펄스", false},
    {At(25, 0), "PS211", "새벽 감성 플레이리스트", false},
};

constexpr Slot kTv[] = {
    {At(5, 0), "TV301", "OBK 모닝 와이드", false},
    {At(12, 0), "TV302", "공개방송 다시보기", false},
    {At(18, 0), "TV303", "보이는 라디오 생중계", true},
    {At(20, 0), "TV304", "별밤 공개방송 다시보기", false},
};

constexpr Slot kZizarede[] = {
    {At(5, 0), "ZR401", "지자레데 모닝", false},
    {At(12, 0), "ZR402", "지자레데 뮤직 라이브", true},
    {At(14, 0), "ZR403", "지자레데 오후", false},
    {At(22, 0), "ZR404", "지자레데 심야", false},
};

struct ChannelGrid {
    std::string_view channel;
    std::span<const Slot> weekday;
    std::span<const Slot> weekend;
};

// A channel without a separate weekend grid passes the same table twice.
constexpr ChannelGrid kGrids[] = {
    {"LarkFM", kLarkWeekday, kLarkWeekend},
    {"PulseFM", kPulse, kPulse},
    {"OBKTV", kTv, kTv},
    {"ZIZArede", kZizarede, kZizarede},
};

// Linear search by name. An unknown channel gives nullptr, which every public entry turns into an
// empty result.
const ChannelGrid* GridOf(std::string_view channel)
{
    const auto found = std::find_if(std::begin(kGrids), std::end(kGrids),
                                    [channel](const ChannelGrid& grid) { return grid.channel == channel; });
    return found == std::end(kGrids) ? nullptr : &*found;
}

// Reads the first eight characters as YYYYMMDD; std::stoi throws on text that is not a number.
bool IsWeekend(const std::string& date)
{
    const auto number = [&date](std::size_t at, std::size_t count) { return std::stoi(date.substr(at, count)); };
    const std::chrono::year_month_day day {std::chrono::year(number(0, 4)),
                                           std::chrono::month(static_cast<unsigned>(number(4, 2))),
                                           std::chrono::day(static_cast<unsigned>(number(6, 2)))};
    // Converting through sys_days gives the day of the week for a proleptic Gregorian date.
    const std::chrono::weekday weekday {std::chrono::sys_days(day)};
    return weekday == std::chrono::Saturday || weekday == std::chrono::Sunday;
}

void AddDay(std::vector<ProgrammeGrid::Airing>& airings, const ChannelGrid& grid, const CivilStamp& midnight)
{
    const std::span<const Slot> slots = IsWeekend(midnight.Date()) ? grid.weekend : grid.weekday;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        // The last programme runs into the next broadcast day, which every grid begins at the same hour.
        const int endMinute = i + 1 < slots.size() ? slots[i + 1].startMinute : 24 * 60 + kDayStart;
        airings.push_back({&slots[i], midnight.Plus(std::chrono::minutes(slots[i].startMinute)),
                           midnight.Plus(std::chrono::minutes(endMinute))});
    }
}

// Midnight of the calendar day on which the broadcast day holding "now" began.
CivilStamp BroadcastMidnight(std::string_view now)
{
    // Subtracting 300 minutes moves 02:00 on one day back to 21:00 the day before, so an
    // early-morning "now" takes the previous broadcast date.
    const std::string broadcastDate = CivilStamp::FromStamp(now).Plus(-std::chrono::minutes(kDayStart)).Date();
    // Appending six zeros turns the date into its midnight stamp.
    return CivilStamp::FromStamp(broadcastDate + "000000");
}

}  // namespace

std::span<const Slot> ProgrammeGrid::Weekday(std::string_view channel)
{
    const ChannelGrid* grid = GridOf(channel);
    return grid ? grid->weekday : std::span<const Slot>();
}

std::span<const Slot> ProgrammeGrid::Weekend(std::string_view channel)
{
    const ChannelGrid* grid = GridOf(channel);
    return grid ? grid->weekend : std::span<const Slot>();
}

std::vector<const Slot*> ProgrammeGrid::Programmes(std::string_view channel)
{
    std::vector<const Slot*> programmes;
    // Weekday slots come first, so a programme in both tables keeps its weekday slot. Ids compare
    // by content, because the two tables hold separate strings.
    for (const std::span<const Slot> day : {Weekday(channel), Weekend(channel)}) {
        for (const Slot& slot : day) {
            const bool known = std::any_of(programmes.begin(), programmes.end(), [&slot](const Slot* listed) {
                return std::string_view(listed->id) == slot.id;
            });
            if (!known) {
                programmes.push_back(&slot);
            }
        }
    }
    return programmes;
}

std::vector<ProgrammeGrid::Airing> ProgrammeGrid::Week(std::string_view channel, std::string_view now)
{
    std::vector<Airing> airings;
    const ChannelGrid* grid = GridOf(channel);
    if (grid == nullptr) {
        return airings;
    }
    const CivilStamp today = BroadcastMidnight(now);
    // Starting one broadcast day back lets Of find a programme's last airing from the day before.
    // Because each day ends where the next begins, the eight days join without a gap.
    for (int day = -1; day <= 6; ++day) {
        AddDay(airings, *grid, today.Plus(std::chrono::days(day)));
    }
    return airings;
}

std::vector<ProgrammeGrid::Airing> ProgrammeGrid::Day(std::string_view channel, std::string_view now)
{
    std::vector<Airing> airings;
    if (const ChannelGrid* grid = GridOf(channel)) {
        AddDay(airings, *grid, BroadcastMidnight(now));
    }
    return airings;
}

std::string_view ProgrammeGrid::Title(std::string_view id)
{
    // Searches in kChannels order and returns the first match.
    for (const char* channel : kChannels) {
        for (const Slot* slot : Programmes(channel)) {
            if (slot->id == id) {
                return slot->title;
            }
        }
    }
    return {};
}

std::string ProgrammeGrid::RoomKey(std::string_view id)
{
    // "LK102" gives "MTLK102".
    return "MT" + std::string(id);
}

std::string ProgrammeGrid::BoardMenuId(std::string_view id)
{
    return "BD" + std::string(id);
}

}  // namespace obk
