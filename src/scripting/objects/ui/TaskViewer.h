#pragma once

#include "scripting/api/ComponentForDebugInformation.h"
#include "scripting/objects/ScriptBackgroundTask.h"
#include "ui/laf/BlackTextButtonLookAndFeel.h"
#include "update/PooledUIUpdater.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu::ScriptingObjects
{

/** The debugger window of a background task ("Task Viewer", 500 x 200): a progress bar
    across the top, the task's name, whether it runs and its status message below, and a
    "Cancel" button along the bottom that tells the task to stop (without waiting).

    The window watches the task weakly and finds it again after a recompile; while there is
    no task it shows only its background. Repainted on every tick of the pooled updater.

    Message thread only.
*/
class ScriptBackgroundTask::TaskViewer : public juce::Component,
                                         public ComponentForDebugInformation,
                                         public PooledUIUpdater::SimpleTimer
{
public:
    TaskViewer (ScriptBackgroundTask& task, PooledUIUpdater* updater);
    ~TaskViewer() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override                       { repaint(); }

    /** The text shown below the bar (markdown). */
    static juce::String makeDescription (const ScriptBackgroundTask& task);

    juce::TextButton& getCancelButton() noexcept        { return cancelButton; }

private:
    ScriptBackgroundTask* findTask();

    BlackTextButtonLookAndFeel buttonLookAndFeel;
    juce::TextButton cancelButton { "Cancel" };

    JUCE_DECLARE_NON_COPYABLE (TaskViewer)
};

} // namespace kobu::ScriptingObjects
