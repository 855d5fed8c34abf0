#pragma once

#include "multipage/ui/ApiObject.h"

namespace kobu::multipage
{

/** The "document" object of dialog scripts: finding and creating elements (as Element
    wrappers), the clipboard, text files, navigation, manual actions, the markdown style data,
    callbacks of the embedding code and global listeners.

    The wrappers that getElementById() finds stay in elementCache as long as the engine, so
    the same ID gives the same object again.
*/
class Dom : public ApiObject
{
public:
    explicit Dom (State& state);

    /** Makes "Console" and "document" for a new engine of the state (the state's installer,
        set by the dialog).
    */
    static void installScriptObjects (State& state, juce::JavascriptEngine& engine);

    /** Adds an empty list for the state's current listener group when it has none. */
    void ensureListenerGroup();

    juce::Array<juce::var> elementCache;

private:
    juce::var getElementById (const juce::String& id);
    juce::var navigate (const juce::var::NativeFunctionArgs& args);
    juce::var callAction (const juce::String& id);
    juce::var writeFile (const juce::var::NativeFunctionArgs& args);
    juce::var readFile (const juce::var::NativeFunctionArgs& args);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Dom)
};

} // namespace kobu::multipage
