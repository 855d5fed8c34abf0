/*
 * Answers the host's questions about offline mode, buses and channel names, and puts the host
 * parameters in order. Parameters pass through two steps: sortHostParameters() orders a flat list
 * and numbers it, then addParametersFromSources() lets registered sources extend the grouped tree
 * and numbers it again. Both steps write the list index that the default comparator reads, so a
 * parameter's number is its position after the last step that ran.
 */
#include "plugin/PluginParameterAudioProcessor.h"

#include "plugin/PluginParameters.h"
#include "frontend/controller/MainController.h"
#include "scripting/engine/BoundedMergeSort.h"

#include <algorithm>
#include <utility>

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
    // The cast goes sideways to the subclass's other base; when it gives null, only JUCE's own
    // flag is set.
    if (auto* mc = dynamic_cast<MainController*> (this))
    {
        auto& sampleManager = mc->getSampleManager();
        sampleManager.setNonRealtimeRequest (isNonRealtime);

        // Off the audio thread the modules are told now; on it, the next block does it.
        if (! mc->getEngineLocks().isAudioThread (juce::Thread::getCurrentThreadId()))
        {
            // The function is noexcept, so an exception leaving it would end the process. The
            // request is already stored by now.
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
    // Only the channel count is compared: a disabled input counts 0 and passes, while a mono input
    // counts 1 and is refused.
    const auto numInputs = layout.inputBuses.isEmpty() ? 0 : layout.inputBuses.getReference (0).size();

    if (layout.outputBuses.isEmpty())
        return false;

    const auto numOutputs = layout.outputBuses.getReference (0).size();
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

//==============================================================================
int PluginParameterAudioProcessor::compareParametersByIndex (const KobuPluginParameterBase* a, const KobuPluginParameterBase* b)
{
    return KobuPluginParameterBase::compareParameterIndex (a, b);
}

void PluginParameterAudioProcessor::setParameterComparator (ParameterComparator newComparator)
{
    // Calling an empty std::function throws, so the default takes its place.
    parameterComparator = newComparator != nullptr ? std::move (newComparator) : ParameterComparator (compareParametersByIndex);
}

void PluginParameterAudioProcessor::addParameterSource (ParameterSource* source)
{
    // A source listed twice would add its parameters twice.
    if (source != nullptr)
        parameterSources.addIfNotAlreadyThere (source);
}

void PluginParameterAudioProcessor::removeParameterSource (ParameterSource* source)
{
    parameterSources.removeAllInstancesOf (source);
}

void PluginParameterAudioProcessor::sortHostParameters (std::vector<KobuPluginParameterBase*>& parameters) const
{
    if (parameters.size() > 1 && parameterComparator != nullptr)
    {
        // A script's comparator may be no strict order, and may not even answer the same pair
        // the same way twice: the sort is bounded by its runs whatever it answers.
        boundedMergeSort (parameters.data(), parameters.data() + parameters.size(), [this] (const auto* a, const auto* b)
        {
            return parameterComparator (a, b) < 0;
        });
    }

    // Numbered only after the sort, because the default comparator reads these indices: 5, 2, 9 is
    // sorted to 2, 5, 9 and becomes 0, 1, 2.
    for (size_t i = 0; i < parameters.size(); ++i)
        parameters[i]->setParameterListIndex ((int) i);
}

void PluginParameterAudioProcessor::addParametersFromSources (juce::AudioProcessorParameterGroup& rootGroup)
{
    for (auto& s : parameterSources)
    {
        if (auto* source = s.get())
            source->addHostParameters (rootGroup);

        // Restarts for each source, since new parameters may land inside earlier groups and shift
        // those behind them. Parameters of other types take no number.
        int index = 0;

        for (auto* parameter : rootGroup.getParameters (true))
            if (auto* kp = dynamic_cast<KobuPluginParameterBase*> (parameter))
                kp->setParameterListIndex (index++);
    }
}

} // namespace kobu
