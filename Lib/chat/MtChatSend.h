#pragma once

#include <cstdint>
#include <string>

#include "Lib/chat/ChatMessage.h"

// Room link, client to server, user value = the seat: one chat line. The server takes the seat from the connection,
// and the display name and the admin flag from what it knows of the sender.
class MtChatSend : public ChatMessage {
public:
    static constexpr std::int16_t kId = 1508;

    std::int16_t Id() const override { return kId; }
    // displayName, nickname, nickEmoticon, lineMarkup, spareInt1, colourName, adminFlag, spareInt2, spareText1,
    // spareText2.
    void SerializeBody(bool bWrite, CApiSerial& clsSerial) override;
    void Reset() override;

    std::string displayName;
    std::string nickname;
    // -1 none, else 0 to 11.
    std::int32_t nickEmoticon = -1;
    // The line as the input page made it.
    std::string lineMarkup;
    std::int32_t spareInt1 = -1;
    std::string colourName;
    // 1 when the sender administers the room.
    std::int32_t adminFlag = 0;
    std::int32_t spareInt2 = 0;
    std::string spareText1;
    std::string spareText2;
};
