#include "scripting/components/ui/AudioWaveformWrapper.h"

namespace kobu::ScriptCreatedComponentWrappers
{

AudioWaveformWrapper::AudioWaveformWrapper (ScriptContentComponent& content, int index)
    : ScriptCreatedComponentWrapper (content, index)
{
    auto display = std::make_unique<MultiChannelAudioBufferDisplay>();

    if (auto* w = getScriptWaveform())
    {
        display->setName (w->getName().toString());
        display->setComplexDataUIBase (w->getAudioFile());
    }

    widget = std::move (display);
    applyAllProperties();
}

AudioWaveformWrapper::~AudioWaveformWrapper() = default;

void AudioWaveformWrapper::updateWidgetProperty (int index, const juce::var& newValue)
{
    ScriptCreatedComponentWrapper::updateWidgetProperty (index, newValue);

    auto* w = getScriptWaveform();
    auto* display = getDisplay();

    if (w == nullptr || display == nullptr)
        return;

    const auto id = w->getIdFor (index);
    const auto colour = [&newValue] { return juce::Colour ((juce::uint32) (juce::int64) newValue); };
    auto& thumbnail = display->getThumbnail();

    if (index == ScriptAudioWaveform::processorId || id == w->getIndexPropertyId())
        display->setComplexDataUIBase (w->getAudioFile());
    else if (index == ScriptAudioWaveform::enabled)
    {
        if (auto* area = display->getRangeArea())
            area->setAreaEnabled ((bool) newValue);
    }
    else if (index == ScriptAudioWaveform::tooltip)
        display->setTooltip (newValue.toString());
    else if (index == ScriptAudioWaveform::bgColour)
        display->setColour (AudioDisplayComponent::bgColourId, colour());
    else if (index == ScriptAudioWaveform::itemColour)
        thumbnail.setColour (KobuAudioThumbnail::fillColour, colour());
    else if (index == ScriptAudioWaveform::itemColour2)
        thumbnail.setColour (KobuAudioThumbnail::outlineColour, colour());
    else if (index == ScriptAudioWaveform::textColour)
        display->setColour (AudioDisplayComponent::textColourId, colour());
    else if (id == juce::Identifier ("opaque"))
        display->setOpaque ((bool) newValue);
    else if (id == juce::Identifier ("showLines"))
        display->setShowLines ((bool) newValue);
    else if (id == juce::Identifier ("enableRange"))
    {
        if (auto* area = display->getRangeArea())
            area->setRangeEnabled ((bool) newValue);
    }
    else if (id == juce::Identifier ("loadWithLeftClick"))
        display->loadWithLeftClick = (bool) newValue;
    else if (id == juce::Identifier ("showFileName"))
        display->showFileName = (bool) newValue;

    thumbnail.repaint();
    display->repaint();
}

} // namespace kobu::ScriptCreatedComponentWrappers
