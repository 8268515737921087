#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

class WordList;

// What a chat line, a memo or a board post must pass before it leaves the program, each kind in its own order,
// and the text its window shows for a refusal. A refusal changes nothing: the window keeps its gate and its text.
// Every text is CP949.
class PublishChecks {
public:
    struct Refusal {
        enum class Check { Seat, Empty, Gate, Repeat, Word, Markup, Receiver, Programme };

        Check check;
        std::string text;  // for the message box

        bool operator==(const Refusal&) const = default;
    };

    struct ChatLine {
        bool seated = false;       // the listener has a seat in a room
        std::string_view markup;   // as the input page sends it
        std::string_view plain;    // the same line as plain text
        bool gateOpen = true;      // the last line went out long enough ago
        std::string_view lastSent; // the markup of the last line sent
    };
    // Markup is welcome in a chat line; the words are looked for in its plain text, with the chat's list.
    static std::optional<Refusal> CheckChatLine(const ChatLine& line, const WordList& chatWords);

    static std::optional<Refusal> CheckMemo(std::string_view receiver, std::string_view content,
                                            const WordList& generalWords);

    struct BoardPost {
        bool gateOpen = true;  // the program's last post went out long enough ago
        std::string_view content;
        // The texts the box shows by itself (its hint, its status); the box holding one of them holds no post.
        std::span<const std::string> boxTexts;
        bool programmeSelected = false;
    };
    static std::optional<Refusal> CheckBoardPost(const BoardPost& post, const WordList& generalWords);

    // How long the board stays closed after a post, from the descriptor's "blockwritemilli"; none when it does not
    // close (0, a negative or a non-numeric value).
    static std::optional<std::uint32_t> BoardPostGateMs();
};
