/*
 * Chains broadcasters together. Attaching puts a forwarding target on each broadcaster that the
 * script lists and then registers one source at the receiving broadcaster. Messages travel through
 * those targets; the source keeps weak references to the senders, to show them as children and to
 * offer their last values as initial messages.
 */
#include "scripting/api/broadcaster/OtherBroadcasterListener.h"

#include "scripting/api/broadcaster/OtherBroadcasterTarget.h"

namespace kobu::ScriptingObjects
{

ScriptBroadcaster::OtherBroadcasterListener::OtherBroadcasterListener (const juce::Array<juce::WeakReference<ScriptBroadcaster>>& o,
                                                                       const juce::var& metadataValue)
    : ListenerBase (metadataValue), others (o)
{
}

void ScriptBroadcaster::OtherBroadcasterListener::attach (ScriptBroadcaster& owner, const juce::var& otherBroadcasters,
                                                          const juce::var& transform, bool sync, const juce::var& metadataValue)
{
    juce::Array<juce::WeakReference<ScriptBroadcaster>> found;

    auto addOne = [&] (const juce::var& v)
    {
        // getObject() gives null for a number, text or undefined value, so these take the same
        // failure branch as an object of another class.
        if (auto* b = dynamic_cast<ScriptBroadcaster*> (v.getObject()))
            found.add (b);
        else
            owner.reportScriptFailure ("not a broadcaster");
    };

    if (auto* a = otherBroadcasters.getArray())
        for (auto& v : *a)
            addOne (v);
    else
        addOne (otherBroadcasters);

    // The forwarding target carries this broadcaster's description.
    auto* description = new juce::DynamicObject();
    const auto& own = owner.getMetadata();
    description->setProperty ("id", own.id.toString());
    description->setProperty ("comment", own.comment);
    // The 64-bit cast keeps the colour positive: opaque red, 0xffff0000, is 4294901760, which
    // would turn negative in a 32-bit int.
    description->setProperty ("colour", (juce::int64) own.colour.getARGB());

    juce::Array<juce::var> tagTexts;

    for (auto& t : own.tags)
        tagTexts.add (t.toString());

    description->setProperty ("tags", tagTexts);
    const juce::var targetMetadata (description);

    // The found broadcaster is the sender and the owner is the receiver; swapping the two would
    // reverse the chain. The targets share one description object.
    for (auto& weak : found)
        if (auto* b = weak.get())
            b->addTarget (new OtherBroadcasterTarget (*b, owner, transform, sync, targetMetadata));

    owner.addSource (new OtherBroadcasterListener (found, metadataValue));
}

juce::Array<juce::var> ScriptBroadcaster::OtherBroadcasterListener::createChildArray() const
{
    juce::Array<juce::var> children;

    // A broadcaster that is gone leaves a void entry, so positions here still match those in
    // others.
    for (auto& weak : others)
        children.add (weak.get() != nullptr ? juce::var (static_cast<ApiClass*> (weak.get())) : juce::var());

    return children;
}

juce::Array<juce::var> ScriptBroadcaster::OtherBroadcasterListener::getInitialMessageArgs (int index) const
{
    // The range check must come first, because getReference does not check the index in release
    // builds. A bad index and a vanished broadcaster both end in an empty list.
    if (auto* b = juce::isPositiveAndBelow (index, others.size()) ? others.getReference (index).get() : nullptr)
        return b->getLastValues();

    return {};
}

} // namespace kobu::ScriptingObjects
