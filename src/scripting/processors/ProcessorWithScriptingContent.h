#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include "core/modulation/ModulationDisplayValue.h"
#include "core/presets/InterfaceContentHolder.h"
#include "update/threading/LockHelpers.h"
#include "scripting/components/ScriptingApiContent.h"
#include "scripting/processors/ScriptEngineGuard.h"
#include "scripting/processors/ScriptParameterHandler.h"
#include "update/LockfreeQueue.h"
#include "update/PooledUIUpdater.h"

#include <map>
#include <memory>
#include <vector>

namespace kobu
{

class JavascriptProcessor;
class KobuJavascriptEngine;
class MainController;
class Processor;

/** The second base of every script module, beside JavascriptProcessor: it owns the
    interface content that the script builds, and it is the one place where a changed control
    value takes effect.

    controlCallback() decides where a value goes, the first rule that applies (see
    ScriptComponent::getControlTargets() and the properties that name the targets):
    - a control assigned to a macro slot sets the slot to its value (0 ... 127);
    - a control connected to a module ("processorId", "parameterId") sets the module's
      attribute, its bypass state ("Bypass": bypassed above 0.5; "Enabled": bypassed below
      0.5, so that 0.5 leaves it enabled either way) or its intensity; a value that is not
      a normal float arrives as 0;
    - a control connected to a custom automation slot sets the slot;
    - a control with a script function of its own ("setControlCallback") runs that function;
    - a control connected to a global cable sends its value (at most 1, at least 0) through
      the cable to the cable's other targets;
    - otherwise the processor's "onControl" callback runs, when it has code.

    Script code runs under the ScriptLock, and never at the same time as an event callback on
    the audio thread (see ScriptEngineGuard). Asked on the message thread (or, for a control
    function, when the control defers its callback) the run becomes a task of the script
    thread pool; on the script thread (or a thread the pool runs tasks on at once) it runs at
    once (so it does on a thread that holds a ScopedRunsOnThisThread). Asked on an audio thread
    it is queued for the script thread too, so that the audio
    thread never waits for the lock while a compile holds it: the component and the value go
    into a queue made when the processor was built (pendingAudioThreadRunCapacity runs wait at
    most; a full queue drops the run and the next drain reports it), and the task that drains
    it holds no more than a plain pointer, so the audio thread neither allocates nor locks. A
    control whose targets another thread is changing at that moment is routed whole on the
    script thread the same way.

    Each change is stamped when it is made, and a callback whose change is older than one of
    the same control that has run already does not run: runs that waited in the audio
    thread's queue (or behind a message-thread run that went at once) never bring back an
    earlier value after a later one, so the latest change of a control is always the last
    one its callback sees.

    The controls are also the module's parameters for code that addresses them by index or
    identifier (getParameterHandler()).
*/
class ProcessorWithScriptingContent : public SuspendableTimer::Manager,
                                      public InterfaceContentHolder
{
public:
    using Content = ScriptingApi::Content;
    using ScriptComponent = ScriptingApi::Content::ScriptComponent;

    /** The control runs that audio threads can queue before the script thread takes them. */
    static constexpr int pendingAudioThreadRunCapacity = 512;

    explicit ProcessorWithScriptingContent (MainController* mc);
    virtual ~ProcessorWithScriptingContent();

    /** Creates the content, replacing any earlier one (the module factories call it). */
    void createContent();

    Content* getScriptingContent() const noexcept                   { return content.get(); }

    /** The main controller of the module (where its script's tasks are queued). */
    MainController* getMainControllerOfContent() const noexcept     { return contentController; }

    /** The main controller of a processor's content, or null when there is no processor
        (script objects and components made without one, or whose processor is gone).
    */
    static MainController* getMainControllerOf (const ProcessorWithScriptingContent* processor) noexcept
    {
        return processor != nullptr ? processor->getMainControllerOfContent() : nullptr;
    }

    /** The number of interface controls, which is the module's attribute count. */
    int getNumScriptParameters() const noexcept;

    /** The number of entries in the content's component property tree, those nested under
        other entries included (the root does not count); 0 without content. An entry of the
        saved design that the script does not create (yet) counts too.
    */
    int countContentEntries() const;

    //==============================================================================
    /** Routes a changed control value (see the class description). Any thread. */
    virtual void controlCallback (ScriptComponent* component, const juce::var& value);

    /** While one exists, the script runs that control values start on the thread that made it
        (never an audio thread) run there at once, the message thread's too, instead of waiting
        for the script thread: a host's save applies the host's waiting values with what their
        callbacks do before it takes the state. The thread holds the ScriptLock meanwhile.
    */
    class ScopedRunsOnThisThread
    {
    public:
        ScopedRunsOnThisThread() noexcept;
        ~ScopedRunsOnThisThread();

        /** True while the calling thread has one. */
        static bool isActive() noexcept;

    private:
        JUCE_DECLARE_NON_COPYABLE (ScopedRunsOnThisThread)
    };

    /** The index of the processor's "onControl" callback among its script callbacks. */
    virtual int getOnControlCallbackIndex() const = 0;

    /** Sets the value of control k (or of the control it is linked to) and routes it. A
        button of a radio group that is switched on switches the other buttons of its group
        off. Nothing for an index outside the controls.
    */
    void applyControlValue (int index, float value);

    /** Sets macro slot i of the main synth chain (0 ... 127; nothing without that slot) and
        sends the chain's macro change message.
    */
    void setMacroSlotValue (int macroIndex, float value);

    /** The name of control k; outside the controls the "id" of node k of the content's
        description, else the null identifier.
    */
    juce::Identifier getControlIdentifier (int index) const;

    /** Runs the control's own script function under the ScriptLock; the outcome goes to
        the result.
    */
    void runCustomControlCallback (ScriptComponent* component, const juce::var& value, juce::Result& result,
                                  uint64_t changeStamp = 0);

    /** Runs "onControl" with the control and the value under the ScriptLock; the outcome goes
        to the result.
    */
    void runOnControlCallback (ScriptComponent* component, const juce::var& value, juce::Result& result,
                              uint64_t changeStamp = 0);

    /** True while script code of this processor runs on a thread other than the audio thread
        (a control callback, a deferred callback or a compile).
    */
    bool isRunningScriptCode() const noexcept                       { return engineGuard.isScriptRunning(); }

    /** Keeps the audio thread's event callbacks and the other threads' script runs apart. */
    ScriptEngineGuard& getEngineGuard() noexcept                    { return engineGuard; }

    /** The controls as parameters. */
    ScriptParameterHandler& getParameterHandler() noexcept          { return parameterHandler; }

    //==============================================================================
    /** The display query of one control: a wrapped query function asked with its module. A
        module that has gone answers the neutral state (and no drag).
    */
    struct InterfaceQueryFunction : public ModulationDisplayValue::QueryFunction
    {
        InterfaceQueryFunction (Processor* module, ModulationDisplayValue::QueryFunction::Ptr f);

        bool dragModulationIntensities (Processor* p, bool start, float delta) override;
        ModulationDisplayValue getModulationDisplayValue (Processor* p, juce::NormalisableRange<double> range, double value) const override;

        juce::WeakReference<Processor> processor;
        const bool hasProcessor;
        ModulationDisplayValue::QueryFunction::Ptr function;
    };

    /** Stores the display query of control k (with the module it asks; may be null), or
        removes it when the function is null.
    */
    void setModulationQueryFunction (int componentIndex, Processor* module, ModulationDisplayValue::QueryFunction::Ptr f);

    /** The display query of control k, or null. */
    ModulationDisplayValue::QueryFunction::Ptr getModulationQueryFunction (int componentIndex) const;

    /** Adds a matrix connection from the source to control k's "matrixTargetId" in the first
        global modulator container; a control without an id that drives a module forwards to
        that module. Nothing for an index outside the controls.
    */
    void addMatrixConnectionOfControl (int componentIndex, int sourceIndex);

    /** Control k's "matrixTargetId"; else the target id of the module it drives; else its name. */
    juce::String getMatrixTargetIdOfControl (int componentIndex) const;

    /** Adds the "matrixTargetId" of every control that has one to the list, unless it is
        there already.
    */
    void addMatrixTargetIdsOfComponents (juce::StringArray& list) const;

    //==============================================================================
    /** The control values that the next compile restores (a "Content" tree). */
    juce::ValueTree getSavedValues() const                          { return savedValues; }
    void setSavedValues (const juce::ValueTree& v)                  { savedValues = v.isValid() ? v : juce::ValueTree ("Content"); }

    /** Restores the control values from a module tree's "Content" child; nothing for the front
        interface while it uses the custom data model (the script restores its own data).
    */
    void restoreContent (const juce::ValueTree& moduleTree);

    /** The content's "Content" tree (the values of the controls); an invalid tree without
        content.
    */
    juce::ValueTree exportInterfaceValues() const override;

    /** Restores the content's control values from the tree (nothing without content). */
    void restoreInterfaceValues (const juce::ValueTree& contentTree) override;

    /** How many control runs reached "onControl" or a control function so far, and how many
        were queued for the script thread.
    */
    int getNumControlCallbackRuns() const noexcept                  { return numControlRuns.load(); }
    int getNumQueuedControlCallbacks() const noexcept               { return numQueuedControlRuns.load(); }

    /** Suspends or resumes the timers of the content's panels: first calls the script's
        suspension callback ("setSuspendTimerCallback") with the state, then stops each panel
        timer that runs (suspending) or restarts the ones that had an interval (resuming).
        Message thread.
    */
    void setPanelsSuspended (bool shouldBeSuspended);

    /** Whether the panel timers are suspended now: a panel made meanwhile starts suspended. */
    bool arePanelsSuspended() const noexcept                        { return panelsSuspended.load(); }

    /** Brings a panel that has just joined the content (or a parent panel) into the current
        suspension: called after the panel is in its list, so that it cannot fall between the
        flag's change and the walk of setPanelsSuspended().
    */
    void followPanelSuspension (ScriptingApi::Content::ScriptPanel& panel);

    /** The host's suspension of the interface reaches the module: onSuspendStateChange(). */
    void suspendStateChanged (bool shouldBeSuspended) override      { onSuspendStateChange (shouldBeSuspended); }

    /** What a module does when the interface is suspended or resumed: the panel timers follow
        (setPanelsSuspended()); a module with timers of its own suspends them too. Message
        thread.
    */
    virtual void onSuspendStateChange (bool shouldBeSuspended)      { setPanelsSuspended (shouldBeSuspended); }

    /** Runs the control runs that audio threads queued (the script thread's task does it). */
    void runPendingAudioThreadControlRuns();

    /** Runs that audio threads dropped because the queue was full, not yet reported. */
    int getNumDroppedAudioThreadControlRuns() const noexcept        { return numDroppedAudioRuns.load(); }

protected:
    /** The processor seen as the script processor (a cross-cast of this object). */
    JavascriptProcessor* getScriptProcessorBase() const;

    ScriptEngineGuard engineGuard;

private:
    enum class RunKind { onControl, customFunction, route, noteOnly };

    /** A control run that an audio thread queued. */
    struct PendingControlRun
    {
        juce::WeakReference<ScriptComponent> component;
        double value = 0.0;
        RunKind kind = RunKind::onControl;
        uint64_t changeStamp = 0;
    };

    /** Audio thread: queues the run without allocating or locking. */
    void queueFromAudioThread (RunKind kind, ScriptComponent* component, const juce::var& value, uint64_t changeStamp) noexcept;

    /** Notes a change that reaches script code (the control's own function or "onControl") in
        the debug log while it logs. Never on an audio thread: the log takes a lock.
    */
    void logControlChange (ScriptComponent& component, const juce::var& value);

    /** The common start of a control callback's run: takes the ScriptLock (none without a
        controller) into the lock holder and counts the run. False, with the failure in the
        result, when this thread may not take the lock.
    */
    bool beginControlRun (ScriptComponent* component, std::unique_ptr<LockHelpers::ScopedLock>& lock,
                          KobuJavascriptEngine& engine, juce::Result& result, uint64_t changeStamp);

    /** The controls as parameters: index k is control k. */
    struct ContentParameterHandler : public ScriptParameterHandler
    {
        explicit ContentParameterHandler (ProcessorWithScriptingContent& p) : processor (p) {}

        juce::Identifier getParameterIdentifier (int index) const override;
        int findParameterIndex (const juce::Identifier& id) const override;
        int getParameterCount() const override;
        void setParameterValue (int index, float newValue) override;
        float getParameterValue (int index) const override;

        ProcessorWithScriptingContent& processor;
    };

    /** Runs the control callback at once, or hands it to the script thread pool. */
    void runOrQueue (RunKind kind, ScriptComponent* component, const juce::var& value, bool queue, uint64_t changeStamp);

    MainController* contentController;
    juce::ValueTree savedValues { "Content" };
    juce::ReferenceCountedObjectPtr<Content> content;
    std::atomic<int> numControlRuns { 0 }, numQueuedControlRuns { 0 }, numDroppedAudioRuns { 0 };
    std::atomic<bool> panelsSuspended { false };
    ContentParameterHandler parameterHandler { *this };
    LockfreeQueue<PendingControlRun> pendingAudioThreadRuns { (size_t) pendingAudioThreadRunCapacity };
    std::map<int, ModulationDisplayValue::QueryFunction::Ptr> queryFunctions;
    mutable juce::SpinLock queryFunctionLock;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ProcessorWithScriptingContent)
    JUCE_DECLARE_NON_COPYABLE (ProcessorWithScriptingContent)
};

} // namespace kobu
