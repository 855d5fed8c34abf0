#include "scripting/api/ScriptingApiSynth.h"

#include "core/modules/Processor.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

namespace kobu::ScriptingApi
{

namespace
{
    Synth& asSynth (ApiClass* o)
    {
        if (auto* s = dynamic_cast<Synth*> (o))
            return *s;

        throw juce::String ("Synth: not a Synth object");
    }
} // namespace

Synth::Synth (ProcessorWithScriptingContent* processor, Message*, Processor* ownerSoundGenerator)
    : ConstScriptingObject (processor, 0),
      owner (ownerSoundGenerator)
{
    registerMethod0 ("getNumPressedKeys", [] (ApiClass* o) { return juce::var (asSynth (o).getNumPressedKeys()); });
    registerMethod0 ("isLegatoInterval", [] (ApiClass* o) { return juce::var (asSynth (o).getNumPressedKeys() != 1); });
    registerMethod1 ("isKeyDown", [] (ApiClass* o, const juce::var& note) { return juce::var (asSynth (o).isKeyDown ((int) note)); });
    registerMethod0 ("isSustainPedalDown", [] (ApiClass* o) { return juce::var (asSynth (o).isSustainPedalDown()); });

    registerMethod1 ("deferCallbacks", [] (ApiClass* o, const juce::var& shouldBeDeferred)
    {
        asSynth (o).getTimerHost ("deferCallbacks").setDeferredCallbacks ((bool) shouldBeDeferred);
        return juce::var();
    });

    registerMethod1 ("startTimer", [] (ApiClass* o, const juce::var& seconds)
    {
        const auto r = asSynth (o).getTimerHost ("startTimer").startScriptTimer ((double) seconds);

        if (r.failed())
            throw r.getErrorMessage();

        return juce::var();
    });

    registerMethod0 ("stopTimer", [] (ApiClass* o)
    {
        asSynth (o).getTimerHost ("stopTimer").stopScriptTimer();
        return juce::var();
    });

    registerMethod0 ("isTimerRunning", [] (ApiClass* o)
    {
        return juce::var (asSynth (o).getTimerHost ("isTimerRunning").isScriptTimerRunning());
    });
}

Synth::~Synth() = default;

juce::Identifier Synth::getObjectName() const
{
    static const juce::Identifier name ("Synth");
    return name;
}

Synth::TimerHost& Synth::getTimerHost (const char* method) const
{
    if (auto* host = dynamic_cast<TimerHost*> (getScriptProcessor()))
        return *host;

    throw juce::String ("Synth." + juce::String (method) + "() is not available in this module");
}

void Synth::noteWasPressed (int noteNumber) noexcept
{
    ++numPressedKeys;

    if (juce::isPositiveAndBelow (noteNumber, 128))
        keyDown[noteNumber].store (true);
}

void Synth::noteWasReleased (int noteNumber) noexcept
{
    // One thread at a time dispatches events; a note-off without its note-on leaves 0.
    numPressedKeys.store (juce::jmax (0, numPressedKeys.load() - 1));

    if (juce::isPositiveAndBelow (noteNumber, 128))
        keyDown[noteNumber].store (false);
}

void Synth::resetPressedKeys() noexcept
{
    for (auto& k : keyDown)
        k.store (false);

    numPressedKeys.store (0);
}

bool Synth::isKeyDown (int noteNumber) const noexcept
{
    return juce::isPositiveAndBelow (noteNumber, 128) && keyDown[noteNumber].load();
}

} // namespace kobu::ScriptingApi
