/*
 * Generates a programme's playlist and listener posts from fixed catalogues, picking entries by a
 * seed hashed from the programme id and a date. Every call for the same programme and day
 * therefore returns the same content. Playlist places songs at fixed spacing from the airing's
 * start until its end; Posts goes back from now at fixed spacing.
 */
#include "service/pages/panels/ProgrammeContent.h"

#include <cstdint>
#include <iterator>

namespace obk {

namespace {

using namespace std::chrono_literals;

struct CatalogueSong {
    const char* title;
    const char* artist;
};

// Made-up songs by made-up artists: the stand-in plays nobody's records.
constexpr CatalogueSong kSongs[] = {
    {"봄날의 정류장", "하늘빛 밴드"},     {"새벽 세 시의 편지", "윤서아"},  {"바람이 머무는 곳", "초록우산"},
    {"너의 계절", "이도현"},              {"라디오를 켜면", "별헤는 밤"},   {"골목길 산책", "김하람"},
    {"푸른 신호등", "스텔라 블루"},       {"달빛 세레나데", "한결 트리오"}, {"첫눈이 오면", "민지우"},
    {"여름의 끝자락", "파도소리"},        {"작은 우산", "서은재"},          {"오래된 레코드", "모래시계"},
    {"우리의 주말", "노을빛 소년"},       {"창가의 고양이", "최다온"},      {"은하수 열차", "코스모스 오케스트라"},
    {"기억의 서랍", "정하윤"},            {"퇴근길 노래", "도시의 새벽"},   {"따뜻한 커피 한 잔", "박소율"},
    {"해변의 편지", "물결 밴드"},         {"별빛 정원", "윤하늘"},          {"다시 봄", "강이안"},
    {"안녕, 나의 도시", "회색 고래"},     {"느린 우체국", "송유나"},        {"주황색 가로등", "밤산책"},
};

// Eight nicknames; Posts picks one with the same index that picks the text.
constexpr const char* kNicks[] = {
    "별빛청취자", "출근길토끼", "라디오덕후", "봄비소녀", "야근요정", "초원의사자", "커피한잔", "느린달팽이",
};

// "%s" stands for the programme's title.
constexpr const char* kPostTexts[] = {
    "오늘도 %s 들으면서 하루를 시작해요!",
    "%s 덕분에 하루가 즐거워요.",
    "신청곡 부탁드려요. 봄날의 정류장 듣고 싶어요.",
    "비 오는 날엔 역시 라디오죠.",
    "DJ님 목소리 오늘 따라 더 좋네요~",
    "처음 글 남겨요. 매일 챙겨 듣고 있어요.",
    "%s 선곡은 늘 최고예요!",
    "오늘 생일인데 축하해 주세요 ^^",
    "야근 중인데 큰 힘이 됩니다.",
    "지난주 공개방송 다녀왔어요. 또 가고 싶어요!",
};

// With kFirstSong, a 60-minute airing gets songs at 4, 16, 28, 40 and 52 minutes; the next at 64
// falls past the end.
constexpr auto kSongSpacing = 12min;
constexpr auto kFirstSong = 4min;
// Post i is dated (i+1) times this before now: 13, 26 and 39 minutes ago.
constexpr auto kPostSpacing = 13min;
// Coprime to the catalogues' sizes, so that the picks of one day never repeat before a catalogue is used up.
constexpr std::size_t kSongStride = 7;
constexpr std::size_t kPostStride = 3;

// FNV-1a: the same seed for the same text on every machine.
std::uint32_t Seed(std::string_view text)
{
    std::uint32_t hash = 2166136261u;
    for (const char c : text) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    return hash;
}

std::string WithTitle(const char* text, std::string_view title)
{
    std::string written = text;
    // Only the first "%s" is replaced; texts without one are returned unchanged.
    if (const std::size_t at = written.find("%s"); at != std::string::npos) {
        written.replace(at, 2, title);
    }
    return written;
}

}  // namespace

std::vector<ProgrammeContent::Song> ProgrammeContent::Playlist(const ProgrammeGrid::Airing& airing)
{
    std::vector<Song> songs;
    // The airing's start date is part of the seed, so the order changes from day to day but not
    // within a day.
    const std::uint32_t seed = Seed(std::string(airing.slot->id) + airing.start.Date());
    const std::string end = airing.end.Stamp();
    for (std::size_t i = 0; i < std::size(kSongs); ++i) {
        const CivilStamp at = airing.start.Plus(kFirstSong + static_cast<int>(i) * kSongSpacing);
        // The list ends at the first song that would start at or after the end, and never exceeds
        // the 24 catalogue songs.
        if (at.Stamp() >= end) {
            break;
        }
        // If the seed modulo 24 is 5, the picks are songs 5, 12 and 19, then 26 mod 24 = 2.
        const CatalogueSong& song = kSongs[(seed + i * kSongStride) % std::size(kSongs)];
        songs.push_back({at, song.title, song.artist});
    }
    return songs;
}

std::vector<ProgrammeContent::Post> ProgrammeContent::Posts(const ProgrammeGrid::Slot& programme,
                                                          const CivilStamp& now, std::size_t count)
{
    std::vector<Post> posts;
    const std::uint32_t seed = Seed(std::string(programme.id) + now.Date());
    // At most as many posts as there are texts, ten, whatever count asks for.
    for (std::size_t i = 0; i < count && i < std::size(kPostTexts); ++i) {
        const std::size_t pick = seed + i * kPostStride;
        posts.push_back({now.Plus(-kPostSpacing * static_cast<int>(i + 1)), kNicks[pick % std::size(kNicks)],
                         WithTitle(kPostTexts[pick % std::size(kPostTexts)], programme.title)});
    }
    return posts;
}

}  // namespace obk
