#pragma once

#include "multipage/factory/ui/ImmediateAction.h"

namespace kobu::multipage::factory
{

/** Runs "Code" in the state's script engine (the text of an asset for "${id}"), or, for
    "{BIND::name}", calls the callback bound under that name with the element's "ID" and the
    global object. A script error is the action's failure.
*/
class JavascriptFunction : public ImmediateAction
{
public:
    static juce::Identifier getStaticId()               { return "JavascriptFunction"; }

    JavascriptFunction (Dialog& rootDialog, int width, const juce::var& infoObject);

    juce::String getDescription() const override        { return "function() {...}"; }
    bool usesStateAsCondition() const override          { return false; }
    juce::Result onAction() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JavascriptFunction)
};

} // namespace kobu::multipage::factory
