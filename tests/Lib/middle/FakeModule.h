#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "netmodule/contract/QxNetModule10.h"

// Handles the fake module hands out; never dereferenced.
void* const kInst = reinterpret_cast<void*>(0x1100);
void* const kSetup = reinterpret_cast<void*>(0x1200);
void* const kProxy = reinterpret_cast<void*>(0x1300);
void* const kPlexer = reinterpret_cast<void*>(0x1400);
void* const kTcp = reinterpret_cast<void*>(0x1500);
void* const kUdp = reinterpret_cast<void*>(0x1600);
void* const kConn = reinterpret_cast<void*>(0x1700);
void* const kLink = reinterpret_cast<void*>(0x1800);

// Bytes written as hex, for the calls' text.
struct Bytes {
    const void* pData;
    std::int32_t nSize;
};

// The name of a pointer as the call texts show it: a handle above, a name a test gave, "null", or "ptr".
std::string NameOf(const void* p);
// Gives a pointer a name for the life of the test program.
void SetName(const void* p, const std::string& strName);

class CApiMidMessItem;

// "destination plexer/client source plexer/client message id data" of an application message; reads its data.
std::string Describe(CApiMidMessItem& clsMess);

void Put(std::ostream& os, std::int32_t nValue);
void Put(std::ostream& os, const void* p);
// A text argument, quoted.
void Put(std::ostream& os, const char* pText);
// An out-buffer: only whether there is one.
void Put(std::ostream& os, char* pBuffer);
void Put(std::ostream& os, std::uint8_t* pBuffer);
// An in/out length or int out value: what it holds when the call arrives.
void Put(std::ostream& os, std::int32_t* pValue);
void Put(std::ostream& os, const Bytes& clsBytes);
void Put(std::ostream& os, QxGarbageFunc);
void Put(std::ostream& os, QxLocalCallFunc);

// Stands in for the network module while it lives: every export the wrappers use is a test function that writes
// its call down as one line, "Name(arg,...)", and answers from the settings below.
class FakeModule {
public:
    FakeModule();
    ~FakeModule();
    FakeModule(const FakeModule&) = delete;
    FakeModule& operator=(const FakeModule&) = delete;

    static FakeModule& Current();

    template <typename... Args>
    void Record(const char* pName, const Args&... args)
    {
        std::ostringstream os;
        os << pName << '(';
        const char* pSep = "";
        ((os << pSep, Put(os, args), pSep = ","), ...);
        os << ')';
        calls.push_back(os.str());
    }

    std::vector<std::string> calls;

    // The answer of every export that answers an int.
    int nAnswer = 7;
    // The main instance CreateMainInstance answers.
    void* hMainInst = kInst;
    // What the text exports copy, when it fits their buffer.
    std::optional<std::string> strText;
    // What the exports with a serialized out-buffer write, with its length.
    std::vector<std::uint8_t> vecOut;

    // CreateMainInstance's arguments, and the process-wide instance when it was called.
    void* pOuter = nullptr;
    QxTcpEventFunc pfnTcpEvent = nullptr;
    QxUdpEventFunc pfnUdpEvent = nullptr;
    QxMessEventFunc pfnMessEvent = nullptr;
    QxPlexerStartFunc pfnPlexerStart = nullptr;
    void* pInstanceAtCreate = nullptr;
    // The client objects the controls were registered with.
    void* pTcpClient = nullptr;
    void* pUdpClient = nullptr;
    // The local call BaseInstPostMessage took, until a test runs it.
    void* pPostedUser = nullptr;
    QxLocalCallFunc pfnPosted = nullptr;
    // Run inside DeleteMainInstance, as the module's own shutdown would.
    void (*pfnOnDelete)(FakeModule&) = nullptr;
};
