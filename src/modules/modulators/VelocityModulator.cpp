/*
 * Turns a note-on's velocity into one start value by passing it through up to three optional
 * stages: inversion, table and decibel curve. The attribute setters store the switches as atomics,
 * and computeStartValue() reads them anew for each note. The table pointers are set by
 * updateTablePointer(), at construction and again whenever a link replaces the table. Storing and
 * restoring go through the same attribute methods, with the table data added only while the table
 * is switched on.
 */
#include "modules/modulators/VelocityModulator.h"

#include "complexdata/Table.h"
#include "modules/modulators/ModulatorTableTexts.h"

#include <cmath>

namespace kobu
{

namespace velocityIds
{
    // These names are also the property keys of the stored tree, so renaming one makes existing
    // trees lose that setting.
    const juce::Identifier UseTable ("UseTable");
    const juce::Identifier Inverted ("Inverted");
    const juce::Identifier DecibelMode ("DecibelMode");
    const juce::Identifier VelocityTableData ("VelocityTableData");
} // namespace velocityIds

VelocityModulator::VelocityModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m)
    : Modulation (m),
      VoiceStartModulator (mc, id, numVoices, m),
      LookupTableProcessor (mc, 1)
{
    // Listed in the order of the Parameters enum, which differs from the order of the declarations
    // above.
    addAttributeIds ({ velocityIds::Inverted, velocityIds::UseTable, velocityIds::DecibelMode });
    updateTablePointer();
}

VelocityModulator::~VelocityModulator() = default;

void VelocityModulator::updateTablePointer()
{
    // Both pointers are renewed together: lookup is either the same object as table, seen as a
    // SampleLookupTable, or null for another kind of table. A stale lookup would keep reading the
    // replaced one.
    table = getTable (0);
    lookup = dynamic_cast<SampleLookupTable*> (table);

    // The converter is set on the table object itself, so a replacement needs it again.
    if (table != nullptr)
        table->setXTextConverter (ModulatorTableTexts::midiValueText);
}

void VelocityModulator::dataObjectLinked (DataType t, int localIndex)
{
    if (t == DataType::Table && localIndex == 0)
        updateTablePointer();
}

float VelocityModulator::getAttribute (int index) const
{
    // Switches read back as exactly 0 or 1, whatever was set: DecibelMode set to 0.7 reads 1,
    // Inverted set to 0.7 reads 0.
    switch (index)
    {
        case Inverted:      return inverted.load() ? 1.0f : 0.0f;
        case UseTable:      return useTable.load() ? 1.0f : 0.0f;
        case DecibelMode:   return decibelMode.load() ? 1.0f : 0.0f;
        default:            return 0.0f;
    }
}

void VelocityModulator::setInternalAttribute (int index, float newValue)
{
    switch (index)
    {
        case Inverted:      inverted.store (newValue == 1.0f); break;
        case UseTable:      useTable.store (newValue == 1.0f); break;
        case DecibelMode:   decibelMode.store (newValue >= 0.5f); break;
        default:            break;
    }
}

float VelocityModulator::computeStartValue (const KobuEvent& noteOn)
{
    // The cast comes before the division, which would otherwise be an integer one and give 0 for
    // every velocity below 127.
    float v = (float) noteOn.getVelocity() / 127.0f;

    if (inverted.load())
        v = 1.0f - v;

    if (useTable.load() && table != nullptr)
    {
        // The display must get v before the next line overwrites it, since it marks the input
        // position and not the table's output.
        table->setDisplayIndex ((double) v);
        v = lookup != nullptr ? lookup->interpolatedLookup ((double) v) : table->getInterpolatedValue (v);
    }

    if (decibelMode.load())
    {
        // v = 1 is 0 dB and gives 1; v = 0.8 is -20 dB and gives 0.1. At v = 0 the formula would
        // leave 0.00001, so the bottom end is set to true silence.
        const float decibels = v * 100.0f - 100.0f;
        v = decibels > -100.0f ? std::pow (10.0f, decibels * 0.05f) : 0.0f;
    }

    return v;
}

juce::ValueTree VelocityModulator::storeAsValueTree() const
{
    auto v = VoiceStartModulator::storeAsValueTree();

    v.setProperty (velocityIds::UseTable, getAttribute (UseTable), nullptr);
    v.setProperty (velocityIds::Inverted, getAttribute (Inverted), nullptr);
    v.setProperty (velocityIds::DecibelMode, getAttribute (DecibelMode), nullptr);

    if (useTable.load() && table != nullptr)
        v.setProperty (velocityIds::VelocityTableData, table->exportData(), nullptr);

    return v;
}

void VelocityModulator::restoreFromValueTree (const juce::ValueTree& v)
{
    VoiceStartModulator::restoreFromValueTree (v);

    // UseTable has to be restored before the table data, because the condition below reads the
    // switch just set. A missing property counts as off.
    setInternalAttribute (UseTable, (float) v.getProperty (velocityIds::UseTable, false));
    setInternalAttribute (Inverted, (float) v.getProperty (velocityIds::Inverted, false));
    setInternalAttribute (DecibelMode, (float) v.getProperty (velocityIds::DecibelMode, false));

    if (useTable.load() && table != nullptr)
        table->restoreData (v.getProperty (velocityIds::VelocityTableData, juce::String()).toString());
}

} // namespace kobu
