/*
 * Builds a custom GLib source that wakes on input from one descriptor and uses the source's ready
 * time as the plexer clock. Attach moves the dispatch into the hook and points the source at it.
 * DispatchPlexer follows that pointer on each wakeup, decides whether the clock is due, re-arms
 * the clock and calls the dispatch. Detach destroys and drops the source before it clears the
 * function.
 */
#include "Lib/socket/CApiGLibLoopHook.h"

#include <glib.h>

#include "Lib/util/ApiCommon.h"

namespace {

struct SPlexerSource {
    // GSource must come first: g_source_new allocates the whole struct by its size, and the
    // callbacks cast the GSource pointer back to it.
    GSource clsSource;
    const CApiLoopHook::Dispatch* pDispatch;
    gint64 nClockPeriodUs;
};

gboolean DispatchPlexer(GSource* pSource, GSourceFunc, gpointer)
{
    auto* pPlexerSource = reinterpret_cast<SPlexerSource*>(pSource);
    const gint64 nReady = g_source_get_ready_time(pSource);
    const gint64 nNow = g_source_get_time(pSource);
    // A wakeup by input alone does not count as a clock tick: with ready time 1000 us and now 800
    // us, bClock is false.
    const bool bClock = nReady >= 0 && nNow >= nReady;
    if (bClock) {
        // The next period is counted from now rather than from the missed ready time, so a late
        // dispatch does not fire a burst of ticks.
        g_source_set_ready_time(pSource, nNow + pPlexerSource->nClockPeriodUs);
    }
    // A copy: the call may detach the hook, which drops the hook's own.
    const CApiLoopHook::Dispatch fnDispatch = *pPlexerSource->pDispatch;
    fnDispatch(bClock);
    return G_SOURCE_CONTINUE;
}

// Only dispatch is supplied; GLib then wakes the source from the unix fd and the ready time alone.
GSourceFuncs g_clsPlexerSourceFuncs = {nullptr, nullptr, DispatchPlexer, nullptr, nullptr, nullptr};

}  // namespace

CApiGLibLoopHook::~CApiGLibLoopHook()
{
    Detach();
}

bool CApiGLibLoopHook::Attach(int nFd, int nClockPeriodMs, Dispatch fnDispatch)
{
    if (!API_ASSERT(m_pSource == NULL) || !API_ASSERT(nFd >= 0 && nClockPeriodMs > 0)) {
        return false;
    }
    m_fnDispatch = std::move(fnDispatch);
    GSource* pSource = g_source_new(&g_clsPlexerSourceFuncs, sizeof(SPlexerSource));
    auto* pPlexerSource = reinterpret_cast<SPlexerSource*>(pSource);
    pPlexerSource->pDispatch = &m_fnDispatch;
    pPlexerSource->nClockPeriodUs = gint64{nClockPeriodMs} * 1000;
    g_source_set_name(pSource, "CApiWndMplexer");
    g_source_add_unix_fd(pSource, nFd, G_IO_IN);
    g_source_set_ready_time(pSource, g_get_monotonic_time() + pPlexerSource->nClockPeriodUs);
    GMainContext* pContext = g_main_context_ref_thread_default();
    // Attaching takes the context's own reference, so the one from
    // g_main_context_ref_thread_default can be dropped right after.
    g_source_attach(pSource, pContext);
    g_main_context_unref(pContext);
    m_pSource = pSource;
    return true;
}

void CApiGLibLoopHook::Detach()
{
    if (m_pSource == nullptr) {
        return;
    }
    g_source_destroy(m_pSource);
    // Destroy takes the source out of its context; unref then drops the reference that
    // g_source_new gave.
    g_source_unref(m_pSource);
    m_pSource = nullptr;
    m_fnDispatch = nullptr;
}
