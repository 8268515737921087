#pragma once

#include <cstdint>
#include <string>

class CApiSerial;

// The field encodings every chat record and message is made of. Reads never look past the sticky error: once a
// field runs out of bytes, it and every later field keep the values they had (the message's reset values), and
// a count read from the wire is checked against its cap before anything is read or allocated for it.
class ChatWire {
public:
    enum {
        // An id longer than this goes out as "" and reads back as "".
        enMaxIdBytes = 31,
        enMaxServers = 1000,
        enMaxProxies = 1000,
        enMaxPairs = 1000,
    };

    // Big-endian int32.
    static void Int(bool bWrite, CApiSerial& clsSerial, std::int32_t& nValue);
    // CP949 bytes and a NUL.
    static void Text(bool bWrite, CApiSerial& clsSerial, std::string& text);
    // A user id: a text of at most enMaxIdBytes bytes.
    static void Id(bool bWrite, CApiSerial& clsSerial, std::string& id);
    // int32 length and the bytes.
    static void Block(bool bWrite, CApiSerial& clsSerial, std::string& bytes);
    // A list's int32 count. Reading: true with the count when it lies in 0..nMax; otherwise the error is set
    // (a hostile count ends the read) and the answer is false.
    static bool Count(bool bWrite, CApiSerial& clsSerial, std::int32_t& nCount, std::int32_t nMax);
    // A key/value list: written empty, read over and forgotten.
    static void KeyValues(bool bWrite, CApiSerial& clsSerial);
    // What follows every message body: an empty key/value list and an "int32 then memory block" (1, empty);
    // read over and forgotten.
    static void Tail(bool bWrite, CApiSerial& clsSerial);

    // True when a read may go on: no sticky error and at least nSize bytes left; otherwise sets the error.
    static bool CanRead(CApiSerial& clsSerial, int nSize);
};
