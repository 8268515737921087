#pragma once

#include <cstdint>

// The numbers of the events a control hands its client, and the forms of a message event's first field. They live
// here rather than with the relays that send them so that the program's binding, which only reads them, needs
// nothing of the socket layer.
class CApiEventTypes {
public:
    enum : std::int32_t {
        enEventTimer = 1,
        enEventCheck = 2,
        // The plexer has shut down: the control's connections are gone, without one event of their own.
        enEventClosed = 3,
        enEventMessage = 4,
        enEventTrace = 5,
        enEventAccept = 6,
        enEventPacket = 7,
        enEventConnClosed = 8,
        enEventConnected = 9,
        enEventDatagram = 10,
    };
    // The first field of a message event: the item as bytes, or its address for an item only this process knows.
    enum : std::int32_t { enMessRecord = 0, enMessAddress = 1 };
};
