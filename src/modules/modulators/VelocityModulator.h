#pragma once

#include "core/modulation/ExternalDataOwners.h"
#include "core/modulation/Modulator.h"

namespace kobu
{

class SampleLookupTable;

/** "Velocity": the velocity of the note that starts a voice, as 0 ... 1, optionally inverted,
    read through the module's table and put on a decibel curve, in this order.

    - "Inverted" (on for exactly 1.0): v = 1 - v.
    - "UseTable" (on for exactly 1.0): v = the table at v (its display follows v).
    - "DecibelMode" (on from 0.5): v = the gain of v * 100 - 100 dB (0 at -100 dB).

    A voice keeps its value for its whole life; changes act on notes that start afterwards.
    The table is stored only while it is in use ("VelocityTableData").
*/
class VelocityModulator : public VoiceStartModulator,
                          public LookupTableProcessor
{
public:
    enum Parameters
    {
        Inverted = 0,
        UseTable,
        DecibelMode,
        numParameters
    };

    VelocityModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m);
    ~VelocityModulator() override;

    juce::Identifier getType() const override               { return "Velocity"; }
    juce::String getName() const override                   { return "Velocity Modulator"; }
    juce::String getDescription() const override            { return "Creates a modulation value from the velocity of a incoming message."; }

    float getAttribute (int index) const override;
    void setInternalAttribute (int index, float newValue) override;

    juce::ValueTree storeAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    float computeStartValue (const KobuEvent& noteOn) override;

    /** The table again after a link replaced it. */
    void dataObjectLinked (DataType t, int localIndex) override;

    Table* getVelocityTable() const noexcept                { return table; }

private:
    void updateTablePointer();

    Table* table = nullptr;
    SampleLookupTable* lookup = nullptr;
    std::atomic<bool> inverted { false }, useTable { false }, decibelMode { false };

    JUCE_DECLARE_NON_COPYABLE (VelocityModulator)
};

} // namespace kobu
