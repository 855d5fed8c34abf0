#pragma once

#include "scripting/api/ScriptBroadcaster.h"

#include <atomic>

namespace kobu { class ComponentWithPreferredSize; }

namespace kobu::ScriptingObjects
{

/** A source that lists the places in the scripts that send through the broadcaster, one item
    per file and character position. It sends nothing of its own, and the broadcaster treats
    it as no source when it hands a new target its state or is called like a function.
*/
struct ScriptBroadcaster::ScriptCallListener : public ListenerBase
{
    /** One call site: what the map shows of it. The script thread writes the active flag and
        the number of runs, the map reads them on the message thread.
    */
    struct ScriptCallItem : public juce::ReferenceCountedObject
    {
        using Ptr = juce::ReferenceCountedObjectPtr<ScriptCallItem>;

        ScriptCallItem (Processor* p, const juce::Identifier& member, const juce::String& f, int position)
            : processor (p), memberId (member), file (f), charPosition (position) {}

        std::atomic<bool> active { false };
        std::atomic<int> callCount { 0 };
        Processor* processor = nullptr;
        juce::Identifier memberId;
        juce::String file;
        int charPosition = 0;
    };

    ScriptCallListener();

    /** Notes that the script ran the call site: adds it unless one of the same file and
        position is there (true when added), counts the run and makes it the active site (the
        one that ran last; the others are no longer active).
    */
    bool addCallSite (Processor* processor, const juce::Identifier& memberId, const juce::String& file, int charPosition);

    juce::Identifier getItemTypeId() const override                 { return "ScriptFunctionCalls"; }
    juce::Array<juce::var> createChildArray() const override;

    /** The broadcaster map's body item for a child of this item (a call site: its member and a
        goto button), null for any other child; made by the interface side.
    */
    static ComponentWithPreferredSize* createCallItem (juce::Component* parent, const juce::var& child);

    juce::Result sendStateToTarget (TargetBase*) override           { return juce::Result::ok(); }

    /** The call sites, in recording order. The script thread adds to them while the map reads
        them on the message thread: both hold the lock.
    */
    juce::ReferenceCountedArray<ScriptCallItem, juce::CriticalSection> items;
};

} // namespace kobu::ScriptingObjects
