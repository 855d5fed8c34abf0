#include "multipage/factory/ui/DummyWait.h"

#include "multipage/DescriptionValues.h"

namespace kobu::multipage::factory
{

DummyWait::DummyWait (Dialog& d, int width, const juce::var& info)
    : BackgroundTask (d, width, info)
{
    if (auto* waitJob = dynamic_cast<WaitJob*> (job.get()))
        waitJob->jobFunction = performTaskStatic;
}

juce::String DummyWait::getLostConnectionText()
{
    return "**Lost connection**.  \nPlease ensure that your internet connection is stable and click the retry button to resume the download process.";
}

juce::Result DummyWait::performTaskStatic (WaitJob& job)
{
    // A million steps of at least 4 ms is more than an hour: more is no test of anything.
    auto n = juce::jlimit (-1, 1000000, readInt (job.infoObject["NumTodo"]));

    if (n == 0)
        n = 100;

    const auto waitTime = readInt (job.infoObject["WaitTime"]);
    const auto wait = waitTime >= 4 ? juce::jmin (waitTime, 60000) : 30;
    const auto failIndex = readInt (job.infoObject["FailIndex"]);
    const auto fail = failIndex == 0 ? n + 2 : failIndex;

    if (n <= 0)
        return juce::Result::ok();

    const auto d = juce::jmax (n - 1, 1);

    for (int i = 0;;)
    {
        if (job.state.threadShouldExit())
            return juce::Result::fail ("aborted");

        job.progressSlot() = (double) i / (double) d;
        job.state.wait (wait);

        if (i == fail)
            return job.abort (getLostConnectionText());

        if (++i == n)
            return juce::Result::ok();
    }
}

} // namespace kobu::multipage::factory
