#pragma once

#include "core/modulation/ExternalDataOwners.h"
#include "core/modulation/Modulator.h"

namespace kobu
{

class SampleLookupTable;

/** "KeyNumber": key tracking. A voice starts with the table's value at its note number / 127
    (the note as played, without transposition); the untouched table rises from 0 at note 0 to
    1 at note 127. The table's x axis shows note names ("C3" is note 60).

    No attributes: every index reads 0 and setting one changes nothing.
*/
class KeyModulator : public VoiceStartModulator,
                     public LookupTableProcessor
{
public:
    KeyModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m);
    ~KeyModulator() override;

    juce::Identifier getType() const override               { return "KeyNumber"; }
    juce::String getName() const override                   { return "Notenumber Modulator"; }
    juce::String getDescription() const override            { return "Creates a modulation value based on the note-number."; }

    float getAttribute (int) const override                 { return 0.0f; }
    void setInternalAttribute (int, float) override         {}

    juce::ValueTree storeAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    float computeStartValue (const KobuEvent& noteOn) override;

    void dataObjectLinked (DataType t, int localIndex) override;

private:
    void updateTablePointer();

    Table* table = nullptr;
    SampleLookupTable* lookup = nullptr;

    JUCE_DECLARE_NON_COPYABLE (KeyModulator)
};

} // namespace kobu
