/*
 * Filters notes by two switches that onControl() writes and the note callbacks read. Note-ons mark
 * their key in a 128-bit set and note-offs clear it, and this goes on while nothing is muted, so
 * that a later mute knows which keys were already down.
 */
#include "scripting/hardcoded/MuteAllScriptProcessor.h"

#include "scripting/components/ScriptButton.h"

namespace kobu
{

MuteAllScriptProcessor::MuteAllScriptProcessor (MainController* mc, const juce::String& id, Processor* ownerSynth)
    : HardcodedScriptProcessor (mc, id, ownerSynth)
{
}

MuteAllScriptProcessor::~MuteAllScriptProcessor() = default;

void MuteAllScriptProcessor::onInit()
{
    ignoreAll = false;
    fixStuckNotes = false;
    pressedNotes.reset();

    using Button = ScriptingApi::Content::ScriptButton;
    setProperty (getContent().addComponentOfType<Button> ("ignoreButton", 10, 0), "text", "Ignore all events");
    setProperty (getContent().addComponentOfType<Button> ("fixStuckNotes", 140, 0), "text", "Fix stuck notes");
}

void MuteAllScriptProcessor::onNoteOn() noexcept
{
    auto* e = getCurrentEvent();

    if (ignoreAll.load())
        getMessageObject().ignoreEvent (true);

    pressedNotes.set ((size_t) (e->getNoteNumber() & 127));
}

void MuteAllScriptProcessor::onNoteOff() noexcept
{
    const auto n = (size_t) (getCurrentEvent()->getNoteNumber() & 127);

    // The set is tested before the bit is cleared below; the other way round no key would count as
    // pressed and the muted note-offs would all be dropped.
    if (ignoreAll.load() && ! (fixStuckNotes.load() && pressedNotes.test (n)))
        getMessageObject().ignoreEvent (true);

    pressedNotes.reset (n);
}

void MuteAllScriptProcessor::onControl (ScriptComponent* component, const juce::var& value)
{
    if (component->getName() == juce::Identifier ("ignoreButton"))
        ignoreAll = (double) value > 0.5;
    else if (component->getName() == juce::Identifier ("fixStuckNotes"))
        fixStuckNotes = (double) value > 0.5;
}

} // namespace kobu
