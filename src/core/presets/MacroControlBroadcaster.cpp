/*
 * Drives parameters from a fixed set of macro values and keeps the connections as ValueTree data.
 * A value set on a slot is stored, scaled into the range of each target and handed to that
 * target's module or to the user preset handler. Changes to a slot's target list are made in the
 * slot, which reports them to the broadcaster, and the broadcaster passes them on to its
 * listeners. A restore has a fixed order: old targets are recorded, slots are rebuilt from the
 * tree, new targets are recorded, and then the values are applied. Separate locks guard each
 * slot's targets, each slot's name and the listener list.
 */
#include "core/presets/MacroControlBroadcaster.h"
#include "update/WeakListenerArray.h"

#include "core/modules/ProcessorHelpers.h"
#include "core/presets/AutomationRanges.h"
#include "core/presets/ConverterTextForm.h"
#include "core/presets/ModuleTreeWalk.h"
#include "core/presets/UserPresetHandler.h"
#include "frontend/controller/MainController.h"

namespace kobu
{

namespace macroIds
{
    // These strings are the stored format. If one is changed, trees saved with the old string read
    // as if the entry were missing, and the defaults apply.
    const juce::Identifier macroControls ("macro_controls");
    const juce::Identifier macro ("macro");
    const juce::Identifier name ("name");
    const juce::Identifier value ("value");
    const juce::Identifier midiCC ("midi_cc");
    const juce::Identifier controlledParameter ("controlled_parameter");
    const juce::Identifier id ("id");
    const juce::Identifier parameter ("parameter");
    // Like inverted and converter, this shares its name with a member of the target class, so the
    // methods there must write macroIds:: to reach the identifier.
    const juce::Identifier parameterName ("parameter_name");
    const juce::Identifier min ("min");
    const juce::Identifier max ("max");
    const juce::Identifier low ("low");
    const juce::Identifier high ("high");
    const juce::Identifier skew ("skew");
    const juce::Identifier step ("step");
    const juce::Identifier inverted ("inverted");
    const juce::Identifier readonly ("readonly");
    const juce::Identifier converter ("converter");
} // namespace macroIds

namespace macroHelpers
{
    /** The macro_controls tree: the tree itself or its child of that type. */
    static juce::ValueTree findMacroTree (const juce::ValueTree& v)
    {
        // Lets callers pass either the tree itself or its parent. Without a match the result is an
        // invalid tree, which has no children, so loops over it do nothing.
        if (v.hasType (macroIds::macroControls))
            return v;

        return v.getChildWithName (macroIds::macroControls);
    }

    // Indexes count from 0 and names from 1: index 0 gives "Macro 1", index 7 gives "Macro 8".
    static juce::String defaultMacroName (int index)
    {
        return "Macro " + juce::String (index + 1);
    }

    /** A stored number, or the default when it is missing or not a finite number. */
    static double readNumber (const juce::ValueTree& v, const juce::Identifier& id, double defaultValue)
    {
        // A missing property would convert to 0, which is wrong for entries with another default,
        // such as -1 for the MIDI controller or 1 for the skew.
        if (! v.hasProperty (id))
            return defaultValue;

        // The property may be text, as after loading from XML: "64.0" becomes 64. Text that holds
        // no number converts to 0, not to the default.
        const auto d = (double) v.getProperty (id);
        return std::isfinite (d) ? d : defaultValue;
    }
} // namespace macroHelpers

//==============================================================================
MacroControlBroadcaster::MacroControlledParameterData::MacroControlledParameterData (MainController* mc)
    : ControlledObject (mc)
{
}

// Both ranges start out equal, so the macro sweeps the whole range until setMacroRange() narrows
// it. The id is kept beside the weak reference, so it is still known when the module is gone.
MacroControlBroadcaster::MacroControlledParameterData::MacroControlledParameterData (MainController* mc, Processor* p, int index,
                                                                                     const juce::String& name, const ValueToTextConverter& c,
                                                                                     juce::NormalisableRange<double> range, bool isReadOnly,
                                                                                     bool isCustomAutomation)
    : ControlledObject (mc),
      processorId (p != nullptr ? p->getId() : juce::String()),
      parameterIndex (index),
      parameterName (name),
      converter (c),
      processor (p),
      fullRange (range),
      macroRange (range),
      readOnly (isReadOnly),
      customAutomation (isCustomAutomation)
{
}

MacroControlBroadcaster::MacroControlledParameterData::~MacroControlledParameterData()
{
    // Cleared before the members are destroyed, so that a weak reference to this target already
    // reads as null while the destructor runs.
    masterReference.clear();
}

juce::ValueTree MacroControlBroadcaster::MacroControlledParameterData::exportAsValueTree() const
{
    using namespace macroIds;

    juce::ValueTree v (controlledParameter);

    auto* p = processor.get();
    // The live module's id wins over the remembered one, so a module whose id has changed since is
    // stored under its current id.
    v.setProperty (id, p != nullptr ? p->getId() : processorId, nullptr);
    v.setProperty (parameter, parameterIndex, nullptr);
    v.setProperty (macroIds::parameterName, parameterName, nullptr);
    // The full range gives only its limits to the tree. The skew and step stored below are those
    // of the macro range.
    v.setProperty (min, fullRange.start, nullptr);
    v.setProperty (max, fullRange.end, nullptr);
    v.setProperty (low, macroRange.start, nullptr);
    v.setProperty (high, macroRange.end, nullptr);
    v.setProperty (skew, macroRange.skew, nullptr);
    v.setProperty (step, macroRange.interval, nullptr);
    v.setProperty (macroIds::inverted, inverted, nullptr);
    v.setProperty (readonly, readOnly, nullptr);
    v.setProperty (macroIds::converter, ConverterTextForm::toText (converter), nullptr);
    return v;
}

void MacroControlBroadcaster::MacroControlledParameterData::restoreFromValueTree (const juce::ValueTree& v)
{
    using namespace macroIds;
    using macroHelpers::readNumber;

    processorId = v.getProperty (id, processorId).toString();
    // Without a stored index the target gets -1, and the search by name further down may still
    // replace it.
    parameterIndex = (int) readNumber (v, parameter, -1.0);
    parameterName = v.getProperty (macroIds::parameterName, juce::String()).toString();

    const auto skewValue = readNumber (v, skew, 1.0);
    macroRange = AutomationRanges::makeRange<double> (readNumber (v, low, 0.0), readNumber (v, high, 1.0),
                                                      readNumber (v, step, 0.0), skewValue);
    // The skew is taken from the macro range just built, since the tree holds only one, and the
    // step is 0 because the stored step belongs to the macro range.
    fullRange = AutomationRanges::makeRange<double> (readNumber (v, min, 0.0), readNumber (v, max, 1.0),
                                                     0.0, macroRange.skew);

    inverted = (bool) v.getProperty (macroIds::inverted, false);
    // A tree without this entry gives a read-only target, the same default as the member has.
    readOnly = (bool) v.getProperty (readonly, true);
    converter = ConverterTextForm::fromText (v.getProperty (macroIds::converter, juce::String()).toString());

    auto* mc = getMainController();
    auto* root = mc != nullptr ? mc->getMainSynthChain() : nullptr;
    auto* p = processorId.isNotEmpty() ? ModuleTreeWalk::findById (root, processorId) : nullptr;
    // With no module found the target stays in the list with a null reference: setValue() passes
    // over it, and the slot's next export leaves it out.
    processor = p;

    // A module whose attribute list changed is found again by the attribute's name.
    if (p == nullptr || p->getAttributeId (parameterIndex).toString() == parameterName || parameterName.isEmpty())
        return;

    auto& presetHandler = mc->getUserPresetHandler();

    if (! presetHandler.isUsingCustomDataModel())
    {
        // Example: "Gain" was stored with index 0, and the module now has it at 2. The id at 0 no
        // longer matches the name, so the index becomes 2. An unknown name leaves the stored index
        // as it is.
        const auto index = p->getAttributeIndex (juce::Identifier (parameterName));

        if (index != -1)
            parameterIndex = index;
    }
    else
    {
        // With a custom data model the name is looked up among the custom automation slots. The
        // tree has no entry for this kind of target, so the flag is set here, together with an
        // index that counts those slots instead of attributes.
        const auto index = presetHandler.getCustomAutomationIndex (parameterName);

        if (index != -1)
        {
            parameterIndex = index;
            customAutomation = true;
        }
    }
}

double MacroControlBroadcaster::MacroControlledParameterData::getParameterRangeValue (double normalisedMacroValue) const
{
    // Inversion comes before the clamp, so both directions end up within 0 ... 1. Example with a
    // macro range of 20 ... 220 and skew 1: position 0.25 gives 70, and inverted it becomes 0.75
    // and gives 170.
    const auto q = juce::jlimit (0.0, 1.0, inverted ? 1.0 - normalisedMacroValue : normalisedMacroValue);
    // The conversion applies the skew but does not snap to the range's step.
    return macroRange.convertFrom0to1 (q);
}

//==============================================================================
MacroControlBroadcaster::MacroControlData::MacroControlData (int index, MacroControlBroadcaster& o, MainController* mc)
    : ControlledObject (mc),
      owner (o),
      macroIndex (index),
      macroName (macroHelpers::defaultMacroName (index))
{
}

// The targets are swapped into a local array under the lock and deleted when that array goes out
// of scope, after the lock was released.
MacroControlBroadcaster::MacroControlData::~MacroControlData()
{
    masterReference.clear();

    juce::OwnedArray<MacroControlledParameterData> toDelete;

    {
        ReadWriteSpinLock::ScopedWriteLock sl (parameterLock);
        toDelete.swapWith (controlledParameters);
    }
}

juce::String MacroControlBroadcaster::MacroControlData::getMacroName() const
{
    // The name has its own lock, so reading or changing it never holds up setValue(). The returned
    // string is copied before the lock is released.
    const juce::ScopedLock sl (nameLock);
    return macroName;
}

void MacroControlBroadcaster::MacroControlData::setMacroName (const juce::String& newName)
{
    const juce::ScopedLock sl (nameLock);
    macroName = newName;
}

int MacroControlBroadcaster::MacroControlData::getNumParameters() const
{
    ReadWriteSpinLock::ScopedReadLock sl (parameterLock);
    return controlledParameters.size();
}

void MacroControlBroadcaster::MacroControlData::setValue (float newValue)
{
    // Stored before the target list is looked at, so a slot without targets keeps its value too,
    // and targets that are connected later can be given it.
    currentValue.store (newValue);

    // Held for the whole loop, so no target can be taken out and deleted while its value is being
    // computed and sent.
    ReadWriteSpinLock::ScopedReadLock sl (parameterLock);

    if (controlledParameters.isEmpty())
        return;

    auto* mc = getMainController();
    // 127 gives 1.0 and 64 gives about 0.504. The stored value is not limited: 200 is kept as 200,
    // gives about 1.57 here, and is clamped to 1 in getParameterRangeValue().
    const auto p = (double) (newValue / 127.0f);

    for (auto* target : controlledParameters)
    {
        auto* module = target->getProcessor();

        // The module may be gone while its target is still in the list, so the weak reference is
        // checked on each pass.
        if (module == nullptr)
            continue;

        const auto v = (float) target->getParameterRangeValue (p);

        // The index has two meanings: for a custom automation target it names a slot of the user
        // preset handler, otherwise an attribute of the module. Sending it the wrong way would
        // move another control.
        if (target->isCustomAutomation())
        {
            if (mc != nullptr)
                mc->getUserPresetHandler().setCustomAutomationValue (target->getParameter(), v, dispatch::dispatchSync);
        }
        else
        {
            module->setAttribute (target->getParameter(), v, dispatch::dispatchSync);
        }
    }
}

void MacroControlBroadcaster::MacroControlData::addParameter (Processor* p, int parameterIndex, const juce::String& parameterName,
                                                              const ValueToTextConverter& converter, juce::NormalisableRange<double> range,
                                                              bool readOnly, bool customAutomation, juce::NotificationType n)
{
    auto* mc = getMainController();

    if (mc != nullptr && mc->isExclusiveMacroMode())
    {
        juce::Array<int> laterOnes;

        // Starts at 1, so the first target stays. With three targets, indexes 1 and 2 are removed
        // and the new target lands at index 1.
        for (int i = 1; i < getNumParameters(); ++i)
            laterOnes.add (i);

        if (! laterOnes.isEmpty())
            removeParametersByIndex (laterOnes, juce::sendNotificationAsync);
    }

    // Built before the write lock is taken, so that readers such as setValue() wait only while the
    // pointer is added.
    auto newTarget = std::make_unique<MacroControlledParameterData> (mc, p, parameterIndex, parameterName, converter,
                                                                      range, readOnly, customAutomation);

    {
        ReadWriteSpinLock::ScopedWriteLock sl (parameterLock);
        controlledParameters.add (newTarget.release());
    }

    // Sent after the write lock was released, because a listener that is called at once may want
    // to read this slot's targets.
    owner.sendMacroConnectionChangeMessage (macroIndex, p, parameterIndex, true, n);
}

void MacroControlBroadcaster::MacroControlData::removeParametersByIndex (juce::Array<int> indexes, juce::NotificationType n)
{
    // Sorting brings duplicates side by side for the next loop and puts the indexes in the order
    // that the removal relies on.
    indexes.sort();

    // Each index may occur only once, otherwise the removal would also take the target that moved
    // into the gap. Example: { 2, 1, 2 } is sorted to { 1, 2, 2 } and becomes { 1, 2 }.
    for (int i = indexes.size(); --i > 0;)
        if (indexes[i] == indexes[i - 1])
            indexes.remove (i);

    {
        // The announcements come before the removal, because they need the module and the
        // parameter index of each target. A listener that is called at once still finds the target
        // in the list.
        ReadWriteSpinLock::ScopedReadLock sl (parameterLock);

        for (auto index : indexes)
        {
            // The array's operator[] gives null for an index outside the list, so such indexes are
            // passed over.
            if (auto* target = controlledParameters[index])
            {
                if (auto* module = target->getProcessor())
                {
                    module->getDispatcher().getOtherSender().sendChangeMessage (Processor::ProcessorDestroyed, dispatch::dispatchAsync);
                    owner.sendMacroConnectionChangeMessage (macroIndex, module, target->getParameter(), false, n);
                }
            }
        }
    }

    // Declared outside the locked block, so the targets it collects are deleted at the end of the
    // method, when the lock is free again.
    juce::OwnedArray<MacroControlledParameterData> removed;

    {
        ReadWriteSpinLock::ScopedWriteLock sl (parameterLock);

        // Goes from the highest index down, so that a removal does not shift the targets still to
        // be removed.
        for (int i = indexes.size(); --i >= 0;)
        {
            const auto index = indexes.getUnchecked (i);

            // Checked again, because the lock was free between the two blocks and the list may
            // have become shorter.
            if (juce::isPositiveAndBelow (index, controlledParameters.size()))
                removed.add (controlledParameters.removeAndReturn (index));
        }
    }
}

void MacroControlBroadcaster::MacroControlData::removeParameter (const juce::String& parameterName, Processor* p, juce::NotificationType n)
{
    auto* mc = getMainController();
    int indexToRemove = -1;

    {
        ReadWriteSpinLock::ScopedReadLock sl (parameterLock);

        for (int i = 0; i < controlledParameters.size(); ++i)
        {
            auto* target = controlledParameters.getUnchecked (i);

            // A custom automation target is compared by the slot index that the name has now. Its
            // stored name and the module argument play no part.
            if (target->isCustomAutomation())
            {
                if (mc != nullptr && mc->getUserPresetHandler().getCustomAutomationIndex (parameterName) == target->getParameter())
                {
                    indexToRemove = i;
                    break;
                }
            }
            else if (target->getParameterName() == parameterName && (p == nullptr || target->getProcessor() == p))
            {
                indexToRemove = i;
                break;
            }
        }
    }

    // Called only after the read lock has ended, since removeParametersByIndex() takes the write
    // side of the same lock.
    if (indexToRemove != -1)
        removeParametersByIndex ({ indexToRemove }, n);
}

void MacroControlBroadcaster::MacroControlData::removeAllParametersWithProcessor (Processor* p)
{
    // Targets whose module is gone also return null from getProcessor(), so a null argument would
    // match and remove all of them.
    if (p == nullptr)
        return;

    juce::OwnedArray<MacroControlledParameterData> removed;

    {
        ReadWriteSpinLock::ScopedWriteLock sl (parameterLock);

        // Walks backwards so that removals leave the remaining indexes valid, and inserts at the
        // front so that the announcements below follow the list's original order.
        for (int i = controlledParameters.size(); --i >= 0;)
            if (controlledParameters.getUnchecked (i)->getProcessor() == p)
                removed.insert (0, controlledParameters.removeAndReturn (i));
    }

    // Sent without the lock. The message holds the module weakly, so it is dropped if the module
    // is gone before the message thread gets to it.
    for (auto* target : removed)
        owner.sendMacroConnectionChangeMessage (macroIndex, p, target->getParameter(), false, juce::sendNotificationAsync);
}

MacroControlBroadcaster::MacroControlledParameterData*
MacroControlBroadcaster::MacroControlData::findParameter (const Processor* p, int attributeIndex) const
{
    ReadWriteSpinLock::ScopedReadLock sl (parameterLock);

    for (auto* target : controlledParameters)
        if (! target->isCustomAutomation() && target->getProcessor() == p && target->getParameter() == attributeIndex)
            return target;

    return nullptr;
}

// The function must not add or remove targets, since the loop is still walking over the list while
// it runs.
void MacroControlBroadcaster::MacroControlData::forEachParameter (const std::function<void (const MacroControlledParameterData&)>& f) const
{
    ReadWriteSpinLock::ScopedReadLock sl (parameterLock);

    for (auto* target : controlledParameters)
        f (*target);
}

bool MacroControlBroadcaster::MacroControlData::withParameter (int index, const std::function<void (MacroControlledParameterData&)>& f)
{
    ReadWriteSpinLock::ScopedReadLock sl (parameterLock);

    // A negative or too large index gives null here, which leads to the false result.
    if (auto* target = controlledParameters[index])
    {
        f (*target);
        return true;
    }

    return false;
}

juce::ValueTree MacroControlBroadcaster::MacroControlData::exportAsValueTree() const
{
    juce::ValueTree v (macroIds::macro);
    v.setProperty (macroIds::name, getMacroName(), nullptr);
    v.setProperty (macroIds::value, (double) currentValue.load(), nullptr);
    v.setProperty (macroIds::midiCC, midiController.load(), nullptr);

    // Taken only for the targets: the name has its own lock, and the value and the controller
    // number are atomic.
    ReadWriteSpinLock::ScopedReadLock sl (parameterLock);

    for (auto* target : controlledParameters)
        if (target->getProcessor() != nullptr)
            v.addChild (target->exportAsValueTree(), -1, nullptr);

    return v;
}

void MacroControlBroadcaster::MacroControlData::restoreFromValueTree (const juce::ValueTree& v)
{
    currentValue.store (0.0f);

    auto* mc = getMainController();

    // When the interface names the macros, the stored name is ignored and the slot keeps its
    // current one. A missing name gives the default for this index.
    if (mc == nullptr || ! mc->areFrontendMacrosEnabled())
        setMacroName (v.getProperty (macroIds::name, macroHelpers::defaultMacroName (macroIndex)).toString());

    // The value reaches the targets that the slot had before the restore.
    setValue ((float) macroHelpers::readNumber (v, macroIds::value, 0.0));

    setMidiController ((int) macroHelpers::readNumber (v, macroIds::midiCC, -1.0));

    // The new targets are built completely before the lock is taken, so readers see either the old
    // list or the new one, and the module search does not hold them up.
    juce::OwnedArray<MacroControlledParameterData> newTargets;

    for (const auto& child : v)
    {
        if (! child.hasType (macroIds::controlledParameter))
            continue;

        auto* target = newTargets.add (new MacroControlledParameterData (mc));
        target->restoreFromValueTree (child);
    }

    {
        ReadWriteSpinLock::ScopedWriteLock sl (parameterLock);
        // The new targets have not received the value yet, because setValue() ran before the swap.
        // loadMacrosFromValueTree() applies it to them afterwards.
        newTargets.swapWith (controlledParameters);
    }

    // The old targets are deleted here, after the lock was released.
}

//==============================================================================
MacroControlBroadcaster::MacroControlBroadcaster (Processor& o)
    : ownerProcessor (o)
{
    // Each slot gets its position as its fixed index and a reference to this object, through which
    // it announces changes of its targets.
    for (int i = 0; i < numMacroControls; ++i)
        macroControls.add (new MacroControlData (i, *this, ownerProcessor.getMainController()));
}

MacroControlBroadcaster::~MacroControlBroadcaster()
{
    // Comes first, so that announcements still waiting on the message thread find no broadcaster
    // and do nothing.
    masterReference.clear();

    for (int i = macroControls.size(); --i >= 0;)
        macroControls.remove (i);

    const juce::ScopedLock sl (broadcasterLock);
    connectionListeners.clear();
}

void MacroControlBroadcaster::sendOwnerChangeMessage (int index)
{
    ownerProcessor.getDispatcher().getOtherSender().sendChangeMessage ((uint8_t) index, dispatch::dispatchAsync);
}

void MacroControlBroadcaster::exportMacroControlsAsValueTree (juce::ValueTree parent) const
{
    juce::ValueTree v (macroIds::macroControls);

    for (auto* slot : macroControls)
        v.addChild (slot->exportAsValueTree(), -1, nullptr);

    // A ValueTree is a handle to shared data, so the child appears in the caller's tree although
    // the parent is passed by value.
    parent.addChild (v, -1, nullptr);
}

void MacroControlBroadcaster::loadMacrosFromValueTree (const juce::ValueTree& v, bool loadValues)
{
    const auto macroTree = macroHelpers::findMacroTree (v);

    if (macroTree.isValid())
    {
        // Has to run before the restore, because it copies the module and index of the old
        // targets, which the restore deletes. The messages are posted in this order, so listeners
        // hear of the removals before the additions.
        sendMacroConnectionChangeMessageForAll (false);

        // Children are matched to slots by position, not by name. A tree with three children
        // restores slots 0 to 2, and the other slots keep their state.
        const int n = juce::jmin (macroControls.size(), macroTree.getNumChildren(), numMacroControls);

        for (int i = 0; i < n; ++i)
            macroControls[i]->restoreFromValueTree (macroTree.getChild (i));

        sendMacroConnectionChangeMessageForAll (true);

        // During the restore the value went to the old targets, so this is where the new ones
        // receive it.
        for (auto* slot : macroControls)
        {
            slot->setValue (slot->getCurrentValue());
            sendMacroChangeMessage();
        }
    }

    if (loadValues)
        loadMacroValuesFromValueTree (v);
}

// Only values are touched: names, controllers and targets stay. A child without a value sets 0,
// and slots beyond the last child keep theirs.
void MacroControlBroadcaster::loadMacroValuesFromValueTree (const juce::ValueTree& v)
{
    const auto macroTree = macroHelpers::findMacroTree (v);
    const int n = juce::jmin (macroControls.size(), macroTree.getNumChildren(), numMacroControls);

    for (int i = 0; i < n; ++i)
    {
        macroControls[i]->setValue ((float) macroHelpers::readNumber (macroTree.getChild (i), macroIds::value, 0.0));
        sendMacroChangeMessage();
    }
}

void MacroControlBroadcaster::resetMacros()
{
    for (auto* slot : macroControls)
    {
        // This temporary slot only supplies a default tree, and its export needs no main
        // controller. The real slot's restore sends 0 to its present targets before it drops them,
        // so they move to the low end of their macro range, or to the high end when inverted.
        MacroControlData fresh (slot->getMacroIndex(), *this, nullptr);
        slot->restoreFromValueTree (fresh.exportAsValueTree());
        sendMacroChangeMessage();
    }

    sendOwnerChangeMessage (Processor::ModuleStateRestored);
}

void MacroControlBroadcaster::addControlledParameter (int macroIndex, const juce::String& moduleId, int attributeIndex,
                                                      const juce::String& parameterName, const ValueToTextConverter& converter,
                                                      juce::NormalisableRange<double> range)
{
    auto* module = ProcessorHelpers::getFirstProcessorWithId (&ownerProcessor, moduleId);
    auto* target = juce::isPositiveAndBelow (macroIndex, macroControls.size()) ? macroControls[macroIndex] : nullptr;

    // Both are checked before anything is changed, so a call that fails leaves the existing
    // connections in place.
    if (module == nullptr || target == nullptr)
        return;

    // The attribute is driven by one macro at a time.
    for (auto* slot : macroControls)
        if (slot->findParameter (module, attributeIndex) != nullptr)
            slot->removeParameter (parameterName, module, juce::sendNotificationAsync);

    // The loop above also covers the chosen slot, so connecting the same attribute to the same
    // macro again replaces the target instead of adding a second one.
    target->addParameter (module, attributeIndex, parameterName, converter, range, false, false, juce::sendNotificationAsync);

    module->getDispatcher().getOtherSender().sendChangeMessage ((uint8_t) Processor::ProcessorDestroyed, dispatch::dispatchAsync);
    sendMacroChangeMessage();
}

void MacroControlBroadcaster::sendMacroChangeMessage()
{
    // The constant serves only as the number of the message slot that the panels follow. No module
    // is being destroyed here.
    sendOwnerChangeMessage (Processor::ProcessorDestroyed);
}

int MacroControlBroadcaster::findMacroIndexForParameter (const Processor* p, int attributeIndex) const
{
    for (auto* slot : macroControls)
        if (slot->findParameter (p, attributeIndex) != nullptr)
            return slot->getMacroIndex();

    return -1;
}

//==============================================================================
void MacroControlBroadcaster::addMacroConnectionListener (MacroConnectionListener* l)
{
    // The same lock is held while listeners are called, so adding or removing one from another
    // thread waits until the current round has ended.
    const juce::ScopedLock sl (broadcasterLock);
    weakListeners::addOnce (connectionListeners, l);
}

void MacroControlBroadcaster::removeMacroConnectionListener (MacroConnectionListener* l)
{
    const juce::ScopedLock sl (broadcasterLock);

    weakListeners::remove (connectionListeners, l);
}

void MacroControlBroadcaster::sendMacroConnectionChangeMessage (int macroIndex, Processor* p, int parameterIndex,
                                                                bool wasAdded, juce::NotificationType n)
{
    if (n == juce::dontSendNotification)
        return;

    if (n == juce::sendNotificationAsync)
    {
        // Both objects can be deleted before the message thread runs the function, so it holds
        // them weakly. A null module is dropped in the same way.
        juce::WeakReference<MacroControlBroadcaster> weakThis (this);
        juce::WeakReference<Processor> weakProcessor (p);

        juce::MessageManager::callAsync ([weakThis, weakProcessor, macroIndex, parameterIndex, wasAdded]()
        {
            auto* b = weakThis.get();
            auto* module = weakProcessor.get();

            // The second call uses the synchronous type, so it gets past both early returns and
            // reaches the listeners directly.
            if (b != nullptr && module != nullptr)
                b->sendMacroConnectionChangeMessage (macroIndex, module, parameterIndex, wasAdded, juce::sendNotificationSync);
        });

        return;
    }

    const juce::ScopedLock sl (broadcasterLock);

    // Reads the size again on each pass, so the loop stays inside the list even if a callback
    // changes it. Entries whose listener is gone give null and are passed over.
    for (int i = 0; i < connectionListeners.size(); ++i)
        if (auto* l = connectionListeners.getReference (i).get())
            l->macroConnectionChanged (macroIndex, p, parameterIndex, wasAdded);
}

void MacroControlBroadcaster::sendMacroConnectionChangeMessageForAll (bool wasAdded)
{
    // A copy of what a message needs. It does not point to the target itself, which a restore may
    // delete before the message thread gets to the record.
    struct Record
    {
        int macroIndex;
        juce::WeakReference<Processor> processor;
        int parameterIndex;
    };

    std::vector<Record> records;

    for (auto* slot : macroControls)
    {
        // The read lock is held only while a slot's records are collected, not while listeners are
        // called.
        slot->forEachParameter ([&] (const MacroControlledParameterData& target)
        {
            records.push_back ({ slot->getMacroIndex(), target.getProcessor(), target.getParameter() });
        });
    }

    if (records.empty())
        return;

    juce::WeakReference<MacroControlBroadcaster> weakThis (this);

    // One posted function handles all records, so the listeners get them together and in slot
    // order. Records whose module has gone by then are passed over.
    juce::MessageManager::callAsync ([weakThis, records, wasAdded]()
    {
        if (auto* b = weakThis.get())
            for (const auto& r : records)
                if (auto* module = r.processor.get())
                    b->sendMacroConnectionChangeMessage (r.macroIndex, module, r.parameterIndex, wasAdded, juce::sendNotificationSync);
    });
}

} // namespace kobu
