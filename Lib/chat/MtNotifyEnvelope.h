#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Lib/chat/ChatMessage.h"

// Notification link, server to client: a push (MtKiwiArrived, MtMemoArrived, MtRoomInvite, MtFriendAdded) wrapped
// with its id; the inner message travels as a memory block holding its body and its own tail, without a header.
class MtNotifyEnvelope : public ChatMessage {
public:
    static constexpr std::int16_t kId = 1600;

    std::int16_t Id() const override { return kId; }
    // innerId, inner (int32 length and the bytes), spareText1, spareText2.
    void SerializeBody(bool bWrite, CApiSerial& clsSerial) override;
    void Reset() override;

    // Puts the inner message's id and its bytes (body and tail) in this envelope.
    void Wrap(ChatMessage& clsInner);
    // Reads the inner bytes into clsInner when innerId is its id (a short inner body leaves its later fields at
    // their defaults, as any read); false, leaving clsInner alone, for another id.
    bool ReadInner(ChatMessage& clsInner) const;
    // The inner message read from the bytes when innerId is one of the four pushes, else nullptr.
    std::unique_ptr<ChatMessage> DecodeInner() const;

    std::int32_t innerId = 0;
    // The inner message's body and tail, as they travel.
    std::string inner;
    std::string spareText1;
    std::string spareText2;
};
