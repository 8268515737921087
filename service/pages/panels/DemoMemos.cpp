/*
 * Holds three fixed memos, ordered by ascending age so the newest comes first, and lets callers
 * list them or look one up by id.
 */
#include "service/pages/panels/DemoMemos.h"

namespace obk {

namespace {

using namespace std::chrono_literals;

constexpr DemoMemos::Memo kMemos[] = {
    {1, "dj_LK102", "라크 모닝 DJ", "LK102", 35min, "사연 소개 안내",
     "보내 주신 사연을 내일 아침 라크 모닝에서 소개해 드릴게요. 꼭 들어 주세요!"},
    {2, "obkadmin", "코뿔소 운영자", "", 180min, "봄맞이 키위 두 배 이벤트",
     "3월 한 달 동안 친구에게 선물한 키위만큼 한 번 더 드립니다. 많이 참여해 주세요."},
    {3, "starlight", "별빛청취자", "PS207", 1560min, "보이는 라디오 같이 봐요",
     "오늘 저녁 6시 보이는 라디오 같이 봐요. 초원톡에서 만나요!"},
};

}  // namespace

std::span<const DemoMemos::Memo> DemoMemos::All()
{
    return kMemos;
}

const DemoMemos::Memo* DemoMemos::Find(int id)
{
    // A linear scan; any id other than 1, 2 or 3 gives null.
    for (const Memo& memo : kMemos) {
        if (memo.id == id) {
            return &memo;
        }
    }
    return nullptr;
}

}  // namespace obk
