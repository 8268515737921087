'use strict';

// A request to the program: the text is the whole request address, "javascript:name(...)", and goes to the
// program under its name. A view that offers no such name hears nothing.
function request(text) {
    var address = String(text);
    var name = /^javascript:([A-Za-z]+)\(/.exec(address);
    var handlers = window.webkit && window.webkit.messageHandlers;
    var handler = name && handlers ? handlers[name[1]] : undefined;
    if (handler && typeof handler.postMessage === 'function') {
        handler.postMessage(address);
    }
}
