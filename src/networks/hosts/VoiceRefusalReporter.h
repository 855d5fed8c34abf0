#pragma once

#include "networks/hosts/VoiceEventStack.h"
#include "update/PooledUIUpdater.h"

#include <functional>

namespace kobu
{

/** Tells a host's owner, once and on the message thread, that its voice event stack had to
    refuse voice starts.

    The audio thread only counts refusals in the stack; this timer of the pooled UI updater
    takes the count and hands the report text to the function, then stops, so the audio thread
    never allocates for it.
*/
class VoiceRefusalReporter : private PooledUIUpdater::SimpleTimer
{
public:
    using ReportFunction = std::function<void (const juce::String&)>;

    VoiceRefusalReporter (brel::Types::VoiceEventStack& stackToWatch, PooledUIUpdater* updater, ReportFunction f);

    /** The text reported for the refused starts. */
    static juce::String getMessage (int numRefusedStarts);

private:
    void timerCallback() override;

    brel::Types::VoiceEventStack& stack;
    ReportFunction report;

    JUCE_DECLARE_NON_COPYABLE (VoiceRefusalReporter)
};

} // namespace kobu
