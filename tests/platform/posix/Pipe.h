#pragma once

#include "platform/posix/UniqueFd.h"

namespace platform::test {

// Lets forked processes tell each other that something happened, one byte per event.
class Pipe {
public:
    Pipe();

    bool Signal() const;
    // False when the writers closed the pipe or nothing arrived within a generous bound.
    bool WaitForSignal() const;
    // The parent drops its write end after forking, so a dead child reads as end of file.
    void CloseWriteEnd() { m_write.Reset(); }

private:
    UniqueFd m_read;
    UniqueFd m_write;
};

}  // namespace platform::test
