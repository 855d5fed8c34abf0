/*
 * Draws one random number per voice start and, with the switch on, maps it through a table before
 * handing it to the voice. The table comes from slot 0 and is cached as a pointer when the module
 * is made and again when that slot is relinked, so computeStartValue() reads it without a search.
 * The switch is atomic and is saved along with the table.
 */
#include "modules/modulators/RandomModulator.h"

#include "complexdata/Table.h"

namespace kobu
{

namespace randomIds
{
    const juce::Identifier UseTable ("UseTable");
    const juce::Identifier RandomTableData ("RandomTableData");
} // namespace randomIds

RandomModulator::RandomModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m)
    : Modulation (m),
      VoiceStartModulator (mc, id, numVoices, m),
      LookupTableProcessor (mc, 1),
      random (juce::Time::currentTimeMillis())
{
    addAttributeIds ({ randomIds::UseTable });
    updateTablePointer();
}

RandomModulator::~RandomModulator() = default;

void RandomModulator::updateTablePointer()
{
    table = getTable (0);
    // Null when the table is missing or of another type, so a non-null lookup implies a non-null
    // table.
    lookup = dynamic_cast<SampleLookupTable*> (table);
}

void RandomModulator::dataObjectLinked (DataType t, int localIndex)
{
    if (t == DataType::Table && localIndex == 0)
        updateTablePointer();
}

float RandomModulator::getAttribute (int index) const
{
    if (index == UseTable)
        return useTable.load() ? 1.0f : 0.0f;

    return -1.0f;
}

void RandomModulator::setInternalAttribute (int index, float newValue)
{
    // Any value but 0 switches the table on, NaN included.
    if (index == UseTable)
        useTable.store (! (newValue == 0.0f));
}

float RandomModulator::computeStartValue (const KobuEvent&)
{
    // juce::Random's float: the top 32 bits of its 48-bit state times 2^-32, kept below 1.
    const float v = random.nextFloat();

    // The number is drawn before this test, so the sequence moves on by one step whether the table
    // is used or not.
    if (! useTable.load() || table == nullptr)
        return v;

    // The display marks the drawn position, not the value read there.
    table->setDisplayIndex ((double) v);
    return lookup != nullptr ? lookup->interpolatedLookup ((double) v) : table->getInterpolatedValue (v);
}

juce::ValueTree RandomModulator::storeAsValueTree() const
{
    auto v = VoiceStartModulator::storeAsValueTree();

    v.setProperty (randomIds::UseTable, getAttribute (UseTable), nullptr);

    if (table != nullptr)
        v.setProperty (randomIds::RandomTableData, table->exportData(), nullptr);

    return v;
}

void RandomModulator::restoreFromValueTree (const juce::ValueTree& v)
{
    VoiceStartModulator::restoreFromValueTree (v);

    setInternalAttribute (UseTable, (float) v.getProperty (randomIds::UseTable, 0.0));

    if (table != nullptr)
        table->restoreData (v.getProperty (randomIds::RandomTableData, juce::String()).toString());
}

} // namespace kobu
