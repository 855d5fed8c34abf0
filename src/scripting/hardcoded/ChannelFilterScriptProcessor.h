#pragma once

#include "core/presets/MidiControllerAutomationHandler.h"
#include "scripting/hardcoded/HardcodedScriptProcessor.h"

namespace kobu
{

/** "ChannelFilter": drops the note and controller events of other channels than its
    "channelNumber". In MPE mode the channels "mpeStart" to "mpeEnd" pass instead; after the
    first change of either (and after every restore) channel 1 passes too, and an end below the
    start lets channel 1 alone pass. The MPE mode is the main controller's at the processor's
    making and then the one its MPE data last reported; the factory registers the processor as
    its listener.
*/
class ChannelFilterScriptProcessor : public HardcodedScriptProcessor,
                                     public MidiControllerAutomationHandler::MPEData::Listener
{
public:
    ChannelFilterScriptProcessor (MainController* mc, const juce::String& id, Processor* ownerSynth);
    ~ChannelFilterScriptProcessor() override;

    juce::Identifier getType() const override           { return "ChannelFilter"; }
    juce::String getName() const override               { return "MIDI Channel Filter"; }
    juce::String getDescription() const override        { return "Filters messages that do not fit the given channel."; }

    void onInit() override;

    void onMpeEnabledChanged (bool isEnabled) override  { mpeEnabled = isEnabled; }
    void onGestureAssignmentChanged (Processor*, bool) override {}
    void onMpeStateRestored() override {}

protected:
    void onNoteOn() noexcept override                   { filterCurrentEvent(); }
    void onNoteOff() noexcept override                  { filterCurrentEvent(); }
    void onController() noexcept override               { filterCurrentEvent(); }
    void onControl (ScriptComponent* component, const juce::var& value) override;

private:
    void filterCurrentEvent() noexcept;

    std::atomic<int> channel { 1 };
    std::atomic<bool> mpeEnabled { false };

    /** Bit c - 1 stands for channel c. */
    std::atomic<uint32_t> mpeChannels { 0xfffeu };

    JUCE_DECLARE_NON_COPYABLE (ChannelFilterScriptProcessor)
};

} // namespace kobu
