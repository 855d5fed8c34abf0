#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "frontend/util/UpdateDispatcher.h"
#include "scripting/components/ScriptComponent.h"

#include <functional>
#include <memory>

namespace kobu
{

namespace simple_css { class CSSRootComponent; }

class Processor;
class ScriptModalOverlay;
class ScriptValuePopupProperties;

//==============================================================================
/**
    The base of every widget wrapper of a script interface: the object that shows one script
    component as a live widget while the interface is open.

    A script component is only a model (a property tree, a value, callbacks). While the
    interface is shown, its Holder (the ScriptContentComponent) makes one wrapper per
    component; the wrapper
    owns the widget (a KoSlider, a KoToggleButton ...), keeps it in step with the component's
    properties, value, z-level, parent and focus, and hands the user's gestures back to the
    component. It lives exactly as long as the holder's current build, and knows the holder
    only through the Holder interface.

    Property changes, made on any thread, are queued once per tree and id and applied on the
    message thread by the content's update dispatcher (30 ms): asyncPropertyChanged() finds
    the property's index and calls updateWidgetProperty(). The base applies "visible",
    "enabled", the position and size, "automationID" and "parentComponent"; a concrete wrapper
    calls the base first and then handles its own indexes.

    Wrappers are made by type: the holder asks the registry for the creator of a
    component's "type" (registerCreator()). The interface side installs the creators of the
    built-in kinds once (BuiltInWrapperCreators); a kind without a creator is shown by an
    empty placeholder widget that still follows position, visibility and parent.

    @code
    // a creator of one kind, as BuiltInWrapperCreators registers them:
    ScriptCreatedComponentWrapper::registerCreator ("ScriptButton", [] (ScriptCreatedComponentWrapper::Holder& h, int index)
        { return std::make_unique<ScriptCreatedComponentWrappers::ButtonWrapper> (h, index); });
    @endcode

    A component's mouse-listener entries (broadcasters attached to its mouse events or context
    menu) are served by one AdditionalMouseCallback each, made with the widget.

    Message thread only, except the property listener's recording of changes.
*/
class ScriptCreatedComponentWrapper : public AsyncValueTreePropertyListener,
                                      public ScriptingApi::Content::ScriptComponent::ZLevelListener,
                                      public juce::KeyListener,
                                      public juce::FocusChangeListener
{
public:
    using ScriptComponent = ScriptingApi::Content::ScriptComponent;
    using ZLevel = ScriptComponent::ZLevelListener::ZLevel;

    class ValuePopup;
    class AdditionalMouseCallback;

    //==============================================================================
    /** What holds the wrappers of a script interface and shows their widgets (the
        ScriptContentComponent implements it): everything a wrapper asks of its holder.
        Message thread.
    */
    class Holder
    {
    public:
        virtual ~Holder() = default;

        /** The content whose components the wrappers show, or null. */
        virtual ScriptingApi::Content* getContent() const noexcept = 0;

        /** The script processor of the content, or null when it is gone. */
        virtual Processor* getScriptProcessor() const noexcept = 0;

        /** The lock of the content's property trees (null before the first build). */
        virtual std::shared_ptr<juce::CriticalSection> getSharedPropertyLock() const noexcept = 0;

        /** Moves the wrapper's widget into the widget that its "parentComponent" names (or
            back into the holder's component for an empty name), at the property bounds.
        */
        virtual void updateParentComponent (ScriptCreatedComponentWrapper* wrapper) = 0;

        /** The look of the value popups of the current build (null before the first build). */
        virtual ScriptValuePopupProperties* getValuePopupProperties() const noexcept = 0;

        /** The veil over the interface on which popup panels show. */
        virtual ScriptModalOverlay& getPopupOverlay() noexcept = 0;

        /** The component that the widgets and the value popups lie in. */
        virtual juce::Component& getWidgetContainer() noexcept = 0;

        /** The CSS root of the widgets' style sheets. */
        virtual simple_css::CSSRootComponent& getStyleSheetRoot() noexcept = 0;
    };

    /** Makes the wrapper of the holder's component at that index. */
    using Creator = std::function<std::unique_ptr<ScriptCreatedComponentWrapper> (Holder&, int componentIndex)>;

    //==============================================================================
    /** Hides and deletes the value popup when it fires (started when a gesture ends). */
    class ValuePopupHandler : public juce::Timer
    {
    public:
        explicit ValuePopupHandler (ScriptCreatedComponentWrapper& w) : parent (w) {}
        void timerCallback() override;

    private:
        ScriptCreatedComponentWrapper& parent;
    };

    //==============================================================================
    /** Registers the creator of a component type ("ScriptSlider" ...), replacing an earlier
        one. Message thread.
    */
    static void registerCreator (const juce::Identifier& componentType, Creator creator);

    /** True when a creator is registered for the type. */
    static bool hasCreator (const juce::Identifier& componentType);

    /** The wrapper of the holder's component at that index: made by the creator of its
        type, or a placeholder for a type without one. Null when there is no such component.
    */
    static std::unique_ptr<ScriptCreatedComponentWrapper> create (Holder& holder, int componentIndex);

    //==============================================================================
    /** Listens to the property tree of the holder's component at the index (through the
        content's update dispatcher), to its fade and repaint broadcasters and its z-level.
        The widget does not exist yet.
    */
    ScriptCreatedComponentWrapper (Holder& holder, int componentIndex);
    ~ScriptCreatedComponentWrapper() override;

    //==============================================================================
    /** Called on every wrapper after the holder finished building the interface. */
    virtual void onInterfaceRebuilt()                               {}

    /** Re-applies the complete component state to the widget. */
    virtual void updateWidget() = 0;

    /** Called once by create(), when the wrapper already hears of changes: shows the whole
        state of the component, with whatever changed while the wrapper was made. A wrapper
        whose constructor leaves the full update to this call finishes its widget here.
    */
    virtual void completeWidget()                                   { updateWidget(); }

    /** Applies one property (the base handles the indexes listed in the class description). */
    virtual void updateWidgetProperty (int propertyIndex, const juce::var& newValue);

    /** Shows a new value of the component. */
    virtual void updateWidgetValue (const juce::var& newValue)     { juce::ignoreUnused (newValue); }

    /** The popup's top-left corner for the widget's bounds in the holder's component. */
    virtual juce::Point<int> getValuePopupLocation (juce::Rectangle<int> widgetBounds) const;

    /** The text that the value popup shows. */
    virtual juce::String getValuePopupText() const                  { return {}; }

    //==============================================================================
    /** One delivered property change (see the class description). */
    void handlePropertyChangeAsync (juce::ValueTree tree, const juce::Identifier& id) override;

    /** The component's tree moved to another parent: the widget follows (posted when not on
        the message thread).
    */
    void valueTreeParentChanged (juce::ValueTree& tree) override;

    //==============================================================================
    void zLevelChanged (ZLevel newLevel) override;
    void loseFocusRequested() override;
    void wantsToGrabFocus() override;

    bool keyPressed (const juce::KeyPress& key, juce::Component* source) override;
    void globalFocusChanged (juce::Component* focusedComponent) override;

    //==============================================================================
    /** Shows a new value popup over the holder's component (replacing an open one). */
    void openValuePopup();

    /** Moves the popup to the place that getValuePopupLocation() gives. */
    void moveValuePopup();

    ValuePopup* getValuePopup() const noexcept                      { return currentValuePopup.get(); }
    ValuePopupHandler& getValuePopupHandler() noexcept              { return valuePopupHandler; }

    //==============================================================================
    juce::Component* getComponent() const noexcept                  { return widget.get(); }
    ScriptComponent* getScriptComponent() const noexcept            { return scriptComponent.get(); }
    int getComponentIndex() const noexcept                          { return componentIndex; }
    Holder& getHolder() const noexcept                              { return holder; }

    /** The processor of the content (the interface script processor), or null. */
    Processor* getProcessor() const;

    //==============================================================================
    /** Makes the widget visible exactly when the component shows (its own "visible"), and,
        when visible, enabled as "enabled" says and clickable while the component is.
    */
    void updateVisibilityAndEnablement();

    /** The same for any widget that shows a component (the widget of a child panel too). */
    static void updateVisibilityAndEnablement (juce::Component* widget, ScriptComponent* component);

    /** Gives the widget the component's bounds (not the position alone inside a viewport). */
    static void updatePosition (juce::Component* widget, ScriptComponent* component);

    /** Puts any widget that shows a component at the component's new z-level among its
        siblings, posted to the message thread (the script sets the level on its own thread).
    */
    static void applyZLevel (juce::Component* widget, ZLevel newLevel);

    /** Fades any widget that shows a component in or out, as fadeComponent() asks. */
    static void fadeWidget (juce::Component* widget, bool shouldBeVisible, int milliseconds);

    /** Gives any widget that shows a component the component's pseudo-state for its style
        sheet (when it draws with one), then repaints it.
    */
    static void updatePseudoStateAndRepaint (juce::Component* widget, ScriptComponent* component);

    //==============================================================================
    /** Whether the component wants a key: its consumed keys or its mode (see the .cpp).
        Queues the key callback with the key object when it does.
    */
    static bool reactToKeyPress (ScriptComponent& component, const juce::KeyPress& key);

    /** Calls the key callback at once with {"isFocusChange": true, "hasFocus": ...}. */
    static void sendFocusChangeToKeyCallback (ScriptComponent& component, bool hasFocus);

    /** The object that a key callback receives for a key press. */
    static juce::var createKeyPressObject (const juce::KeyPress& key);

    /** The cursor that a component takes from the panels above it: a button searches on
        only while its "mouseCursor" is "ParentCursor"; the search ends at the component when
        it is a panel, otherwise at the nearest panel above it, whose cursor is the result
        (the one its setMouseCursor() chose). False without a panel.
    */
    static bool findInheritedMouseCursor (ScriptComponent* component, juce::MouseCursor& result);

    /** The twenty mouse cursor names, by JUCE's standard cursor index. */
    static const juce::StringArray& getCursorNames();

    /** The index of a cursor name; 2 ("NormalCursor") and, when given, the error text for a
        name that is not in the list.
    */
    static int getCursorIndexFromName (const juce::String& name, juce::String* errorMessage = nullptr);

    /** Starts listening to the component's property tree and z-level (create() calls it once
        the wrapper is complete), and stops it (before the wrapper is deleted). Any property
        change after the attachment reaches the widget.
    */
    void attachToComponent();
    void detachFromComponent();

    /** How many times the base's initialisation ran in this process (every widget made). */
    static int getNumWidgetsInitialised() noexcept;

protected:
    /** The concrete wrapper's constructor calls this right after it stored the widget: sets
        the widget's id, adds the key listener when the component has a key callback, and
        applies every property but "parentComponent".
    */
    void applyAllProperties();

    /** Gives the widget a look-and-feel of its own when the component holds a script
        look-and-feel object (setLocalLookAndFeel), replacing the one made before; without an
        object, the one made before goes. applyAllProperties() calls it last.
    */
    void updateLocalLookAndFeel();

    /** Gives a widget that shows an automation menu the matrix items of its component's
        modulation popup target (see ScriptComponent::getModulationPopupTarget()), or none.
        applyAllProperties() calls it first.
    */
    void updateModulationPopup();

public:
    /** The listeners that serve the component's mouse-listener entries (broadcasters that
        attach to its mouse events or context menu): one per entry there was when the widget
        was made; an entry added later is served from the next build of the interface.
    */
    int getNumAdditionalMouseCallbacks() const noexcept             { return mouseCallbacks.size(); }

    /** The look-and-feel made for the component's script look-and-feel object, or null. */
    juce::LookAndFeel* getLocalLookAndFeel() const noexcept        { return localLookAndFeel.get(); }

protected:
    /** What callPopupTextFunction() gives. */
    struct PopupFunctionText
    {
        bool called = false;        ///< the function ran and returned
        bool scriptBusy = false;    ///< the script thread held the script lock: nothing ran
        juce::String text;          ///< the function's result as text
    };

    /** Calls a script function of the component that turns values into the value popup's text
        (the component is its this-object): through the script engine of the wrapper's script
        processor, under the script lock, which it only tries, never waits for. Nothing runs
        when the function is not callable or the processor has no engine.
    */
    PopupFunctionText callPopupTextFunction (const juce::var& function, const juce::var* arguments, int numArguments) const;

    /** The widget as the concrete type. */
    template <typename T>
    T* getWidgetAs() const noexcept                                 { return dynamic_cast<T*> (widget.get()); }

    /** One per mouse-listener entry of the component (broadcasters), made with the widget. */
    juce::OwnedArray<AdditionalMouseCallback> mouseCallbacks;

    std::unique_ptr<ValuePopup> currentValuePopup;
    std::shared_ptr<juce::LookAndFeel> localLookAndFeel;
    std::unique_ptr<juce::Component> widget;

private:
    void fadeWidget (bool shouldBeVisible, int milliseconds);
    void updatePseudoStateAndRepaint();
    void updateAutomationId (const juce::var& newValue);

    Holder& holder;
    std::shared_ptr<juce::CriticalSection> propertyLock;
    bool hasFocus = false;
    bool listensToKeys = false;
    bool attached = false;

    // While applyAllProperties() walks the properties: the first of x, y, width and height
    // places the widget from all four, the other three would place it the same again.
    bool applyingAllProperties = false;
    bool placedWhileApplyingAll = false;
    ValuePopupHandler valuePopupHandler { *this };
    ScriptComponent::Ptr scriptComponent;
    const int componentIndex;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ScriptCreatedComponentWrapper)
    JUCE_DECLARE_NON_COPYABLE (ScriptCreatedComponentWrapper)
};

} // namespace kobu
