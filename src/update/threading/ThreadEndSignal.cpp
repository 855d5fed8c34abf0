#include "update/threading/ThreadEndSignal.h"

namespace kobu
{

ThreadEndSignal::ScopedRun::ScopedRun (ThreadEndSignal& s) noexcept
    : signal (s)
{
    signal.ended.reset();
}

ThreadEndSignal::ScopedRun::~ScopedRun()
{
    signal.ended.signal();
}

bool ThreadEndSignal::waitForEnd (juce::Thread& thread, int timeoutMilliseconds)
{
    if (! thread.isThreadRunning())
        return true;

    const auto start = juce::Time::getMillisecondCounter();

    if (! ended.wait (timeoutMilliseconds))
        return ! thread.isThreadRunning();

    // After run() JUCE's thread function only lets go of the thread's record and clears its
    // handle: a few instructions, for which the thread is given the processor.
    for (int i = 0; i < 1000 && thread.isThreadRunning(); ++i)
        juce::Thread::yield();

    if (! thread.isThreadRunning())
        return true;

    const auto elapsed = (int) (juce::Time::getMillisecondCounter() - start);
    return thread.waitForThreadToExit (timeoutMilliseconds < 0 ? -1 : juce::jmax (0, timeoutMilliseconds - elapsed));
}

} // namespace kobu
