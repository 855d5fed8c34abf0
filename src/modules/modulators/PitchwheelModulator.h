#pragma once

#include "core/modulation/ExternalDataOwners.h"
#include "core/modulation/Modulator.h"
#include "core/presets/MidiControllerAutomationHandler.h"
#include "modules/modulators/SmoothedModulatorOutput.h"

namespace kobu
{

class SampleLookupTable;

/** "PitchWheel": a monophonic signal from the pitch wheel: the 14-bit position / 16383 (0.5
    until the first pitch bend), through the table when "UseTable" is on, inverted when
    "Inverted" is on, smoothed with a one-pole low-pass of "SmoothTime" ms (0: it jumps). A
    target within 0.001 of the output is taken at once. With MPE on, only channel 1 counts.
    The table is stored (and restored) only while it is in use.
*/
class PitchwheelModulator : public TimeVariantModulator,
                            public LookupTableProcessor,
                            public MidiControllerAutomationHandler::MPEData::Listener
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
    ~PitchwheelModulator() override;

    juce::Identifier getType() const override               { return "PitchWheel"; }
    juce::String getName() const override                   { return "Pitch Wheel Modulator"; }
    juce::String getDescription() const override            { return "Creates a monophonic modulation signal from the pitch-wheel"; }

    float getAttribute (int index) const override;
    void setInternalAttribute (int index, float newValue) override;

    juce::ValueTree storeAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    void handleKobuEvent (const KobuEvent& e) override;
    void calculateBlock (int startIndex, int numValues) override;

    void dataObjectLinked (DataType t, int localIndex) override;

    void onMpeEnabledChanged (bool isEnabled) override      { mpeEnabled.store (isEnabled); }
    void onGestureAssignmentChanged (Processor*, bool) override {}
    void onMpeStateRestored() override                      {}

    float getTargetValue() const noexcept                   { return output.getTarget(); }

private:
    void updateTablePointer();

    Table* table = nullptr;
    SampleLookupTable* lookup = nullptr;

    std::atomic<bool> mpeEnabled { false };
    std::atomic<bool> inverted { false }, useTable { false };

    std::atomic<float> inputValue { 0.5f };
    SmoothedModulatorOutput output { 0.5f };

    JUCE_DECLARE_NON_COPYABLE (PitchwheelModulator)
};

} // namespace kobu
