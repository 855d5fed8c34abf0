#pragma once

#include "frontend/controller/ControlledObject.h"
#include "update/ReadWriteSpinLock.h"
#include "resources/pools/SharedPool.h"
#include "scripting/api/ConstScriptingObject.h"
#include "scripting/components/ScriptingApiContent.h"
#include "scripting/graphics/GraphicsObject.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <memory>

namespace juce
{
class Component;
class LookAndFeel;
} // namespace juce

namespace kobu
{
namespace simple_css { class CSSRootComponent; }
}

namespace kobu::ScriptingObjects
{

//==============================================================================
/**
    The script object "ScriptLookAndFeel": the paint functions, images, font and style sheet
    with which an interface script redraws the framework's widgets.

    A script makes the one global object with Engine.createGlobalScriptLookAndFeel() (it is
    handed to the main controller and restyles every widget that draws with the scripted
    look-and-feel) or any number of local ones with Content.createLocalLookAndFeel(), which it
    gives to single components with setLocalLookAndFeel().

    @code
    const var laf = Content.createLocalLookAndFeel();

    laf.registerFunction("drawRotarySlider", function(g, obj)
    {
        g.setColour(obj.itemColour1);
        g.fillEllipse(obj.area);
    });

    knob.setLocalLookAndFeel(laf);
    @endcode

    The drawing side (the look-and-feels in scripting/laf/ui) asks the object for every drawing
    request of a widget: callWithGraphics() runs the paint function of the request's name with
    a graphics object and a property object, and replays what the function recorded. Without a
    function of that name, or once a paint function has failed, the widget draws itself.

    Paint functions run on the message thread under the read side of the script thread pool's
    drawing lock, which is only ever tried: while a script compiles, the last recording is
    replayed and no function runs. Replacing the style sheet and destroying the object take
    its write side.
*/
class ScriptedLookAndFeel : public ConstScriptingObject,
                            public ControlledObject
{
public:
    /** The drawing side: the interface of the scripted look-and-feels, the one that asks the
        main controller's global object and the one of a single component. Defined in
        scripting/laf/ui.
    */
    class LafBase;
    class Laf;
    class LocalLaf;
    class CSSLaf;
    class CombinedLaf;

    /** The look-and-feel of a component's widget, made when its wrapper sets the widget up:
        null when the component's local look-and-feel value holds no object of this kind; a
        new LocalLaf when the object has no style sheet; with a style sheet a CSSLaf, or a
        CombinedLaf when a paint function was ever registered on the object. Each call makes
        a new instance for the widget alone. Defined in scripting/laf/ui (the GUI layer).
        Message thread.
    */
    static std::shared_ptr<juce::LookAndFeel> createCombinedLaf (ScriptingApi::Content::ScriptComponent* component,
                                                                 simple_css::CSSRootComponent* styleSheetRoot,
                                                                 juce::Component* widget);

    using Ptr = juce::ReferenceCountedObjectPtr<ScriptedLookAndFeel>;

    /** One graphics object per paint function and drawn component (null for elements drawn
        without one: popup menu items and the like share one).
    */
    struct GraphicsCacheEntry
    {
        juce::ReferenceCountedObjectPtr<GraphicsObject> graphics;
        juce::Identifier functionName;
        const void* component = nullptr;
    };

    /** An image that paint functions draw by its pretty name. */
    struct LoadedImage
    {
        PooledImage image;
        juce::String prettyName;
        juce::int64 referenceHash = 0;
    };

    /** The read side of the script pool's drawing lock for one drawing request, tried once
        and never waited for.

        An object's lifetime is tied to this lock: its destructor clears the weak references
        to it under the write side, before anything of it goes. A look-and-feel that reads its
        weak reference while holding this, and uses the object only until the hold ends, never
        sees it half destroyed. Drawing code takes no strong reference to the object (the last
        one may be released on another thread meanwhile).

        Holds nest on one thread. While the lock is busy (a compilation, an object being
        destroyed) isLocked() answers false and the caller draws without the object.
    */
    class DrawingReadHold
    {
    public:
        explicit DrawingReadHold (MainController* mc) noexcept;
        ~DrawingReadHold() noexcept;

        bool isLocked() const noexcept                  { return state != ReadWriteSpinLock::ReadState::failed; }

        /** True while the calling thread holds a DrawingReadHold. */
        static bool isHeldByCurrentThread() noexcept;

    private:
        ReadWriteSpinLock* lock = nullptr;
        ReadWriteSpinLock::ReadState state = ReadWriteSpinLock::ReadState::passedDisabled;

        JUCE_DECLARE_NON_COPYABLE (DrawingReadHold)
    };

    //==============================================================================
    /** A global object hands itself to the main controller of the processor. */
    ScriptedLookAndFeel (ProcessorWithScriptingContent* processor, bool isGlobal);
    ~ScriptedLookAndFeel() override;

    juce::Identifier getObjectName() const override;

    /** The main controller's global object, made (and installed) on the first call. */
    static juce::var getOrCreateGlobal (ProcessorWithScriptingContent* processor);

    /** Takes the main controller's global object away from it when the processor made it: the
        processor is about to compile again, and the object's paint functions belong to the
        engine that goes. The new compile makes a new global object if it wants one; until
        then, and without one, the framework draws.
    */
    static void releaseGlobalOf (ProcessorWithScriptingContent* processor);

    //==============================================================================
    /** Stores a script function under the name; any value that cannot be called is ignored. */
    void registerFunction (const juce::var& name, const juce::var& function);

    /** The main controller's font of that name ("Default": the default font) at the height. */
    void setGlobalFont (const juce::String& fontName, float fontSize);

    /** Loads an image from the project's image pool (or the expansion that the reference
        names) and files it under the pretty name; an entry of that name is reused.
    */
    void loadImage (const juce::String& imageReference, const juce::String& prettyName);
    void unloadAllImages();
    bool isImageLoaded (const juce::String& prettyName) const;

    /** The image loaded under the pretty name; an invalid image when there is none. */
    juce::Image getLoadedImage (const juce::String& prettyName) const;

    void setInlineStyleSheet (const juce::String& code);
    void setStyleSheet (const juce::String& fileName);
    void setStyleSheetProperty (const juce::String& variableName, const juce::var& value, const juce::String& type);

    /** "inline_" and the decimal digits of h = h * 101 + c over the code points (64 bits). */
    static juce::String createInlineStyleSheetName (const juce::String& code);

    //==============================================================================
    /** True when the function table holds a callable value under the name. */
    bool isFunctionDefined (const juce::Identifier& functionName) const;

    /** Runs the paint function of the name for one drawing request and paints what it drew.

        The property object is passed as the function's second argument. The component is the
        drawn widget (only its address is used: it keys the graphics object), or null; with
        one, the recording is replayed for a component of that size and display scale, placed
        where the bounds say (the widget's position in its top-level component, which the
        recording's shaders place their coordinates by).
        Answers false (the widget draws itself) when there is no callable function of the name
        or an earlier call of this object failed; true otherwise, also when the drawing lock
        or the script lock was busy (the last recording is shown, and wasBusy, when given, is
        set: the function did not run) or this very call failed.

        A recording with a layer that draws on the parent works on what lies below the
        component: parentPicture, when given, answers a picture of that area (the component
        left out), which the replay starts from.

        Message thread.
    */
    bool callWithGraphics (juce::Graphics& g, const juce::Identifier& functionName, const juce::var& properties,
                           const void* component, juce::Rectangle<int> componentBounds = {},
                           bool* wasBusy = nullptr, const std::function<juce::Image()>& parentPicture = {});

    /** Calls a value-returning function of the name with the argument; void when there is
        none, the drawing lock is busy or the function fails. The stored failure is neither
        read nor changed.
    */
    juce::var callFunctionWithObject (const juce::Identifier& functionName, const juce::var& argument);

    /** Paints what a graphics object recorded, for a component of that size and position in
        its top-level component (or, without a component, as the actions are). Message thread.
    */
    static void replayRecording (juce::Graphics& g, GraphicsObject& graphics, const void* component,
                                 juce::Rectangle<int> componentBounds,
                                 const std::function<juce::Image()>& parentPicture = {});

    /** The graphics object of the function and component, or null when none was made. */
    juce::ReferenceCountedObjectPtr<GraphicsObject> getCachedGraphicsObject (const juce::Identifier& name, const void* component) const;

    /** Drops the graphics objects of a component that is going away. */
    void removeGraphicsCacheEntriesFor (const void* component);
    int getNumGraphicsCacheEntries() const;

    //==============================================================================
    juce::Font getGlobalFont() const                                { return globalFont; }
    const juce::String& getStyleSheetCode() const noexcept          { return styleSheetCode; }
    const juce::String& getStyleSheetName() const noexcept          { return styleSheetName; }
    juce::ValueTree getAdditionalProperties() const                 { return additionalProperties; }
    bool isGlobal() const noexcept                                  { return global; }
    bool hasRegisteredFunctions() const noexcept                    { return functionsRegistered; }

    /** The failure of the last paint call; once failed, the object draws nothing by script. */
    juce::Result getLastResult() const                              { return lastResult; }


    //==============================================================================
    int getNumChildElements() const override;
    juce::ReferenceCountedObjectPtr<DebugInformationBase> getChildElement (int index) override;

    /** Where the first registered function was defined; none while the table is empty. */
    Location getLocation() const override;

private:
    juce::ReferenceCountedObjectPtr<GraphicsObject> getGraphicsObject (const juce::Identifier& name, const void* component);
    juce::var getFunction (const juce::Identifier& functionName) const;
    Location getLocationLocked() const;   // the function lock is held
    void setStyleSheetCode (const juce::String& code);
    ReadWriteSpinLock* getDrawingLock() const;

    juce::Font globalFont;
    juce::Array<GraphicsCacheEntry> graphicsCache;
    juce::SpinLock cacheLock;
    juce::String styleSheetCode;
    juce::String styleSheetName;
    juce::var functions;
    juce::SpinLock functionLock;   // guards the table, not the calls
    const bool global;
    juce::Array<LoadedImage> loadedImages;
    juce::Result lastResult = juce::Result::ok();
    juce::ValueTree additionalProperties { "additionalProperties" };
    bool functionsRegistered = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ScriptedLookAndFeel)
    JUCE_DECLARE_NON_COPYABLE (ScriptedLookAndFeel)
};

} // namespace kobu::ScriptingObjects
