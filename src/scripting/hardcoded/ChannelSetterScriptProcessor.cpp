#include "scripting/hardcoded/ChannelSetterScriptProcessor.h"

#include "scripting/components/ScriptSlider.h"

#include <cmath>

namespace kobu
{

ChannelSetterScriptProcessor::ChannelSetterScriptProcessor (MainController* mc, const juce::String& id, Processor* ownerSynth)
    : HardcodedScriptProcessor (mc, id, ownerSynth)
{
}

ChannelSetterScriptProcessor::~ChannelSetterScriptProcessor() = default;

void ChannelSetterScriptProcessor::onInit()
{
    channel = 1;
    getContent().setHeight (50);

    if (auto* s = getContent().addComponentOfType<ScriptingApi::Content::ScriptSlider> ("channelNumber", 0, 0))
    {
        setProperty (s, "text", "MIDI Channel");
        s->setRange (1.0, 16.0, 1.0);
    }
}

void ChannelSetterScriptProcessor::setChannelOfCurrentEvent() noexcept
{
    getCurrentEvent()->setChannel (channel.load());
}

void ChannelSetterScriptProcessor::onControl (ScriptComponent*, const juce::var& value)
{
    // A host or a script can set a value beyond the slider's range: the events still leave on
    // a MIDI channel, the nearest one. A value that is no number leaves the channel as it was.
    const auto v = (double) value;

    if (std::isfinite (v))
        channel = (int) juce::jlimit (1.0, 16.0, v);
}

} // namespace kobu
