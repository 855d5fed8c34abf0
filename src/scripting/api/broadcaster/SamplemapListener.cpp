/*
 * Reports what happens to the sample maps of samplers as messages of event name, sampler id and
 * data. attach turns the script's ids and event types into one observer item per sampler, with
 * flags for the watched kinds and a list of watched properties. Sampler callbacks pass through
 * sendSampleMapEvent, which filters by these flags; initial messages and new targets instead read
 * the current state through getCurrentData.
 */
#include "scripting/api/broadcaster/SamplemapListener.h"

#include "core/modules/Processor.h"
#include "core/modules/ProcessorHelpers.h"
#include "frontend/controller/MainController.h"
#include "scripting/objects/ScriptingSamplerSound.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

#include <cmath>

namespace kobu::ScriptingObjects
{

using SamplemapListenerItem = ScriptBroadcaster::SamplemapListener::SamplemapListenerItem;

SamplemapListenerItem::SamplemapListenerItem (ScriptBroadcaster& owner, ScriptableSampler& sampler)
    : samplerModule (sampler.asSamplerProcessor()), broadcaster (&owner)
{
    // The names are indexed by event kind, in step with the enabled flags.
    eventNames[SampleMapChanged] = "SampleMapChanged";
    eventNames[SamplesAddedOrRemoved] = "SamplesAddedOrRemoved";
    eventNames[SampleChanged] = "SampleChanged";

    // Read once and kept, so the item can still name its sampler after the module is gone.
    if (auto* m = samplerModule.get())
        samplerId = m->getId();
}

SamplemapListenerItem::~SamplemapListenerItem()
{
    // The sampler holds a plain pointer to this item, so the item must deregister itself. A
    // sampler that is already gone has nothing to remove it from.
    if (auto* s = getSampler())
        s->removeSampleMapObserver (this);
}

ScriptableSampler* SamplemapListenerItem::getSampler() const
{
    // The weak reference is to the Processor, so the sampler interface is found by a cast on each
    // call; a deleted module gives null.
    return dynamic_cast<ScriptableSampler*> (samplerModule.get());
}

juce::var SamplemapListenerItem::getCurrentData (int kind) const
{
    auto* s = getSampler();

    if (s == nullptr)
        return {};

    // Any kind other than SamplesAddedOrRemoved yields the map reference, so callers should pass
    // just the two map-level kinds. A property change has no state to read.
    if (kind == SamplesAddedOrRemoved)
        return s->getNumSamplerSounds();

    return s->getSampleMapReferenceText();
}

void SamplemapListenerItem::sendSampleMapEvent (int kind, const juce::var& data)
{
    // The range check must precede the array access. Valid kinds are 0 to 2; UnknownEvent equals
    // numEventKinds, which is 3, and is dropped here.
    if (! juce::isPositiveAndBelow (kind, (int) numEventKinds) || ! enabled[kind])
        return;

    // The three values match the three parameters that attach asks for, as in
    // ["SamplesAddedOrRemoved", "Sampler1", 12].
    if (auto* b = broadcaster.get())
        b->sendMessageInternal (juce::var (juce::Array<juce::var> { eventNames[kind], samplerId, data }), false);
}

void SamplemapListenerItem::onSampleMapChange (const juce::String& referenceText)
{
    sendSampleMapEvent (SampleMapChanged, referenceText);
}

void SamplemapListenerItem::onSampleCountChange()
{
    if (auto* s = getSampler())
        sendSampleMapEvent (SamplesAddedOrRemoved, s->getNumSamplerSounds());
}

void SamplemapListenerItem::onSampleMapCleared()
{
    // Clearing has no event kind of its own: it goes out as a map change with an empty reference
    // text.
    sendSampleMapEvent (SampleMapChanged, juce::String());
}

void SamplemapListenerItem::onSamplePropertyChange (ModulatorSynthSound* sound, const juce::Identifier& id, const juce::var& newValue)
{
    // sendSampleMapEvent would reject an unwatched kind too, but checking here saves building the
    // script objects first.
    if (! enabled[SampleChanged])
        return;

    // An empty id stands for any property.
    if (! id.isNull() && ! propertyIds.contains (id))
        return;

    auto* b = broadcaster.get();

    if (b == nullptr || sound == nullptr)
        return;

    // propertyIds and propertyNumbers run in parallel. With properties 4 and 7 watched, a change
    // of the latter is found at position 1 and reported as number 7. An empty id is not in the
    // list, so its number is void.
    const auto position = propertyIds.indexOf (id);

    auto* o = new juce::DynamicObject();
    o->setProperty ("sound", juce::var (new ScriptingSamplerSound (b->getScriptProcessor(), samplerModule.get(), ModulatorSynthSound::Ptr (sound))));
    o->setProperty ("id", position >= 0 ? propertyNumbers[position] : juce::var());
    o->setProperty ("value", newValue);
    sendSampleMapEvent (SampleChanged, juce::var (o));
}

//==============================================================================
std::pair<int, juce::Identifier> ScriptBroadcaster::SamplemapListener::parseEventType (const juce::var& entry,
                                                                                       const juce::Array<juce::Identifier>& propertyIdList)
{
    // The text must match exactly. "SampleChanged" as text is unknown, because property changes
    // are chosen by number.
    if (entry.isString())
    {
        const auto text = entry.toString();

        if (text == "SampleMapChanged")
            return { SampleMapChanged, {} };

        if (text == "SamplesAddedOrRemoved")
            return { SamplesAddedOrRemoved, {} };

        return { UnknownEvent, {} };
    }

    // The engine keeps number literals as 64-bit or floating-point values: any whole number
    // is a property number.
    if (entry.isInt() || entry.isInt64() || entry.isDouble())
    {
        const auto number = (double) entry;

        // The range is tested before the cast to int, so the index is valid. With 10 properties, 3
        // and 3.0 both select entry 3, while -1, 2.5 and 10 are unknown.
        if (number == std::floor (number) && number >= 0.0 && number < (double) propertyIdList.size())
            return { SampleChanged, propertyIdList[(int) number] };
    }

    return { UnknownEvent, {} };
}

void ScriptBroadcaster::SamplemapListener::attach (ScriptBroadcaster& owner, const juce::var& samplerIds,
                                                   const juce::var& eventTypes, const juce::var& metadataValue)
{
    if (owner.getNumArguments() != 3)
        owner.reportScriptFailure ("If you want to attach a broadcaster to a samplemap, it needs three parameters (samplerId, eventType, data)");

    auto* processor = owner.getScriptProcessor();
    auto* mc = ProcessorWithScriptingContent::getMainControllerOf (processor);
    auto* root = mc != nullptr ? mc->getMainSynthChain() : nullptr;

    juce::Array<ScriptableSampler*> samplers;

    auto addSampler = [&] (const juce::var& idValue)
    {
        auto* m = root != nullptr ? ProcessorHelpers::getFirstProcessorWithId (root, idValue.toString()) : nullptr;

        // An id that is not found gives null, and the cast of null fails as it does for a module
        // of another type, so both cases share one message.
        if (auto* s = dynamic_cast<ScriptableSampler*> (m))
            samplers.add (s);
        else
            owner.reportScriptFailure ("the modules must be samplers");
    };

    if (auto* a = samplerIds.getArray())
        for (auto& v : *a)
            addSampler (v);
    else
        addSampler (samplerIds);

    // Property numbers are read against the first sampler's list. Without a sampler the list is
    // empty, and every number becomes unknown.
    const auto propertyIdList = samplers.isEmpty() ? juce::Array<juce::Identifier>() : samplers.getFirst()->getSamplePropertyIds();
    juce::Array<std::pair<int, juce::Identifier>> events;

    if (auto* a = eventTypes.getArray())
    {
        for (auto& v : *a)
        {
            const auto parsed = parseEventType (v, propertyIdList);

            // One unknown entry makes the whole list unknown.
            if (parsed.first == UnknownEvent)
            {
                // Dropping the entries already parsed makes the list look empty to the check
                // below, which then reports the whole value: ["SampleMapChanged", "abc"] watches
                // nothing.
                events.clear();
                break;
            }

            events.add (parsed);
        }
    }
    else
    {
        const auto parsed = parseEventType (eventTypes, propertyIdList);

        if (parsed.first != UnknownEvent)
            events.add (parsed);
    }

    // Covers an empty array, a single unknown entry and a list cleared above.
    if (events.isEmpty())
        owner.reportScriptFailure ("unknown eventTypes: " + juce::JSON::toString (eventTypes, true));

    auto source = std::make_unique<SamplemapListener> (metadataValue);

    for (auto* s : samplers)
    {
        // The counted pointer keeps the item alive until the source's list holds its own
        // reference.
        SamplemapListenerItem::Ptr item (new SamplemapListenerItem (owner, *s));
        const auto allIds = s->getSamplePropertyIds();

        for (const auto& [kind, propertyId] : events)
        {
            item->enabled[kind] = true;

            if (kind == SampleChanged)
            {
                // The property is looked up again by id, since samplers may order their properties
                // differently. If it is entry 3 in the first sampler and entry 5 in this one,
                // messages from this one carry 5. A sampler without the property skips it.
                const auto position = allIds.indexOf (propertyId);

                if (position >= 0)
                {
                    item->propertyIds.add (propertyId);
                    item->propertyNumbers.add (position);
                }
            }
        }

        // Registered after the flags and property lists are filled, so that the first callback
        // already finds them complete.
        s->addSampleMapObserver (item.get());
        source->items.add (item);
    }

    owner.addSource (source.release());

    // The queue is on for several samplers or several events, and for a single property event. One
    // sampler with just "SampleMapChanged" leaves it off; two property numbers count as two
    // events.
    if (samplers.size() > 1 || events.size() > 1)
        owner.setEnableQueue (true);
    else
        owner.setEnableQueue (events.size() == 1 && events.getFirst().first == SampleChanged);
}

//==============================================================================
juce::Array<juce::var> ScriptBroadcaster::SamplemapListener::createChildArray() const
{
    juce::Array<juce::var> children;

    for (auto* item : items)
    {
        juce::Array<juce::var> names;

        for (int kind = 0; kind < numEventKinds; ++kind)
            if (item->enabled[kind])
                names.add (item->eventNames[kind]);

        auto* o = new juce::DynamicObject();
        o->setProperty ("processorId", item->samplerId);
        // One watched kind is shown as plain text, several as an array. Property events add a
        // single "SampleChanged", however many properties are watched.
        o->setProperty ("events", names.size() == 1 ? names.getFirst() : juce::var (names));
        children.add (juce::var (o));
    }

    return children;
}

int ScriptBroadcaster::SamplemapListener::getNumInitialMessages() const
{
    int n = 0;

    // This count must agree with the numbering in getInitialMessageArgs. A first sampler watching
    // both map-level kinds and a second watching just the map give 3; property events add nothing.
    for (auto* item : items)
        n += (item->enabled[SampleMapChanged] ? 1 : 0) + (item->enabled[SamplesAddedOrRemoved] ? 1 : 0);

    return n;
}

juce::Array<juce::var> ScriptBroadcaster::SamplemapListener::getInitialMessageArgs (int index) const
{
    int position = 0;

    for (auto* item : items)
    {
        // The number of samples first, then the map.
        for (auto kind : { (int) SamplesAddedOrRemoved, (int) SampleMapChanged })
        {
            if (! item->enabled[kind])
                continue;

            // The position advances for enabled kinds alone. If the first sampler watches both
            // kinds and the second just the map, index 0 is the first one's sample count, 1 its
            // map and 2 the second one's map.
            if (position++ == index)
                return { item->eventNames[kind], item->samplerId, item->getCurrentData (kind) };
        }
    }

    return {};
}

juce::Result ScriptBroadcaster::SamplemapListener::sendStateToTarget (TargetBase* target)
{
    for (auto* item : items)
    {
        // A sampler that went has no state to hand over.
        if (item->getSampler() == nullptr)
            continue;

        // The map goes first here and the number of samples second, the reverse of
        // getInitialMessageArgs.
        for (auto kind : { (int) SampleMapChanged, (int) SamplesAddedOrRemoved })
        {
            if (! item->enabled[kind])
                continue;

            // The data is read at the moment of the call. The first failure ends both loops, so
            // later kinds and samplers are not sent.
            if (auto r = target->callSync ({ item->eventNames[kind], item->samplerId, item->getCurrentData (kind) }); r.failed())
                return r;
        }
    }

    return juce::Result::ok();
}

} // namespace kobu::ScriptingObjects
