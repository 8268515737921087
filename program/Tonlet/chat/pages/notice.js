'use strict';

// The administrators' notices above the conversation. sendMsg and setAdmin are the shared ones of lines.js.

function noticeMsg(markup, colour, flag) {
    systemLine(markup, colour, '');
}
