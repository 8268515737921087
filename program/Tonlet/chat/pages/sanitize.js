'use strict';

// Chat lines are markup written by other listeners. Nothing of it is ever inserted as it came: it is parsed
// into a document that is never shown (no script runs there, nothing loads) and rebuilt here from an
// allow-list of plain formatting, the colour names and the pack's own emoticons.

var kColourNames = ['black', 'maroon', 'blue', 'teal', 'red', 'green', 'fuchsia', 'gray', 'lime', 'olive', 'aqua',
                    'silver', 'yellow', 'navy', 'purple', 'white'];
var kEmoticonCount = 12;
// Formatting kept as it is, without any attribute.
var kKeptTags = ['b', 'i', 'u', 'center'];
// Elements whose content is no text for a reader: dropped whole.
var kDroppedTags = ['script', 'style', 'template', 'noscript', 'noembed', 'noframes', 'iframe', 'frame', 'frameset',
                    'object', 'embed', 'applet', 'svg', 'math', 'title', 'head', 'audio', 'video', 'canvas',
                    'select', 'textarea'];
// Elements that stood on lines of their own: their text stays, followed by a line break.
var kBlockTags = ['div', 'p', 'li', 'tr', 'h1', 'h2', 'h3', 'h4', 'h5', 'h6', 'blockquote', 'pre', 'dt', 'dd'];
// Deeper nesting keeps only its text.
var kMaxDepth = 24;

// A colour name of the allow-list, in lower case, or '' for anything else.
function safeColour(name) {
    var colour = String(name).trim().toLowerCase();
    return kColourNames.indexOf(colour) >= 0 || /^[a-z]{3,20}$/.test(colour) ? colour : '';
}

function isEmoticonIndex(index) {
    return typeof index === 'number' && Number.isInteger(index) && index >= 0 && index < kEmoticonCount;
}

// "em/NN.png" for an emoticon index, '' for anything else.
function emoticonSource(index) {
    return isEmoticonIndex(index) ? 'em/' + (index < 10 ? '0' : '') + index + '.png' : '';
}

// The emoticon's picture, as the input page inserts it and the allow-list rebuilds it; null for no emoticon.
function emoticonImage(index) {
    var source = emoticonSource(index);
    if (!source) {
        return null;
    }
    var image = document.createElement('img');
    image.className = 'em';
    image.setAttribute('src', source);
    image.setAttribute('alt', '');
    return image;
}

// The emoticon a picture's address names, or -1.
function emoticonIndexOf(source) {
    var match = /^em\/(\d{2})\.png$/.exec(String(source));
    var index = match ? parseInt(match[1], 10) : -1;
    return isEmoticonIndex(index) ? index : -1;
}

function rebuildElement(element, depth, into) {
    var tag = element.localName;
    if (kDroppedTags.indexOf(tag) >= 0) {
        return;
    }
    if (tag === 'br') {
        into.appendChild(document.createElement('br'));
        return;
    }
    if (tag === 'img') {
        var image = emoticonImage(emoticonIndexOf(element.getAttribute('src')));
        if (image) {
            into.appendChild(image);
        }
        return;
    }
    if (depth >= kMaxDepth) {
        into.appendChild(document.createTextNode(element.textContent));
        return;
    }
    var kept = null;
    if (kKeptTags.indexOf(tag) >= 0) {
        kept = document.createElement(tag);
    } else if (tag === 'font' || tag === 'span') {
        var colour = element.hasAttribute('color') ? safeColour(element.getAttribute('color')) : '';
        kept = document.createElement(colour ? 'font' : tag);
        if (colour) {
            kept.setAttribute('color', colour);
        }
    }
    rebuildChildren(element, depth + 1, kept || into);
    if (kept) {
        into.appendChild(kept);
    } else if (kBlockTags.indexOf(tag) >= 0 && element.nextSibling) {
        into.appendChild(document.createElement('br'));
    }
}

function rebuildChildren(parent, depth, into) {
    for (var node = parent.firstChild; node; node = node.nextSibling) {
        if (node.nodeType === Node.TEXT_NODE) {
            into.appendChild(document.createTextNode(node.data));
        } else if (node.nodeType === Node.ELEMENT_NODE) {
            rebuildElement(node, depth, into);
        }
    }
}

// The markup rebuilt from the allow-list, as nodes of this page, ready to be shown.
function sanitizeMarkup(markup) {
    var parsed = new DOMParser().parseFromString(String(markup), 'text/html');
    var fragment = document.createDocumentFragment();
    if (parsed.body) {
        rebuildChildren(parsed.body, 0, fragment);
    }
    return fragment;
}

function escapeText(text) {
    return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;')
        .replace(/\u00a0/g, '&nbsp;');
}

// Serialises what the allow-list built. Text quotes are written as "&quot;", so the only quotes in the result
// delimit the few attribute values the allow-list itself wrote, and none of them is followed by a comma.
function serializeAllowed(parent) {
    var text = '';
    for (var node = parent.firstChild; node; node = node.nextSibling) {
        if (node.nodeType === Node.TEXT_NODE) {
            text += escapeText(node.data);
            continue;
        }
        var tag = node.localName;
        if (tag === 'br') {
            text += '<br>';
        } else if (tag === 'img') {
            text += '<img class="em" src="' + node.getAttribute('src') + '" alt="">';
        } else {
            var colour = node.getAttribute('color');
            text += '<' + tag + (colour ? ' color="' + colour + '"' : '') + '>' + serializeAllowed(node) + '</' + tag +
                    '>';
        }
    }
    return text;
}

// The markup rebuilt from the allow-list, as the text that goes on the wire.
function sanitizedMarkupText(markup) {
    return serializeAllowed(sanitizeMarkup(markup));
}
