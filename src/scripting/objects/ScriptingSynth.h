#pragma once

#include "scripting/objects/ScriptingModuleHandle.h"

namespace kobu::ScriptingObjects
{

/** The script object "ChildSynth": a handle to a sound generator of the module tree.

    Beside the common frame (ScriptingModuleHandle) it gives handles to the children of a
    chain of sound generators ("getChildSynthByIndex", only while the calling script runs its
    onInit), adds modulators to its chains, sets a chain's initial value, gives its routing
    matrix, its Sampler object ("asSampler"), adds modulators that follow global ones, orders
    its effect chain and shows the module's active voices in the debugger ("3 voices").
*/
class ScriptingSynth : public ScriptingModuleHandle
{
public:
    ScriptingSynth (ProcessorWithScriptingContent* processor, Processor* module);
    ~ScriptingSynth() override;

    juce::Identifier getObjectName() const override;

    /** The active voice count followed by " voices" (0 once the module is gone). */
    juce::String getValueText() const override;

    /** A handle to child `index` of a chain of sound generators, or a handle without a module
        (outside onInit, for another module or an index outside the children).
    */
    juce::var getChildSynthByIndex (int index) const;

    /** A new Sampler object for the module when it is a sampler; void when it is another
        sound generator; a Sampler without a sampler when the handle has no module.
    */
    juce::var asSampler() const;

    /** Sets the initial value of the modulator chain at the child index (in semitones for the
        pitch chain); nothing for an index that names no modulator chain.
    */
    void setModulationInitialValue (int chainIndex, float value);

    /** Sets the processing order of the generator's effect chain: range [start, end] (end
        at least start; anything but two numbers is 0 .. 0) and an array of effect indexes,
        or switches the custom order off when the order is no array.
    */
    void setEffectChainOrder (const juce::var& range, const juce::var& order);

private:
    JUCE_DECLARE_NON_COPYABLE (ScriptingSynth)
};

} // namespace kobu::ScriptingObjects
