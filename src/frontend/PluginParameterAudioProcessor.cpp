/*
 * Tells the host which bus layouts and channel names apply, and passes its offline switch to the
 * engine before JUCE's own flag is set.
 */
#include "frontend/PluginParameterAudioProcessor.h"

#include "frontend/controller/MainController.h"

namespace kobu
{

PluginParameterAudioProcessor::PluginParameterAudioProcessor (const juce::String& name, const BusesProperties& buses)
    : juce::AudioProcessor (buses),
      processorName (name)
{
}

PluginParameterAudioProcessor::~PluginParameterAudioProcessor() = default;

void PluginParameterAudioProcessor::setNonRealtime (bool isNonRealtime) noexcept
{
    // A cast sideways to the subclass's other base: it gives null for an object that is no
    // MainController, and then only JUCE's flag changes.
    if (auto* mc = dynamic_cast<MainController*> (this))
    {
        auto& sampleManager = mc->getSampleManager();
        sampleManager.setNonRealtimeRequest (isNonRealtime);

        // Off the audio thread the modules are told now; on it, the next block does it.
        if (! mc->getEngineLocks().isAudioThread (juce::Thread::getCurrentThreadId()))
        {
            // This method is noexcept, so an exception that left it would end the process.
            try
            {
                sampleManager.applyNonRealtimeMode();
            }
            catch (...)
            {
                // The next block applies it.
            }
        }
    }

    juce::AudioProcessor::setNonRealtime (isNonRealtime);
}

bool PluginParameterAudioProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    // No input bus and a disabled first one both count as 0 channels.
    const auto numInputs = layout.inputBuses.isEmpty() ? 0 : layout.inputBuses.getReference (0).size();

    if (layout.outputBuses.isEmpty())
        return false;

    const auto numOutputs = layout.outputBuses.getReference (0).size();
    // For example, 0 in with 2 out passes, while 1 in with 2 out is refused.
    return (numInputs == 0 || numInputs == 2) && numOutputs == 2;
}

const juce::String PluginParameterAudioProcessor::getInputChannelName (int channelIndex) const
{
    return channelIndex == 1 ? "Right" : "Left";
}

const juce::String PluginParameterAudioProcessor::getOutputChannelName (int channelIndex) const
{
    return channelIndex == 1 ? "Right" : "Left";
}

} // namespace kobu
