#pragma once

#include "scripting/hardcoded/HardcodedScriptProcessor.h"

namespace kobu
{

/** "LegatoWithRetrigger": makes its chain monophonic. A new key cuts the sounding note (a
    note-off by its event id at the key's time); releasing the sounding key while the key
    pressed before it is still held plays that key again, with the latest note-on's velocity,
    at the time of the release. Note-offs of other keys pass unchanged. It has no interface.
*/
class LegatoProcessor : public HardcodedScriptProcessor
{
public:
    LegatoProcessor (MainController* mc, const juce::String& id, Processor* ownerSynth);
    ~LegatoProcessor() override;

    juce::Identifier getType() const override           { return "LegatoWithRetrigger"; }
    juce::String getName() const override               { return "Legato with Retrigger"; }
    juce::String getDescription() const override        { return "Enables monophonic mode and retriggers the pressed key if there was a key release. "; }

    /** Resets the note state (the processor builds no components). */
    void onInit() override;

protected:
    void onNoteOn() noexcept override;
    void onNoteOff() noexcept override;

private:
    int lastNote = -1;
    int lastEventId = -1;
    int lastChannel = 1;
    int lastVelocity = 0;
    int previousNote = -1;
    int previousChannel = -1;

    JUCE_DECLARE_NON_COPYABLE (LegatoProcessor)
};

} // namespace kobu
