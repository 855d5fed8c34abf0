/*
 * Shows a background task's progress and status as a painted bar and a markdown text, with a
 * button that asks the task to abort. Painting and the button both go through findTask(), which
 * searches again when the watched object is gone, so neither keeps a task pointer between calls.
 */
#include "scripting/objects/ui/TaskViewer.h"

#include "frontend/controller/MainController.h"
#include "markdown/ui/MarkdownRenderer.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

namespace kobu::ScriptingObjects
{

namespace
{
    // Null when the task's processor leads to no main controller; the viewer then gets a null
    // updater.
    PooledUIUpdater* updaterOf (ScriptBackgroundTask& task)
    {
        auto* p = task.getScriptProcessor();
        auto* mc = ProcessorWithScriptingContent::getMainControllerOf (p);
        return mc != nullptr ? mc->getGlobalUIUpdater() : nullptr;
    }
} // namespace

void ScriptBackgroundTask::installViewerCreator()
{
    setViewerCreator ([] (ScriptBackgroundTask& task) -> juce::Component*
    {
        return new TaskViewer (task, updaterOf (task));
    });
}

ScriptBackgroundTask::TaskViewer::TaskViewer (ScriptBackgroundTask& task, PooledUIUpdater* updater)
    : ComponentForDebugInformation (&task, dynamic_cast<ApiProviderBase::Holder*> (task.getScriptProcessor())),
      SimpleTimer (updater, true)
{
    setName ("Task Viewer");

    addAndMakeVisible (cancelButton);
    cancelButton.setLookAndFeel (&buttonLookAndFeel);
    cancelButton.onClick = [this]
    {
        // The task is looked up at the click, not captured, because a recompile may have replaced
        // the one the window was opened for.
        if (auto* t = findTask())
            t->sendAbortSignal (false);
    };

    setSize (500, 200);
}

ScriptBackgroundTask::TaskViewer::~TaskViewer()
{
    // Ticks end first, then the button lets go of the look-and-feel, before either member is
    // destroyed.
    stop();
    cancelButton.setLookAndFeel (nullptr);
}

ScriptBackgroundTask* ScriptBackgroundTask::TaskViewer::findTask()
{
    if (getObject() == nullptr)
        search();

    return dynamic_cast<ScriptBackgroundTask*> (getObject());
}

juce::String ScriptBackgroundTask::TaskViewer::makeDescription (const ScriptBackgroundTask& task)
{
    // The two spaces before each newline are markdown's hard line break; without them the lines
    // would run together into one paragraph.
    return "**Name: ** " + task.getTaskName() + "  \n"
         + "**Active: ** " + (task.isRunning() ? "Yes" : "No") + "  \n"
         + task.getStatusMessage();
}

void ScriptBackgroundTask::TaskViewer::resized()
{
    cancelButton.setBounds (getLocalBounds().removeFromBottom (juce::jmin (24, getHeight())));
}

void ScriptBackgroundTask::TaskViewer::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xFF262626).withAlpha ((juce::uint8) 0x33));

    auto* task = findTask();

    if (task == nullptr)
        return;

    auto area = getLocalBounds();
    area.removeFromBottom (cancelButton.getHeight());

    const auto bar = area.removeFromTop (juce::jmin (24, area.getHeight())).reduced (4).toFloat();
    const auto progress = (float) juce::jlimit (0.0, 1.0, task->getProgress());

    g.setColour (juce::Colour (0xFFDDDDDD));
    g.drawRoundedRectangle (bar, 2.0f, 1.0f);
    // The fill keeps 2 pixels from the outline on each side. In a window 500 wide the bar is 492
    // wide, so half the progress fills (492 - 4) * 0.5 = 244 pixels.
    g.fillRoundedRectangle (bar.reduced (2.0f).withWidth ((bar.getWidth() - 4.0f) * progress), 1.0f);

    auto textArea = area.reduced (6, 2);

    // Button and bar take up to 24 pixels each, so a low window has no room for text and the
    // markdown is not parsed.
    if (textArea.isEmpty())
        return;

    MarkdownRenderer renderer (makeDescription (*task));
    renderer.parse();
    const auto height = renderer.getHeightForWidth ((float) textArea.getWidth());
    renderer.draw (g, textArea, textArea.toFloat().withHeight (juce::jmin (height, (float) textArea.getHeight())));
}

} // namespace kobu::ScriptingObjects
