/*
 * Issues tickets in increasing order for link texts kept in a bounded queue, and looks up a ticket
 * to copy its text into the program-wide last-link text.
 */
#include "program/Tonlet/core/LinkTexts.h"

#include <algorithm>

#include "program/Tonlet/core/Globals.h"

platform::WParam LinkTexts::Keep(std::string text)
{
    // Tickets stay below 2^31 so that they survive every message path unchanged.
    m_lastTicket = m_lastTicket >= 0x7FFFFFFF ? 1 : m_lastTicket + 1;
    m_texts.emplace_back(m_lastTicket, std::move(text));
    // Past kKept entries the oldest one is dropped, so Take then treats its ticket as unknown.
    if (m_texts.size() > kKept) {
        m_texts.pop_front();
    }
    return m_lastTicket;
}

bool LinkTexts::Take(platform::WParam ticket)
{
    // A found entry stays in the queue, so the same ticket can be taken again until newer texts
    // push it out.
    const auto found = std::find_if(m_texts.begin(), m_texts.end(),
                                    [ticket](const auto& entry) { return entry.first == ticket; });
    if (ticket == 0 || found == m_texts.end()) {
        return false;
    }
    g_lastLinkText = found->second;
    return true;
}
