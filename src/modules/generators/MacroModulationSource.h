#pragma once

#include "core/synth/ModulatorSynth.h"
#include "core/synth/ModulatorSynthSound.h"

namespace kobu
{

/** A voice of the macro modulation source: it starts like every voice, renders nothing and
    ends only when the generator resets it.
*/
class MacroModulationSourceVoice : public ModulatorSynthVoice
{
public:
    using ModulatorSynthVoice::ModulatorSynthVoice;

    bool canPlaySound (juce::SynthesiserSound*) override        { return true; }
    void calculateBlock (int, int) override                     {}
    void checkRelease() override                                {}
};

/** The one sound of the macro modulation source: it accepts every note. */
class MacroModulationSourceSound : public SimpleSound {};

//==============================================================================
/** "MacroModulationSource": a sound generator that turns modulators into macro movements.

    Its eight chains "Macro 1" to "Macro 8" (children 4 to 11) are computed before each span;
    when a chain's value changed since the last span, the macro control of the same index of
    the main synth chain is set to the value × 127 and the root announces the macro change
    (slot 1 of its other sender). It produces no sound. A chain that is bypassed or holds no
    modulator in use never touches its macro. While the macros move, host notifications are
    off: the parameters a macro moves do not report the changes to the host as automation.
*/
class MacroModulationSource : public ModulatorSynth
{
public:
    static constexpr int numMacroChains = 8;

    MacroModulationSource (MainController* mc, const juce::String& id, int numVoices);
    ~MacroModulationSource() override;

    juce::Identifier getType() const override                   { return "MacroModulationSource"; }
    juce::String getName() const override                       { return "Macro Modulation Source"; }
    juce::String getDescription() const override                { return "A container that processes Modulator instances that can be used as modulation sources for the macro control system"; }

    Processor* getChildProcessor (int index) override;
    const Processor* getChildProcessor (int index) const override;
    int getNumChildProcessors() const override                  { return numInternalChains + numMacroChains; }
    int getNumInternalChains() const override                   { return numInternalChains + numMacroChains; }

    int getNumActiveVoices() const override                     { return 0; }

    /** Computes the macro chains of the span and moves the macros whose value changed. */
    void preVoiceRendering (int startSample, int numSamples) override;

    /** Every voice ends at once, without a fade. */
    void resetAllVoices() override;

    void addDefaultEnvelope() override                          {}
    bool requiresEnvelope() const override                      { return false; }

    ModulatorChain* getMacroChain (int index) const noexcept;

    /** The value last sent to a macro (0 before the first). */
    float getLastValue (int index) const noexcept               { return juce::isPositiveAndBelow (index, numMacroChains) ? lastValues[index] : 0.0f; }

private:
    float lastValues[numMacroChains] {};

    JUCE_DECLARE_NON_COPYABLE (MacroModulationSource)
};

} // namespace kobu
