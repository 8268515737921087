/*
 * Counts an index down through the main list and then the second list, answers Stop when both are
 * used up, and goes back to the main list for the next round.
 */
#include "program/Tonlet/app/ServerRotation.h"

ServerRotation::Pick ServerRotation::Start(int mainListSize)
{
    m_serverIndex = mainListSize;
    return Pick::MainList;
}

ServerRotation::Pick ServerRotation::Tick(int secondListSize)
{
    // After Start(3), ticks answer MainList at indexes 2, 1 and 0. The next tick answers
    // SecondList with the index reset to the second list's size.
    --m_serverIndex;
    if (m_serverIndex >= 0) {
        return m_useMainList ? Pick::MainList : Pick::SecondList;
    }
    if (m_useMainList) {
        m_useMainList = false;
        m_serverIndex = secondListSize;
        return Pick::SecondList;
    }
    m_useMainList = true;
    return Pick::Stop;
}

void ServerRotation::Accepted()
{
    m_serverIndex = -1;
    m_useMainList = true;
}
