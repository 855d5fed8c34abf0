#pragma once

#include "core/modulation/ExternalDataOwners.h"
#include "core/modulation/ModulationBuffers.h"
#include "frontend/controller/TempoListener.h"
#include "modules/modulators/ModulatorBases.h"

namespace kobu
{

/** "LFO": a low-frequency oscillator with a table, a step sequence and a display buffer, and
    two internal chains that modulate its intensity and its frequency.
*/
class LfoModulator : public BuiltInTimeVariantModulator,
                     public TempoListener,
                     public ProcessorWithStaticExternalData
{
public:
    enum Parameters
    {
        Frequency = 0,
        FadeIn,
        WaveFormType,
        Legato,
        TempoSync,
        SmoothingTime,
        NumSteps,
        LoopEnabled,
        PhaseOffset,
        SyncToMasterClock,
        IgnoreNoteOn,
        numParameters
    };

    enum InternalChains
    {
        IntensityChain = 0,
        FrequencyChain,
        numInternalChains
    };

    /** The tempo index that "Frequency" reads with tempo sync on, until one is set. */
    static constexpr int defaultTempoIndex = 8;

    LfoModulator (MainController* mc, const juce::String& id, Modulation::Mode m);
    ~LfoModulator() override;

    juce::Identifier getType() const override               { return "LFO"; }
    juce::String getDescription() const override            { return "LFO Modulator"; }

    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override;
    void setInternalAttribute (int index, float newValue) override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    int getNumChildProcessors() const override              { return numInternalChains; }
    int getNumInternalChains() const override               { return numInternalChains; }
    Processor* getChildProcessor (int index) override       { return chains.getChain (index); }
    const Processor* getChildProcessor (int index) const override { return chains.getChain (index); }

    ModulatorChain* getIntensityChain() const noexcept      { return intensityChain; }
    ModulatorChain* getFrequencyChain() const noexcept      { return frequencyChain; }

    /** The text of a frequency factor of the frequency chain (or of the table's y axis). */
    juce::String getFrequencyText (float value) const;

    void tempoChanged (double newTempo) override            { juce::ignoreUnused (newTempo); }

private:
    ModulatorChainList chains;
    ModulatorChain* intensityChain = nullptr;
    ModulatorChain* frequencyChain = nullptr;

    float frequency = 3.0f;
    int tempoIndex = defaultTempoIndex;
    bool tempoSync = false;
    float requestedSmoothingTime = 5.0f;
    float appliedSmoothingTime = 0.0f;
    juce::Random random;
};

//==============================================================================
/** "MidiController": the value of a MIDI controller, through a table when asked. */
class ControlModulator : public BuiltInTimeVariantModulator,
                         public LookupTableProcessor
{
public:
    enum Parameters
    {
        Inverted = 0,
        UseTable,
        ControllerNumber,
        SmoothTime,
        DefaultValue,
        numParameters
    };

    ControlModulator (MainController* mc, const juce::String& id, Modulation::Mode m);

    juce::Identifier getType() const override               { return "MidiController"; }
    juce::String getDescription() const override            { return "Midi Controller"; }

    /** The last value of each of the 128 controllers (-1 until one arrives). */
    float getStoredControllerValue (int number) const noexcept { return juce::isPositiveAndBelow (number, 128) ? storedValues[number] : -1.0f; }

private:
    Table* table = nullptr;
    float storedValues[128];
};

/** "PitchWheel": the pitch wheel position, through a table when asked. */
class PitchwheelModulator : public BuiltInTimeVariantModulator,
                            public LookupTableProcessor
{
public:
    enum Parameters
    {
        Inverted = 0,
        UseTable,
        SmoothTime,
        numParameters
    };

    PitchwheelModulator (MainController* mc, const juce::String& id, Modulation::Mode m);

    juce::Identifier getType() const override               { return "PitchWheel"; }
    juce::String getDescription() const override            { return "Pitch Wheel Modulator"; }
};

/** "MacroModulator": the value of a macro control. "MacroValue" is not stored. */
class MacroModulator : public BuiltInTimeVariantModulator,
                       public LookupTableProcessor
{
public:
    enum Parameters
    {
        MacroIndex = 0,
        SmoothTime,
        UseTable,
        MacroValue,
        numParameters
    };

    MacroModulator (MainController* mc, const juce::String& id, Modulation::Mode m);

    juce::Identifier getType() const override               { return "MacroModulator"; }
    juce::String getDescription() const override            { return "Macro Control Modulator"; }
};

} // namespace kobu
