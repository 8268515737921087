'use strict';

// The lines of the chat and notice pages, and the small menu a listener opens on someone else's name.

var kMaxLines = 500;
// Within this many pixels of the end the page follows new lines; a listener reading further up stays there.
var kFollowSlack = 24;
var kRoleClasses = {'-1': 'own', '1': 'friend'};
var kMenuItems = [
    {label: '친구 추가', request: 'addFriend', admin: false},
    {label: '선물하기', request: 'sendKiwi', admin: false},
    {label: '쪽지 보내기', request: 'sendMemo', admin: false},
    {label: '벙어리', request: 'makeDumb', admin: true},
];

var adminActions = false;
// The user the open menu is about.
var menuUser = null;
// The user each name on the page stands for.
var namedUsers = new WeakMap();

function linesBox() {
    return document.getElementById('lines');
}

// A request argument's part: the quote would end the argument and "&" separates the id from the nickname.
function requestPart(text) {
    return String(text).replace(/["&]/g, '');
}

function requestForUser(name, user) {
    request('javascript:' + name + '("' + requestPart(user.id) + '&' + requestPart(user.nick) + '")');
}

// Every "\n" of the text in the nodes becomes a line break.
function breakLines(parent) {
    var texts = [];
    var walker = document.createTreeWalker(parent, NodeFilter.SHOW_TEXT);
    for (var node = walker.nextNode(); node; node = walker.nextNode()) {
        texts.push(node);
    }
    texts.forEach(function (text) {
        var parts = text.data.split(/\r?\n/);
        for (var i = 1; i < parts.length; ++i) {
            text.parentNode.insertBefore(document.createElement('br'), text);
            text.parentNode.insertBefore(document.createTextNode(parts[i - 1]), text.previousSibling);
        }
        text.data = parts[parts.length - 1];
    });
    return parent;
}

function appendLine(line) {
    var box = linesBox();
    var following = box.scrollHeight - box.scrollTop - box.clientHeight <= kFollowSlack;
    box.appendChild(line);
    while (box.childElementCount > kMaxLines) {
        box.removeChild(box.firstElementChild);
    }
    if (following) {
        box.scrollTop = box.scrollHeight;
    }
}

// A line's said part: the markup through the allow-list, in the line's colour.
function saidPart(markup, colour, withBreaks) {
    var said = document.createElement('span');
    said.className = 'said';
    said.style.color = safeColour(colour) || 'black';
    var content = sanitizeMarkup(markup);
    said.appendChild(withBreaks ? breakLines(content) : content);
    return said;
}

function sendMsg(id, name, nickEm, nick, role, val, markup, colour) {
    var line = document.createElement('div');
    line.className = 'line ' + (kRoleClasses[String(role)] || 'other');
    var image = emoticonImage(nickEm);
    if (image) {
        image.classList.add('nick');
        line.appendChild(image);
    }
    var shown = String(nick) !== '' ? String(nick) : String(name);
    var who = document.createElement('span');
    who.className = 'who';
    who.textContent = shown + '(' + String(id) + ')';
    if (role !== -1) {
        who.classList.add('menu');
        namedUsers.set(who, {id: String(id), nick: shown});
    }
    line.appendChild(who);
    var colon = document.createElement('span');
    colon.className = 'colon';
    colon.textContent = ' : ';
    line.appendChild(colon);
    line.appendChild(saidPart(markup, colour, false));
    appendLine(line);
}

// A line of the program's own (entries, leavings, notices), which may break over several lines.
function systemLine(markup, colour, label) {
    var line = document.createElement('div');
    line.className = 'line system';
    if (label) {
        var room = document.createElement('span');
        room.className = 'room';
        room.textContent = '[' + label + '] ';
        line.appendChild(room);
    }
    line.appendChild(saidPart(markup, colour, true));
    appendLine(line);
}

function setAdmin(flag) {
    adminActions = flag === 1;
    document.body.classList.toggle('admin', adminActions);
    closeMenu();
}

function closeMenu() {
    menuUser = null;
    document.getElementById('menu').classList.add('hidden');
}

function openMenu(user, x, y) {
    var menu = document.getElementById('menu');
    menuUser = user;
    menu.classList.remove('hidden');
    var left = Math.max(0, Math.min(x, window.innerWidth - menu.offsetWidth));
    var top = Math.max(0, Math.min(y, window.innerHeight - menu.offsetHeight));
    menu.style.left = left + 'px';
    menu.style.top = top + 'px';
}

function onMenuItem(item) {
    var user = menuUser;
    closeMenu();
    if (user && (!item.admin || adminActions)) {
        requestForUser(item.request, user);
    }
}

function buildMenu() {
    var menu = document.getElementById('menu');
    kMenuItems.forEach(function (item) {
        var button = document.createElement('button');
        button.type = 'button';
        button.textContent = item.label;
        if (item.admin) {
            button.className = 'admin-only';
        }
        button.addEventListener('click', function (event) {
            event.stopPropagation();
            onMenuItem(item);
        });
        menu.appendChild(button);
    });
}

(function () {
    buildMenu();
    document.addEventListener('click', function (event) {
        var user = namedUsers.get(event.target);
        if (user) {
            event.stopPropagation();
            openMenu(user, event.clientX, event.clientY);
        } else if (!document.getElementById('menu').contains(event.target)) {
            closeMenu();
        }
    });
    document.addEventListener('keydown', function (event) {
        if (event.key === 'Escape') {
            closeMenu();
        }
    });
    linesBox().addEventListener('scroll', closeMenu);
    var freeze = document.getElementById('freeze');
    if (freeze) {
        freeze.addEventListener('click', function () {
            closeMenu();
            if (adminActions) {
                request('javascript:makeAllDumb("")');
            }
        });
    }
})();
