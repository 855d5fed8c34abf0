#pragma once

#include "core/modulation/ExternalDataOwners.h"
#include "core/modulation/Modulator.h"

namespace kobu
{

class SampleLookupTable;

/** "Random": a new random value in [0, 1) for every note-on, kept by the voice it starts;
    with "UseTable" on (any value but 0), read through the module's table.

    The generator is seeded once with the wall-clock time in milliseconds when the module is
    made, so two modules made within the same millisecond draw the same values; it advances
    by one step per note-on. The table is stored whether it is in use or not.
*/
class RandomModulator : public VoiceStartModulator,
                        public LookupTableProcessor
{
public:
    enum Parameters
    {
        UseTable = 0,
        numParameters
    };

    RandomModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m);
    ~RandomModulator() override;

    juce::Identifier getType() const override               { return "Random"; }
    juce::String getName() const override                   { return "Random Modulator"; }
    juce::String getDescription() const override            { return "Creates a random modulation value at voice start."; }

    float getAttribute (int index) const override;
    void setInternalAttribute (int index, float newValue) override;

    juce::ValueTree storeAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    float computeStartValue (const KobuEvent& noteOn) override;

    void dataObjectLinked (DataType t, int localIndex) override;

    /** Seeds the generator again (tests compare two sequences). */
    void setSeed (juce::int64 seed) noexcept                { random.setSeed (seed); }

private:
    void updateTablePointer();

    Table* table = nullptr;
    SampleLookupTable* lookup = nullptr;
    std::atomic<bool> useTable { false };
    juce::Random random;

    JUCE_DECLARE_NON_COPYABLE (RandomModulator)
};

} // namespace kobu
