/*
 * Keeps the thirty tab menu items in a vector indexed by id minus kFirstId, so a lookup by id is
 * direct. The constructor builds bare items that carry names only. Each fetch starts again from
 * such a bare set and fills in titles and links from the service's lines, so an item missing from
 * the new list loses its old title and link. Items with a link are offered, and those become the
 * names the tab menu schedule matches against.
 */
#include "program/Tonlet/service/TabMenuItems.h"

#include <cstdio>

#include "Lib/util/TextCase.h"
#include "Lib/util/Util.h"
#include "program/Tonlet/core/Globals.h"
#include "program/Tonlet/service/AnswerLines.h"
#include "program/Tonlet/service/AnswerText.h"
#include "program/Tonlet/service/ServiceDescriptor.h"

namespace {

constexpr int kFields = 3;

std::string MenuName(int id)
{
    char name[16] = {};
    // Example: id 5501 gives "ID_T_Menu01", and id 5530 gives "ID_T_Menu30".
    std::snprintf(name, sizeof name, "ID_T_Menu%02d", id - TabMenuItems::kFirstId + 1);
    return name;
}

}  // namespace

TabMenuItems::TabMenuItems()
{
    for (int id = kFirstId; id <= kLastId; ++id) {
        m_items.push_back({id, MenuName(id), {}, {}});
    }
}

bool TabMenuItems::FetchTabMenuList(platform::HttpSession* session)
{
    // A fresh default set rather than a copy of m_items, so a fetched list replaces the items
    // instead of merging into them.
    std::vector<Item> items = TabMenuItems().m_items;
    const bool read = FetchAnswerLines(session, g_descriptor.Get("tabmenuurl"), nullptr, false,
                                       [&items](const std::string& line) {
                                           std::vector<std::string> fields;
                                           // Lines with fewer than three fields are skipped.
                                           if (SplitFields(line, fields, kFields) < kFields) {
                                               return;
                                           }
                                           // An id outside 5501 to 5530 names no item. When an id
                                           // repeats, the later line's title and link win.
                                           const int id = util::ParseLeadingInt(fields[0]);
                                           if (id < kFirstId || id > kLastId) {
                                               return;
                                           }
                                           Item& item = items[static_cast<std::size_t>(id - kFirstId)];
                                           item.title = fields[1];
                                           item.link = fields[2];
                                       });
    // On failure the partly filled copy is dropped, and the items stay as they were.
    if (!read) {
        return false;
    }
    m_items = std::move(items);
    return true;
}

const TabMenuItems::Item* TabMenuItems::Find(int id) const
{
    return id < kFirstId || id > kLastId ? nullptr : &m_items[static_cast<std::size_t>(id - kFirstId)];
}

std::optional<int> TabMenuItems::IdOf(const std::string& menuId) const
{
    for (const Item& item : m_items) {
        // Matches the menu name ignoring case, or the id as exact decimal text, e.g. "id_t_menu02"
        // or "5502".
        if (util::EqualsNoCase(item.name, menuId) || std::to_string(item.id) == menuId) {
            return item.id;
        }
    }
    return std::nullopt;
}

std::vector<const TabMenuItems::Item*> TabMenuItems::Offered() const
{
    std::vector<const Item*> offered;
    for (const Item& item : m_items) {
        if (!item.link.empty()) {
            offered.push_back(&item);
        }
    }
    return offered;
}

std::vector<TabMenuSchedule::TabItem> TabMenuItems::ScheduleNames() const
{
    std::vector<TabMenuSchedule::TabItem> names;
    // Each name is a string_view into a title held in m_items, so it stays valid only until the
    // items are next replaced.
    for (const Item* item : Offered()) {
        names.push_back({item->title, item->id});
    }
    return names;
}
