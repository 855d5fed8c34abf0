#pragma once

#include "scripting/hardcoded/HardcodedScriptProcessor.h"

#include <bitset>

namespace kobu
{

/** "MidiMuter": drops note-ons while "ignoreButton" is on; controllers and every other event
    pass. With "fixStuckNotes" on, the note-off of a key that went down before (or while) the
    muting was switched on still passes, so that no voice hangs.
*/
class MuteAllScriptProcessor : public HardcodedScriptProcessor
{
public:
    MuteAllScriptProcessor (MainController* mc, const juce::String& id, Processor* ownerSynth);
    ~MuteAllScriptProcessor() override;

    juce::Identifier getType() const override           { return "MidiMuter"; }
    juce::String getName() const override               { return "MidiMuter"; }
    juce::String getDescription() const override        { return "Mutes the incoming note-on messages, but leaves everything else through."; }

    void onInit() override;

protected:
    void onNoteOn() noexcept override;
    void onNoteOff() noexcept override;
    void onControl (ScriptComponent* component, const juce::var& value) override;

private:
    std::atomic<bool> ignoreAll { false }, fixStuckNotes { false };
    std::bitset<128> pressedNotes;

    JUCE_DECLARE_NON_COPYABLE (MuteAllScriptProcessor)
};

} // namespace kobu
