/*
 * Collapses any number of triggers into one flag, which a timer running from construction to
 * destruction polls and clears.
 */
#include "update/LockfreeAsyncUpdater.h"

namespace kobu
{

//==============================================================================
LockfreeAsyncUpdater::LockfreeAsyncUpdater()
    : pimpl (*this)
{
    pimpl.startTimer (pollIntervalMilliseconds);
}

LockfreeAsyncUpdater::~LockfreeAsyncUpdater()
{
    pimpl.pending.store (false);
    pimpl.stopTimer();
}

void LockfreeAsyncUpdater::triggerAsyncUpdate() noexcept
{
    pimpl.pending.exchange (true);
}

void LockfreeAsyncUpdater::cancelPendingUpdate() noexcept
{
    pimpl.pending.store (false);
}

bool LockfreeAsyncUpdater::isUpdatePending() const noexcept
{
    return pimpl.pending.load();
}

void LockfreeAsyncUpdater::TimerPimpl::timerCallback()
{
    auto expected = true;

    // The flag is cleared before the call, so a trigger made while handleAsyncUpdate() runs is
    // kept for the next poll.
    if (pending.compare_exchange_strong (expected, false))
        owner.handleAsyncUpdate();
}

} // namespace kobu
