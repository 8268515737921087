#pragma once

#include <cstdint>
#include <memory>

#include "Lib/util/CApiSerialObj.h"

// A message of the chat links: its own fields, then the tail every message ends with. The message id travels in
// the packet header (ChatPacket), not in the body.
class ChatMessage : public CApiSerialObj {
public:
    // The message id of the packet header.
    virtual std::int16_t Id() const = 0;

    // Writes the body and the tail; or puts every field back to its default and reads them, leaving the fields a
    // short body lacks at those defaults (WasTruncated then tells). Trailing bytes are ignored.
    void Serialize(bool bWrite, CApiSerial& clsSerial) final;

    // The message's own fields in their order, without the tail (what a message that embeds another writes).
    virtual void SerializeBody(bool bWrite, CApiSerial& clsSerial) = 0;
    // Every field back to the value a fresh message has.
    virtual void Reset() = 0;

    // The last read ran out of bytes (or met a count beyond its cap) before the end of the tail.
    bool WasTruncated() const { return m_bTruncated; }

    // A fresh message of the given id, or nullptr when the chat links know no such message.
    static std::unique_ptr<ChatMessage> Create(std::int32_t nId);

private:
    bool m_bTruncated = false;
};
