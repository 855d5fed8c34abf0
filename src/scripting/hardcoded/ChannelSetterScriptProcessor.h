/*
 * Overwrites the channel of the current event in place. The three event callbacks all end in
 * setChannelOfCurrentEvent(), which loads the number that onControl() last stored.
 */
#pragma once

#include "scripting/hardcoded/HardcodedScriptProcessor.h"

namespace kobu
{

/** "ChannelSetter": writes the channel of its one slider ("channelNumber", 1 to 16) into every
    note-on, note-off, controller, pitch-bend and aftertouch event.
*/
class ChannelSetterScriptProcessor : public HardcodedScriptProcessor
{
public:
    ChannelSetterScriptProcessor (MainController* mc, const juce::String& id, Processor* ownerSynth);
    ~ChannelSetterScriptProcessor() override;

    juce::Identifier getType() const override           { return "ChannelSetter"; }
    juce::String getName() const override               { return "MIDI Channel Setter"; }
    juce::String getDescription() const override        { return "Changes the MIDI channel of every incoming message."; }

    void onInit() override;

protected:
    void onNoteOn() noexcept override                   { setChannelOfCurrentEvent(); }
    void onNoteOff() noexcept override                  { setChannelOfCurrentEvent(); }
    void onController() noexcept override               { setChannelOfCurrentEvent(); }
    void onControl (ScriptComponent* component, const juce::var& value) override;

private:
    void setChannelOfCurrentEvent() noexcept;

    // Atomic, since onControl() can store it on another thread than the one that runs the event
    // callbacks. onInit() puts it back to 1 before a restore applies the stored value. onControl()
    // clamps: 0 becomes 1 and 20 becomes 16.
    std::atomic<int> channel { 1 };

    JUCE_DECLARE_NON_COPYABLE (ChannelSetterScriptProcessor)
};

} // namespace kobu
