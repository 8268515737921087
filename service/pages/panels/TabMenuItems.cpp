/*
 * Defines the side panel's five tabs as one fixed table and builds the links that name them.
 * Playlist and Chat pick table rows by position, and MenuId derives each tab's text id from its
 * numeric id. The link builders branch on the tab's kind, so web link tabs get page addresses and
 * the other tabs get app tab links.
 */
#include "service/pages/panels/TabMenuItems.h"

#include <string_view>

#include "service/pages/panels/AppLink.h"

namespace obk {

namespace {

// Playlist and Chat use rows 0 and 2, and MenuId uses the ids, so reordering or renumbering rows
// changes both.
constexpr TabMenuItems::Item kItems[] = {
    {5501, "선곡표", "mutable", "playlist"},
    {5502, "게시판", "mutable", "board"},
    {5503, "초원톡", "meadow", ""},
    {5504, "쪽지", "weblink", "/tab/memo.html"},
    {5505, "선물", "weblink", "/tab/gift.html"},
};

bool IsWebLink(const TabMenuItems::Item& item)
{
    return std::string_view(item.kind) == "weblink";
}

}  // namespace

std::span<const TabMenuItems::Item> TabMenuItems::All()
{
    return kItems;
}

const TabMenuItems::Item& TabMenuItems::Playlist()
{
    return kItems[0];
}

const TabMenuItems::Item& TabMenuItems::Chat()
{
    return kItems[2];
}

std::string TabMenuItems::MenuId(const Item& item)
{
    // For id 5504, place is 5504 - 5501 + 1 = 4, giving "ID_T_Menu04". Places of 10 and up get no
    // leading zero.
    const int place = item.id - kFirstId + 1;
    return "ID_T_Menu" + std::string(place < 10 ? "0" : "") + std::to_string(place);
}

std::string TabMenuItems::ListLink(const Item& item, const ServiceAddresses& addresses)
{
    // A web link tab is listed by its plain page address, while the others use their tab link.
    return IsWebLink(item) ? addresses.Http(item.target) : TabLink(item, addresses);
}

std::string TabMenuItems::TabLink(const Item& item, const ServiceAddresses& addresses)
{
    if (IsWebLink(item)) {
        return WebLink(item, addresses.Http(item.target));
    }
    const std::string_view view = item.target;
    // The chat tab's empty target adds no view parameter, while the playlist tab adds
    // "view=playlist".
    return AppLink::Tab(item.kind, MenuId(item), view.empty() ? std::string() : "view=" + std::string(view));
}

std::string TabMenuItems::WebLink(const Item& item, std::string_view address)
{
    return AppLink::Tab("weblink", MenuId(item), address);
}

}  // namespace obk
