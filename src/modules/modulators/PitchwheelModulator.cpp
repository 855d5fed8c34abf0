/*
 * Turns pitch bend events into a smoothed control-rate signal. handleKobuEvent normalises the
 * bend, passes it through the table if that is in use, inverts it if asked and hands it to the
 * output as a target; calculateBlock then renders the output's way to that target. prepareToPlay
 * gives the output its rates.
 */
#include "modules/modulators/PitchwheelModulator.h"

#include "complexdata/Table.h"
#include "frontend/controller/MainController.h"
#include "modules/modulators/ModulatorTableTexts.h"

namespace kobu
{

namespace pitchwheelIds
{
    // These names are also the property keys of the stored state, so renaming one makes older
    // states fall back to the default for it.
    const juce::Identifier Inverted ("Inverted");
    const juce::Identifier UseTable ("UseTable");
    const juce::Identifier SmoothTime ("SmoothTime");
    const juce::Identifier PitchwheelTableData ("PitchwheelTableData");
} // namespace pitchwheelIds

PitchwheelModulator::PitchwheelModulator (MainController* mc, const juce::String& id, Modulation::Mode m)
    : Modulation (m),
      TimeVariantModulator (mc, id),
      LookupTableProcessor (mc, 1)
{
    updateTablePointer();

    addAttributeIds ({ pitchwheelIds::Inverted, pitchwheelIds::UseTable, pitchwheelIds::SmoothTime });

    if (mc != nullptr)
        mc->getMidiControllerAutomationHandler().getMPEData().addListener (this);
}

PitchwheelModulator::~PitchwheelModulator()
{
    // Undoes the constructor's registration, so the MPE data does not keep a listener that no
    // longer exists.
    if (auto* mc = getMainController())
        mc->getMidiControllerAutomationHandler().getMPEData().removeListener (this);
}

// Both pointers refer to the same table; lookup is null when it is not a SampleLookupTable. The
// text converter is set on the table object, so each newly linked table needs it again.
void PitchwheelModulator::updateTablePointer()
{
    table = getTable (0);
    lookup = dynamic_cast<SampleLookupTable*> (table);

    if (table != nullptr)
        table->setXTextConverter (ModulatorTableTexts::pitchWheelText);
}

void PitchwheelModulator::dataObjectLinked (DataType t, int localIndex)
{
    if (t == DataType::Table && localIndex == 0)
        updateTablePointer();
}

float PitchwheelModulator::getAttribute (int index) const
{
    switch (index)
    {
        case Inverted:      return inverted.load() ? 1.0f : 0.0f;
        case UseTable:      return useTable.load() ? 1.0f : 0.0f;
        case SmoothTime:    return output.getSmoothingTime();
        default:            return -1.0f;
    }
}

void PitchwheelModulator::setInternalAttribute (int index, float newValue)
{
    switch (index)
    {
        // Any value other than zero switches it on: 0.3 is stored as true and reads back as 1.
        case Inverted:      inverted.store (! (newValue == 0.0f)); break;
        case UseTable:      useTable.store (newValue != 0.0f); break;

        case SmoothTime:
            output.setSmoothingTime (newValue);
            break;

        default:
            break;
    }
}

void PitchwheelModulator::handleKobuEvent (const KobuEvent& e)
{
    // With MPE enabled, bends on channels other than 1 are ignored here.
    if (! e.isPitchBend() || (mpeEnabled.load() && e.getChannel() != 1))
        return;

    // A 14-bit bend runs from 0 to 16383, so full up gives exactly 1.0 and the centre, 8192, gives
    // about 0.50003. inputValue keeps this reading from before table and inversion.
    float v = (float) e.getPitchBendValue() / 16383.0f;
    inputValue.store (v);

    if (useTable.load() && table != nullptr)
    {
        table->setDisplayIndex ((double) v);
        v = lookup != nullptr ? lookup->interpolatedLookup ((double) v) : table->getInterpolatedValue (v);
    }

    // Inversion comes after the table, so it flips the curve's result: a table value of 0.2
    // becomes 0.8.
    output.setTarget (inverted.load() ? 1.0f - v : v);
}

void PitchwheelModulator::calculateBlock (int startIndex, int numValues)
{
    if (auto* values = getComputedValues())
        output.render (values + startIndex, numValues);
}

void PitchwheelModulator::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    TimeVariantModulator::prepareToPlay (sampleRate, samplesPerBlock);
    output.prepare (sampleRate, getControlRate());
}

juce::ValueTree PitchwheelModulator::storeAsValueTree() const
{
    auto v = TimeVariantModulator::storeAsValueTree();

    v.setProperty (pitchwheelIds::UseTable, getAttribute (UseTable), nullptr);
    v.setProperty (pitchwheelIds::Inverted, getAttribute (Inverted), nullptr);
    v.setProperty (pitchwheelIds::SmoothTime, getAttribute (SmoothTime), nullptr);

    // The curve is stored only while the table is in use; a state saved with it off carries no
    // table data.
    if (useTable.load() && table != nullptr)
        v.setProperty (pitchwheelIds::PitchwheelTableData, table->exportData(), nullptr);

    return v;
}

void PitchwheelModulator::restoreFromValueTree (const juce::ValueTree& v)
{
    TimeVariantModulator::restoreFromValueTree (v);

    // UseTable has to be restored before the table data, because the check below reads it. A
    // missing property counts as 0, and with UseTable at 0 the table keeps its present curve.
    setInternalAttribute (UseTable, (float) v.getProperty (pitchwheelIds::UseTable, 0.0));
    setInternalAttribute (Inverted, (float) v.getProperty (pitchwheelIds::Inverted, 0.0));
    setInternalAttribute (SmoothTime, (float) v.getProperty (pitchwheelIds::SmoothTime, 0.0));

    if (useTable.load() && table != nullptr)
        table->restoreData (v.getProperty (pitchwheelIds::PitchwheelTableData, juce::String()).toString());
}

} // namespace kobu
