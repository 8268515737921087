'use strict';

// The conversation of the room. sendMsg and setAdmin are the shared ones of lines.js.

function sendMsgAdmin(msg, colour, flag, roomName) {
    systemLine(msg, colour, String(roomName));
}

function deleteAllDiv() {
    closeMenu();
    linesBox().replaceChildren();
}
