/*
 * Encodes the chat wire's primitive fields on top of CApiSerial, one function per field kind. Each
 * function takes bWrite, so one SerializeBody serves both directions. Reads check the sticky error
 * first and assign to the caller's field only when no error followed, so a failed field keeps its
 * old value. Count bounds list lengths before any loop runs.
 */
#include "Lib/chat/ChatWire.h"

#include "Lib/util/CApiSerial.h"
#include "Lib/util/CApiString.h"

bool ChatWire::CanRead(CApiSerial& clsSerial, int nSize)
{
    if (clsSerial.IsError()) {
        return false;
    }
    // With 3 bytes left, a 4-byte read fails here and sets the error instead of reading past the
    // end.
    if (clsSerial.GetLeft() < nSize) {
        clsSerial.SetError();
        return false;
    }
    return true;
}

void ChatWire::Int(bool bWrite, CApiSerial& clsSerial, std::int32_t& nValue)
{
    if (bWrite) {
        clsSerial.WriteInt(nValue);
        return;
    }
    if (CanRead(clsSerial, 4)) {
        clsSerial.ReadInt(nValue);
    }
}

void ChatWire::Text(bool bWrite, CApiSerial& clsSerial, std::string& text)
{
    if (bWrite) {
        // The wire ends a text at its first NUL, so that is all of it that can go.
        clsSerial.WriteString(text.c_str());
        return;
    }
    if (clsSerial.IsError()) {
        return;
    }
    CApiString read;
    clsSerial.ReadString(read);
    if (!clsSerial.IsError()) {
        text.assign(read.View());
    }
}

void ChatWire::Id(bool bWrite, CApiSerial& clsSerial, std::string& id)
{
    if (bWrite) {
        // An over-long id is replaced as a whole, not cut, so a 32-byte id goes out empty.
        std::string sent = id.size() <= enMaxIdBytes ? id : std::string();
        Text(true, clsSerial, sent);
        return;
    }
    if (clsSerial.IsError()) {
        return;
    }
    char field[enMaxIdBytes + 1] = {};
    // The zero-filled buffer holds enMaxIdBytes + 1 = 32 bytes, and id takes it up to its first
    // NUL.
    clsSerial.ReadFixedString(field, sizeof field);
    if (!clsSerial.IsError()) {
        id = field;
    }
}

void ChatWire::Block(bool bWrite, CApiSerial& clsSerial, std::string& bytes)
{
    if (bWrite) {
        clsSerial.WriteInt(static_cast<std::int32_t>(bytes.size()));
        clsSerial.WriteRaw(bytes.data(), static_cast<int>(bytes.size()));
        return;
    }
    if (clsSerial.IsError()) {
        return;
    }
    CApiSerial read;
    clsSerial.ReadMem(read);
    if (!clsSerial.IsError()) {
        bytes.assign(reinterpret_cast<const char*>(read.GetData()), static_cast<size_t>(read.GetSize()));
    }
}

bool ChatWire::Count(bool bWrite, CApiSerial& clsSerial, std::int32_t& nCount, std::int32_t nMax)
{
    if (bWrite) {
        clsSerial.WriteInt(nCount);
        return true;
    }
    std::int32_t read = 0;
    if (!CanRead(clsSerial, 4)) {
        return false;
    }
    clsSerial.ReadInt(read);
    // A negative count, or one above the cap (say 1001 against enMaxPairs), sets the error and
    // leaves nCount unchanged.
    if (read < 0 || read > nMax) {
        clsSerial.SetError();
        return false;
    }
    nCount = read;
    return true;
}

void ChatWire::KeyValues(bool bWrite, CApiSerial& clsSerial)
{
    // A write sends count 0, so the loop only runs on a read, and the texts it reads are dropped.
    std::int32_t count = 0;
    if (!Count(bWrite, clsSerial, count, enMaxPairs)) {
        return;
    }
    std::string key;
    std::string value;
    for (std::int32_t i = 0; i < count && !clsSerial.IsError(); ++i) {
        Text(bWrite, clsSerial, key);
        Text(bWrite, clsSerial, value);
    }
}

void ChatWire::Tail(bool bWrite, CApiSerial& clsSerial)
{
    KeyValues(bWrite, clsSerial);
    // These locals hold the 1 and the empty block a write sends; on a read they take in what
    // arrived and are discarded.
    std::int32_t number = 1;
    std::string block;
    Int(bWrite, clsSerial, number);
    Block(bWrite, clsSerial, block);
}
