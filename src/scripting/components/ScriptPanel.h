#pragma once

#include "frontend/controller/JavascriptThreadPool.h"
#include "frontend/controller/SampleManager.h"
#include "update/LambdaBroadcaster.h"
#include "scripting/api/WeakCallbackHolder.h"
#include "scripting/components/ScriptComponent.h"
#include "scripting/engine/CyclicReferenceCheckBase.h"
#include "scripting/graphics/RLottieAnimation.h"
#include "scripting/graphics/GraphicsObject.h"
#include "update/PooledUIUpdater.h"

#include <atomic>
#include <functional>
#include <memory>

namespace kobu::ScriptingApi
{

//==============================================================================
/**
    The free-form area of a script interface ("ScriptPanel", made by Content.addPanel or by
    another panel's addChildPanel): a rectangle that the script paints itself and that reports
    mouse, timer and file-drop events to script functions.

    Painting: setPaintRoutine() stores a function of one argument, the panel's Graphics object.
    A repaint request (repaint(), from any thread) never runs that function where it is made:
    on the script, sample-loading or message thread it becomes a paint job of the script thread
    pool at once (internalRepaint()); on an audio thread, or an unknown one, the panel only goes
    onto the pool's pending-repaint queue, without allocating or locking, and the pool's next
    pass turns it into a paint job. The job calls the routine, then flushes the recorded draw
    actions, which the panel's widget replays on the message thread.

    A paint job does nothing while the content still runs onInit, for a panel that its content
    no longer holds, for a hidden panel (or one inside a hidden parent, or a popup panel that is
    not shown) and for a panel of no size: a hidden panel costs no call.

    @code
    const var P = Content.addPanel ("P", 0, 0);
    P.setPaintRoutine (function (g) { g.fillAll (0xFF336699); });
    P.setTimerCallback (function() { this.repaint(); });
    P.startTimer (30);
    @endcode

    A new panel is 100 x 50 at (4, 5) when its stored state has no position, with "No
    Callbacks", "borderSize" 2 and "borderRadius" 6, and not saved in presets.
*/
class Content::ScriptPanel : public Content::ScriptComponent,
                             public SuspendableTimer,
                             public JavascriptThreadPool::RepaintablePanel,
                             public KobuJavascriptEngine::CyclicReferenceCheckBase
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ScriptPanel>;

    enum Properties
    {
        borderSize = ScriptComponent::numProperties,
        borderRadius,
        opaque,
        allowDragging,
        allowCallbacks,
        popupMenuItems,
        popupOnRightClick,
        popupMenuAlign,
        selectedPopupIndex,
        stepSize,
        enableMidiLearn,
        holdIsRightClick,
        isPopupPanel,
        bufferToImage,
        numPanelProperties
    };

    /** The mouse cursor that the panel's widgets show. */
    struct MouseCursorInfo
    {
        int defaultCursorType = 2;          ///< a juce::MouseCursor::StandardCursorType
        juce::Path path;                    ///< a drawn cursor when not empty
        juce::Colour colour { 0xffffffff };
        juce::Point<float> hitPoint;        ///< the hot spot, relative to the path's bounds
    };

    /** Told by the panel when its paint routine is replaced (message thread or script thread). */
    class AnimationListener
    {
    public:
        virtual ~AnimationListener()                            { masterReference.clear(); }
        virtual void animationChanged() = 0;
        virtual void paintRoutineChanged() = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (AnimationListener)
    };

    /** A panel of the content, at the given position (which the stored tree overrides). */
    ScriptPanel (ProcessorWithScriptingContent* processor, const juce::Identifier& name, int x, int y);

    /** A child panel of another panel (see addChildPanel()). */
    ScriptPanel (ScriptPanel& parentPanel);

    ~ScriptPanel() override;

    static juce::Identifier getStaticObjectName()           { static const juce::Identifier name ("ScriptPanel"); return name; }
    juce::Identifier getObjectName() const override         { return getStaticObjectName(); }

    /** The panel's rows in the script debugger, made at the first question and kept until the
        next compile: "data" (while it holds a property), "childPanels" (while there are any),
        "paintRoutine" (while one is set), then "timerCallback", "mouseCallback",
        "loadingCallback" and "fileCallback". Each is named "%PARENT%." and its name.
    */
    int getNumChildElements() const override;
    juce::ReferenceCountedObjectPtr<DebugInformationBase> getChildElement (int index) override;

    /** The reference-cycle check walks the panel's "data" object and its popup data, under the
        panel's path followed by ".data" and ".popupData".
    */
    void prepareCyclicCheck() override {}
    bool collectCyclicReferences (CycleCheckState& state, const juce::Identifier& path) override;

    //==============================================================================
    /** A repaint request from any thread (see the class comment). */
    void repaint();

    /** The repaint after a control value drove the module the panel is connected to: on the
        script thread a repaint() at once; on an audio thread the panel waits in the pool's
        pending-repaint queue; on any other thread a low-priority task of the pool makes the
        request where it runs.
    */
    void repaintWrapped();

    /** On the script, sample-loading or message thread: hands a paint job to the script
        thread pool. Nothing when the panel shows a fixed image or has no paint routine.
    */
    void internalRepaint() override;

    /** The body of a paint job: runs the paint routine and flushes its actions, unless one of
        the conditions of the class comment says that it costs no call. A script error of the
        routine is the result.
    */
    juce::Result runPaintRoutine();

    /** The pixel scale a paint job draws at: the global scale factor, doubled with the
        content's high-resolution panels, at most 2.
    */
    float getPaintScaleFactor() const;

    /** The scale of the arguments above, for callers without a panel. */
    static float computePaintScaleFactor (double globalScaleFactor, bool highResolution) noexcept;

    /** How many times the paint routine has been called. */
    int getNumPaintRoutineCalls() const noexcept            { return numPaintCalls.load(); }

    void setPaintRoutine (const juce::var& routine);
    const juce::var& getPaintRoutine() const noexcept       { return paintRoutine; }

    ScriptingObjects::GraphicsObject& getGraphics() noexcept { return *graphicsObject; }
    DrawActions::Handler& getDrawActionHandler() noexcept   { return getGraphics().drawActionHandler; }

    //==============================================================================
    /** The stored callbacks (message thread readers copy them when they are made). */
    WeakCallbackHolder& getMouseCallback() noexcept         { return mouseCallback; }
    WeakCallbackHolder& getFileDropCallback() noexcept      { return fileDropCallback; }
    WeakCallbackHolder& getTimerCallback() noexcept         { return timerCallbackHolder; }
    WeakCallbackHolder& getLoadingCallback() noexcept       { return loadingCallback; }

    /** Stores a function called with the sample manager's preload state (true while samples
        load) whenever that state changes; the call is queued for the script thread. Anything
        that is not a function clears the callback and stops listening.
    */
    void setLoadingCallback (const juce::var& f);

    /** Whether the panel listens to the sample manager's preload state. */
    bool isListeningToPreloadState() const noexcept         { return preloadWatcher != nullptr; }

    const juce::String& getFileDropLevel() const noexcept   { return fileDropLevel; }
    const juce::String& getFileDropExtension() const noexcept { return fileDropExtension; }
    const juce::var& getDraggingBounds() const noexcept     { return dragBounds; }

    /** Starts the panel timer (only remembered while the timer is suspended). */
    void startPanelTimer (int milliseconds);
    void stopPanelTimer();
    int getPanelTimerInterval() const noexcept              { return timerInterval; }

    /** Queues a call of the timer callback. */
    void timerCallback() override;

    //==============================================================================
    /** Keeps a floating-tile layout that the panel's widget opens as a popup on a click (and
        closes on the next one), at the area given as [x, y, w, h] or a Rectangle. The data
        is stored first; a position that is no rectangle empties the area and throws the
        conversion's message as a script error.
    */
    void setPopupData (const juce::var& layoutData, const juce::var& position);
    const juce::var& getPopupData() const noexcept          { return popupData; }
    juce::Rectangle<float> getPopupBounds() const noexcept  { return popupBounds; }

    /** Sets the value as one step of the control undo manager (its undo restores the old
        value). Objects and arrays are kept as copies and set on the panel itself, followed by
        changed(); other values go through the module attribute of the panel's index.
    */
    void setPanelValueWithUndo (const juce::var& oldValue, const juce::var& newValue);

    //==============================================================================
    /** Starts a drag of files out of the interface (the paths of an array of texts and File
        objects, or of one of them); other values are skipped. False when no path is left or
        no interface can drag. Otherwise the drag starts on the message thread, offering the
        files for copying only, and a function given as onFinish is queued for the script
        thread when the drag ends.
    */
    bool startExternalFileDrag (const juce::var& files, const juce::var& onFinish);

    /** The paths that startExternalFileDrag() drags for the value. */
    static juce::StringArray getExternalDragPaths (const juce::var& files);

    /** What starts an external drag: the interface installs it (the engine has no windows).
        It runs on the message thread and calls the function when the drag ends.
    */
    using ExternalFileDragHandler = std::function<void (const juce::StringArray& paths, std::function<void()> onDragEnd)>;
    static void setExternalFileDragHandler (ExternalFileDragHandler handler);

    //==============================================================================
    void showAsPopup (bool closeOtherPopups);
    void closeAsPopup();
    bool isShownAsPopup() const noexcept                    { return shownAsPopup; }
    bool isModalPopup() const noexcept                      { return modalPopup; }

    /** A new child panel of this one (not a component of the content). */
    ScriptPanel* addChildPanel();

    /** Detaches the panel from its parent: true when it was attached. */
    bool removeFromParent();

    /** A copy of the child panels: the script adds and removes them on its own thread while the
        interface and the host's suspension walk them on the message thread.
    */
    juce::ReferenceCountedArray<ScriptPanel> getChildPanels() const { return childPanels; }
    ScriptPanel* getParentPanel() const noexcept            { return parentPanel.get(); }
    bool isChildPanel() const noexcept                      { return childPanel; }

    /** Requests a repaint of this panel, of the panels whose trees lie inside its tree and
        of its child panels.
    */
    void repaintWithChildPanels() override;

    //==============================================================================
    /** Sets the cursor from a Path object (with colour and hit point) or a cursor name. */
    void setMouseCursor (const juce::var& pathIcon, const juce::var& colour, const juce::var& hitPoint);
    const MouseCursorInfo& getMouseCursorInfo() const noexcept { return cursorInfo; }
    LambdaBroadcaster<MouseCursorInfo>& getCursorBroadcaster() noexcept { return cursorBroadcaster; }

    //==============================================================================
    /** Loads a picture of the image pool under a name that paint routines draw it by
        (g.drawImage (name, ...)). A name loaded already keeps its entry: the same reference
        changes nothing, another one replaces its picture. A picture that the pool does not
        have adds nothing.
    */
    void loadImage (const juce::String& reference, const juce::String& prettyName);
    void unloadAllImages();
    bool isImageLoaded (const juce::String& prettyName) const;

    /** The picture loaded under the name, or an invalid image. */
    juce::Image getLoadedImage (const juce::String& prettyName) const;

    /** Shows a section of a loaded picture instead of the paint routine, which then never
        runs again for this panel. The section has the panel's aspect ratio: with an x offset
        of 0 it spans the picture's width and starts at the y offset (at most where it still
        fits), with a y offset of 0 it spans the height and starts at the x offset; cut to the
        picture, it is drawn fitted into the panel, in proportion and centred. Both offsets
        non-zero draw nothing (and say so to the script's error report); an unknown name draws
        an empty picture. After onInit the animation listeners are told, as for a new paint
        routine.
    */
    void setImage (const juce::String& prettyName, int xOffset, int yOffset);
    bool usesFixedImage() const noexcept                    { return usesClippedFixedImage.load(); }

    /** True when the panel's draw actions are all that its widget shows: it has a callable
        paint routine or shows a fixed picture. Any thread.
    */
    bool drawsCustomContent() const noexcept                { return hasPaintRoutine.load() || usesClippedFixedImage.load(); }

    void addAnimationListener (AnimationListener* l);
    void removeAnimationListener (AnimationListener* l);

    /** Loads a Lottie animation (plain JSON, or the compressed text form) at double scale for
        the panel's size and shows its first frame; an empty text removes the animation. The
        panel's widgets are told either way: while an animation is set they show only its
        frames. Script thread.
    */
    void setAnimation (const juce::String& lottieText);

    /** Shows one frame of the animation, limited to 0 ... the last frame; nothing without one. */
    void setAnimationFrame (int frame);

    /** The animation set by setAnimation(), or nullptr. */
    RLottieAnimation::Ptr getAnimation() const              { const juce::SpinLock::ScopedLockType sl (animationLock); return animation; }

    /** {"active", "currentFrame", "numFrames", "frameRate"} of the animation: all off and 0
        without one. The same object is filled again by each call.
    */
    juce::var getAnimationData();

    //==============================================================================
    juce::StringArray getOptionsForProperty (const juce::Identifier& id) const override;
    void preRecompileCallback() override;

    /** What the content does to a panel before its components are removed or a new compile
        runs: empties the "data" object, drops the popup data, stops the timer and removes the
        paint routine and the timer, mouse and loading callbacks, so that nothing of the old
        script stays reachable.
    */
    void clearScriptReferences();
    void resetValueToDefault() override;
    bool isAutomatable() const override                     { return true; }
    bool isShowing (bool checkParents = true) const override;
    void sendRepaintMessage() override;

    /** The twenty standard cursor names, by juce::MouseCursor::StandardCursorType. */
    static const juce::StringArray& getCursorNames();

    /** The six mouse-callback level names, in the widget's order. */
    static const juce::StringArray& getCallbackLevelNames();

protected:
    void deactivateDefaultProperties() override;

private:
    void initialisePanel();
    void registerPanelMethods();

    juce::var paintRoutine;
    juce::var dataObject;       // the "data" constant: an object the script fills
    juce::var graphics;
    ScriptingObjects::GraphicsObject* graphicsObject = nullptr;     // held by graphics
    WeakCallbackHolder timerCallbackHolder;
    WeakCallbackHolder mouseCallback;
    WeakCallbackHolder fileDropCallback;
    WeakCallbackHolder loadingCallback;

    /** Tells the panel's loading callback of the sample manager's preload state. */
    struct PreloadWatcher : public SampleManager::PreloadListener
    {
        PreloadWatcher (SampleManager& manager, ScriptPanel& owner) : PreloadListener (manager), panel (owner) {}
        void preloadStateUpdated (bool isPreloading) override;
        ScriptPanel& panel;
    };

    std::unique_ptr<PreloadWatcher> preloadWatcher;
    juce::var popupData;
    juce::Rectangle<float> popupBounds;
    int timerInterval = -1;
    juce::String fileDropLevel, fileDropExtension;
    juce::var dragBounds;
    bool shownAsPopup = false;
    bool modalPopup = false;
    bool childPanel = false;
    std::atomic<bool> usesClippedFixedImage { false };
    std::atomic<bool> hasPaintRoutine { false };
    struct LoadedImage
    {
        PooledImage image;
        juce::String reference, prettyName;
    };

    juce::Array<LoadedImage> loadedImages;
    juce::ReferenceCountedArray<ScriptPanel, juce::CriticalSection> childPanels;
    juce::WeakReference<ScriptPanel> parentPanel;
    juce::var animationData;
    RLottieAnimation::Ptr animation;
    juce::SpinLock animationLock;               // the animation and its listeners: script and message thread
    juce::Array<juce::WeakReference<AnimationListener>> animationListeners;

    void updateAnimationData();
    void repaintForAnimation();
    void sendAnimationChange (bool paintRoutineChange);

    /** The debugger's rows (see getChildElement()), made once; call with debugLock held. */
    const juce::ReferenceCountedArray<DebugInformationBase>& getDebugChildren() const;
    void clearDebugChildren();

    mutable juce::CriticalSection debugLock;
    mutable juce::ReferenceCountedArray<DebugInformationBase> debugChildren;    // empty until made
    MouseCursorInfo cursorInfo;
    LambdaBroadcaster<MouseCursorInfo> cursorBroadcaster;
    std::atomic<int> numPaintCalls { 0 };
    std::atomic<bool> paintErrorReported { false };

    // When the paint job now waiting in the thread pool was queued (0: none waits). Requests
    // while one waits join it: the routine paints what is current when it runs. A job the
    // pool dropped without running lets the next request through after staleJobMilliseconds.
    std::atomic<juce::uint32> paintJobQueuedAt { 0 };
    static constexpr juce::uint32 staleJobMilliseconds = 500;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ScriptPanel)
    JUCE_DECLARE_NON_COPYABLE (ScriptPanel)
};

} // namespace kobu::ScriptingApi
