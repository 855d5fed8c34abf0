/*
 * Runs the script side of a panel widget: it keeps the script's functions, value, images,
 * animation and popup state, and turns repaint requests into paint jobs for the script thread
 * pool. A request goes from repaint() to internalRepaint(), whose job calls the paint routine
 * through runPaintRoutine(); the routine fills the draw action handler, and a flush hands the
 * finished list on. Atomic flags let other threads ask for a paint without the script lock, while
 * a spin lock guards the animation and its listeners. Posted work holds the panel weakly, so a
 * panel may be deleted while its jobs still wait.
 */
#include "scripting/components/ScriptPanel.h"

#include "core/settings/GlobalSettingManager.h"
#include "frontend/controller/JavascriptThreadPool.h"
#include "frontend/controller/MainController.h"
#include "scripting/components/ScriptingApiContent.h"
#include "scripting/engine/ColourValueFromVar.h"
#include "core/modules/UndoableControlEvent.h"
#include "scripting/graphics/PathObject.h"
#include "scripting/graphics/ScriptRectangle.h"
#include "scripting/graphics/ScriptedDrawActions.h"
#include "scripting/objects/ScriptFile.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

#include <cmath>
#include <utility>

namespace kobu::ScriptingApi
{

namespace panelLiterals
{
    const juce::Identifier x ("x");
    const juce::Identifier y ("y");
    const juce::Identifier width ("width");
    const juce::Identifier height ("height");
    const juce::Identifier itemColour ("itemColour");
    const juce::Identifier itemColour2 ("itemColour2");
    const juce::Identifier textColour ("textColour");
    const juce::Identifier saveInPreset ("saveInPreset");
    const juce::Identifier isPluginParameter ("isPluginParameter");
    const juce::Identifier linkedTo ("linkedTo");
    const juce::Identifier defaultValue ("defaultValue");
    const juce::Identifier allowCallbacks ("allowCallbacks");
    const juce::Identifier data ("data");

    /** The panel's own properties with their defaults, in index order (their identifiers
        made once per process).
    */
    const std::pair<juce::Identifier, juce::var>* getPanelPropertyDefaults (int& num)
    {
        // Being a function-local static, the table is built by the first call, and C++ makes that
        // safe when two threads arrive together. The order of the rows is the order of the
        // property indices: isShowing() reads isPopupPanel by index, so a row inserted in the
        // middle shifts the ones after it.
        static const std::pair<juce::Identifier, juce::var> defaults[] =
        {
            { "borderSize", 2.0 },
            { "borderRadius", 6.0 },
            { "opaque", false },
            { "allowDragging", 0 },
            { "allowCallbacks", "No Callbacks" },
            { "popupMenuItems", juce::String() },
            { "popupOnRightClick", true },
            { "popupMenuAlign", false },
            { "selectedPopupIndex", -1 },
            { "stepSize", 0.0 },
            { "enableMidiLearn", false },
            { "holdIsRightClick", true },
            { "isPopupPanel", false },
            { "bufferToImage", false }
        };

        num = (int) std::size (defaults);
        return defaults;
    }

    /** The float a value reduces to: infinite, NaN and subnormal values become 0. */
    float sanitisedPanelFloat (const juce::var& v) noexcept
    {
        // Goes through double because a var converts to that. isnormal() is false for zero as
        // well, which gives the same 0, so 0.5 passes unchanged while 1e-40, too small for a
        // normal float, becomes 0.
        const auto f = (float) (double) v;
        return std::isnormal (f) ? f : 0.0f;
    }
    /** A script function, inline function or native method. */
    bool isCallableRoutine (const juce::var& v) noexcept
    {
        // Void and undefined values fail both tests. That is how the setters here recognise a
        // function that is taken away, as clearScriptReferences() does by passing undefined.
        return v.isObject() || v.isMethod();
    }

} // namespace panelLiterals

using ScriptPanel = Content::ScriptPanel;

namespace
{
    /** A panel value that is an object or an array, set on the panel itself (a module
        attribute holds numbers only). The panel is held weakly: once it is gone, both steps
        do nothing and report failure.
    */
    class PanelComplexDataUndoEvent : public juce::UndoableAction
    {
    public:
        // Both values are deep copies, so a script that goes on changing its object after the call
        // doesn't alter what undo and redo restore.
        PanelComplexDataUndoEvent (ScriptPanel& p, const juce::var& oldData, const juce::var& newData)
            : panel (&p), oldValue (oldData.clone()), newValue (newData.clone())
        {
        }

        bool perform() override     { return setTo (newValue); }
        bool undo() override        { return setTo (oldValue); }

    private:
        // Shared by both directions, so undo and redo also run the panel's changed() notification
        // and don't just swap the value. Returning false tells the undo manager that the step did
        // not happen.
        bool setTo (const juce::var& v)
        {
            auto* p = panel.get();

            if (p == nullptr)
                return false;

            // A copy again: the script may change what it gets without changing the history.
            p->setValue (v.clone());
            p->changed();
            return true;
        }

        juce::WeakReference<ScriptPanel> panel;
        const juce::var oldValue, newValue;

        JUCE_DECLARE_NON_COPYABLE (PanelComplexDataUndoEvent)
    };
} // namespace

//==============================================================================
ScriptPanel::ScriptPanel (ProcessorWithScriptingContent* processor, const juce::Identifier& componentName, int px, int py)
    : ScriptComponent (processor, componentName, 1),
      timerCallbackHolder (processor, nullptr, juce::var(), 0),
      mouseCallback (processor, nullptr, juce::var(), 1),
      fileDropCallback (processor, nullptr, juce::var(), 1),
      loadingCallback (processor, nullptr, juce::var(), 1)
{
    juce::ignoreUnused (px, py);
    initialisePanel();
}

// Makes a child panel for addChildPanel(). It gets an empty name, so it can't be found in the
// content by name, and runPaintRoutine() skips that lookup for children. The childPanel flag is
// not set here but by addChildPanel() right after construction.
ScriptPanel::ScriptPanel (ScriptPanel& parent)
    : ScriptComponent (parent.getScriptProcessor(), juce::Identifier(), 1),
      timerCallbackHolder (parent.getScriptProcessor(), nullptr, juce::var(), 0),
      mouseCallback (parent.getScriptProcessor(), nullptr, juce::var(), 1),
      fileDropCallback (parent.getScriptProcessor(), nullptr, juce::var(), 1),
      loadingCallback (parent.getScriptProcessor(), nullptr, juce::var(), 1)
{
    parentPanel = &parent;
    initialisePanel();
}

ScriptPanel::~ScriptPanel()
{
    stopPendingRepaints();

    // removeFromParent() sets parentPanel to null, so a child that was taken out that way doesn't
    // report its removal a second time here.
    if (auto* p = parentPanel.get())
        p->sendSubComponentChangeMessage (this, false);

    stopTimer();
    preloadWatcher.reset();
    loadingCallback.clear();
    timerCallbackHolder.clear();
    mouseCallback.clear();
    fileDropCallback.clear();
    hasPaintRoutine.store (false);
    paintRoutine = juce::var();
    childPanels.clear();
    loadedImages.clear();
    {
        // The lock is needed even during destruction, as sendAnimationChange() and the listener
        // methods read and change the same members under it.
        const juce::SpinLock::ScopedLockType sl (animationLock);
        animationListeners.clear();
        animation = nullptr;
    }

    graphics = juce::var();
    masterReference.clear();
}

void ScriptPanel::initialisePanel()
{
    namespace L = panelLiterals;

    // Made now: the audio thread's repaint takes a weak reference and must not allocate it.
    const juce::WeakReference<ScriptPanel> self (this);

    // The graphics object is made once and reused as the single argument of each paint call. The
    // var beside it holds a counted reference, which keeps the object alive between paints.
    graphicsObject = new ScriptingObjects::GraphicsObject (getScriptProcessor(), this);
    graphics = juce::var (graphicsObject);

    // Binds the panel as the "this" object of its callbacks. setLoadingCallback() replaces its
    // holder with a new one and therefore has to bind again.
    timerCallbackHolder.bindThisObject (this);
    mouseCallback.bindThisObject (this);
    fileDropCallback.bindThisObject (this);
    loadingCallback.bindThisObject (this);

    int num = 0;
    const auto* defaults = L::getPanelPropertyDefaults (num);

    // The identifier has to be registered before its default is set, and the loop keeps the
    // table's order, because that order decides the property's index.
    for (int i = 0; i < num; ++i)
    {
        addPropertyId (defaults[i].first);
        setDefaultValue (defaults[i].first, defaults[i].second);
    }

    // The position of a stored panel comes from its tree; these apply where the tree has none.
    setDefaultValue (L::x, 4);
    setDefaultValue (L::y, 5);
    setDefaultValue (L::width, 100);
    setDefaultValue (L::height, 50);
    setDefaultValue (L::itemColour, (juce::int64) 0x30000000);
    setDefaultValue (L::itemColour2, (juce::int64) 0x30000000);
    setDefaultValue (L::textColour, (juce::int64) 0x23ffffff);
    setDefaultValue (L::saveInPreset, false);
    setDefaultValue (L::isPluginParameter, false);

    // Called during construction, so virtual dispatch reaches the version of this class and not
    // one of a class derived from it.
    deactivateDefaultProperties();

    dataObject = juce::var (new juce::DynamicObject());
    // The script sees this object as the constant "data". The same object has to stay for the
    // panel's lifetime: clearScriptReferences() empties it in place, since a new one would leave
    // the constant pointing at the old.
    addConstant (L::data, dataObject);

    registerPanelMethods();

    // A panel made while the interface is closed waits with its timer like the others.
    if (auto* sp = getScriptProcessor(); sp != nullptr && sp->arePanelsSuspended())
        suspendTimer (true);
}

void ScriptPanel::deactivateDefaultProperties()
{
    ScriptComponent::deactivateDefaultProperties();
    addDeactivatedProperty (panelLiterals::linkedTo);
}

const juce::StringArray& ScriptPanel::getCursorNames()
{
    // The position of a name is stored as the cursor type in setMouseCursor() and follows the
    // order of JUCE's standard cursor types. Index 2, "NormalCursor", is also the fallback there,
    // so names can't be reordered freely.
    static const juce::StringArray names { "ParentCursor", "NoCursor", "NormalCursor", "WaitCursor", "IBeamCursor",
                                           "CrosshairCursor", "CopyingCursor", "PointingHandCursor", "DraggingHandCursor",
                                           "LeftRightResizeCursor", "UpDownResizeCursor", "UpDownLeftRightResizeCursor",
                                           "TopEdgeResizeCursor", "BottomEdgeResizeCursor", "LeftEdgeResizeCursor",
                                           "RightEdgeResizeCursor", "TopLeftCornerResizeCursor", "TopRightCornerResizeCursor",
                                           "BottomLeftCornerResizeCursor", "BottomRightCornerResizeCursor" };
    return names;
}

const juce::StringArray& ScriptPanel::getCallbackLevelNames()
{
    // The default of allowCallbacks in getPanelPropertyDefaults() is the first of these texts, so
    // a renamed entry has to change in both places.
    static const juce::StringArray names { "No Callbacks", "Context Menu", "Clicks Only", "Clicks & Hover",
                                           "Clicks, Hover & Dragging", "All Callbacks" };
    return names;
}

juce::StringArray ScriptPanel::getOptionsForProperty (const juce::Identifier& id) const
{
    if (id == panelLiterals::allowCallbacks)
        return getCallbackLevelNames();

    return ScriptComponent::getOptionsForProperty (id);
}

//==============================================================================
void ScriptPanel::repaint()
{
    auto* mc = getMainControllerOfComponent();

    if (mc == nullptr)
        return;

    switch (mc->getEngineLocks().classifyCurrentThread())
    {
        case TargetThread::ScriptingThread:
        case TargetThread::SampleLoadingThread:
        case TargetThread::MessageThread:
            internalRepaint();
            return;

        case TargetThread::AudioThread:
        case TargetThread::AudioExportThread:
        case TargetThread::UnknownThread:
        case TargetThread::Free:
        case TargetThread::numTargetThreads:
        default:
            if (auto* pool = mc->getJavascriptThreadPoolIfExists())
                pool->addPendingPanelRepaint (this);

            return;
    }
}

// Moves the repaint() call itself to the script thread. From the message thread this takes two
// steps: the task queued here calls repaint(), which then queues the paint job. Without a pool
// nothing happens.
void ScriptPanel::repaintWrapped()
{
    auto* mc = getMainControllerOfComponent();
    auto* pool = mc != nullptr ? mc->getJavascriptThreadPoolIfExists() : nullptr;

    if (pool == nullptr)
        return;

    switch (mc->getEngineLocks().classifyCurrentThread())
    {
        case TargetThread::ScriptingThread:
            repaint();
            return;

        case TargetThread::AudioThread:
        case TargetThread::AudioExportThread:
            // Where the task would run (the script thread) the panel is painted; the queue
            // takes it there without allocating.
            pool->addPendingPanelRepaint (this);
            return;

        case TargetThread::SampleLoadingThread:
        case TargetThread::MessageThread:
        case TargetThread::UnknownThread:
        case TargetThread::Free:
        case TargetThread::numTargetThreads:
        default:
            // The task holds the panel weakly, so a panel deleted before the task runs turns it
            // into an empty success.
            pool->addTask (JavascriptThreadPool::TaskType::LowPriorityCallbackExecution, dynamic_cast<Processor*> (getScriptProcessor()),
                           [panel = juce::WeakReference<ScriptPanel> (this)] (Processor*)
            {
                if (auto* p = panel.get())
                    p->repaint();

                return juce::Result::ok();
            });
            return;
    }
}

// Queues one paint job unless the panel shows a fixed image or has no routine. With a fixed image,
// setImage() has already built the draw list, and a paint would replace it.
void ScriptPanel::internalRepaint()
{
    // Read without the script lock: the routine itself is only read by the job.
    if (usesClippedFixedImage.load() || ! hasPaintRoutine.load())
        return;

    auto* mc = getMainControllerOfComponent();
    auto* module = dynamic_cast<Processor*> (getScriptProcessor());

    if (mc == nullptr || module == nullptr)
        return;

    // One waiting job per panel: a script that repaints faster than the pool paints (a fast
    // timer, every mouse move) would otherwise fill the pool's queue without end.
    const auto now = juce::jmax ((juce::uint32) 1, juce::Time::getMillisecondCounter());
    // Zero means that no job waits, which is why the current time is raised to at least 1: a
    // counter that happens to read 0 would look like an idle panel.
    auto queuedAt = paintJobQueuedAt.load();

    do
    {
        // A job that is older than staleJobMilliseconds no longer counts as waiting; otherwise one
        // that never ran would keep the panel from painting for good. The unsigned subtraction
        // survives the wrap of the millisecond counter: queued at 4294967290 and asked at 10, the
        // age is 16.
        if (queuedAt != 0 && now - queuedAt < staleJobMilliseconds)
            return;
    }
    while (! paintJobQueuedAt.compare_exchange_weak (queuedAt, now));

    juce::WeakReference<ScriptPanel> weakPanel (this);

    // When two threads pass the age test together, the compare-exchange lets one of them store its
    // time. The other gets the new value in queuedAt, tests again and returns, so a single job
    // reaches this call.
    mc->getJavascriptThreadPool().addTask (JavascriptThreadPool::TaskType::LowPriorityCallbackExecution,
                                           module,
                                           [weakPanel] (Processor*) -> juce::Result
    {
        if (auto* panel = weakPanel.get())
        {
            // A request from now on needs a paint of its own.
            panel->paintJobQueuedAt.store (0);
            return panel->runPaintRoutine();
        }

        return juce::Result::ok();
    });
}

// The result never exceeds 2. A global scale of 1.5 with high resolution gives 3.0 and is cut to
// 2.0, while 0.75 with high resolution gives 1.5 and stays.
float ScriptPanel::computePaintScaleFactor (double globalScaleFactor, bool highResolution) noexcept
{
    return (float) juce::jmin (2.0, globalScaleFactor * (highResolution ? 2.0 : 1.0));
}

// A main controller that is no GlobalSettingManager counts as a global scale of 1.
float ScriptPanel::getPaintScaleFactor() const
{
    auto* mc = getMainControllerOfComponent();
    const auto* settings = dynamic_cast<const GlobalSettingManager*> (mc);
    const auto globalScale = settings != nullptr ? settings->getGlobalScaleFactor() : 1.0;
    const auto* content = getContent();

    return computePaintScaleFactor (globalScale, content != nullptr && content->usesHighResolutionForPanels());
}

// Body of the paint job. Conditions may have changed since the request, so it checks them again
// and returns success when there is nothing to paint; a failure is returned just for a script
// error that has not been reported yet.
juce::Result ScriptPanel::runPaintRoutine()
{
    auto* content = getContent();

    if (content == nullptr)
        return juce::Result::ok();

    if (! childPanel)
    {
        // A panel that left the content, or whose name now belongs to another component, can still
        // have a job waiting. Comparing the pointer and not just the name keeps such a panel from
        // painting.
        const auto index = content->getComponentIndex (getName());

        if (index < 0 || content->getComponent (index) != this)
            return juce::Result::ok();
    }

    // While onInit still runs, the script is not complete, so its paint routine isn't called yet.
    if (isContentInOnInit())
        return juce::Result::ok();

    // The scaled size serves as a test here and isn't passed to the routine. The casts cut off the
    // fraction, so a panel of width 1 at a scale of 0.75 has width 0 and isn't painted.
    const auto scale = getPaintScaleFactor();
    const auto w = (int) ((double) getPropertyValue ("width") * scale);
    const auto h = (int) ((double) getPropertyValue ("height") * scale);

    if (! isShowing (true) || w <= 0 || h <= 0)
        return juce::Result::ok();

    auto* processor = getScriptProcessor();
    auto* jp = dynamic_cast<JavascriptProcessor*> (processor);

    // setPaintRoutine() or setImage() may have taken the routine away after the job was queued, so
    // the flag that internalRepaint() read is not enough.
    if (jp == nullptr || jp->getScriptEngine() == nullptr || ! panelLiterals::isCallableRoutine (paintRoutine))
        return juce::Result::ok();

    // Stays in place until the method returns, so the flush of the draw actions happens within the
    // same script run as the routine.
    const ScriptEngineGuard::ScopedScriptRun running (processor->getEngineGuard());

    const juce::var args[] = { graphics };
    juce::String error;
    numPaintCalls.fetch_add (1);
    const juce::var self (this);
    const juce::var::NativeFunctionArgs call (self, args, 1);

    // An engine that keeps its own time limit is called without one. Any other gets five seconds,
    // so that an endless loop in a paint routine can't hold up the script thread for good.
    if (jp->getScriptEngine()->keepsOwnTimeLimit())
    {
        juce::var unusedResult;
        jp->invokeScriptFunction (paintRoutine, call, unusedResult, &error);
    }
    else
    {
        jp->invokeScriptFunction (paintRoutine, call, juce::RelativeTime::seconds (5.0), &error);
    }

    if (error.isEmpty())
    {
        // One good paint arms the error report again, so a routine that breaks later is reported
        // anew.
        paintErrorReported.store (false);
        getDrawActionHandler().flush();
        return juce::Result::ok();
    }

    // A routine that throws draws nothing (half a drawing would look like a working panel),
    // and its error reaches the console once, not with every repaint, until it paints again.
    getDrawActionHandler().flushNothing();

    if (paintErrorReported.exchange (true))
        return juce::Result::ok();

    return juce::Result::fail (getName().toString() + ": " + error);
}

// Also the way to remove the routine: a value that can't be called clears the flag, and
// internalRepaint() then ignores requests. During onInit no repaint is asked for, because
// runPaintRoutine() would turn it down.
void ScriptPanel::setPaintRoutine (const juce::var& routine)
{
    paintRoutine = routine;
    hasPaintRoutine.store (panelLiterals::isCallableRoutine (routine));

    if (panelLiterals::isCallableRoutine (routine) && ! isContentInOnInit())
        repaint();

    // The widgets learn of every change, a routine taken away included: they go back to the
    // panel's own colours.
    sendAnimationChange (true);
}

void ScriptPanel::sendAnimationChange (bool paintRoutineChange)
{
    // Works on a copy so that the callbacks run outside the lock. A listener that adds or removes
    // itself in its callback takes the same spin lock, which is not re-entrant, and would
    // otherwise wait forever.
    juce::Array<juce::WeakReference<AnimationListener>> listeners;

    {
        const juce::SpinLock::ScopedLockType sl (animationLock);
        listeners = animationListeners;
    }

    for (auto& l : listeners)
    {
        if (auto* listener = l.get())
        {
            if (paintRoutineChange)
                listener->paintRoutineChanged();
            else
                listener->animationChanged();
        }
    }
}

// Recurses through the panels made by addChildPanel() at each level. They are held in the panel's
// own list and not found through the content, so they need this separate walk.
void ScriptPanel::repaintWithChildPanels()
{
    if (childPanel)
        repaint();
    else
        ScriptComponent::repaintWithChildPanels();   // this panel and those in its tree

    for (auto* c : getChildPanels())
        c->repaintWithChildPanels();
}

void ScriptPanel::sendRepaintMessage()
{
    ScriptComponent::sendRepaintMessage();
    repaint();
}

void ScriptPanel::resetValueToDefault()
{
    // The default value can be set to anything in the properties, so it is reduced to a plain
    // number before it becomes the value.
    setValue (panelLiterals::sanitisedPanelFloat (getPropertyValue (panelLiterals::defaultValue)));
    repaint();
}

// A popup panel counts as hidden until showAsPopup() sets its flag, whatever its visible property
// says. runPaintRoutine() asks this with the parents included, so a closed popup costs no script
// time.
bool ScriptPanel::isShowing (bool checkParents) const
{
    if (! ScriptComponent::isShowing (checkParents))
        return false;

    if ((bool) getPropertyValueByIndex (isPopupPanel) && ! shownAsPopup)
        return false;

    // A child depends on the panel that made it, up the whole chain. One whose parent is gone is
    // judged by its own state alone.
    if (checkParents && childPanel)
        if (auto* p = parentPanel.get())
            return p->isShowing (true);

    return true;
}

//==============================================================================
void ScriptPanel::startPanelTimer (int milliseconds)
{
    // The interval is kept apart from the running timer, so that a suspended panel still knows
    // what the script asked for; -1 stands for a stopped timer.
    timerInterval = milliseconds;
    startTimer (milliseconds);      // only remembered while suspended
}

void ScriptPanel::stopPanelTimer()
{
    timerInterval = -1;
    stopTimer();
}

void ScriptPanel::timerCallback()
{
    if (timerCallbackHolder.isValid())
        timerCallbackHolder.call (nullptr, 0);
}

// Stops the timer and clears its function and the mouse function before a recompile. The paint
// routine stays as it is here; clearScriptReferences() is what drops it.
void ScriptPanel::preRecompileCallback()
{
    clearDebugChildren();
    ScriptComponent::preRecompileCallback();
    timerCallbackHolder.clear();
    mouseCallback.clear();
    stopPanelTimer();
}

void ScriptPanel::clearScriptReferences()
{
    if (auto* d = dataObject.getDynamicObject())
        d->clear();

    // The popup's layout is an object of the old script: one that holds the panel (or
    // anything that does) would keep both alive for good.
    popupData = juce::var();
    popupBounds = {};

    stopPanelTimer();
    // Goes through the setter and not straight to the member, so the listeners hear of it and the
    // atomic flag follows.
    setPaintRoutine (juce::var::undefined());
    timerCallbackHolder.clear();
    mouseCallback.clear();
    setLoadingCallback (juce::var::undefined());
}

//==============================================================================
void ScriptPanel::setLoadingCallback (const juce::var& f)
{
    if (! panelLiterals::isCallableRoutine (f))
    {
        // The watcher goes first, so no preload notification can arrive for a callback that is
        // being cleared.
        preloadWatcher.reset();
        loadingCallback.clear();
        return;
    }

    auto* mc = getMainControllerOfComponent();

    if (mc == nullptr)
        return;

    // The holder is set up completely before the watcher exists, so the first notification finds a
    // callback it can use. The strong hold matters for a function written directly in the call,
    // which may have no other owner.
    loadingCallback = WeakCallbackHolder (getScriptProcessor(), this, f, 1);
    loadingCallback.bindThisObject (this);
    loadingCallback.setHighPriority (true);
    loadingCallback.holdFunctionStrongly();
    loadingCallback.registerAsCallbackSource (this, "loadingCallback");

    // One watcher serves all later callbacks: it reads the panel's current holder with each
    // notification, so a new function needs no new registration.
    if (preloadWatcher == nullptr)
        preloadWatcher = std::make_unique<PreloadWatcher> (mc->getSampleManager(), *this);
}

void ScriptPanel::PreloadWatcher::preloadStateUpdated (bool isPreloading)
{
    // The sample manager tells its listeners on the message thread: the script runs later.
    if (panel.loadingCallback.isValid())
        panel.loadingCallback.callWithBoolArgument (isPreloading);
}

//==============================================================================
void ScriptPanel::setPopupData (const juce::var& layoutData, const juce::var& position)
{
    popupData = layoutData;

    // Kept as the script gave it; the widget that opens the popup places it in whole pixels.
    auto result = juce::Result::ok();
    popupBounds = getRectangleFromVar (position, &result);

    if (result.failed())
    {
        popupBounds = {};
        throw result.getErrorMessage();
    }
}

// Picks the undo step by the kind of value. One complex side is enough for the panel's own event:
// going from an object to 0.5 must be able to bring the object back, which a step made of two
// floats can't do.
void ScriptPanel::setPanelValueWithUndo (const juce::var& oldValue, const juce::var& newValue)
{
    auto* mc = getMainControllerOfComponent();

    if (mc == nullptr)
        return;

    const auto isComplex = [] (const juce::var& v) { return v.isObject() || v.isArray(); };

    if (isComplex (oldValue) || isComplex (newValue))
    {
        mc->getControlUndoManager()->perform (new PanelComplexDataUndoEvent (*this, oldValue, newValue));
        return;
    }

    auto* content = getContent();
    const auto index = content != nullptr ? content->getComponentIndex (getName()) : -1;
    // The event takes the new value before the old one, the reverse of this method's own
    // parameters.
    mc->getControlUndoManager()->perform (new UndoableControlEvent (getOwnerProcessor(), index,
                                                                    (float) (double) newValue,
                                                                    (float) (double) oldValue));
}

//==============================================================================
void ScriptPanel::showAsPopup (bool closeOtherPopups)
{
    if (auto* content = getContent())
    {
        // The panels that were shown before close, as closeAsPopup() closes them.
        for (const auto& other : content->addPopupPanel (juce::var (this), closeOtherPopups))
            if (auto* p = dynamic_cast<ScriptPanel*> (other.getObject()))
                p->closeAsPopup();
    }

    // The flag has to change before the repaint is asked for, because isShowing() reads it when
    // the paint job runs and would reject a popup that isn't marked as shown.
    shownAsPopup = true;
    repaintWithChildPanels();
    sendChangeMessage (juce::sendNotificationAsync);
}

void ScriptPanel::closeAsPopup()
{
    shownAsPopup = false;
    repaintWithChildPanels();
    sendChangeMessage (juce::sendNotificationAsync);
}

// The parent's list owns the child, and the returned pointer is not an owner. Listeners are told
// last, when the child is marked, listed and follows the suspension of the other panels.
ScriptPanel* ScriptPanel::addChildPanel()
{
    Ptr child (new ScriptPanel (*this));
    child->childPanel = true;
    childPanels.add (child.get());

    if (auto* sp = getScriptProcessor())
        sp->followPanelSuspension (*child);

    sendSubComponentChangeMessage (child.get(), true);
    return child.get();
}

bool ScriptPanel::removeFromParent()
{
    // Returns false for a panel that has no parent or was removed before, so a second call does no
    // harm.
    auto* p = parentPanel.get();

    if (p == nullptr || ! p->childPanels.contains (this))
        return false;

    // The parent's list may hold the last reference. Without this one, removeObject() could delete
    // the panel while its own method still runs and writes parentPanel.
    const Ptr keepAlive (this);
    p->sendSubComponentChangeMessage (this, false);
    p->childPanels.removeObject (this);
    parentPanel = nullptr;
    return true;
}

//==============================================================================
void ScriptPanel::setMouseCursor (const juce::var& pathIcon, const juce::var& colour, const juce::var& hitPoint)
{
    if (auto* path = dynamic_cast<ScriptingObjects::PathObject*> (pathIcon.getObject()))
    {
        cursorInfo.path = path->getPath();
        cursorInfo.colour = juce::Colour (getColourValueFromVar (colour));

        const auto isNumber = [] (const juce::var& v) { return v.isDouble() || v.isInt() || v.isInt64(); };

        // Only a two-element array of real numbers is taken; texts and booleans are refused,
        // although a var would convert them.
        if (auto* a = hitPoint.getArray(); a != nullptr && a->size() == 2 && isNumber (a->getReference (0)) && isNumber (a->getReference (1)))
        {
            cursorInfo.hitPoint = { (float) (double) a->getReference (0), (float) (double) a->getReference (1) };

            // Stored as given all the same.
            if (! (cursorInfo.hitPoint.x >= 0.0f && cursorInfo.hitPoint.x < 1.0f && cursorInfo.hitPoint.y >= 0.0f && cursorInfo.hitPoint.y < 1.0f))
                reportSilently ("hitPoint must be within [0, 0, 1, 1] area");
        }
        else
        {
            reportSilently ("hitPoint must be a [x, y] array");
        }
    }
    else if (pathIcon.isString())
    {
        const auto index = getCursorNames().indexOf (pathIcon.toString());
        // An unknown name falls back to index 2, the normal cursor. The path is emptied as well,
        // since a path left from an earlier call would still describe the old drawn cursor.
        cursorInfo.defaultCursorType = index >= 0 ? index : 2;
        cursorInfo.path = juce::Path();
        cursorInfo.colour = juce::Colour (0xffffffff);
        cursorInfo.hitPoint = {};
    }
    else
    {
        reportSilently ("pathIcon is not a path");
    }

    cursorBroadcaster.sendMessage (juce::sendNotificationAsync, cursorInfo);
}

// The pretty name is the key. Loading the same reference under the same name again does nothing,
// while another reference replaces the picture in place, so the list has one entry per name.
void ScriptPanel::loadImage (const juce::String& reference, const juce::String& prettyName)
{
    for (auto& entry : loadedImages)
    {
        if (entry.prettyName == prettyName)
        {
            if (entry.reference != reference)
            {
                entry.image = loadFilmstripImage (reference);
                entry.reference = reference;
            }

            return;
        }
    }

    auto image = loadFilmstripImage (reference);

    if (const auto* picture = image.getData(); picture != nullptr && picture->isValid())
        loadedImages.add ({ image, reference, prettyName });
    else
        reportSilently ("Image " + reference + " not found. ");
}

void ScriptPanel::unloadAllImages()
{
    loadedImages.clear();
}

bool ScriptPanel::isImageLoaded (const juce::String& prettyName) const
{
    for (const auto& entry : loadedImages)
        if (entry.prettyName == prettyName)
            return true;

    return false;
}

// Returns a null image for an unknown name, which setImage() turns into an empty section.
juce::Image ScriptPanel::getLoadedImage (const juce::String& prettyName) const
{
    for (const auto& entry : loadedImages)
        if (entry.prettyName == prettyName)
            if (const auto* picture = entry.image.getData())
                return *picture;

    return {};
}

namespace
{
    /** The part of a picture that a fixed image shows in a panel of the size: a strip as wide
        as the picture (scrolled down by the y offset) or as high as it (scrolled right by the x
        offset) with the panel's proportions, clamped to the picture's far edge and cut to the
        picture. Empty when both offsets are given.
    */
    juce::Rectangle<int> getFixedImageSection (juce::Rectangle<int> imageBounds, int panelWidth, int panelHeight,
                                               int xOffset, int yOffset)
    {
        if (panelWidth <= 0 || panelHeight <= 0 || (xOffset != 0 && yOffset != 0))
            return {};

        // Widened to 64 bits because the products below multiply a picture size by a panel size,
        // which could overflow an int with a long filmstrip.
        const auto imageWidth = (juce::int64) imageBounds.getWidth();
        const auto imageHeight = (juce::int64) imageBounds.getHeight();
        juce::Rectangle<int> section;

        if (xOffset == 0)
        {
            const auto h = (int) (imageWidth * panelHeight / panelWidth);
            // For a 100 x 1000 picture in a 50 x 25 panel, h is 100 * 25 / 50 = 50. An offset of
            // 970 is held at 1000 - 50 = 950, so the last full strip shows and not a part of one.
            section = { 0, juce::jmin ((int) imageHeight - h, yOffset), (int) imageWidth, h };
        }
        else
        {
            const auto w = (int) (imageHeight * panelWidth / panelHeight);
            // The same sideways: a 1000 x 100 picture in a 50 x 25 panel gives w = 200, and an
            // offset of 900 is held at 800.
            section = { juce::jmin ((int) imageWidth - w, xOffset), 0, w, (int) imageHeight };
        }

        // A strip longer than the picture starts at a negative position. With a 100 x 20 picture
        // and h = 50 the top is -30, and the intersection leaves the whole picture of 20 rows.
        return section.getIntersection (imageBounds.withZeroOrigin());
    }
} // namespace

// Replaces the paint routine with a fixed picture. The draw list is built here once, on the
// calling thread, and stays because internalRepaint() turns down requests while the fixed image
// flag is set.
void ScriptPanel::setImage (const juce::String& prettyName, int xOffset, int yOffset)
{
    paintRoutine = juce::var();
    hasPaintRoutine.store (false);
    usesClippedFixedImage.store (true);

    if (xOffset != 0 && yOffset != 0)
        reportSilently ("Can't offset both dimensions. Either x or y must be 0");

    const auto picture = getLoadedImage (prettyName);
    const auto w = (int) getPropertyValue ("width");
    const auto h = (int) getPropertyValue ("height");
    const auto section = getFixedImageSection (picture.getBounds(), w, h, xOffset, yOffset);

    auto& handler = getDrawActionHandler();
    // Drops what an earlier routine may have collected, so the new list holds the picture alone.
    handler.flushNothing();

    // The strip has the panel's proportions, unless the picture is too short (or too narrow)
    // for them: fitted into the panel, it keeps its own and sits in the middle.
    const auto clipped = section.isEmpty() ? juce::Image() : picture.getClippedImage (section);
    handler.addDrawAction (new ScriptedDrawActions::drawImageWithin (clipped, { 0.0f, 0.0f, (float) w, (float) h },
                                                                     juce::RectanglePlacement::centred));
    handler.flush();

    // The widgets show the picture in place of their background from now on.
    if (! isContentInOnInit())
        sendAnimationChange (true);
}

namespace
{
    // Guards the handler slot below, which is shared by the whole process and can be replaced
    // while a script starts a drag.
    juce::SpinLock externalDragLock;

    ScriptPanel::ExternalFileDragHandler& getExternalDragHandlerSlot()
    {
        static ScriptPanel::ExternalFileDragHandler handler;
        return handler;
    }
} // namespace

void ScriptPanel::setExternalFileDragHandler (ExternalFileDragHandler handler)
{
    const juce::SpinLock::ScopedLockType sl (externalDragLock);
    getExternalDragHandlerSlot() = std::move (handler);
}

// Accepts a single entry or an array, each a path text or a script file object. Entries that are
// neither add nothing, so the result can be shorter than the input or empty.
juce::StringArray ScriptPanel::getExternalDragPaths (const juce::var& files)
{
    juce::StringArray paths;

    const auto add = [&paths] (const juce::var& v)
    {
        if (v.isString())
            paths.add (v.toString());
        else if (auto* f = ScriptingObjects::ScriptFile::fromVar (v))
            paths.add (f->getFile().getFullPathName());
    };

    if (auto* list = files.getArray())
    {
        for (const auto& v : *list)
            add (v);
    }
    else
    {
        add (files);
    }

    return paths;
}

// True means that the drag was posted to the message thread, not that it started or finished
// there. Without paths or without a handler it returns false, and the finish function isn't
// called.
bool ScriptPanel::startExternalFileDrag (const juce::var& files, const juce::var& onFinish)
{
    const auto paths = getExternalDragPaths (files);

    if (paths.isEmpty())
        return false;

    ExternalFileDragHandler handler;

    {
        const juce::SpinLock::ScopedLockType sl (externalDragLock);
        // Copied under the lock and called later without it, so a handler may run for long or be
        // replaced in the meantime.
        handler = getExternalDragHandlerSlot();
    }

    // Without an interface nothing can drag: no success is reported for a drag that never starts.
    if (! handler)
        return false;

    std::function<void()> onDragEnd;

    if (panelLiterals::isCallableRoutine (onFinish))
    {
        // Queued for the script thread: the message thread that ends the drag runs no script.
        WeakCallbackHolder finish (getScriptProcessor(), nullptr, onFinish, 0);
        finish.bindThisObject (this);
        finish.holdFunctionStrongly();

        onDragEnd = [finish]() mutable
        {
            if (finish.isValid())
                finish.call (nullptr, 0);
        };
    }

    // The handler gets an empty function when the script gave none, so it can call its second
    // argument without a test.
    juce::MessageManager::callAsync ([handler, paths, onDragEnd]
    {
        handler (paths, onDragEnd ? onDragEnd : [] {});
    });

    return true;
}

void ScriptPanel::addAnimationListener (AnimationListener* l)
{
    const juce::SpinLock::ScopedLockType sl (animationLock);
    animationListeners.addIfNotAlreadyThere (l);
}

void ScriptPanel::removeAnimationListener (AnimationListener* l)
{
    const juce::SpinLock::ScopedLockType sl (animationLock);
    animationListeners.removeAllInstancesOf (l);
    // The list holds weak references, and those of deleted listeners read as null. They are swept
    // out here so that the list doesn't grow with dead entries.
    animationListeners.removeAllInstancesOf (nullptr);
}

// An empty text removes the animation. A new one is loaded, sized and set to its first frame
// before the lock is taken, so other threads don't spin during the loading and never see it half
// prepared.
void ScriptPanel::setAnimation (const juce::String& lottieText)
{
    RLottieAnimation::Ptr newAnimation;

    if (lottieText.isNotEmpty())
    {
        auto* mc = getMainControllerOfComponent();
        newAnimation = new RLottieAnimation (mc != nullptr ? mc->getRLottieManager() : nullptr, lottieText);
        newAnimation->setDoubleScale();
        newAnimation->setSize ((int) getPropertyValue ("width"), (int) getPropertyValue ("height"));
        newAnimation->setFrame (0);
    }

    RLottieAnimation::Ptr oldAnimation;

    {
        const juce::SpinLock::ScopedLockType sl (animationLock);
        oldAnimation = std::exchange (animation, newAnimation);
    }

    oldAnimation = nullptr;     // destroyed outside the lock

    if (newAnimation != nullptr)
    {
        // The data object is brought up to date before the repaint, because a paint routine may
        // read it for the frame it draws.
        updateAnimationData();
        repaintForAnimation();
    }

    sendAnimationChange (false);
}

void ScriptPanel::setAnimationFrame (int frame)
{
    auto a = getAnimation();

    if (a == nullptr)
        return;

    // Up to the frame count itself, which the renderer takes as the last picture.
    a->setFrame (juce::jlimit (0, juce::jmax (0, a->getNumFrames()), frame));
    updateAnimationData();
    repaintForAnimation();
}

void ScriptPanel::repaintForAnimation()
{
    // A routine paints again (it may draw from getAnimationData()); without one an empty
    // list tells the widgets to repaint. Flushing here would wipe what a routine drew.
    if (hasPaintRoutine.load())
        repaint();
    else
        getDrawActionHandler().flush();
}

void ScriptPanel::updateAnimationData()
{
    // The object is made once and then updated in place, so a script that keeps it sees the new
    // frame without asking again.
    if (! animationData.isObject())
        animationData = juce::var (new juce::DynamicObject());

    const auto a = getAnimation();
    auto* o = animationData.getDynamicObject();
    o->setProperty ("active", a != nullptr && a->isValid());
    o->setProperty ("currentFrame", a != nullptr ? a->getCurrentFrame() : 0);
    o->setProperty ("numFrames", a != nullptr ? a->getNumFrames() : 0);
    o->setProperty ("frameRate", a != nullptr ? a->getFrameRate() : 0.0);
}

// Refreshes the values first, since setAnimation() doesn't update them when it removes an
// animation; "active" then reads false and the numbers are 0.
juce::var ScriptPanel::getAnimationData()
{
    updateAnimationData();
    return animationData;
}

} // namespace kobu::ScriptingApi
