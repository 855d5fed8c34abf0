/*
 * Turns incoming events into a smoothed control signal. handleKobuEvent filters an event, lets an
 * armed learn take its source, scales it to 0 ... 1, shapes it by table and inversion and hands it
 * to the smoother as a target; calculateBlock then renders the glide towards that target. Setting
 * the default value takes the same path through a controller event made for it. The table pointers
 * are cached and must be fetched again when table 0 is linked anew.
 */
#include "modules/modulators/ControlModulator.h"

#include "complexdata/Table.h"
#include "frontend/controller/MainController.h"
#include "modules/modulators/ModulatorTableTexts.h"

namespace kobu
{

namespace controlIds
{
    const juce::Identifier Inverted ("Inverted");
    const juce::Identifier UseTable ("UseTable");
    const juce::Identifier ControllerNumber ("ControllerNumber");
    const juce::Identifier SmoothTime ("SmoothTime");
    const juce::Identifier DefaultValue ("DefaultValue");
    const juce::Identifier ControllerTableData ("ControllerTableData");
} // namespace controlIds

ControlModulator::ControlModulator (MainController* mc, const juce::String& id, Modulation::Mode m)
    : Modulation (m),
      TimeVariantModulator (mc, id),
      LookupTableProcessor (mc, 1)
{
    updateTablePointer();
    addAttributeIds ({ controlIds::Inverted, controlIds::UseTable, controlIds::ControllerNumber,
                       controlIds::SmoothTime, controlIds::DefaultValue });

    if (mc != nullptr)
        mc->getMidiControllerAutomationHandler().getMPEData().addListener (this);
}

ControlModulator::~ControlModulator()
{
    // Undoes the constructor's registration, so that MPE changes are not sent to a destroyed
    // modulator.
    if (auto* mc = getMainController())
        mc->getMidiControllerAutomationHandler().getMPEData().removeListener (this);
}

void ControlModulator::updateTablePointer()
{
    table = getTable (0);
    // Null when the table is of another class; handleKobuEvent then asks the table itself for the
    // interpolated value.
    lookup = dynamic_cast<SampleLookupTable*> (table);

    if (table != nullptr)
        table->setXTextConverter (ModulatorTableTexts::midiValueText);
}

void ControlModulator::dataObjectLinked (DataType t, int localIndex)
{
    // Without this the cached pointers would still refer to the table that was replaced.
    if (t == DataType::Table && localIndex == 0)
        updateTablePointer();
}

float ControlModulator::getAttribute (int index) const
{
    switch (index)
    {
        case Inverted:          return inverted.load() ? 1.0f : 0.0f;
        case UseTable:          return useTable.load() ? 1.0f : 0.0f;
        case ControllerNumber:  return (float) controllerNumber.load();
        case SmoothTime:        return output.getSmoothingTime();
        case DefaultValue:      return defaultValue;
        default:                return -1.0f;
    }
}

void ControlModulator::setInternalAttribute (int index, float newValue)
{
    switch (index)
    {
        case Inverted:          inverted.store (newValue != 0.0f); break;
        case UseTable:          useTable.store (newValue != 0.0f); break;
        case ControllerNumber:  controllerNumber.store ((int) newValue); break;

        case SmoothTime:
            output.setSmoothingTime (newValue);
            break;

        case DefaultValue:
        {
            defaultValue = newValue;

            // The default acts as a message of the chosen source with that value.
            KobuEvent e (KobuEvent::Type::Controller, 1, (uint8_t) (controllerNumber.load() & 0xff),
                         (uint8_t) ((int) newValue & 0xff));
            // The event is a controller even for 128 and 129, so the value is scaled by 127 for
            // every source: 64 gives 64 / 127 = 0.504. Channel 1 lets it pass the MPE filter.
            handleKobuEvent (e);
            break;
        }

        default:
            break;
    }
}

void ControlModulator::handleKobuEvent (const KobuEvent& e)
{
    if (mpeEnabled.load() && e.getChannel() != 1)
        return;

    if (e.isNoteOff())
        return;

    // Learning comes after the MPE and note-off checks, so an event they drop cannot end it.
    if (learnMode.load() && (e.isController() || e.isPitchBend() || e.isAftertouch()))
    {
        controllerNumber.store (e.isPitchBend() ? pitchWheelNumber : (e.isAftertouch() ? aftertouchNumber : e.getControllerNumber()));
        learnMode.store (false);
        getDispatcher().getOtherSender().sendChangeMessage (Processor::CustomContentChanged, dispatch::dispatchAsync);
    }

    // Read after the learn step, so that the event just learned also sets the output.
    const int number = controllerNumber.load();
    // Pitch bend has 14 bits and is divided by 16383, the other sources by 127: a centred wheel at
    // 8192 gives about 0.5.
    float input;

    if (e.isController() && e.getControllerNumber() == number)
        input = (float) e.getControllerValue() / 127.0f;
    else if (number == pitchWheelNumber && e.isPitchBend())
        input = (float) e.getPitchBendValue() / 16383.0f;
    else if (number == aftertouchNumber && e.isAftertouch())
        input = (float) e.getValue() / 127.0f;
    else
        return;

    const float clamped = juce::jlimit (0.0f, 1.0f, input);
    inputValue.store (clamped);
    float mapped = clamped;

    if (useTable.load() && table != nullptr)
    {
        table->setDisplayIndex ((double) clamped);
        mapped = lookup != nullptr ? lookup->interpolatedLookup ((double) clamped) : table->getInterpolatedValue (clamped);
    }

    // Inversion follows the table: a looked-up 0.3 becomes 0.7.
    output.setTarget (inverted.load() ? 1.0f - mapped : mapped);
}

void ControlModulator::calculateBlock (int startIndex, int numValues)
{
    if (auto* values = getComputedValues())
        output.render (values + startIndex, numValues);
}

void ControlModulator::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    TimeVariantModulator::prepareToPlay (sampleRate, samplesPerBlock);
    output.prepare (sampleRate, getControlRate());
}

juce::ValueTree ControlModulator::storeAsValueTree() const
{
    auto v = TimeVariantModulator::storeAsValueTree();

    v.setProperty (controlIds::UseTable, getAttribute (UseTable), nullptr);
    v.setProperty (controlIds::Inverted, getAttribute (Inverted), nullptr);
    v.setProperty (controlIds::ControllerNumber, getAttribute (ControllerNumber), nullptr);
    v.setProperty (controlIds::SmoothTime, getAttribute (SmoothTime), nullptr);
    v.setProperty (controlIds::DefaultValue, getAttribute (DefaultValue), nullptr);

    // The curve is saved only while the table is in use, and restoring reads it under the same
    // condition.
    if (useTable.load() && table != nullptr)
        v.setProperty (controlIds::ControllerTableData, table->exportData(), nullptr);

    return v;
}

void ControlModulator::restoreFromValueTree (const juce::ValueTree& v)
{
    TimeVariantModulator::restoreFromValueTree (v);

    // The default value comes last because setting it handles an event at once, which needs the
    // restored source, table switch and inversion. A missing property reads as 0, so without a
    // stored number the source is controller 0, not the initial 1.
    setInternalAttribute (UseTable, (float) v.getProperty (controlIds::UseTable, 0.0));
    setInternalAttribute (Inverted, (float) v.getProperty (controlIds::Inverted, 0.0));
    setInternalAttribute (ControllerNumber, (float) v.getProperty (controlIds::ControllerNumber, 0.0));
    setInternalAttribute (SmoothTime, (float) v.getProperty (controlIds::SmoothTime, 0.0));
    setInternalAttribute (DefaultValue, (float) v.getProperty (controlIds::DefaultValue, 0.0));

    if (useTable.load() && table != nullptr)
        table->restoreData (v.getProperty (controlIds::ControllerTableData, juce::String()).toString());
}

} // namespace kobu
