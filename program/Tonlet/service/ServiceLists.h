#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"
#include "program/Tonlet/service/WordList.h"

// The chat's lists and the listener's programmes as the service gives them: each fetch replaces its list, and a
// list that cannot be read stays as it was (the fetch answers false).
class ServiceLists {
public:
    // A chat room of a radio channel: the section it was listed under and its first five fields (room key, name,
    // forbidden-word list address, server address, port).
    struct ChatChannel {
        std::string section;
        std::array<std::string, 5> fields;

        bool operator==(const ChatChannel&) const = default;
    };
    struct MyProgram {
        std::string key;
        std::string name;

        bool operator==(const MyProgram&) const = default;
    };
    struct HeadCount {
        std::string key;
        std::string count;
        std::string third;

        bool operator==(const HeadCount&) const = default;
    };

    // Sections "[LarkFM]" and "[PulseFM]", each a "count=N" line and then N lines of rooms.
    bool FetchChatChannels(platform::HttpSession* session);
    // The general list of words that may not be published, from the descriptor; the chat goes by a copy of it
    // until a room names a list of its own. A list that cannot be read stays as it was.
    bool FetchForbiddenWords(platform::HttpSession* session);
    // The chat's list on entering a room: the room's own list, fetched only when its address is not the one the
    // chat's list came from (ignoring case), or for a room without one the general list again, so one room's
    // words never follow the listener into another room. A room list that cannot be read leaves the chat's list
    // empty: false then.
    bool LoadRoomWordList(platform::HttpSession* session, const std::string& address);
    void ResetChatToGeneral() { m_chatWords = m_generalWords; }
    // "<room key>;<unused>;<n>;<id 1>;...;<id n>"
    bool FetchChatAdmins(platform::HttpSession* session);
    // The listener's own programmes, "<key>;<name>".
    bool FetchMyPrograms(platform::HttpSession* session);
    // "<key>;<count>;<third>"
    bool FetchHeadCounts(platform::HttpSession* session);

    // The rooms of "LarkFM" or "PulseFM" (ignoring case); none for another channel.
    const std::vector<ChatChannel>& ChatChannels(std::string_view radioChannel) const;
    // The general list checks memos and board posts, the chat's list the chat lines.
    const WordList& GeneralWords() const { return m_generalWords; }
    const WordList& ChatWords() const { return m_chatWords; }
    const std::vector<std::string>& ForbiddenWords() const { return m_generalWords.Words(); }
    // The address the chat's list came from.
    const std::string& ForbiddenWordsAddress() const { return m_chatWords.Source(); }
    // Each entry the fields of one line, at least four.
    const std::vector<std::vector<std::string>>& ChatAdmins() const { return m_chatAdmins; }
    const std::vector<MyProgram>& MyPrograms() const { return m_myPrograms; }
    const std::vector<HeadCount>& HeadCounts() const { return m_headCounts; }

private:
    std::array<std::vector<ChatChannel>, 2> m_chatChannels;  // LarkFM, PulseFM
    WordList m_generalWords;
    WordList m_chatWords;
    std::vector<std::vector<std::string>> m_chatAdmins;
    std::vector<MyProgram> m_myPrograms;
    std::vector<HeadCount> m_headCounts;
};
