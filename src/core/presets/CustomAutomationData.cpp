/*
 * Builds automation slots from script descriptions and carries values between them and their
 * targets. createList() makes the slots in order; each constructor reads its range, text converter
 * and connections, which are looked up in the module tree, among earlier slots or among the global
 * cables. A new value enters through setValue(), which stores it, calls the connections and
 * publishes it last. Values also come back: a cable calls sendValue(), which goes through
 * setValue(), while updateFromConnectionValue() reads one target and leaves the connections alone.
 */
#include "core/presets/CustomAutomationData.h"

#include "core/modules/ProcessorHelpers.h"
#include "core/presets/AutomationRanges.h"
#include "core/presets/ModuleTreeWalk.h"

#include <optional>

namespace kobu
{

namespace customAutomationIds
{
    const juce::Identifier ID ("ID");
    const juce::Identifier allowMidiAutomation ("allowMidiAutomation");
    const juce::Identifier allowHostAutomation ("allowHostAutomation");
    const juce::Identifier min ("min");
    const juce::Identifier max ("max");
    const juce::Identifier middlePosition ("middlePosition");
    const juce::Identifier stepSize ("stepSize");
    const juce::Identifier pluginParameterGroup ("pluginParameterGroup");
    const juce::Identifier mode ("mode");
    const juce::Identifier options ("options");
    const juce::Identifier suffix ("suffix");
    const juce::Identifier defaultValue ("defaultValue");
    const juce::Identifier connections ("connections");
    const juce::Identifier processorId ("processorId");
    const juce::Identifier parameterId ("parameterId");
    const juce::Identifier automationId ("automationId");
    const juce::Identifier cableId ("cableId");
} // namespace customAutomationIds

namespace customAutomationHelpers
{
    /** A number of the description: the default when it is missing or no number, and
        nonFiniteValue when it is a number that is not finite.
    */
    static double readNumber (const juce::var& description, const juce::Identifier& id, double defaultValue,
                              std::optional<double> nonFiniteValue = {})
    {
        if (! description.hasProperty (id))
            return defaultValue;

        const auto value = description[id];

        // Arrays, objects and null values count as no number. A string is let through and parsed,
        // so "0.5" gives 0.5, while "abc" gives 0 and not the default.
        if (! (value.isInt() || value.isInt64() || value.isDouble() || value.isBool() || value.isString()))
            return defaultValue;

        const auto d = (double) value;
        return std::isfinite (d) ? d : nonFiniteValue.value_or (defaultValue);
    }
} // namespace customAutomationHelpers

using CustomAutomationData = MainController::UserPresetHandler::CustomAutomationData;
using GlobalCable = vantra::routing::GlobalRoutingManager::Cable;

//==============================================================================
void CustomAutomationData::ProcessorConnection::applyValue (float value, dispatch::DispatchType type)
{
    if (! isValid())
        return;

    auto* p = processor.get();

    if (type == dispatch::dontDispatch)
        p->setInternalAttribute (index, value);
    else
        p->setAttribute (index, value, type);
}

juce::String CustomAutomationData::ProcessorConnection::getDisplayString() const
{
    if (auto* p = processor.get())
        return p->getId() + "::" + p->getAttributeId (index).toString();

    return "Dangling connection";
}

float CustomAutomationData::ProcessorConnection::getLastValue() const
{
    if (auto* p = processor.get(); p != nullptr && index != -1)
        return p->getAttribute (index);

    return 0.0f;
}

void CustomAutomationData::MetaConnection::applyValue (float value, dispatch::DispatchType type)
{
    // The target limits the raw value to its own range: 50 from a slot of 0 to 100 arrives as 1 in
    // a slot of 0 to 1. It then calls its own connections, so a value can run down a chain. The
    // constructor takes targets only from slots built before, so the chain cannot loop back.
    if (target != nullptr)
        target->setValue (value, type);
}

juce::String CustomAutomationData::MetaConnection::getDisplayString() const
{
    return "Automation: " + (target != nullptr ? target->id : juce::String());
}

float CustomAutomationData::MetaConnection::getLastValue() const
{
    return target != nullptr ? target->getLastValue() : 0.0f;
}

CustomAutomationData::CableConnection::CableConnection (Cable* cableToUse)
    : cable (cableToUse)
{
    // The cable hands a new target its present value at once; the owner is not set yet, so
    // the slot that is being built takes nothing from it.
    if (cable != nullptr)
        cable->addTarget (this);
}

CustomAutomationData::CableConnection::~CableConnection()
{
    if (cable != nullptr)
        cable->removeTarget (this);
}

void CustomAutomationData::CableConnection::applyValue (float value, dispatch::DispatchType)
{
    if (cable == nullptr || receivingFromCable)
        return;

    // The range here is the connection's own 0 to 1, not the slot's: 0.25 goes out as 0.25, and 5
    // is limited to 1.
    const auto normalised = juce::jlimit (0.0f, 1.0f, connectionRange.convertTo0to1 (juce::jlimit (connectionRange.start, connectionRange.end, value)));
    cable->sendValue (this, (double) normalised);
}

juce::String CustomAutomationData::CableConnection::getDisplayString() const
{
    return cable != nullptr ? "Cable: " + cable->id : juce::String ("Unknown cable");
}

float CustomAutomationData::CableConnection::getLastValue() const
{
    return cable != nullptr ? (float) cable->getValue() : 0.0f;
}

void CustomAutomationData::CableConnection::sendValue (double normalisedValue)
{
    // There is no owner while the slot is still being built or after its destructor has cleared
    // the weak references; the cable's value is then dropped.
    auto* slot = owner.get();

    if (slot == nullptr)
        return;

    const auto value = slot->range.convertFrom0to1 ((float) normalisedValue);

    // The slot passes the value to all its connections, this one too: that call must not send
    // the value back into the cable it came from.
    const juce::ScopedValueSetter<bool> receiving (receivingFromCable, true);
    slot->setValue (value, dispatch::dispatchSync);
}

//==============================================================================
CustomAutomationData::CustomAutomationData (const List& slotsBuiltBefore, MainController* mc, int slotIndex, const juce::var& d)
    : ControlledObject (mc),
      index (slotIndex)
{
    using namespace customAutomationIds;
    using customAutomationHelpers::readNumber;

    id = d[ID].toString();

    // The qualified name is needed: the plain one means the class member here, even with the using
    // directive above. A missing key is tested for, as an empty var would convert to false.
    allowMidiAutomation = d.hasProperty (customAutomationIds::allowMidiAutomation) ? (bool) d[customAutomationIds::allowMidiAutomation] : true;
    allowHostAutomation = d.hasProperty (customAutomationIds::allowHostAutomation) ? (bool) d[customAutomationIds::allowHostAutomation] : true;

    const auto start = readNumber (d, min, 0.0);
    const auto end = readNumber (d, max, 1.0);
    auto skew = 1.0;

    if (d.hasProperty (middlePosition))
    {
        const auto middle = readNumber (d, middlePosition, 0.5 * (start + end));
        // With 0 to 100 and a middle of 25 the proportion is 0.25 and the skew log (0.5) / log
        // (0.25) = 0.5. An empty or reversed range takes 0.5, which gives a skew of 1 and avoids a
        // division by zero.
        const auto proportion = end > start ? (middle - start) / (end - start) : 0.5;

        // A middle outside the range (or on its ends) cannot be reached by any skew.
        if (proportion > 0.0 && proportion < 1.0)
            skew = std::log (0.5) / std::log (proportion);
    }

    range = AutomationRanges::makeRange<float> (start, end, readNumber (d, stepSize, 0.0), skew, false);

    pluginParameterGroup = d[customAutomationIds::pluginParameterGroup].toString();

    if (d.hasProperty (mode))
    {
        converter = ValueToTextConverter::createForMode (d[mode].toString());
    }
    else if (auto* items = d[options].getArray())
    {
        converter = {};
        converter.active = true;
        converter.stepSize = 0.01;

        for (const auto& item : *items)
            converter.items.add (item.toString());
    }
    else
    {
        converter = {};
        converter.active = true;
        converter.stepSize = (double) range.interval;
        converter.suffix = d[suffix].toString();
    }

    // A given default that is no finite number (a script's 1.0 / 0.0) counts as 0, as zero and
    // denormal values do; only a missing one is the range's start.
    defaultValue = AutomationRanges::sanitise ((float) readNumber (d, customAutomationIds::defaultValue, (double) range.start, 0.0));
    defaultValue = juce::jlimit (range.start, range.end, defaultValue);

    // Each element either adds one connection or throws, so positions in connections match those
    // in the description, which matters to updateFromConnectionValue(). A throw leaves
    // createList() too, and no list is returned.
    if (auto* list = d[customAutomationIds::connections].getArray())
    {
        for (const auto& c : *list)
        {
            const auto pId = c[processorId].toString();
            const auto paramId = c[parameterId].toString();
            const auto aId = c[automationId].toString();
            const auto cId = c[cableId].toString();

            // The keys are tried in this order, and the first match wins. A module id without a
            // parameter id does not match here; with no other key it ends in the "unknown target
            // type" error.
            if (pId.isNotEmpty() && paramId.isNotEmpty())
            {
                auto* root = mc != nullptr ? mc->getMainSynthChain() : nullptr;
                auto* p = ModuleTreeWalk::findById (root, pId);
                const auto attributeIndex = p != nullptr ? p->getAttributeIndex (juce::Identifier (paramId)) : -1;

                if (p == nullptr || attributeIndex == -1)
                    throw juce::String ("Can't find processor / parameter with ID " + pId + "." + paramId);

                lastValue.store (p->getAttribute (attributeIndex));
                connections.add (new ProcessorConnection (p, attributeIndex));
            }
            else if (aId.isNotEmpty())
            {
                // The slot itself and later ones are not in slotsBuiltBefore, so naming them
                // throws unless an earlier slot has the same id. Of two earlier slots with one id
                // the first is taken.
                CustomAutomationData* target = nullptr;

                for (auto* earlier : slotsBuiltBefore)
                {
                    if (earlier->id == aId)
                    {
                        target = earlier;
                        break;
                    }
                }

                if (target == nullptr)
                    throw juce::String ("Can't find automation ID for meta automation: " + aId);

                connections.add (new MetaConnection (target));
            }
            else if (cId.isNotEmpty())
            {
                auto manager = vantra::routing::GlobalRoutingManager::getOrCreate (*mc);
                GlobalCable::Ptr cable;

                for (auto* existing : manager->getCableList())
                {
                    if (existing->id == cId)
                    {
                        cable = existing;
                        break;
                    }
                }

                if (cable == nullptr)
                    cable = dynamic_cast<GlobalCable*> (manager->getSlotBase (cId, vantra::routing::GlobalRoutingManager::SlotType::Cable).get());

                // The cast above can yield null. The connection is added all the same, reports
                // isValid() as false and ignores values.
                connections.add (new CableConnection (cable.get()));
            }
            else
            {
                throw juce::String ("unknown target type: " + juce::JSON::toString (c, true, 15));
            }
        }
    }
    else
    {
        errorText = "No connections";
    }

    for (auto* c : connections)
        if (auto* cable = dynamic_cast<CableConnection*> (c))
            cable->setOwner (this);

    // The first connection decides the start value, whatever the others report, and it is not
    // limited to the range. Without connections the value stays 0; defaultValue is not applied
    // here.
    if (! connections.isEmpty())
        lastValue.store (AutomationRanges::sanitise (connections.getFirst()->getLastValue()));

    // Checked last, so a slot that lacks both reports the missing id.
    if (id.isEmpty())
        errorText = "No ID";

    auto& manager = mc->getCustomAutomationSourceManager();
    valueSource = std::make_unique<dispatch::SingleValueSource<float>> (mc->getRootDispatcher(), manager, id, index, lastValue.load());
    valueSource->setValue (lastValue.load(), dispatch::dontDispatch);
}

CustomAutomationData::~CustomAutomationData()
{
    // Cleared first, so that a cable connection finds no owner while the slot is being taken down.
    masterReference.clear();

    // The connections go before the value source; member destruction alone would run the other way
    // round, as valueSource is declared later.
    for (int i = connections.size(); --i >= 0;)
        connections.remove (i);

    valueSource.reset();
}

CustomAutomationData::List CustomAutomationData::createList (MainController* mc, const juce::var& descriptions)
{
    List list;

    // The new slot is constructed before add() runs, so the list it sees holds just the slots
    // before it, and the size is its index. Anything but an array gives an empty list.
    if (auto* items = descriptions.getArray())
        for (const auto& item : *items)
            list.add (new CustomAutomationData (list, mc, list.size(), item));

    return list;
}

//==============================================================================
void CustomAutomationData::setValue (float newValue, dispatch::DispatchType type,
                                     const std::function<bool (ConnectionBase*)>& connectionFilter)
{
    newValue = AutomationRanges::limitAndSnap (range, AutomationRanges::sanitise (newValue));
    // Stored before the connections are called, so code that reads the slot back during the calls
    // gets the new value.
    lastValue.store (newValue);

    if (type != dispatch::dontDispatch)
    {
        for (auto* c : connections)
            if (! connectionFilter || connectionFilter (c))
                c->applyValue (newValue, type);
    }

    // Published after the calls, so a synchronous listener runs when each accepted connection has
    // already been handed the value.
    valueSource->setValue (newValue, type);
}

void CustomAutomationData::updateFromConnectionValue (int connectionIndex)
{
    auto* c = connections[connectionIndex].get();

    if (c == nullptr || ! c->isValid())
        return;

    const auto v = AutomationRanges::sanitise (c->getLastValue());
    // Going through setValue() would snap the value and write it back into the target that was
    // just read, and into the others.
    lastValue.store (v);
    valueSource->setValue (v, dispatch::dispatchSync);
}

bool CustomAutomationData::isMetaParameter() const
{
    // Looks one step down the chain: what the target slot is itself connected to does not count.
    for (auto* c : connections)
        if (auto* meta = dynamic_cast<MetaConnection*> (c))
            if (auto* target = meta->getTarget(); target != nullptr && target->allowHostAutomation)
                return true;

    return false;
}

} // namespace kobu
