#pragma once

#include "multipage/factory/ui/BackgroundTask.h"

namespace kobu::multipage::factory
{

/** A simulated task: "NumTodo" steps (100 when 0) of "WaitTime" ms each (30 below 4), failing
    at step "FailIndex" (never when 0) with a lost-connection text. It serves to build and try
    dialogs without a server.
*/
class DummyWait : public BackgroundTask
{
public:
    static juce::Identifier getStaticId()               { return "DummyWait"; }

    DummyWait (Dialog& rootDialog, int width, const juce::var& infoObject);

    juce::String getDescription() const override        { return "Dummy Wait"; }

    static juce::Result performTaskStatic (WaitJob& job);

    /** The text of a failure at "FailIndex". */
    static juce::String getLostConnectionText();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DummyWait)
};

} // namespace kobu::multipage::factory
