/*
 * Keeps every link in a map by token, and beside it a map from user id to the token of that user's
 * live link. Tokens come from a counter starting at 1. Making a link live, marking it closing or
 * removing it first goes through Unbind, so the user map only points at links in the Live state.
 */
#include "service/chat/NotifyLinks.h"

namespace obk {

std::int64_t NotifyLinks::Add(void* conn, Clock::time_point now)
{
    const std::int64_t token = m_next++;
    m_links[token] = Link{conn, now, State::Waiting, {}};
    return token;
}

NotifyLinks::Link* NotifyLinks::Find(std::int64_t token)
{
    const auto found = m_links.find(token);
    return found == m_links.end() ? nullptr : &found->second;
}

void NotifyLinks::Remove(std::int64_t token)
{
    const auto found = m_links.find(token);
    if (found == m_links.end()) {
        return;
    }
    Unbind(token, found->second);
    m_links.erase(found);
}

std::int64_t NotifyLinks::MakeLive(std::int64_t token, const std::string& userId)
{
    Link* link = Find(token);
    if (link == nullptr) {
        return 0;
    }
    // Clears any binding this link already held, so a relogin under another id leaves no stale
    // entry.
    Unbind(token, *link);
    link->state = State::Live;
    link->userId = userId;
    std::int64_t& live = m_liveByUser[userId];
    // Example: user a is live on token 3 and token 5 logs in as a; 3 is returned for the caller to
    // end. A relogin on the same token returns 0.
    const std::int64_t replaced = live == token ? 0 : live;
    live = token;
    return replaced;
}

void NotifyLinks::MarkClosing(std::int64_t token)
{
    if (Link* link = Find(token)) {
        Unbind(token, *link);
        link->state = State::Closing;
    }
}

NotifyLinks::Link* NotifyLinks::LiveOf(const std::string& userId)
{
    const auto found = m_liveByUser.find(userId);
    return found == m_liveByUser.end() ? nullptr : Find(found->second);
}

std::vector<std::int64_t> NotifyLinks::WaitingSince(Clock::time_point acceptedBy) const
{
    std::vector<std::int64_t> tokens;
    for (const auto& [token, link] : m_links) {
        if (link.state == State::Waiting && link.acceptedAt <= acceptedBy) {
            tokens.push_back(token);
        }
    }
    return tokens;
}

std::vector<std::int64_t> NotifyLinks::Open() const
{
    std::vector<std::int64_t> tokens;
    for (const auto& [token, link] : m_links) {
        if (link.state != State::Closing) {
            tokens.push_back(token);
        }
    }
    return tokens;
}

// Only the user's current live link is unbound: a link that was replaced no longer holds the user's place.
void NotifyLinks::Unbind(std::int64_t token, const Link& link)
{
    if (link.state != State::Live) {
        return;
    }
    const auto found = m_liveByUser.find(link.userId);
    if (found != m_liveByUser.end() && found->second == token) {
        m_liveByUser.erase(found);
    }
}

}  // namespace obk
