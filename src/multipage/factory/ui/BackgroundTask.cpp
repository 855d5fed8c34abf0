#include "multipage/factory/ui/BackgroundTask.h"

#include "ui/css/ComponentSelectors.h"
#include "update/PolledAsyncUpdater.h"

namespace kobu::multipage::factory
{

//==============================================================================================
BackgroundTask::WaitJob::WaitJob (State& s, const juce::var& info)
    : State::Job (s, info)
{
}

void BackgroundTask::WaitJob::forEachElementAsync (std::function<void (BackgroundTask&)> f)
{
    const auto info = infoObject;

    // After the lines that the job logged before (an error page shows with its "ERROR:").
    PolledAsyncUpdater::callAsyncAfterPoll ([ref = juce::WeakReference<State> (&state), info, f]
    {
        auto* s = ref.get();

        if (s == nullptr)
            return;

        s->forEachDialog ([&] (State::DialogHandle& handle)
        {
            if (auto* d = dynamic_cast<Dialog*> (&handle))
                if (auto* task = dynamic_cast<BackgroundTask*> (d->findPageBaseForInfoObject (info)))
                    f (*task);
        });
    });
}

juce::Result BackgroundTask::WaitJob::run()
{
    if (! conditionHolds.load())
    {
        state.log (MessageType::ActionEvent, "skip deactivated background task: " + description + conditionText);
        return juce::Result::ok();
    }

    state.log (MessageType::ActionEvent, "Background task: " + description);
    forEachElementAsync ([] (BackgroundTask& t) { t.updateButtons (false, true); });

    juce::Result r = juce::Result::ok();

    try
    {
        r = jobFunction ? jobFunction (*this) : juce::Result::ok();
    }
    catch (juce::Result& thrown)
    {
        return abort (thrown.getErrorMessage());
    }

    // A job function that aborted has logged and shown its failure already.
    if (r.failed())
        return failed.load() ? r : abort (r.getErrorMessage());

    progress = 1.0;
    forEachElementAsync ([] (BackgroundTask& t) { t.updateButtons (false, false); });
    return juce::Result::ok();
}

juce::Result BackgroundTask::WaitJob::abort (const juce::String& message)
{
    state.log (MessageType::ProgramStatus, "ERROR: " + message);
    showFailure (message);
    return juce::Result::fail (message.isNotEmpty() ? message : juce::String ("Unknown Error"));
}

void BackgroundTask::WaitJob::showFailure (const juce::String& message)
{
    failed = true;

    forEachElementAsync ([message] (BackgroundTask& t)
    {
        t.rootDialog.setCurrentErrorPage (&t);
        t.showMessageAsHelp (message);
        t.updateButtons (true, false);
    });
}

juce::Result BackgroundTask::WaitJob::simulateProgress (const juce::String& message)
{
    setStatusMessage (message);

    for (int step = 0; step < 30; ++step)
    {
        progressSlot() = step / 30.0;
        state.wait (50);
    }

    progressSlot() = 1.0;
    setStatusMessage ("Done");
    return juce::Result::ok();
}

void BackgroundTask::WaitJob::logNetwork (const juce::String& text)
{
    state.eventBroadcaster.sendMessage (juce::sendNotificationAsync, MessageType::Network, text);
}

//==============================================================================================
const juce::Colour BackgroundTask::defaultColours[3] { juce::Colours::white.withAlpha (0.6f), juce::Colours::white.withAlpha (0.8f),
                                                       juce::Colours::white };

BackgroundTask::BackgroundTask (Dialog& d, int width, const juce::var& info)
    : Action (d, width, info),
      retryButton ("retry", nullptr, d),
      stopButton ("stop", nullptr, d)
{
    for (auto* b : { &retryButton, &stopButton })
    {
        b->setColours (defaultColours[0], defaultColours[1], defaultColours[2]);
        b->setShape (b->onShape, false, true, false);
    }

    auto& state = d.getState();

    // A rebuilt element takes up the job of the same "ID".
    job = state.findJob ([idValue = info["ID"]] (const State::Job& j) { return j.infoObject["ID"] == idValue
                                                                             && dynamic_cast<const WaitJob*> (&j) != nullptr; });

    if (job == nullptr)
        job = new WaitJob (state, info);

    shownProgress = job->progressSlot().load();
    progressBar = std::make_unique<juce::ProgressBar> (shownProgress);
    startTimer (30);

    if (const auto emptyText = info["EmptyText"].toString(); emptyText.isNotEmpty())
        progressBar->setTextToDisplay (emptyText);

    retryButton.onClick = [this]
    {
        getJob().failed = false;
        rootDialog.getState().addJob (job, true);
        rootDialog.setCurrentErrorPage (nullptr);
        setModalHelp ({});
        updateButtons (false, true);
    };

    stopButton.onClick = [this]
    {
        rootDialog.getState().stopJobs();
        getJob().abort ("This action was cancelled by the user");
    };

    labelText = info["Text"].toString();
    label = addTextElement ({ ".label" }, labelText);
    childInfo[label] = { false, labelText.isEmpty(), false };

    addFlexItem (*progressBar);
    addFlexItem (retryButton);
    addFlexItem (stopButton);

    if (getJob().failed.load())
    {
        updateButtons (true, false);
        d.setCurrentErrorPage (this);
    }
    else
    {
        updateButtons (false, state.getCurrentJob() == job);
    }

    simple_css::setInlineStyle (this, "display: flex; width: 100%; height: auto; gap: 10px;");
    simple_css::setInlineStyle (progressBar.get(), "flex-grow: 1; height: 32px;");
    simple_css::setComponentSelectors (&retryButton, { ".retry-button" });
    simple_css::setComponentSelectors (&stopButton, { ".stop-button" });
    simple_css::setInlineStyle (&retryButton, "width: 32px; height: 32px;");
    simple_css::setInlineStyle (&stopButton, "width: 32px; height: 32px;");

    setSize (width, 0);
}

BackgroundTask::~BackgroundTask()
{
    removeFlexItem (*progressBar);
    removeFlexItem (retryButton);
    removeFlexItem (stopButton);
}

void BackgroundTask::timerCallback()
{
    if (job != nullptr)
        shownProgress = job->progressSlot().load();
}

bool BackgroundTask::isFinished() const
{
    return rootDialog.getState().isFinished (job.get());
}

void BackgroundTask::updateButtons (bool showRetry, bool showStop)
{
    childInfo[&retryButton] = { false, ! showRetry, false };
    childInfo[&stopButton] = { false, ! showStop, false };
    rebuildLayout();
}

void BackgroundTask::postInit()
{
    action = [this] (Dialog::PageBase*, juce::var)
    {
        auto& state = rootDialog.getState();

        if (! isFinished() && state.getCurrentJob() != job)
        {
            auto& waitJob = getJob();
            waitJob.description = getDescription();
            waitJob.conditionText = " (" + id.toString() + " == false)";
            waitJob.conditionHolds = triggerType == TriggerType::OnCall || id.isNull() || (bool) getValueFromGlobalState (true);
            state.addJob (job, false);
        }

        return juce::Result::ok();
    };

    applySheetColours (stopButton);
    Action::postInit();
}

void BackgroundTask::applySheetColours (juce::ShapeButton& b)
{
    auto sheet = getChildSheet (&b);

    if (sheet == nullptr)
        return;

    const auto area = b.getLocalBounds().toFloat();
    const int states[] = { 0, (int) simple_css::PseudoClassType::Hover, (int) simple_css::PseudoClassType::Checked };
    juce::Colour colours[3];

    for (int i = 0; i < 3; ++i)
        colours[i] = sheet->getColourOrGradient (area, { "background", simple_css::PseudoState (states[i]) }, defaultColours[i]).colour;

    b.setColours (colours[0], colours[1], colours[2]);
}

void BackgroundTask::resized()
{
    applySheetColours (retryButton);
    applySheetColours (stopButton);
    Action::resized();
}

bool BackgroundTask::blocksNavigation()
{
    return triggerType == TriggerType::OnSubmit && active && ! isFinished();
}

void BackgroundTask::setActive (bool isActive)
{
    active = isActive;

    if (! isActive)
        progressBar->setTextToDisplay ("This step is inactive");

    label->setEnabled (isActive);
    progressBar->setEnabled (isActive);
}

void BackgroundTask::paint (juce::Graphics& g)
{
    simple_css::FlexboxComponent::paint (g);

    if (const auto status = job->getStatusMessage(); status.isNotEmpty())
        progressBar->setTextToDisplay (status);
}

} // namespace kobu::multipage::factory
