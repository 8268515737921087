/*
 * Downloads the service's lists: chat rooms per radio channel, forbidden words, chat admins, the
 * listener's programmes and chat head counts. The field lists and the room tables are built into
 * fresh containers and move into the members only when FetchAnswerLines reports success, so a
 * failed fetch keeps the previous copy. The room answer counts its rows under section headers, so
 * it needs the small state machine ChatChannelReader.
 */
#include "program/Tonlet/service/ServiceLists.h"

#include <algorithm>
#include <optional>

#include "Lib/util/Util.h"
#include "program/Tonlet/core/FormEncode.h"
#include "program/Tonlet/core/Globals.h"
#include "program/Tonlet/service/AnswerLines.h"
#include "program/Tonlet/service/AnswerText.h"
#include "program/Tonlet/service/ServiceDescriptor.h"
#include "program/Tonlet/service/SessionQuery.h"

namespace {

// The position of a channel is its slot in the room tables, both in ChatChannelReader and in
// ChatChannels.
constexpr std::string_view kRadioChannels[] = {"LarkFM", "PulseFM"};
// A room list is read line by line whatever count it announces, so a count is no allocation; the cap only ends a
// section whose count is absurd.
constexpr int kMaxRooms = 1000;
constexpr int kMaxLineFields = 512;

std::optional<std::size_t> RadioChannelIndex(std::string_view name)
{
    for (std::size_t i = 0; i < std::size(kRadioChannels); ++i) {
        if (util::EqualsNoCase(kRadioChannels[i], name)) {
            return i;
        }
    }
    return std::nullopt;
}

// Reads a list of lines with at least minFields fields into a new list; the list replaces the old one only when
// the whole answer was read.
template <typename Item, typename MakeItem>
bool FetchFieldList(platform::HttpSession* session, const std::string& url, int minFields, int maxFields,
                    std::vector<Item>& list, MakeItem makeItem)
{
    std::vector<Item> items;
    const bool read = FetchAnswerLines(session, url, nullptr, true, [&](const std::string& line) {
        std::vector<std::string> fields;
        // Lines with fewer than minFields fields are skipped. maxFields is passed to SplitFields
        // as its cap.
        if (SplitFields(line, fields, maxFields) >= minFields) {
            items.push_back(makeItem(std::move(fields)));
        }
    });
    if (read) {
        list = std::move(items);
    }
    return read;
}

// Builds the room tables of a chat channel answer one line at a time.
class ChatChannelReader {
public:
    void Read(const std::string& line)
    {
        std::string section;
        if (GetSectionName(line, section) == 1) {
            m_section = section;
            // A section that is no radio channel clears the table, so its rows are skipped until
            // the next known section. A new section also zeroes the remaining count, so its rows
            // need a count line of their own.
            m_table = RadioChannelIndex(section);
            m_linesLeft = 0;
            return;
        }
        if (!m_table) {
            return;
        }
        if (line.starts_with("count=")) {
            // The count is clamped to 0..kMaxRooms, so "count=-3" takes no rows and "count=5000"
            // takes at most 1000. Clearing the table means a second count line for the same
            // channel replaces its rooms.
            m_linesLeft = std::clamp(util::ParseLeadingInt(std::string_view(line).substr(6)), 0, kMaxRooms);
            m_tables[*m_table].clear();
            return;
        }
        if (m_linesLeft == 0) {
            return;
        }
        // A line uses up one of the count even when it has too few fields. After "count=2", a
        // third room line is ignored.
        --m_linesLeft;
        std::vector<std::string> fields;
        if (SplitFields(line, fields, 5) > 4) {
            ServiceLists::ChatChannel room{m_section, {}};
            std::move(fields.begin(), fields.end(), room.fields.begin());
            m_tables[*m_table].push_back(std::move(room));
        }
    }

    std::array<std::vector<ServiceLists::ChatChannel>, 2> Take() { return std::move(m_tables); }

private:
    std::array<std::vector<ServiceLists::ChatChannel>, 2> m_tables;
    std::string m_section;
    std::optional<std::size_t> m_table;
    int m_linesLeft = 0;
};

}  // namespace

bool ServiceLists::FetchChatChannels(platform::HttpSession* session)
{
    ChatChannelReader reader;
    const bool read = FetchAnswerLines(session, g_descriptor.Get("mtalk.channelurl"), nullptr, true,
                                       [&reader](const std::string& line) { reader.Read(line); });
    if (read) {
        m_chatChannels = reader.Take();
    }
    return read;
}

bool ServiceLists::FetchForbiddenWords(platform::HttpSession* session)
{
    WordList words;
    if (!words.Load(session, g_descriptor.Get("mymsg.blackwordlisturl"))) {
        return false;
    }
    // The words are copied before the move, so the general list and the chat list start from the
    // same words.
    m_generalWords = words;
    m_chatWords = std::move(words);
    return true;
}

bool ServiceLists::LoadRoomWordList(platform::HttpSession* session, const std::string& address)
{
    // An empty address sends the chat back to the general words. An address equal to the loaded
    // one, ignoring case, loads nothing again.
    if (address.empty()) {
        ResetChatToGeneral();
        return true;
    }
    if (util::EqualsNoCase(address, m_chatWords.Source())) {
        return true;
    }
    return m_chatWords.Load(session, address);
}

bool ServiceLists::FetchChatAdmins(platform::HttpSession* session)
{
    return FetchFieldList(session, g_descriptor.Get("mtalk.adminlisturl"), 4, kMaxLineFields, m_chatAdmins,
                          [](std::vector<std::string> fields) { return fields; });
}

bool ServiceLists::FetchMyPrograms(platform::HttpSession* session)
{
    const std::string& address = g_descriptor.Get("myvelo.mypgmlisturl");
    // The listener's id is form-encoded into the query, and the session part is appended for the
    // bare list address. The result of AppendSessionQuery is not checked here.
    std::string url = address + "?userid=" + FormEncode(g_userId) + "&";
    AppendSessionQuery(url, address);
    return FetchFieldList(session, url, 2, 2, m_myPrograms, [](std::vector<std::string> fields) {
        return MyProgram{std::move(fields[0]), std::move(fields[1])};
    });
}

bool ServiceLists::FetchHeadCounts(platform::HttpSession* session)
{
    return FetchFieldList(session, g_descriptor.Get("mtalk.mancounturl"), 3, 3, m_headCounts,
                          [](std::vector<std::string> fields) {
                              return HeadCount{std::move(fields[0]), std::move(fields[1]), std::move(fields[2])};
                          });
}

const std::vector<ServiceLists::ChatChannel>& ServiceLists::ChatChannels(std::string_view radioChannel) const
{
    // An unknown radio channel gets one shared empty list.
    static const std::vector<ChatChannel> kNone;
    const auto index = RadioChannelIndex(radioChannel);
    return index ? m_chatChannels[*index] : kNone;
}
