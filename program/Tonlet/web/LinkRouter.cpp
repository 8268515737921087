/*
 * Holds the link table and matches addresses against it. Match walks the rows in order with a
 * case-ignoring prefix test, stops at the first hit, and then cuts out the link's parameters.
 * Table exposes the same rows so other code can look up a message's prefix, and IsSentAtOnce names
 * the one message that is sent rather than posted.
 */
#include "program/Tonlet/web/LinkRouter.h"

#include "Lib/util/TextCase.h"

namespace {

// The order is the contract: a longer link is listed before the shorter one it starts with
// ("friend/selected" before "friend/sel", "mykiwi/used" before "mykiwi/use").
constexpr LinkRouter::Row kRows[] = {
    {"app://mymsg/goto/new", 0x80A4},
    {"app://mymsg/goto/recv", 0x80A5},
    {"app://mymsg/goto/sent", 0x80A6},
    {"app://mymsg/write", 0x80A0},
    {"app://mymsg/read", 0x80A1},
    {"app://mymsg/sread", 0x80A7},
    {"app://mymsg/reply", 0x80A2},
    {"app://mymsg/del", 0x80A3},
    {"app://mypgm/list", 0x80AB},
    {"app://mypgm/reg", 0x80AC},
    {"app://mypgm/del", 0x80AD},
    {"app://friend/selected", 0x80B4},
    {"app://friend/list", 0x80AE},
    {"app://friend/add", 0x80AF},
    {"app://friend/req", 0x80B0},
    {"app://friend/del", 0x80B1},
    {"app://friend/inv", 0x80B2},
    {"app://friend/sel", 0x80B3},
    {"app://mykiwi/used", 0x80B9},
    {"app://mykiwi/charged", 0x80BA},
    {"app://mykiwi/gift", 0x80BB},
    {"app://mykiwi/give", 0x80BC},
    {"app://mykiwi/mall", 0x80BD},
    {"app://mykiwi/use", 0x80BE},
    {"app://mykiwi/goto/used", 0x80BF},
    {"app://mykiwi/goto/gift", 0x80C0},
    {"app://mykiwi/exchangef", 0x80C2},
    {"app://mykiwi/exchangeg", 0x80C3},
    {"app://viewer/pulsefm", 0x8092},
    {"app://viewer/larkfm", 0x8091},
    {"app://viewer/normal", 0x808F},
    {"app://viewer/mini", 0x808E},
    {"app://content/aod", 0x8094},
    {"app://content/vod", 0x8095},
    {"app://agreement/yes", 0x809B},
    {"javascript:addFriend", 0x80CE},
    {"javascript:sendKiwi", 0x80CF},
    {"javascript:sendMemo", 0x80D0},
    {"javascript:makeDumb", 0x80D6},
    {"javascript:makeAllDumb", 0x80D7},
    {"javascript:sendChatMsg", 0x80DC},
    {"app://playstart/", 0x807C},
    {"app://playstop/", 0x8082},
    {"app://sizeFull/", 0x806F},
    {"app://close/", 0x820B},
    {"app://ok", 0x809A},
    {"app://popup", 0x809C},
    {"app://tab/mutable/", 0x8104},
    {"app://tab/meadow/", 0x8105},
    {"app://tab/weblink/", 0x8106},
    {"app://palaverreg/ok", 0x8109},
    {"app://palaverreg/cancel", 0x810A},
    {"app://", 0},
};

constexpr std::uint32_t kMsgOk = 0x809A;

}  // namespace

std::span<const LinkRouter::Row> LinkRouter::Table()
{
    return kRows;
}

LinkRouter::Route LinkRouter::Match(const std::string& address)
{
    for (const Row& row : kRows) {
        if (!util::StartsWithNoCase(address, row.prefix)) {
            continue;
        }
        Route route{&row, {}};
        if (row.message == 0) {
            return route;
        }
        // A chat request keeps the whole address, call text included, as its parameters.
        if (util::StartsWithNoCase(address, "javascript:")) {
            route.parameters = address;
        } else if (const std::size_t question = address.find('?'); question != std::string::npos) {
            // Only the text after the first '?' is kept; a link without '?' has empty parameters.
            route.parameters = address.substr(question + 1);
        }
        return route;
    }
    // No prefix matched: an empty Route, which means not a link.
    return {};
}

bool LinkRouter::IsSentAtOnce(std::uint32_t message)
{
    return message == kMsgOk;
}
