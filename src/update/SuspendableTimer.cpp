/*
 * Every request is recorded under one lock and passed to the inner JUCE timer only while not
 * suspended, so the recorded interval alone decides what a resume does.
 */
#include "update/SuspendableTimer.h"

namespace kobu
{

//==============================================================================
SuspendableTimer::SuspendableTimer()
    : internalTimer (*this)
{
}

SuspendableTimer::~SuspendableTimer()
{
    internalTimer.stopTimer();
}

void SuspendableTimer::startTimer (int intervalMilliseconds)
{
    const juce::ScopedLock sl (requestLock);
    // Recorded even while suspended: startTimer (50) during a suspension leaves 50 here for the
    // resume.
    lastInterval = intervalMilliseconds;

    if (! suspended)
        internalTimer.startTimer (intervalMilliseconds);
}

void SuspendableTimer::stopTimer()
{
    const juce::ScopedLock sl (requestLock);
    lastInterval = -1;

    if (! suspended)
        internalTimer.stopTimer();
}

void SuspendableTimer::suspendTimer (bool shouldBeSuspended)
{
    const juce::ScopedLock sl (requestLock);

    if (suspended == shouldBeSuspended)
        return;

    suspended = shouldBeSuspended;

    if (suspended)
        internalTimer.stopTimer();
    else if (lastInterval != -1)
        internalTimer.startTimer (lastInterval);
}

void SuspendableTimer::followSuspension (const std::atomic<bool>& shouldBeSuspended)
{
    // The lock is recursive, so suspendTimer() can take it again; a flag loaded before locking
    // could be out of date when applied.
    const juce::ScopedLock sl (requestLock);
    suspendTimer (shouldBeSuspended.load());
}

} // namespace kobu
