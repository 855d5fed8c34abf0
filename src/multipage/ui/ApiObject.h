#pragma once

#include "multipage/State.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <map>

namespace juce
{
class Component;
}

namespace kobu::multipage
{

/** The base of the objects that dialog scripts use ("document", "Console", element wrappers
    and their style objects).

    Methods are native methods of the dynamic object, each with a help text for the script
    API's documentation; a method raises a script error by throwing its text as a
    juce::String, which the engine turns into the failed result of the running evaluation.

    updateWithLambda() is the one way from a script to the components: it runs a function on
    every element of the state's dialogs that shows a description, at once on the message
    thread and posted to it from any other thread.
*/
class ApiObject : public juce::DynamicObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ApiObject>;
    using ElementFunction = std::function<void (juce::Component*)>;
    using InfoPredicate = std::function<bool (const juce::var&)>;

    explicit ApiObject (State& state);
    ~ApiObject() override;

    /** Raises a script error unless the call has exactly the expected number of arguments:
        the message, or "Argument amount mismatch: Expected " and the number.
    */
    static void expectArguments (const juce::var::NativeFunctionArgs& args, int expected, const juce::String& message = {});

    /** Sets a native method and keeps its help text. */
    void setMethodWithHelp (const juce::Identifier& name, juce::var::NativeFunction f, const juce::String& help);

    /** The help text of a method (empty when it has none). */
    juce::String getHelpText (const juce::Identifier& name) const;

    /** Calls the function for every element of the state's dialogs whose description is
        infoObject (the same object) or, when id is not null, whose "ID" is id; posted to the
        message thread when called elsewhere (the call then returns before the change).
    */
    void updateWithLambda (const juce::var& infoObject, const juce::Identifier& id, const ElementFunction& f) const;

    /** Calls the predicate with the description of every element that the state's first
        dialog has built, depth first, until it returns true. Elsewhere than on the message
        thread, which alone may walk the components, it finds nothing.
    */
    void callForEachInfoObject (const InfoPredicate& predicate) const;

    /** Calls the predicate on a description, the entries of an array and the "Children" of
        an object, depth first, until it returns true.
    */
    static bool forEachInfoObjectInTree (const juce::var& description, const InfoPredicate& predicate);

    State& state;

protected:
    std::map<juce::Identifier, juce::String> helpTexts;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ApiObject)
};

} // namespace kobu::multipage
