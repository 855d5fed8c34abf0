/*
 * Carries a control's new value to whatever the control drives and runs the script callbacks that
 * follow from it. controlCallback is the hub: it hands a change to the first target that applies,
 * from a macro slot down to the shared onControl callback. Script code runs at once or as a task
 * of the script thread pool; the audio thread only queues it, and runPendingAudioThreadControlRuns
 * drains that queue. Rising stamps let beginControlRun, under the ScriptLock, drop runs that a
 * newer one has overtaken. The rest restores and exports control values and answers for
 * parameters, modulation displays and matrix targets.
 */
#include "scripting/processors/ProcessorWithScriptingContent.h"

#include <functional>
#include <utility>

#include "scripting/components/ScriptPanel.h"

#include "core/modulation/Modulation.h"
#include "core/presets/CustomAutomationData.h"
#include "core/presets/MacroControlBroadcaster.h"
#include "core/modules/ProcessorHelpers.h"
#include "frontend/controller/HostSetOrder.h"
#include "frontend/controller/JavascriptThreadPool.h"
#include "frontend/controller/MainController.h"
#include "scripting/engine/KobuJavascriptEngine.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "nodegraph/routing/GlobalRoutingManager.h"
#include "scripting/components/ScriptButton.h"
#include "scripting/components/ScriptSlider.h"
#include "core/modulation/MatrixIds.h"
#include "core/modulation/GlobalModulationLinks.h"
#include "scripting/components/ScriptComponent.h"
#include "scripting/processors/SnippetDocument.h"
#include "update/ValueTreeHelpers.h"

#include <cmath>

namespace kobu
{

namespace
{
    // Zero, denormal numbers, infinity and NaN are not FP_NORMAL and all become 0, so a bad value
    // from a script does not reach a module, a macro slot or a cable.
    float sanitise (float f) noexcept
    {
        return std::fpclassify (f) == FP_NORMAL ? f : 0.0f;
    }

} // namespace

ProcessorWithScriptingContent::ProcessorWithScriptingContent (MainController* mc)
    : contentController (mc)
{
}

ProcessorWithScriptingContent::~ProcessorWithScriptingContent()
{
    // The components drop their script references and leave the content before the content itself
    // is released, because other holders of a reference may keep it alive for longer.
    if (content != nullptr)
    {
        content->clearComponentScriptReferences();
        content->removeAllComponents();
    }

    masterReference.clear();
    content = nullptr;
}

void ProcessorWithScriptingContent::createContent()
{
    // The old content may outlive this call through other references, so it is emptied before the
    // new one takes its place.
    if (content != nullptr)
        content->removeAllComponents();

    content = new Content (this);
}

int ProcessorWithScriptingContent::getNumScriptParameters() const noexcept
{
    return content != nullptr ? content->getNumComponents() : 0;
}

// Counts the entries of the property tree, not the component objects that getNumScriptParameters
// counts. The tree is walked under its property lock.
int ProcessorWithScriptingContent::countContentEntries() const
{
    if (content == nullptr)
        return 0;

    const juce::ScopedLock sl (content->getPropertyLock());
    // Starting at -1 takes the root's visit off the count: four visits give 3. The jmax below
    // turns a walk without visits into 0.
    int numEntries = -1;

    valuetree::Helpers::forEachWhile (content->getPropertyTree(), [&numEntries] (const juce::ValueTree&)
    {
        ++numEntries;
        return true;
    });

    return juce::jmax (0, numEntries);
}

JavascriptProcessor* ProcessorWithScriptingContent::getScriptProcessorBase() const
{
    // A cross-cast: it gives null when the object is not also a JavascriptProcessor, so the
    // callers check the result. The const_cast lets const methods ask too.
    return dynamic_cast<JavascriptProcessor*> (const_cast<ProcessorWithScriptingContent*> (this));
}

//==============================================================================
namespace
{
    // A count and not a flag, so that scopes can nest: with two open, closing the inner one leaves
    // 1 and isActive() stays true. Each thread has its own count.
    thread_local int numRunsOnThisThreadScopes = 0;

    // The running count that stamps each control change.
    std::atomic<uint64_t> lastControlChangeStamp { 0 };

    // The stamp that a change routed later on the script thread keeps (0: a new change). Read
    // and written only off the audio thread.
    thread_local uint64_t stampOfRoutedChange = 0;
}

ProcessorWithScriptingContent::ScopedRunsOnThisThread::ScopedRunsOnThisThread() noexcept  { ++numRunsOnThisThreadScopes; }
ProcessorWithScriptingContent::ScopedRunsOnThisThread::~ScopedRunsOnThisThread()          { --numRunsOnThisThreadScopes; }
bool ProcessorWithScriptingContent::ScopedRunsOnThisThread::isActive() noexcept           { return numRunsOnThisThreadScopes > 0; }

// Routes one change. The order of the branches is the rule: macro slot, connected module,
// automation slot, the control's own function, global cable, onControl. The first that applies
// takes the change and returns, so a control connected to a module does not reach onControl from
// here.
void ProcessorWithScriptingContent::controlCallback (ScriptComponent* c, const juce::var& value)
{
    if (c == nullptr)
        return;

    auto* mc = contentController;

    // Without a controller there are no locks to ask, and the call counts as one on the script
    // thread.
    const auto thread = mc != nullptr ? mc->getEngineLocks().classifyCurrentThread()
                                      : TargetThread::ScriptingThread;

    // The audio thread never runs script code for a control: a compile may hold the ScriptLock.
    const auto onAudioThread = thread == TargetThread::AudioThread || thread == TargetThread::AudioExportThread;
    const auto onMessageThread = thread == TargetThread::MessageThread;

    // The change's place in the order of changes: a change that the audio thread could not
    // route and that is routed now on the script thread keeps the stamp it got back then.
    uint64_t stamp = 0;

    if (! onAudioThread)
        stamp = std::exchange (stampOfRoutedChange, (uint64_t) 0);

    // fetch_add gives the count before the increment, so the first stamp is 1 and 0 stays free to
    // mean "no stamp".
    if (stamp == 0)
        stamp = lastControlChangeStamp.fetch_add (1) + 1;

    // A thread that applies values with their consequences runs the script itself.
    const auto runHere = ! onAudioThread && ScopedRunsOnThisThread::isActive();

    // The audio thread does not wait while another thread changes the control's targets: the
    // whole routing then runs on the script thread.
    ScriptComponent::ControlTargets targets;

    // The second argument says whether the call may wait for the targets. Only the audio thread
    // passes false, and a failed read sends it to the queue with the stamp it has already drawn,
    // which keeps the change's place in the order.
    if (! c->getControlTargets (targets, ! onAudioThread))
    {
        queueFromAudioThread (RunKind::route, c, value, stamp);
        return;
    }

    // A macro slot takes the control's own value (a change that flows back stops here).
    if (targets.macroIndex >= 0 && ! c->macroRecursionGuard.load())
    {
        // While the guard is set, a nested call for the same control passes over this branch and
        // goes on to the targets below. Without it, a slot that writes back to its control would
        // come round here again and again.
        c->macroRecursionGuard.store (true);
        setMacroSlotValue (targets.macroIndex, (float) (double) c->getValue());
        c->macroRecursionGuard.store (false);
        return;
    }

    // A control connected to a module drives that module.
    if (auto* target = targets.processor; target != nullptr && targets.parameterIndex != ProcessorHelpers::NoParameter)
    {
        const auto f = sanitise ((float) (double) value);

        // The two switches mirror each other: 0 bypasses the module through EnabledParameter, and
        // 1 does so through BypassParameter. Exactly 0.5 leaves it running in both cases.
        switch (targets.parameterIndex)
        {
            case ProcessorHelpers::EnabledParameter:   target->setBypassed (f < 0.5f); break;
            case ProcessorHelpers::BypassParameter:    target->setBypassed (f > 0.5f); break;
            case ProcessorHelpers::IntensityParameter:
                // A module that is no Modulation has no intensity to set, and the change ends
                // without effect.
                if (auto* m = dynamic_cast<Modulation*> (target))
                    m->setIntensity (f);
                break;
            default:
                target->setAttribute (targets.parameterIndex, f, dispatch::dispatchSync);
                break;
        }

        // A panel shows the module's state: it paints again.
        if (auto* panel = dynamic_cast<ScriptingApi::Content::ScriptPanel*> (c))
            panel->repaintWrapped();

        return;
    }

    // A custom automation slot takes the value as it is: the slot sanitises and limits it.
    if (auto* slot = targets.automation.get())
    {
        slot->setValue ((float) (double) value, dispatch::dispatchSync);
        return;
    }

    // A script function of the control's own.
    if (targets.hasControlCallback)
    {
        // Off the audio thread the function waits for the script thread when the change comes from
        // the message thread or the control asks for deferral. An active ScopedRunsOnThisThread
        // overrides both, and the function has run by the time this returns.
        if (onAudioThread)
            queueFromAudioThread (RunKind::customFunction, c, value, stamp);
        else
            runOrQueue (RunKind::customFunction, c, value, ! runHere && (onMessageThread || targets.deferControlCallback), stamp);

        return;
    }

    // A global cable passes the value on to its other targets (at most 1, at least 0).
    if (auto* cable = dynamic_cast<vantra::routing::GlobalRoutingManager::Cable*> (targets.cable.get()))
    {
        // The source goes along so that the cable can leave out the target that sent the value.
        // The limits are applied after sanitise: 1.7 is sent as 1, while -0.2 and NaN are sent as
        // 0.
        cable->sendValue (static_cast<vantra::routing::GlobalRoutingManager::CableTargetBase*> (targets.cableSource),
                          juce::jlimit (0.0, 1.0, (double) sanitise ((float) (double) value)));
        return;
    }

    // "onControl", when the script gave it code. The change is noted in the debug log either
    // way (an audio thread's when its queued run is taken up).
    if (! onAudioThread)
        logControlChange (*c, value);

    auto* jp = getScriptProcessorBase();
    auto* snippet = jp != nullptr ? jp->getSnippet (getOnControlCallbackIndex()) : nullptr;
    // This may still be true for a snippet whose text is empty. That text is looked at further
    // down, on the other threads only.
    const auto hasCode = snippet != nullptr && snippet->isActive();

    if (onAudioThread)
    {
        // Without code to run, the change still goes to the script thread to be noted there,
        // as long as the log is written.
        if (hasCode)
            queueFromAudioThread (RunKind::onControl, c, value, stamp);
        else if (mc != nullptr && mc->getDebugLogger().isLogging())
            queueFromAudioThread (RunKind::noteOnly, c, value, stamp);

        return;
    }

    if (! hasCode || snippet->isEmptyText (snippet->getCurrentText()))
        return;

    runOrQueue (RunKind::onControl, c, value, ! runHere && onMessageThread, stamp);
}

// Hands a run over in two steps: the entry goes into the queue first, the task that drains it
// second, so the task finds it there. Without a pool, or when this object is no module, the change
// is let go.
void ProcessorWithScriptingContent::queueFromAudioThread (RunKind kind, ScriptComponent* c, const juce::var& value,
                                                         uint64_t changeStamp) noexcept
{
    auto* pool = contentController != nullptr ? contentController->getJavascriptThreadPoolIfExists() : nullptr;
    auto* asModule = dynamic_cast<Processor*> (this);

    if (pool == nullptr || asModule == nullptr)
        return;

    PendingControlRun run;
    run.component = c;
    // Only a number crosses the queue: true arrives as 1.0, and a value that is an array or object
    // does not keep its contents.
    run.value = (double) value;
    run.kind = kind;
    run.changeStamp = changeStamp;

    // A full queue does not block the audio thread. The change is given up and counted, and the
    // next drain reports the count on the console.
    if (! pendingAudioThreadRuns.push (std::move (run)))
    {
        numDroppedAudioRuns.fetch_add (1);
        return;
    }

    // A noteOnly entry runs no script callback, so it stays out of the count of queued runs.
    if (kind != RunKind::noteOnly)
        ++numQueuedControlRuns;

    // The task holds nothing but what its call gets: it drains every run queued so far (one
    // that finds the queue empty does nothing).
    pool->addTask (JavascriptThreadPool::TaskType::HiPriorityCallbackExecution, asModule, [] (Processor* p)
    {
        if (auto* self = dynamic_cast<ProcessorWithScriptingContent*> (p))
            self->runPendingAudioThreadControlRuns();

        return juce::Result::ok();
    });
}

// Drains the queue in the order of the pushes. Several tasks may be waiting for one queue: after
// three pushes the first task can take all three entries, and the other two find nothing.
void ProcessorWithScriptingContent::runPendingAudioThreadControlRuns()
{
    // Reading and zeroing in one step means that a drop counted meanwhile is kept for the next
    // report and that none is reported twice.
    if (const auto dropped = numDroppedAudioRuns.exchange (0); dropped > 0 && contentController != nullptr)
        contentController->getConsoleHandler().addConsoleMessage (juce::String (dropped) + " control callbacks from the audio thread were dropped: the queue was full",
                                                                  MainController::CodeHandler::Error, dynamic_cast<Processor*> (this));

    PendingControlRun run;

    while (pendingAudioThreadRuns.pop (run))
    {
        // The Ptr holds the control for the length of its run, and the reused entry lets go of it
        // at once. An entry whose control is gone is skipped.
        ScriptComponent::Ptr c (run.component.get());
        run.component = nullptr;

        if (c == nullptr)
            continue;

        if (run.kind == RunKind::noteOnly)
        {
            logControlChange (*c, run.value);
            continue;
        }

        if (run.kind == RunKind::route)
        {
            // Lends the old stamp to the nested controlCallback, which takes it for this change.
            // Clearing it afterwards keeps it from a later, unrelated change on this thread.
            stampOfRoutedChange = run.changeStamp;
            controlCallback (c.get(), run.value);
            stampOfRoutedChange = 0;
            continue;
        }

        auto* jp = getScriptProcessorBase();

        if (jp == nullptr)
            continue;

        // A reference to the processor's own last result: the run writes its outcome there
        // directly.
        auto& result = jp->getLastResultReference();

        if (run.kind == RunKind::onControl)
        {
            // Noted here, off the audio thread that sent it.
            logControlChange (*c, run.value);
            runOnControlCallback (c.get(), run.value, result, run.changeStamp);
        }
        else
        {
            runCustomControlCallback (c.get(), run.value, result, run.changeStamp);
        }
    }
}

void ProcessorWithScriptingContent::logControlChange (ScriptComponent& c, const juce::var& value)
{
    // The debug log keeps the latest value of each control of the interface.
    if (auto* mc = contentController; mc != nullptr && mc->getDebugLogger().isLogging())
        mc->getDebugLogger().logParameterChange (dynamic_cast<Processor*> (this), c.getName().toString(), value);
}

// Limits the value to the slot's range of 0 to 127: 200 becomes 127, and NaN becomes 0. The change
// message goes out asynchronously, so listeners do not run inside this call.
void ProcessorWithScriptingContent::setMacroSlotValue (int macroIndex, float value)
{
    auto* mc = contentController;
    auto* macros = mc != nullptr ? mc->getMacroManager() : nullptr;

    if (macros == nullptr)
        return;

    if (auto* slot = macros->getMacroControlData (macroIndex))
        slot->setValue (juce::jlimit (0.0f, 127.0f, sanitise (value)));

    macros->getOwnerProcessor().getDispatcher().getOtherSender().sendChangeMessage (1, dispatch::dispatchAsync);
}

// Runs a callback here or leaves it to the script thread. A request to queue needs both a pool and
// a module; when either is absent the callback runs on the calling thread. The kind must be
// onControl or customFunction, since anything but onControl is run as the control's own function.
void ProcessorWithScriptingContent::runOrQueue (RunKind kind, ScriptComponent* c, const juce::var& value, bool queue,
                                               uint64_t changeStamp)
{
    auto* pool = contentController != nullptr ? contentController->getJavascriptThreadPoolIfExists() : nullptr;
    auto* asModule = dynamic_cast<Processor*> (this);

    if (queue && pool != nullptr && asModule != nullptr)
    {
        ++numQueuedControlRuns;

        // The task owns what it needs: a counted reference to the control and a copy of the value,
        // as the caller's reference may be gone when it runs. It finds this object again through
        // the module it is given.
        ScriptComponent::Ptr component (c);
        const auto v = value;

        // A callback that a host's set runs stays its consequence on the script thread.
        const auto cause = HostSetOrder::getCurrentCause();

        pool->addTask (JavascriptThreadPool::TaskType::HiPriorityCallbackExecution, asModule,
                       [component, v, kind, cause, changeStamp] (Processor* p) -> juce::Result
        {
            auto* self = dynamic_cast<ProcessorWithScriptingContent*> (p);
            auto* jp = dynamic_cast<JavascriptProcessor*> (p);

            if (self == nullptr || jp == nullptr)
                return juce::Result::ok();

            // The cause belongs to the queueing thread, so it is set again here for the length of
            // the task. beginControlRun reads it to tell whether a restored state has replaced the
            // change.
            const HostSetOrder::Scope causeScope (cause);

            auto& result = jp->getLastResultReference();

            if (kind == RunKind::onControl)
                self->runOnControlCallback (component.get(), v, result, changeStamp);
            else
                self->runCustomControlCallback (component.get(), v, result, changeStamp);

            return result;
        });

        return;
    }

    auto* jp = getScriptProcessorBase();

    if (jp == nullptr)
        return;

    auto& result = jp->getLastResultReference();

    if (kind == RunKind::onControl)
        runOnControlCallback (c, value, result, changeStamp);
    else
        runCustomControlCallback (c, value, result, changeStamp);
}

// The gate before each control callback. The lock is handed out through sl, so it stays held while
// the caller runs the script. False means that the callback must not run: with a failed result
// when the lock was refused, with an ok one when the change is merely out of date.
bool ProcessorWithScriptingContent::beginControlRun (ScriptComponent* c, std::unique_ptr<LockHelpers::ScopedLock>& sl,
                                                     KobuJavascriptEngine& engine, juce::Result& result, uint64_t changeStamp)
{
    if (contentController != nullptr)
        sl = std::make_unique<LockHelpers::ScopedLock> (contentController->getEngineLocks(), LockHelpers::Type::ScriptLock);

    // A refused lock protects nothing, so the script must not be entered. The failure text names
    // the control, and the empty lock object is given back.
    if (sl != nullptr && sl->isRefused())
    {
        result = juce::Result::fail ("The control callback of " + (c != nullptr ? c->getName().toString() : juce::String())
                                     + " could not take the ScriptLock on this thread");
        sl.reset();
        return false;
    }

    // A callback that a host's set queued before a restored state replaced the values would
    // undo part of that state. Looked at under the lock that the restore takes after it marks
    // the replacement: a callback that runs later sees the mark.
    if (const auto cause = HostSetOrder::getCurrentCause(); contentController != nullptr && cause != 0
                                                           && cause < contentController->getStateReplacedAt())
    {
        result = juce::Result::ok();
        return false;
    }

    // A change older than one of the same control that has run already is over.
    if (changeStamp != 0 && c != nullptr && ! c->claimControlRun (changeStamp))
    {
        result = juce::Result::ok();
        return false;
    }

    ++numControlRuns;
    // Set before each run, so a callback that does not end, such as an endless loop, is limited to
    // five seconds and does not hold the ScriptLock for good.
    engine.setMaximumExecutionTime (juce::RelativeTime::seconds (5.0));
    return true;
}

// Calls the control's own function with the control and the value. It notes the change in the log
// itself, while for onControl the callers do that.
void ProcessorWithScriptingContent::runCustomControlCallback (ScriptComponent* c, const juce::var& value, juce::Result& result,
                                                             uint64_t changeStamp)
{
    if (c == nullptr)
        return;

    // Entered before the engine is looked up and declared before the lock, so it ends last: the
    // ScriptLock is released while the run still counts as active.
    const ScriptEngineGuard::ScopedScriptRun running (engineGuard);
    logControlChange (*c, value);

    auto* jp = getScriptProcessorBase();
    auto* engine = jp != nullptr ? jp->getScriptEngine() : nullptr;

    if (engine == nullptr)
        return;

    std::unique_ptr<LockHelpers::ScopedLock> sl;

    if (! beginControlRun (c, sl, *engine, result, changeStamp))
        return;

    // Read under the lock and only now: a queued run calls the function that the control has at
    // this moment, which a script may have replaced or cleared since the change.
    const auto f = c->getControlCallback();

    if (f.getObject() == nullptr)
    {
        result = juce::Result::fail ("No valid function");
        return;
    }

    const juce::var args[] = { juce::var (c), value };
    juce::String error;
    engine->invokeScriptFunction (f, juce::var::NativeFunctionArgs ({}, args, 2), &error);
    result = error.isEmpty() ? juce::Result::ok() : juce::Result::fail (error);
}

// Runs the script's shared onControl callback with the control and the value. The guard, the
// lookup of the engine and the lock follow the same order as in runCustomControlCallback.
void ProcessorWithScriptingContent::runOnControlCallback (ScriptComponent* c, const juce::var& value, juce::Result& result,
                                                         uint64_t changeStamp)
{
    const ScriptEngineGuard::ScopedScriptRun running (engineGuard);
    auto* jp = getScriptProcessorBase();
    auto* engine = jp != nullptr ? jp->getScriptEngine() : nullptr;

    if (engine == nullptr)
        return;

    std::unique_ptr<LockHelpers::ScopedLock> sl;

    if (! beginControlRun (c, sl, *engine, result, changeStamp))
        return;

    const juce::var args[] = { juce::var (c), value };
    engine->runRootCallback (getOnControlCallbackIndex(), args, 2, &result);

    // A panel shows what onControl made of its value.
    if (c != nullptr)
        c->repaintIfPanel();
}

//==============================================================================
void ProcessorWithScriptingContent::followPanelSuspension (ScriptingApi::Content::ScriptPanel& panel)
{
    panel.followSuspension (panelsSuspended);
}

void ProcessorWithScriptingContent::setPanelsSuspended (bool shouldBeSuspended)
{
    // Stored before the panels are visited and even without content, so a panel that is created
    // later finds the current state through followPanelSuspension.
    panelsSuspended.store (shouldBeSuspended);

    if (content == nullptr)
        return;

    if (auto& callback = content->getSuspendTimerCallback(); callback.isValid())
        callback.callWithBoolArgument (shouldBeSuspended);

    // Child panels are no components of the content: they follow their parents. Each panel
    // reads the flag under its timer's lock, as a panel that joins meanwhile does.
    std::function<void (ScriptingApi::Content::ScriptPanel&)> suspend = [&] (ScriptingApi::Content::ScriptPanel& panel)
    {
        panel.followSuspension (panelsSuspended);

        for (auto* child : panel.getChildPanels())
            suspend (*child);
    };

    // Works on a snapshot, so components added or removed meanwhile do not disturb the loop.
    for (auto* c : content->getComponentsSnapshot())
        if (auto* panel = dynamic_cast<ScriptingApi::Content::ScriptPanel*> (c))
            suspend (*panel);
}

//==============================================================================
void ProcessorWithScriptingContent::applyControlValue (int index, float value)
{
    // A missing content or an index without a component ends the call without any effect.
    if (content == nullptr)
        return;

    auto c = content->getComponentPtr (index);

    if (c == nullptr)
        return;

    // A control linked to another one hands its values to that one.
    if (auto* linked = c->getLinkedSource())
    {
        // The index has to follow the control: the radio group loop below uses it to spare the
        // button just switched on. With the old index, the linked button would be switched off
        // again.
        c = linked;
        index = content->getComponentIndex (linked->getName());
    }

    c->setValue ((double) value);

    if (auto* button = dynamic_cast<ScriptingApi::Content::ScriptButton*> (c.get()))
    {
        const auto group = button->getRadioGroup();

        // Only switching on affects the group, and group 0 means none. With buttons 1, 4 and 6 in
        // group 2, a value of 1 for button 4 sets 1 and 6 to 0. Their controlCallback is not
        // called here; only that of button 4 is.
        if (value > 0.5f && group != 0)
        {
            for (int i = 0; i < content->getNumComponents(); ++i)
            {
                auto other = content->getComponentPtr (i);
                auto* otherButton = dynamic_cast<ScriptingApi::Content::ScriptButton*> (other.get());

                if (i != index && otherButton != nullptr && otherButton->getRadioGroup() == group)
                    otherButton->setValue (0.0);
            }
        }
    }

    // Comes after the values are stored, so a callback that reads the controls sees the new value
    // and the finished radio group.
    controlCallback (c.get(), (double) value);
}

//==============================================================================
juce::Identifier ProcessorWithScriptingContent::ContentParameterHandler::getParameterIdentifier (int index) const
{
    return processor.getControlIdentifier (index);
}

int ProcessorWithScriptingContent::ContentParameterHandler::findParameterIndex (const juce::Identifier& id) const
{
    return processor.content != nullptr ? processor.content->getComponentIndex (id) : -1;
}

// Counts the entries of the property tree, so it can differ from the number of live components.
// The index-based methods here therefore cope with an index that has no component.
int ProcessorWithScriptingContent::ContentParameterHandler::getParameterCount() const
{
    return processor.countContentEntries();
}

void ProcessorWithScriptingContent::ContentParameterHandler::setParameterValue (int index, float newValue)
{
    processor.applyControlValue (index, newValue);
}

float ProcessorWithScriptingContent::ContentParameterHandler::getParameterValue (int index) const
{
    if (processor.content != nullptr)
        if (auto c = processor.content->getComponentPtr (index))
            return (float) (double) c->getValue();

    // What a caller gets for an index without a control, and without content: 1, not 0.
    return 1.0f;
}

juce::Identifier ProcessorWithScriptingContent::getControlIdentifier (int index) const
{
    if (content == nullptr)
        return {};

    if (auto c = content->getComponentPtr (index))
        return c->getName();

    // An entry without a live component still has its name in the property tree. An index outside
    // the tree gives an invalid child and thus an empty text, which must not be made into an
    // Identifier.
    const juce::ScopedLock sl (content->getPropertyLock());
    const auto name = content->getPropertyTree().getChild (index)["id"].toString();
    return name.isNotEmpty() ? juce::Identifier (name) : juce::Identifier();
}

void ProcessorWithScriptingContent::restoreContent (const juce::ValueTree& moduleTree)
{
    // The script's own data model owns the controls: its stored data (when it persists) comes
    // back with the compile that restoring the script ran, not from "Content".
    if (auto* jp = dynamic_cast<const JavascriptProcessor*> (this); jp != nullptr && jp->usesCustomDataModel())
        return;

    // Kept even while there is no content, so the values are not lost when the controls do not
    // exist yet.
    setSavedValues (moduleTree.getChildWithName ("Content"));

    if (content != nullptr)
        content->restoreControlValuesFromTree (savedValues);
}

juce::ValueTree ProcessorWithScriptingContent::exportInterfaceValues() const
{
    return content != nullptr ? content->exportAsValueTree() : juce::ValueTree();
}

// Applies the values to the present controls only. Unlike restoreContent, it leaves savedValues as
// they are and does not ask for a custom data model.
void ProcessorWithScriptingContent::restoreInterfaceValues (const juce::ValueTree& contentTree)
{
    if (content != nullptr)
        content->restoreControlValuesFromTree (contentTree);
}

//==============================================================================
ProcessorWithScriptingContent::InterfaceQueryFunction::InterfaceQueryFunction (Processor* module, ModulationDisplayValue::QueryFunction::Ptr f)
    : processor (module),
      hasProcessor (module != nullptr),
      function (std::move (f))
{
}

bool ProcessorWithScriptingContent::InterfaceQueryFunction::dragModulationIntensities (Processor* p, bool start, float delta)
{
    // A module given at construction wins over the caller's. hasProcessor remembers that there was
    // one: if it has been deleted since, the call fails instead of falling back to p, which would
    // move the intensities of the wrong module.
    auto* module = hasProcessor ? processor.get() : p;

    if (function == nullptr || (hasProcessor && module == nullptr))
        return false;

    return function->dragModulationIntensities (module, start, delta);
}

ModulationDisplayValue ProcessorWithScriptingContent::InterfaceQueryFunction::getModulationDisplayValue (Processor* p, juce::NormalisableRange<double> range,
                                                                                                        double value) const
{
    // The same choice of module as for dragging; with the bound module gone, the display value is
    // a default one.
    auto* module = hasProcessor ? processor.get() : p;

    if (function == nullptr || (hasProcessor && module == nullptr))
        return {};

    return function->getModulationDisplayValue (module, range, value);
}

// Sets, replaces or, with a null function, removes the query function of a component.
void ProcessorWithScriptingContent::setModulationQueryFunction (int componentIndex, Processor* module, ModulationDisplayValue::QueryFunction::Ptr f)
{
    // Declared before the lock, so it is destroyed after the lock is released. If it holds the
    // last reference to the old function, the deletion does not happen while other threads spin.
    ModulationDisplayValue::QueryFunction::Ptr released;
    ModulationDisplayValue::QueryFunction::Ptr wrapped;

    if (f != nullptr)
        wrapped = new InterfaceQueryFunction (module, std::move (f));

    const juce::SpinLock::ScopedLockType sl (queryFunctionLock);
    auto& entry = queryFunctions[componentIndex];
    released = entry;
    entry = wrapped;

    // The lookup with [] above has created an entry if there was none. Erasing it keeps null
    // functions out of the map.
    if (wrapped == nullptr)
        queryFunctions.erase (componentIndex);
}

ModulationDisplayValue::QueryFunction::Ptr ProcessorWithScriptingContent::getModulationQueryFunction (int componentIndex) const
{
    // The Ptr is copied under the lock, so the caller's function stays alive even if another
    // thread replaces the entry right afterwards.
    const juce::SpinLock::ScopedLockType sl (queryFunctionLock);
    auto it = queryFunctions.find (componentIndex);
    return it != queryFunctions.end() ? it->second : nullptr;
}

namespace
{
    juce::String matrixTargetIdOfComponent (ScriptingApi::Content::ScriptComponent* c)
    {
        // Only sliders have this property; other components, and null, give an empty id.
        if (auto* s = dynamic_cast<ScriptingApi::Content::ScriptSlider*> (c))
            return s->getPropertyValueByIndex (ScriptingApi::Content::ScriptSlider::matrixTargetId).toString();

        return {};
    }
} // namespace

void ProcessorWithScriptingContent::addMatrixTargetIdsOfComponents (juce::StringArray& list) const
{
    if (content == nullptr)
        return;

    // Sliders may share a target id: two with the same id add one entry, and an id already in the
    // caller's list is not repeated.
    for (int i = 0; i < content->getNumComponents(); ++i)
        if (const auto targetId = matrixTargetIdOfComponent (content->getComponent (i)); targetId.isNotEmpty())
            list.addIfNotAlreadyThere (targetId);
}

// Connects a modulation source to what the control stands for. The control's own target id goes
// first; only a control without one passes the connection to its connected module and parameter.
void ProcessorWithScriptingContent::addMatrixConnectionOfControl (int componentIndex, int sourceIndex)
{
    auto* c = content != nullptr ? content->getComponent (componentIndex) : nullptr;

    if (c == nullptr)
        return;

    const auto targetId = matrixTargetIdOfComponent (c);

    if (targetId.isNotEmpty())
    {
        auto* mc = contentController;

        if (auto* container = findFirstGlobalModulatorContainer (ProcessorHelpers::getMainSynthChain (mc)))
            if (auto data = container->getMatrixConnectionData(); data.isValid())
                MatrixIds::Helpers::addConnection (data, mc, targetId, sourceIndex);

        // Returns even when no container or connection data was found: a control with a target id
        // does not fall back to its module.
        return;
    }

    if (auto* module = c->getConnectedProcessor())
        module->addMatrixConnection (c->getConnectedParameterIndex(), sourceIndex);
}

// Looks in the same order as addMatrixConnectionOfControl, so both mean the same target. With
// neither a target id nor a connected module, the control's name serves as the id.
juce::String ProcessorWithScriptingContent::getMatrixTargetIdOfControl (int componentIndex) const
{
    auto* c = content != nullptr ? content->getComponent (componentIndex) : nullptr;

    if (c != nullptr)
    {
        const auto targetId = matrixTargetIdOfComponent (c);

        if (targetId.isNotEmpty())
            return targetId;

        if (auto* module = c->getConnectedProcessor())
            return module->getMatrixTargetId (c->getConnectedParameterIndex());
    }

    return getControlIdentifier (componentIndex).toString();
}

} // namespace kobu
