/*
 * Builds the balloon for each of the four chat notices. The notice's template is split into lines,
 * and its "%s" places are filled in order with the server's strings, cleaned of control
 * characters. The link is put together from the same strings. Invites and friend additions also
 * look up the title of the programme whose room key they carry.
 */
#include "program/Tonlet/popups/OwnBalloons.h"

#include <initializer_list>

#include "Lib/util/TextCase.h"
#include "program/Tonlet/core/Texts.h"

namespace {

std::string StringAt(const std::vector<std::string>& strings, std::size_t index)
{
    // An index past the end gives an empty string, so a short notice still fills every place.
    return index < strings.size() ? strings[index] : std::string();
}

// A server's text shown on one line: control characters go.
std::string OneLine(const std::string& text)
{
    std::string kept;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes from 0x80 up are kept, so CP949 double-byte characters survive; "a\nb" becomes
        // "ab".
        if (byte >= 0x20 && byte != 0x7F) {
            kept += c;
        }
    }
    return kept;
}

// Puts the values into the "%s" places of the notice's lines in order; a value is never searched for places.
BalloonText::Lines Fill(const std::string& notice, std::initializer_list<std::string> values)
{
    // The template is split before filling, so a value can never add a line.
    BalloonText::Lines lines = BalloonText::Split(notice);
    auto value = values.begin();
    for (std::string& line : lines) {
        std::string filled;
        std::size_t from = 0;
        // The value iterator runs across all lines. With "Hi %s, %s!" and one value "A", the
        // result is "Hi A, !": extra places stay empty, and extra values are unused.
        for (std::size_t place = line.find("%s"); place != std::string::npos; place = line.find("%s", from)) {
            filled.append(line, from, place - from);
            if (value != values.end()) {
                filled += OneLine(*value++);
            }
            // This skips the two marker characters, so the search goes on after the place just
            // filled.
            from = place + 2;
        }
        filled.append(line, from);
        line = filled;
    }
    return lines;
}

}  // namespace

std::string OwnBalloons::ProgrammeTitle(const std::vector<BroadcastPlan::Channel>& plan, std::string_view roomKey)
{
    // Because the names form the outer loop, PulseFM's programmes win even when LarkFM comes first
    // in the plan. Channel names and room keys compare case-insensitively.
    for (const char* name : {"PulseFM", "LarkFM"}) {
        for (const BroadcastPlan::Channel& channel : plan) {
            if (!util::EqualsNoCase(channel.name, name)) {
                continue;
            }
            for (const BroadcastPlan::Program& programme : channel.programs) {
                if (util::EqualsNoCase(programme.RoomKey(), roomKey)) {
                    return programme.Title();
                }
            }
        }
    }
    return {};
}

std::optional<OwnBalloons::Balloon> OwnBalloons::For(std::uint32_t msg, const std::vector<std::string>& strings,
                                                     const std::vector<BroadcastPlan::Channel>& plan)
{
    const std::string room = StringAt(strings, 0);
    const std::string second = StringAt(strings, 1);
    switch (msg) {
    case kMsgGiftArrived:
        return Balloon{Fill(texts::kBalloonGiftArrived, {second}), "app://newkiwi/"};
    case kMsgMemoArrived:
        return Balloon{Fill(texts::kBalloonMemoArrived, {second}), "app://newmsg/"};
    case kMsgRoomInvite:
        // The link carries the raw, unfiltered strings, joined as "?who&room".
        return Balloon{Fill(texts::kBalloonRoomInvite, {second, ProgrammeTitle(plan, room)}),
                       "app://invitemt/?" + second + "&" + room};
    case kMsgFriendAdded:
        return Balloon{Fill(texts::kBalloonFriendAdded, {second, ProgrammeTitle(plan, room)}),
                       "app://addfriend/?" + second + "&" + room};
    default:
        return std::nullopt;
    }
}
