#include "scripting/hardcoded/ChannelSetterScriptProcessor.h"

#include "scripting/components/ScriptSlider.h"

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
    channel = (int) value;
}

} // namespace kobu
