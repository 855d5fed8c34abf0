#pragma once

#include "multipage/factory/ui/BackgroundTask.h"

namespace kobu::multipage::factory
{

/** Calls "Function" (a native function value, or the name of a custom callback of the state)
    with the global object as this and stores a defined result in the global property "ID".
    An empty native function simulates a short run.
*/
class LambdaTask : public BackgroundTask
{
public:
    static juce::Identifier getStaticId()               { return "LambdaTask"; }

    LambdaTask (Dialog& rootDialog, int width, const juce::var& infoObject);

    juce::String getDescription() const override        { return "Lambda Task"; }

    static juce::Result performTaskStatic (WaitJob& job);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LambdaTask)
};

} // namespace kobu::multipage::factory
