#include "networks/hosts/VoiceRefusalReporter.h"

namespace kobu
{

VoiceRefusalReporter::VoiceRefusalReporter (brel::Types::VoiceEventStack& stackToWatch, PooledUIUpdater* updater, ReportFunction f)
    : SimpleTimer (updater, false), stack (stackToWatch), report (std::move (f))
{
    // Started once whole: a network may be built off the message thread, which may tick it at once.
    start();
}

juce::String VoiceRefusalReporter::getMessage (int numRefusedStarts)
{
    return "Too many voices: " + juce::String (numRefusedStarts) + " voice starts were refused (the network keeps "
           + juce::String (brel::Types::VoiceEventStack::maxNumVoices) + " voices at most)";
}

void VoiceRefusalReporter::timerCallback()
{
    if (const int numRefused = stack.takeRefusalReport(); numRefused > 0)
    {
        if (report)
            report (getMessage (numRefused));

        stop();
    }
}

} // namespace kobu
