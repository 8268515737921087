/*
 * Speaks the client side of IRC for a room benchmark. Greeting registers a nick and user, LineOf
 * wraps text as a PRIVMSG to the channel, and Consume cuts the received buffer into CRLF lines
 * that OnLine turns into events. A welcome (001) answers with a JOIN of the channel, 366 yields
 * Entered, PING is answered with PONG, and ERROR, 433 and 471 yield Refused. A PRIVMSG becomes an
 * event only when ParseText accepts its text.
 */
#include "benchmarks/IrcRoomProtocol.h"

#include <cstdio>

namespace {

std::string NickOf(int client)
{
    char nick[16];
    // Client 7 gives "b00007"; a longer number is cut off at 15 characters.
    std::snprintf(nick, sizeof nick, "b%05d", client);
    return nick;
}

// The command of a line from the server, after its prefix: "PRIVMSG", "001", "PING", ...
std::string CommandOf(const std::string& line, std::size_t& afterCommand)
{
    std::size_t start = 0;
    // A leading ':' marks a prefix, so the command starts after the first space; with no space,
    // the command is empty.
    if (!line.empty() && line[0] == ':') {
        start = line.find(' ');
        start = start == std::string::npos ? line.size() : start + 1;
    }
    // For ":srv 001 b00007 :Welcome" the command is "001", and afterCommand rests on the space
    // before "b00007".
    afterCommand = line.find(' ', start);
    if (afterCommand == std::string::npos) {
        afterCommand = line.size();
    }
    return line.substr(start, afterCommand - start);
}

}  // namespace

std::string IrcRoomProtocol::Greeting(int client)
{
    const std::string nick = NickOf(client);
    return "NICK " + nick + "\r\nUSER " + nick + " 0 * :room benchmark\r\n";
}

std::string IrcRoomProtocol::LineOf(int, const std::string& text)
{
    return "PRIVMSG " + m_channel + " :" + text + "\r\n";
}

void IrcRoomProtocol::Consume(int, std::string& received, std::vector<Event>& events)
{
    std::size_t at = 0;
    // Each whole line is handed on without its CRLF, and at moves past it.
    for (std::size_t end = received.find("\r\n"); end != std::string::npos; end = received.find("\r\n", at)) {
        OnLine(received.substr(at, end - at), events);
        at = end + 2;
    }
    // Only whole lines are dropped; a partial last line stays for the next call.
    received.erase(0, at);
}

void IrcRoomProtocol::OnLine(const std::string& line, std::vector<Event>& events) const
{
    std::size_t afterCommand = 0;
    const std::string command = CommandOf(line, afterCommand);
    Event event;
    if (command == "PRIVMSG") {
        const std::size_t text = line.find(" :", afterCommand);
        if (text != std::string::npos && ParseText(line.substr(text + 2), event.sentAt, event.sender)) {
            events.push_back(event);
        }
    } else if (command == "PING") {
        event.kind = Event::Kind::Answer;
        // "PING :abc" gives "PONG :abc\r\n", since afterCommand points at the space.
        event.bytes = "PONG" + line.substr(afterCommand) + "\r\n";
        events.push_back(event);
    } else if (command == "001") {
        event.kind = Event::Kind::Answer;
        event.bytes = "JOIN " + m_channel + "\r\n";
        events.push_back(event);
    } else if (command == "366") {
        event.kind = Event::Kind::Entered;
        events.push_back(event);
    } else if (command == "ERROR" || command == "433" || command == "471") {
        event.kind = Event::Kind::Refused;
        events.push_back(event);
    }
}
