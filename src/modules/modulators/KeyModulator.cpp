/*
 * Turns the note number of a starting voice into a value read from a table. The table pointers are
 * cached by updateTablePointer(), which runs at construction and whenever table 0 is linked anew,
 * and the other methods check them for null.
 */
#include "modules/modulators/KeyModulator.h"

#include "complexdata/Table.h"
#include "modules/modulators/ModulatorTableTexts.h"

namespace kobu
{

namespace keyIds
{
    const juce::Identifier MidiTableData ("MidiTableData");
} // namespace keyIds

KeyModulator::KeyModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m)
    : Modulation (m),
      VoiceStartModulator (mc, id, numVoices, m),
      LookupTableProcessor (mc, 1)
{
    updateTablePointer();
}

KeyModulator::~KeyModulator() = default;

void KeyModulator::updateTablePointer()
{
    table = getTable (0);
    // Stays null for a table of another type; computeStartValue() then uses the general lookup.
    lookup = dynamic_cast<SampleLookupTable*> (table);

    if (table != nullptr)
        table->setXTextConverter (ModulatorTableTexts::noteNameText);
}

void KeyModulator::dataObjectLinked (DataType t, int localIndex)
{
    if (t == DataType::Table && localIndex == 0)
        updateTablePointer();
}

float KeyModulator::computeStartValue (const KobuEvent& noteOn)
{
    // The mask keeps the number within 0 to 127: note 60 gives about 0.472, and 128 would wrap to
    // 0.
    const double x = (double) (noteOn.getNoteNumber() & 127) / 127.0;

    if (table == nullptr)
        return (float) x;

    table->setDisplayIndex (x);
    return lookup != nullptr ? lookup->interpolatedLookup (x) : table->getInterpolatedValue ((float) x);
}

juce::ValueTree KeyModulator::storeAsValueTree() const
{
    auto v = VoiceStartModulator::storeAsValueTree();

    if (table != nullptr)
        v.setProperty (keyIds::MidiTableData, table->exportData(), nullptr);

    return v;
}

void KeyModulator::restoreFromValueTree (const juce::ValueTree& v)
{
    VoiceStartModulator::restoreFromValueTree (v);

    if (table != nullptr)
        table->restoreData (v.getProperty (keyIds::MidiTableData, juce::String()).toString());
}

} // namespace kobu
