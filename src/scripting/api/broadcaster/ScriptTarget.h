#pragma once

#include "scripting/api/ScriptBroadcaster.h"

namespace kobu { class ComponentWithPreferredSize; }

namespace kobu::ScriptingObjects
{

/** The common target of a broadcaster: a script function called with the values of every
    message and the target's object as `this`.

    In realtime mode a broadcaster wants functions that may run on the audio thread (inline
    functions): any other function is reported ("You need to use inline functions ...") and
    added all the same, and a realtime send calls it on the thread it is sent from, the audio
    thread included.
*/
struct ScriptBroadcaster::ScriptTarget : public TargetBase
{
    ScriptTarget (ScriptBroadcaster& owner, const juce::var& object, const juce::var& metadata, const juce::var& function);

    /** Builds a target, hands it the current state and inserts it; true. */
    static bool add (ScriptBroadcaster& owner, const juce::var& object, const juce::var& metadata, const juce::var& function);

    juce::Identifier getItemTypeId() const override         { return "Script Callback"; }

    /** The elements of obj when it is an array holding an object or an array, else obj alone. */
    juce::Array<juce::var> createChildArray() const override;

    /** The broadcaster map's body item for a child of this item (an array of plain values: a
        "data" list of them), null for any other child; made by the interface side.
    */
    static ComponentWithPreferredSize* createArrayDisplay (juce::Component* parent, const juce::var& child);


    /** Calls the function at once; the enabled flag is not consulted. */
    juce::Result callSync (const juce::Array<juce::var>& arguments) override;

    /** False for a function that is not an inline function. */
    bool callsRealtimeSafeFunction() const;

    WeakCallbackHolder callback;
};

} // namespace kobu::ScriptingObjects
