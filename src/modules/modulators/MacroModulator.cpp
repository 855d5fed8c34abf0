/*
 * Turns the position of one macro control into a smoothed modulation signal. The module registers
 * its MacroValue attribute as a parameter of the chosen macro slot; a value arriving there
 * optionally passes through the lookup table and becomes the target of the smoother, which
 * calculateBlock() renders into the modulation buffer. The slot can be chosen from two sides, by
 * setting the MacroIndex attribute or by connecting the module at a macro, and both end in
 * setMacroIndex(), which keeps the index and the connection in step.
 */
#include "modules/modulators/MacroModulator.h"

#include "complexdata/Table.h"
#include "frontend/controller/MainController.h"

namespace kobu
{

namespace macroIds
{
    // These names serve as attribute ids and as property keys of the stored tree, so renaming a
    // stored one makes existing data fall back to the defaults in restoreFromValueTree().
    const juce::Identifier MacroIndex ("MacroIndex");
    const juce::Identifier SmoothTime ("SmoothTime");
    const juce::Identifier UseTable ("UseTable");
    const juce::Identifier MacroValue ("MacroValue");
    const juce::Identifier MacroTableData ("MacroTableData");
} // namespace macroIds

MacroModulator::MacroModulator (MainController* mc, const juce::String& id, Modulation::Mode m)
    : Modulation (m),
      TimeVariantModulator (mc, id),
      LookupTableProcessor (mc, 1)
{
    updateTablePointer();
    addAttributeIds ({ macroIds::MacroIndex, macroIds::SmoothTime, macroIds::UseTable, macroIds::MacroValue });

    if (auto* manager = getMacroManager())
    {
        manager->addMacroConnectionListener (this);
        listenedManager = manager;
    }
}

MacroModulator::~MacroModulator()
{
    // Cleanup goes through the manager the module registered with and is skipped if that pointer
    // has become null. Clearing the slots as well keeps them from holding a connection to a
    // destroyed processor.
    if (auto* manager = listenedManager.get())
    {
        manager->removeMacroConnectionListener (this);

        for (int i = 0; i < juce::jmin (MacroControlBroadcaster::numMacroControls, manager->getNumMacroControls()); ++i)
            if (auto* slot = manager->getMacroControlData (i))
                slot->removeAllParametersWithProcessor (this);
    }
}

MacroControlBroadcaster* MacroModulator::getMacroManager()
{
    auto* mc = getMainController();
    return mc != nullptr ? mc->getMacroManager() : nullptr;
}

void MacroModulator::updateTablePointer()
{
    // Caches the table under two types. The cast gives null for another kind of table, and the
    // MacroValue case then uses the table's own interpolation. Must run again whenever table 0 is
    // relinked, or both pointers would refer to the previous table.
    table = getTable (0);
    lookup = dynamic_cast<SampleLookupTable*> (table);
}

void MacroModulator::dataObjectLinked (DataType t, int localIndex)
{
    if (t == DataType::Table && localIndex == 0)
        updateTablePointer();
}

float MacroModulator::getAttribute (int index) const
{
    switch (index)
    {
        case MacroIndex:    return (float) macroIndex.load();
        case SmoothTime:    return output.getSmoothingTime();
        case UseTable:      return useTable.load() ? 1.0f : 0.0f;
        case MacroValue:    return 1.0f;
        default:            return -1.0f;
    }
}

void MacroModulator::setInternalAttribute (int index, float newValue)
{
    switch (index)
    {
        case MacroIndex:
            setMacroIndex ((int) newValue);
            break;

        case SmoothTime:
            output.setSmoothingTime (newValue);
            break;

        case UseTable:
            // Only the flag changes here: the smoother keeps its current target until the next
            // MacroValue arrives.
            useTable.store (newValue != 0.0f);
            break;

        case MacroValue:
        {
            // The table input is limited to 0 ... 1, so 1.3 is displayed and looked up as 1.0.
            const float clamped = juce::jlimit (0.0f, 1.0f, newValue);
            macroValue.store (clamped);

            if (useTable.load() && table != nullptr)
            {
                table->setDisplayIndex ((double) clamped);
                output.setTarget (lookup != nullptr ? lookup->interpolatedLookup ((double) clamped) : table->getInterpolatedValue (clamped));
            }
            else
            {
                output.setTarget (newValue);
            }

            break;
        }

        default:
            break;
    }
}

void MacroModulator::setMacroIndex (int newIndex)
{
    if (newIndex == macroIndex.load())
        return;

    // Stored before the slots are touched, so that the notification of the connection made below
    // finds its index already current and macroConnectionChanged() returns at once. Going from 1
    // to 3 stores 3, clears the module from the slots, then adds it to slot 3.
    macroIndex.store (newIndex);

    auto* manager = getMacroManager();

    if (manager == nullptr)
        return;

    if (listenedManager.get() != manager)
    {
        manager->addMacroConnectionListener (this);
        listenedManager = manager;
    }

    // Clears every slot in range, not just the previous one, so the module never stays connected
    // to two macros.
    for (int i = 0; i < juce::jmin (MacroControlBroadcaster::numMacroControls, manager->getNumMacroControls()); ++i)
        if (auto* slot = manager->getMacroControlData (i))
            slot->removeAllParametersWithProcessor (this);

    // An index that names no macro slot leaves the module unconnected.
    if (auto* slot = juce::isPositiveAndBelow (newIndex, manager->getNumMacroControls()) ? manager->getMacroControlData (newIndex) : nullptr)
        slot->addParameter (this, MacroValue, "Macro Modulator", ValueToTextConverter(), juce::NormalisableRange<double> (0.0, 1.0));
}

void MacroModulator::macroConnectionChanged (int changedIndex, Processor* p, int parameterIndex, bool wasAdded)
{
    // Removals are ignored, since setMacroIndex() itself removes connections while moving to
    // another slot; reacting to them would disturb the index just stored.
    if (p != this || parameterIndex != MacroValue || ! wasAdded || changedIndex == macroIndex.load())
        return;

    // The message comes later than the change: follow it only while the connection stands.
    auto* manager = getMacroManager();
    auto* slot = manager != nullptr && juce::isPositiveAndBelow (changedIndex, manager->getNumMacroControls())
                     ? manager->getMacroControlData (changedIndex) : nullptr;

    if (slot != nullptr && slot->findParameter (this, MacroValue) != nullptr)
        setMacroIndex (changedIndex);
}

void MacroModulator::calculateBlock (int startIndex, int numValues)
{
    // The block is written at its offset within the computed values; without a buffer the smoother
    // does not advance.
    if (auto* values = getComputedValues())
        output.render (values + startIndex, numValues);
}

void MacroModulator::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    TimeVariantModulator::prepareToPlay (sampleRate, samplesPerBlock);
    output.prepare (sampleRate, getControlRate());
}

juce::ValueTree MacroModulator::storeAsValueTree() const
{
    auto v = TimeVariantModulator::storeAsValueTree();

    v.setProperty (macroIds::UseTable, getAttribute (UseTable), nullptr);
    v.setProperty (macroIds::MacroIndex, getAttribute (MacroIndex), nullptr);
    v.setProperty (macroIds::SmoothTime, getAttribute (SmoothTime), nullptr);

    if (table != nullptr)
        v.setProperty (macroIds::MacroTableData, table->exportData(), nullptr);

    return v;
}

void MacroModulator::restoreFromValueTree (const juce::ValueTree& v)
{
    TimeVariantModulator::restoreFromValueTree (v);

    // A missing property gives 0: table off, first macro, no smoothing time. If the stored index
    // equals the current one, setMacroIndex() returns early and leaves the connections as they
    // are.
    setInternalAttribute (UseTable, (float) v.getProperty (macroIds::UseTable, 0.0));
    setInternalAttribute (MacroIndex, (float) v.getProperty (macroIds::MacroIndex, 0.0));
    setInternalAttribute (SmoothTime, (float) v.getProperty (macroIds::SmoothTime, 0.0));

    if (table != nullptr)
        table->restoreData (v.getProperty (macroIds::MacroTableData, juce::String()).toString());
}

} // namespace kobu
