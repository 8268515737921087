'use strict';

// The line the listener writes. Enter sends it, Shift+Enter breaks it; the program empties it once a line has
// passed its checks, so a refused line stays to be mended.

var kInputCap = 1000;

function inputBox() {
    return document.getElementById('input');
}

// Characters, line breaks and emoticons each count as one.
function nodeLength(node) {
    if (node.nodeType === Node.TEXT_NODE) {
        return node.data.length;
    }
    return node.localName === 'img' || node.localName === 'br' ? 1 : 0;
}

function inputLength(box) {
    var length = 0;
    var walker = document.createTreeWalker(box, NodeFilter.SHOW_TEXT | NodeFilter.SHOW_ELEMENT);
    for (var node = walker.nextNode(); node; node = walker.nextNode()) {
        length += nodeLength(node);
    }
    return length;
}

// Cuts what lies beyond the cap off the end; the caret goes to the end.
function trimToCap(box) {
    var excess = inputLength(box) - kInputCap;
    while (excess > 0 && box.lastChild) {
        var last = box.lastChild;
        while (last.lastChild) {
            last = last.lastChild;
        }
        if (last.nodeType === Node.TEXT_NODE && last.data.length > excess) {
            last.data = last.data.slice(0, last.data.length - excess);
            break;
        }
        excess -= nodeLength(last);
        last.parentNode.removeChild(last);
    }
    var selection = window.getSelection();
    selection.selectAllChildren(box);
    selection.collapseToEnd();
}

// The caret's range when it lies in the input.
function caretRange(box) {
    var selection = window.getSelection();
    if (selection.rangeCount === 0) {
        return null;
    }
    var range = selection.getRangeAt(0);
    return box.contains(range.commonAncestorContainer) ? range : null;
}

function sendToApp() {
    var box = inputBox();
    var markup = sanitizedMarkupText(box.innerHTML);
    var plain = box.innerText;
    request('javascript:sendChatMsg("' + markup + '","/sp/' + plain + '")');
}

// Puts the nodes where the caret is (in place of a selection), or at the end when the caret is elsewhere; the
// caret goes after them.
function insertAtCaret(box, nodes) {
    var last = nodes.lastChild;
    var range = caretRange(box);
    if (!range) {
        box.appendChild(nodes);
        return;
    }
    range.deleteContents();
    range.insertNode(nodes);
    if (last) {
        range.setStartAfter(last);
    }
    range.collapse(true);
    var selection = window.getSelection();
    selection.removeAllRanges();
    selection.addRange(range);
}

// Text as the input holds it: its line ends become line breaks.
function textNodes(text) {
    var nodes = document.createDocumentFragment();
    text.split(/\r?\n/).forEach(function (part, i) {
        if (i > 0) {
            nodes.appendChild(document.createElement('br'));
        }
        if (part) {
            nodes.appendChild(document.createTextNode(part));
        }
    });
    return nodes;
}

function addEmoticon(index) {
    var box = inputBox();
    var image = emoticonImage(index);
    if (!image || inputLength(box) >= kInputCap) {
        return;
    }
    var nodes = document.createDocumentFragment();
    nodes.appendChild(image);
    insertAtCaret(box, nodes);
}

function clearInput() {
    inputBox().replaceChildren();
}

function onKeyDown(event) {
    // Enter while a Hangul syllable is being composed only finishes the syllable.
    if (event.key !== 'Enter' || event.isComposing || event.keyCode === 229) {
        return;
    }
    event.preventDefault();
    if (!event.shiftKey) {
        sendToApp();
    } else if (inputLength(inputBox()) < kInputCap) {
        document.execCommand('insertLineBreak');
    }
}

// Text that would pass the cap goes in as far as it fits.
function onBeforeInput(event) {
    var box = inputBox();
    var adding = typeof event.data === 'string' ? event.data.length : 0;
    var room = kInputCap - inputLength(box);
    if (!event.cancelable || adding <= room) {
        return;
    }
    event.preventDefault();
    if (room > 0 && event.inputType === 'insertText') {
        insertAtCaret(box, textNodes(event.data.slice(0, room)));
    }
}

// Only text is pasted: formatting and pictures from elsewhere stay where they were.
function onPaste(event) {
    event.preventDefault();
    var box = inputBox();
    var text = event.clipboardData ? event.clipboardData.getData('text/plain') : '';
    var room = kInputCap - inputLength(box);
    if (text && room > 0) {
        insertAtCaret(box, textNodes(text.slice(0, room)));
    }
}

function onInput() {
    var box = inputBox();
    if (inputLength(box) > kInputCap) {
        trimToCap(box);
    }
}

function refuse(event) {
    event.preventDefault();
}

(function () {
    var box = inputBox();
    box.addEventListener('keydown', onKeyDown);
    box.addEventListener('beforeinput', onBeforeInput);
    box.addEventListener('paste', onPaste);
    box.addEventListener('input', onInput);
    box.addEventListener('dragover', refuse);
    box.addEventListener('drop', refuse);
    // A click anywhere on the page writes into the input.
    document.addEventListener('mousedown', function (event) {
        if (!box.contains(event.target)) {
            event.preventDefault();
            box.focus();
        }
    });
})();
