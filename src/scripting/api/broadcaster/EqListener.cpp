/*
 * Forwards filter events of EQ modules to a broadcaster as [type, value] messages. Attaching turns
 * module ids into filter statistics objects and event types into a filter list, then makes one
 * internal listener per statistics entry. Each listener registers itself on construction, drops
 * types it was not asked for and unregisters on destruction.
 */
#include "scripting/api/broadcaster/EqListener.h"

#include "core/modules/Processor.h"
#include "core/modules/ProcessorHelpers.h"
#include "frontend/controller/MainController.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

namespace kobu::ScriptingObjects
{

using EqInternalListener = ScriptBroadcaster::EqListener::InternalListener;

EqInternalListener::InternalListener (ScriptBroadcaster& owner, ProcessorFilterStatistics::Ptr s, const juce::StringArray& types)
    : statistics (std::move (s)), broadcaster (&owner), eventTypes (types)
{
    // The broadcaster's last event is not handed to the new listener.
    if (statistics != nullptr)
        statistics->eventBroadcaster.addListener (*this, [] (EqInternalListener& l, const juce::String& type, const juce::var& value)
        {
            onEqEvent (l, type, value);
        }, false);
}

EqInternalListener::~InternalListener()
{
    if (statistics != nullptr)
        statistics->eventBroadcaster.removeListener (*this);
}

void EqInternalListener::onEqEvent (EqInternalListener& l, const juce::String& type, const juce::var& value)
{
    // The comparison is case-sensitive, so a listener asked for "bandadded" does not receive
    // "BandAdded".
    if (! l.eventTypes.contains (type))
        return;

    // The argument array is kept between events and grows to two slots once; later events only
    // overwrite them.
    while (l.args.size() < 2)
        l.args.add ({});

    l.args.set (0, type);
    l.args.set (1, value);

    // The broadcaster is held weakly, so an event that arrives after its end is dropped.
    if (auto* b = l.broadcaster.get())
    {
        try
        {
            b->sendMessageInternal (juce::var (l.args), false);
        }
        catch (const juce::String&)
        {
            // The equaliser that sent the event is no place for the script's error.
        }
    }
}

//==============================================================================
const juce::StringArray& ScriptBroadcaster::EqListener::getSupportedEventTypes()
{
    static const juce::StringArray types { "BandAdded", "BandRemoved", "BandSelected", "FFTEnabled" };
    return types;
}

void ScriptBroadcaster::EqListener::attach (ScriptBroadcaster& owner, const juce::var& moduleIds,
                                            const juce::var& eventTypes, const juce::var& metadataValue)
{
    if (owner.getNumArguments() != 2)
        owner.reportScriptFailure ("If you want to attach a broadcaster to an EQ, it needs two parameters (eventType, value)");

    auto* processor = owner.getScriptProcessor();
    auto* mc = ProcessorWithScriptingContent::getMainControllerOf (processor);
    // Without a main controller the root stays null, and then each id is reported as not being an
    // EQ.
    auto* root = mc != nullptr ? mc->getMainSynthChain() : nullptr;

    juce::Array<ProcessorFilterStatistics::Ptr> statistics;

    // An id passes only when the module exists, is a statistics holder and has statistics; every
    // other case falls through to the failure report.
    auto addModule = [&] (const juce::var& idValue)
    {
        const auto id = idValue.toString();
        auto* m = root != nullptr ? ProcessorHelpers::getFirstProcessorWithId (root, id) : nullptr;

        if (auto* holder = dynamic_cast<ProcessorFilterStatistics::Holder*> (m))
        {
            if (auto s = holder->getFilterStatistics())
            {
                statistics.add (s);
                return;
            }
        }

        owner.reportScriptFailure (id + " is not an EQ");
    };

    // A single id and an array are both accepted. An id listed twice gives two listeners, so its
    // events are sent twice.
    if (auto* a = moduleIds.getArray())
        for (const auto& v : *a)
            addModule (v);
    else
        addModule (moduleIds);

    const auto& supported = getSupportedEventTypes();
    juce::StringArray types;

    if (eventTypes.isString())
    {
        if (eventTypes.toString().isNotEmpty())
            types.add (eventTypes.toString());
    }
    else if (auto* a = eventTypes.getArray())
    {
        for (const auto& v : *a)
            types.add (v.toString());
    }

    // An unknown type stays in the list: it never matches an event.
    for (const auto& t : types)
        if (! supported.contains (t))
            owner.reportScriptFailure (t + " is not a valid EQ event type. Supported Types: " + supported.joinIntoString (", "));

    // Giving no types means asking for all of them: an empty array, a blank string or a value of
    // another kind ends here with the four supported types.
    if (types.isEmpty())
        types = supported;

    // The unique_ptr owns the source while the listeners are added; ownership is given up only in
    // the call to addSource.
    auto source = std::make_unique<EqListener> (metadataValue);

    for (auto& s : statistics)
        source->listeners.add (new EqInternalListener (owner, s, types));

    owner.addSource (source.release());
}

} // namespace kobu::ScriptingObjects
