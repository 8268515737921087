#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"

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
    // One word a line, from the descriptor's list or a room's own list.
    bool FetchForbiddenWords(platform::HttpSession* session);
    bool FetchForbiddenWordsFrom(platform::HttpSession* session, const std::string& address);
    // "<room key>;<unused>;<n>;<id 1>;...;<id n>"
    bool FetchChatAdmins(platform::HttpSession* session);
    // The listener's own programmes, "<key>;<name>".
    bool FetchMyPrograms(platform::HttpSession* session);
    // "<key>;<count>;<third>"
    bool FetchHeadCounts(platform::HttpSession* session);

    // The rooms of "LarkFM" or "PulseFM" (ignoring case); none for another channel.
    const std::vector<ChatChannel>& ChatChannels(std::string_view radioChannel) const;
    const std::vector<std::string>& ForbiddenWords() const { return m_forbiddenWords; }
    // The address the forbidden words came from.
    const std::string& ForbiddenWordsAddress() const { return m_forbiddenWordsAddress; }
    // Each entry the fields of one line, at least four.
    const std::vector<std::vector<std::string>>& ChatAdmins() const { return m_chatAdmins; }
    const std::vector<MyProgram>& MyPrograms() const { return m_myPrograms; }
    const std::vector<HeadCount>& HeadCounts() const { return m_headCounts; }

private:
    std::array<std::vector<ChatChannel>, 2> m_chatChannels;  // LarkFM, PulseFM
    std::vector<std::string> m_forbiddenWords;
    std::string m_forbiddenWordsAddress;
    std::vector<std::vector<std::string>> m_chatAdmins;
    std::vector<MyProgram> m_myPrograms;
    std::vector<HeadCount> m_headCounts;
};
