/*
 * Checks a chat line, a memo or a board post before it is sent. The first check that fails becomes
 * a Refusal that holds the check kind and the text for the message box. Each function tests in a
 * fixed order and returns at the first failure, so an input that fails two tests reports only the
 * earlier one. Nullopt means the input may go out. The board's closing period comes from the
 * service descriptor.
 */
#include "program/Tonlet/service/PublishChecks.h"

#include <algorithm>

#include "Lib/util/Util.h"
#include "program/Tonlet/core/Globals.h"
#include "program/Tonlet/core/Texts.h"
#include "program/Tonlet/service/ServiceDescriptor.h"
#include "program/Tonlet/service/WordList.h"

namespace {

using Refusal = PublishChecks::Refusal;
using Check = Refusal::Check;

Refusal Refuse(Check check, const util::Cp949Literal& text)
{
    return Refusal{check, text.Get()};
}

// A post counts as empty when it has no text, only a line break, or exactly one of the texts the
// box shows by itself, such as its hint.
bool HoldsNoPost(const PublishChecks::BoardPost& post)
{
    if (post.content.empty() || post.content == "\r\n" || post.content == "\n") {
        return true;
    }
    return std::ranges::find(post.boxTexts, post.content) != post.boxTexts.end();
}

}  // namespace

std::optional<Refusal> PublishChecks::CheckChatLine(const ChatLine& line, const WordList& chatWords)
{
    // Seat comes first: a listener outside a room gets the seat text even for an empty or repeated
    // line.
    if (!line.seated) {
        return Refuse(Check::Seat, texts::kChatEnterFirst);
    }
    if (line.markup.empty()) {
        return Refuse(Check::Empty, texts::kChatLineEmpty);
    }
    if (!line.gateOpen) {
        return Refuse(Check::Gate, texts::kChatTooFast);
    }
    // The comparison is on markup, so the same words with different markup are no repeat. The gate
    // check runs earlier, so a repeated line sent too fast reports Gate.
    if (line.markup == line.lastSent) {
        return Refuse(Check::Repeat, texts::kChatRepeated);
    }
    if (chatWords.ContainsBannedWord(line.plain)) {
        return Refuse(Check::Word, texts::kChatBannedWord);
    }
    return std::nullopt;
}

std::optional<Refusal> PublishChecks::CheckMemo(std::string_view receiver, std::string_view content,
                                                const WordList& generalWords)
{
    // The receiver is checked before the content, so a memo with neither reports the missing
    // receiver.
    if (receiver.empty()) {
        return Refuse(Check::Receiver, texts::kMemoNoReceiver);
    }
    if (content.empty()) {
        return Refuse(Check::Empty, texts::kPublishNoContent);
    }
    if (generalWords.ContainsBannedWord(content)) {
        return Refuse(Check::Word, texts::kPublishBannedWord);
    }
    if (WordList::HasMarkup(content)) {
        return Refuse(Check::Markup, texts::kMemoMarkup);
    }
    return std::nullopt;
}

std::optional<Refusal> PublishChecks::CheckBoardPost(const BoardPost& post, const WordList& generalWords)
{
    if (!post.gateOpen) {
        return Refuse(Check::Gate, texts::kBoardTooFast);
    }
    if (HoldsNoPost(post)) {
        return Refuse(Check::Empty, texts::kPublishNoContent);
    }
    if (generalWords.ContainsBannedWord(post.content)) {
        return Refuse(Check::Word, texts::kPublishBannedWord);
    }
    if (WordList::HasMarkup(post.content)) {
        return Refuse(Check::Markup, texts::kBoardMarkup);
    }
    // The programme is checked last, so a post with a banned word and no programme gets the word
    // refusal.
    if (!post.programmeSelected) {
        return Refuse(Check::Programme, texts::kBoardNoProgramme);
    }
    return std::nullopt;
}

std::optional<std::uint32_t> PublishChecks::BoardPostGateMs()
{
    // The built-in default "10000" gives 10000 ms. "0" or a negative value gives no gate.
    const int period = util::ParseLeadingInt(g_descriptor.Get("blockwritemilli"));
    if (period <= 0) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(period);
}
