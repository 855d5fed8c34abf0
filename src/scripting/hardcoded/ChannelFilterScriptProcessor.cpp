#include "scripting/hardcoded/ChannelFilterScriptProcessor.h"

#include "frontend/controller/MainController.h"
#include "scripting/components/ScriptSlider.h"

#include <cmath>

namespace kobu
{

ChannelFilterScriptProcessor::ChannelFilterScriptProcessor (MainController* mc, const juce::String& id, Processor* ownerSynth)
    : HardcodedScriptProcessor (mc, id, ownerSynth)
{
    // The MPE data tells its listeners of a change of the mode only: a filter made while MPE
    // is on (added then, or loaded with a preset that keeps it on) takes the mode in force.
    if (mc != nullptr)
        mpeEnabled = mc->getMidiControllerAutomationHandler().getMPEData().isMpeEnabled();
}

ChannelFilterScriptProcessor::~ChannelFilterScriptProcessor()
{
    if (auto* mc = getMainController())
        mc->getMidiControllerAutomationHandler().getMPEData().removeListener (this);
}

void ChannelFilterScriptProcessor::onInit()
{
    using Slider = ScriptingApi::Content::ScriptSlider;

    channel = 1;
    mpeChannels = 0xfffeu;
    getContent().setHeight (50);

    if (auto* s = getContent().addComponentOfType<Slider> ("channelNumber", 0, 0))
    {
        setProperty (s, "text", "MIDI Channel");
        s->setRange (1.0, 16.0, 1.0);
    }

    if (auto* s = getContent().addComponentOfType<Slider> ("mpeStart", 150, 0))
    {
        setProperty (s, "width", 170);
        setProperty (s, "text", "MPE Start Channel");
        s->setRange (2.0, 16.0, 1.0);
    }

    if (auto* s = getContent().addComponentOfType<Slider> ("mpeEnd", 340, 0))
    {
        setProperty (s, "width", 170);
        setProperty (s, "text", "MPE End Channel");
        s->setRange (2.0, 16.0, 1.0);
        s->setValue (16);
    }
}

void ChannelFilterScriptProcessor::filterCurrentEvent() noexcept
{
    auto* e = getCurrentEvent();
    const auto c = e->getChannel();

    const auto passes = mpeEnabled.load() ? (c >= 1 && c <= 32 && (mpeChannels.load() & (1u << (c - 1))) != 0)
                                          : c == channel.load();

    if (! passes)
        getMessageObject().ignoreEvent (true);
}

void ChannelFilterScriptProcessor::onControl (ScriptComponent* component, const juce::var& value)
{
    if (component->getName() == juce::Identifier ("channelNumber"))
    {
        // The slider starts at 0 (its range is set, not its value), so a module stored before
        // its channel was chosen restores 0, and a host or a script can set a value beyond the
        // range: the nearest MIDI channel is used, so that the filter still lets a channel
        // through. A value that is no number leaves the channel as it was.
        const auto v = (double) value;

        if (std::isfinite (v))
            channel = (int) juce::jlimit (1.0, 16.0, v);

        return;
    }

    const auto start = (int) getContent().getComponentValue ("mpeStart");
    const auto end = (int) getContent().getComponentValue ("mpeEnd");

    uint32_t bits = 0;

    if (end >= start)
        for (int c = juce::jmax (1, start); c <= juce::jmin (32, end); ++c)
            bits |= 1u << (c - 1);

    mpeChannels = bits | 1u;
}

} // namespace kobu
