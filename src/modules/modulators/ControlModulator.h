#pragma once

#include "core/modulation/ExternalDataOwners.h"
#include "core/modulation/Modulator.h"
#include "core/presets/MidiControllerAutomationHandler.h"
#include "modules/modulators/SmoothedModulatorOutput.h"

namespace kobu
{

class SampleLookupTable;

/** "MidiController": a monophonic signal from one MIDI controller source, smoothed.

    "ControllerNumber" chooses the source: 0 ... 127 a controller, 128 channel aftertouch, 129
    the pitch wheel. Its value (0 ... 1) goes through the table when "UseTable" is on (any
    value but 0) and is inverted when "Inverted" is on; the output glides towards the result
    with a one-pole low-pass of "SmoothTime" ms (0: it jumps), and a target within 0.001 of
    the output is taken at once. "DefaultValue" (MIDI units) acts as a controller message of
    that value. With MPE on, only channel 1 counts.

    An armed learn (enableLearnMode()) takes the source of the next controller, pitch-bend or
    aftertouch event as its number.
*/
class ControlModulator : public TimeVariantModulator,
                         public LookupTableProcessor,
                         public MidiControllerAutomationHandler::MPEData::Listener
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

    static constexpr int aftertouchNumber = 128;
    static constexpr int pitchWheelNumber = 129;

    ControlModulator (MainController* mc, const juce::String& id, Modulation::Mode m);
    ~ControlModulator() override;

    juce::Identifier getType() const override               { return "MidiController"; }
    juce::String getName() const override                   { return "Midi Controller"; }
    juce::String getDescription() const override            { return "Creates a modulation signal from MIDI-CC messages."; }

    float getAttribute (int index) const override;
    void setInternalAttribute (int index, float newValue) override;

    juce::ValueTree storeAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    void handleKobuEvent (const KobuEvent& e) override;
    void calculateBlock (int startIndex, int numValues) override;

    void dataObjectLinked (DataType t, int localIndex) override;

    //==============================================================================
    void onMpeEnabledChanged (bool isEnabled) override      { mpeEnabled.store (isEnabled); }
    void onGestureAssignmentChanged (Processor*, bool) override {}
    void onMpeStateRestored() override                      {}

    /** Takes the source of the next controller, pitch-bend or aftertouch event. */
    void enableLearnMode() noexcept                         { learnMode.store (true); }
    bool isInLearnMode() const noexcept                     { return learnMode.load(); }

    float getTargetValue() const noexcept                   { return output.getTarget(); }

private:
    void updateTablePointer();

    Table* table = nullptr;
    SampleLookupTable* lookup = nullptr;

    std::atomic<bool> mpeEnabled { false }, learnMode { false };
    std::atomic<bool> inverted { false }, useTable { false };
    std::atomic<int> controllerNumber { 1 };
    float defaultValue = 0.0f;

    std::atomic<float> inputValue { 0.0f };
    SmoothedModulatorOutput output;

    JUCE_DECLARE_NON_COPYABLE (ControlModulator)
};

} // namespace kobu
