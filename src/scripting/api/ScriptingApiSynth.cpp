#include "scripting/api/ScriptingApiSynth.h"

namespace kobu::ScriptingApi
{

Synth::Synth (ProcessorWithScriptingContent* processor)
    : ConstScriptingObject (processor, 0)
{
    registerMethod0 ("getNumPressedKeys", [] (ApiClass* o)
    {
        auto* s = dynamic_cast<Synth*> (o);
        return juce::var (s != nullptr ? s->getNumPressedKeys() : 0);
    });

    registerMethod0 ("isLegatoInterval", [] (ApiClass* o)
    {
        auto* s = dynamic_cast<Synth*> (o);
        return juce::var (s != nullptr && s->getNumPressedKeys() != 1);
    });

    registerMethod1 ("isKeyDown", [] (ApiClass* o, const juce::var& note)
    {
        auto* s = dynamic_cast<Synth*> (o);
        return juce::var (s != nullptr && s->isKeyDown ((int) note));
    });
}

Synth::~Synth() = default;

juce::Identifier Synth::getObjectName() const
{
    static const juce::Identifier name ("Synth");
    return name;
}

void Synth::noteWasPressed (int noteNumber) noexcept
{
    if (juce::isPositiveAndBelow (noteNumber, 128) && ! keyDown[noteNumber].exchange (true))
        ++numPressedKeys;
}

void Synth::noteWasReleased (int noteNumber) noexcept
{
    if (juce::isPositiveAndBelow (noteNumber, 128) && keyDown[noteNumber].exchange (false))
        --numPressedKeys;
}

bool Synth::isKeyDown (int noteNumber) const noexcept
{
    return juce::isPositiveAndBelow (noteNumber, 128) && keyDown[noteNumber].load();
}

} // namespace kobu::ScriptingApi
