#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include "core/modules/Processor.h"
#include "update/LambdaBroadcaster.h"
#include "update/ReadWriteSpinLock.h"
#include "frontend/util/UpdateDispatcher.h"
#include "scripting/api/ScriptingObject.h"
#include "scripting/api/WeakCallbackHolder.h"
#include "scripting/components/ScreenshotListener.h"
#include "scripting/components/ScriptKeyPress.h"
#include "scripting/components/TextInputDataBase.h"
#include "scripting/objects/ValueTreeUpdateWatcher.h"

#include <atomic>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kobu
{

class ProcessorWithScriptingContent;

namespace ScriptingApi
{

//==============================================================================
/**
    The interface of a script processor: the components that its script declares, the
    stored description they are built from, and the object "Content" through which scripts
    reach them.

    The components live in one list, in creation order; a component's position in it is its
    index, which is also the script processor's attribute index. Scripts make components with
    the add methods ("addKnob", "addButton", ...) while their onInit callback runs: a name that
    exists already gives the existing component back, moved to the new position, as long as it
    is of the kind asked for. After onInit, or for a name that a component of another kind
    holds, an add method returns no object and reports nothing. The kinds that are built are
    sliders ("addKnob"), buttons ("addButton"), labels ("addLabel"), combo boxes
    ("addComboBox"), images ("addImage"), slider packs ("addSliderPack") and tables
    ("addTable") and viewports ("addViewport"); the other add methods return no object.

    The stored description is a "ContentProperties" tree: one "Component" child per component
    with its "type" (the class name, "ScriptSlider" ...), "id" (the name), position and other
    properties; a "Component" nested in another describes a component inside that one. Each
    component shares its node of the tree as its own property tree. A compile or a restore
    rebuilds the components from the tree (rebuildComponentsFromPropertyTree()).

    Scripts call the content's fifty methods as native functions of the object; a method
    called on another object does nothing and returns the void value. Mistakes (a wrong moment,
    an unknown name, an unreadable argument) report nothing and change nothing, or go on as
    the method's description says.

    Threads: scripts run on the script thread (compile, callbacks) and on the audio thread (the
    event callbacks of a script MIDI processor). The component list is guarded by a spin lock
    that the audio thread may read under; property trees are guarded by the property lock
    (getPropertyLock()), which only threads that may block take. Notifications reach the
    message thread through the broadcasters and the update dispatcher (getUpdateDispatcher()),
    whose 30 ms timer runs only for a front interface.
*/
class Content : public ScriptingObject,
                public juce::DynamicObject,
                public RestorableObject,
                public ValueTreeUpdateWatcher::Listener
{
public:
    class ScriptComponent;
    class ScriptSlider;
    class ScriptButton;
    class ScriptImage;
    class ScriptComboBox;
    class ScriptLabel;
    class ScriptPanel;
    class ComplexDataScriptComponent;
    class ScriptSliderPack;
    class ScriptTable;
    class ScriptedViewport;
    class ScriptAudioWaveform;
    class ScriptDynamicContainer;
    class ScriptFloatingTile;
    class ScriptWebView;
    class ScriptMultipageDialog;

    using Ptr = juce::ReferenceCountedObjectPtr<Content>;
    using ComponentPtr = juce::ReferenceCountedObjectPtr<ScriptComponent>;

    /** The request of a modal text input, sent to the interface that shows the content. */
    using TextInputDataBase = ScriptingApi::TextInputDataBase;

    //==============================================================================
    /** An object that shows the content (the interface component): it hears when the
        components were rebuilt and answers the drag queries of scripts.
    */
    class RebuildListener
    {
    public:
        virtual ~RebuildListener()                                  { masterReference.clear(); }

        /** The components were made again; on the message thread. */
        virtual void onContentRebuilt() = 0;

        /** The drag actions of scripts: a panel starts an internal drag (the source is the
            panel, the data its drag description), the script refreshes the drag image, or asks
            for the component under the drag (written into the data). Value 1 is not sent.
        */
        enum DragAction
        {
            Start = 0,
            Repaint = 2,
            Query = 3
        };

        /** A drag action of a script (see DragAction). True when it was handled. */
        virtual bool onDragAction (int action, ScriptComponent* source, juce::var& result)
        {
            juce::ignoreUnused (action, source, result);
            return false;
        }

        /** The module tree behind the interface is being taken apart and built again (true)
            or stands again (false), as a script's builder says; on the message thread.
        */
        virtual void contentRebuildStateChanged (bool isRebuilding)  { juce::ignoreUnused (isRebuilding); }

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (RebuildListener)
    };

    //==============================================================================
    /** A guide drawn over the interface while it is edited: a horizontal line (kind 0), a
        vertical line (kind 1) or a rectangle (kind 2).
    */
    struct VisualGuide
    {
        juce::Rectangle<float> area;
        juce::uint32 colour = 0;
        int kind = 0;
    };

    /** What the content asks the interface about the desktop: the modifier keys, the mouse
        buttons, the component and the tooltip under the mouse, the main display's area. The
        interface side installs its answers (setInterfaceQueries()); without it, every answer
        is empty (false, 0, empty texts, an empty area).
    */
    class InterfaceQueries
    {
    public:
        virtual ~InterfaceQueries() = default;

        virtual bool isCtrlDown() const                                   { return false; }

        /** 1 for the left button, 2 for the right one, else 0. */
        virtual int getMouseButtonState() const                           { return 0; }

        virtual juce::String getComponentUnderMouse() const               { return {}; }
        virtual juce::String getCurrentTooltip() const                    { return {}; }
        virtual juce::Rectangle<int> getMainDisplayArea (bool totalArea) const { juce::ignoreUnused (totalArea); return {}; }
    };

    /** Installs the answers of the interface (null: the empty ones). Any thread. */
    static void setInterfaceQueries (std::shared_ptr<const InterfaceQueries> queries);
    static std::shared_ptr<const InterfaceQueries> getInterfaceQueries();

    /** A script function called for one key press (see setKeyPressCallback()). */
    struct KeyPressCallback
    {
        ScriptKeyPress key;
        juce::var callback;
    };

    //==============================================================================
    /** Links to the owner, chooses the property tree (the "Desktop" child of a script
        processor's stored interface data, an empty tree when there is none; a new
        "ContentProperties" tree for any other owner) and registers the methods. The owner may
        be null.
    */
    explicit Content (ProcessorWithScriptingContent* owner);

    /** Cancels a pending rebuild message, drops the components' script references and
        removes the components, last first.
    */
    ~Content() override;

    //==============================================================================
    /** The 21 properties that a stored interface tree holds as numbers (see
        JavascriptProcessor::sanitiseNumericProperties()).
    */
    static const juce::Array<juce::Identifier>& getNumericPropertyIds();

    //==============================================================================
    int getNumComponents() const noexcept;

    /** The component at that index, or null. The list may change on the script thread: keep
        the pointer only while no rebuild can run, or take getComponentPtr().
    */
    ScriptComponent* getComponent (int index) const;
    ComponentPtr getComponentPtr (int index) const;

    /** The first component of that name (compared exactly), or null. */
    ScriptComponent* getComponent (const juce::Identifier& name) const;
    ScriptComponent* getComponent (const juce::String& name) const         { return name.isEmpty() ? nullptr : getComponent (juce::Identifier (name)); }
    ScriptComponent* getComponent (const char* name) const                 { return getComponent (juce::String (name)); }

    /** The position of the first component of that name, -1 when none has it. */
    int getComponentIndex (const juce::Identifier& name) const;

    /** The components, in list order, taken under the list lock. */
    juce::ReferenceCountedArray<ScriptComponent> getComponentsSnapshot() const;

    /** The value of the component of that name (void when none has it), and a value for it
        set through its value setter (false when none has it). No callback runs.
    */
    juce::var getComponentValue (const juce::String& name) const;
    bool setComponentValue (const juce::String& name, const juce::var& value);

    //==============================================================================
    /** The creation routine behind the add methods, for the class T (see the class
        description): null while creation is not allowed and for a name that a component of
        another class holds (which is moved all the same).
    */
    template <typename T>
    T* addComponentOfType (const juce::Identifier& name, int x, int y);

    /** Makes a component of the class whose "type" string this is ("ScriptSlider",
        "ScriptButton", "ScriptWebView", ... every class of the add methods), without touching
        the list; null for any other type.
    */
    ComponentPtr createComponentOfType (const juce::Identifier& type, const juce::Identifier& name, int x, int y);

    /** The type strings of the component classes that can be made. */
    static bool isKnownComponentType (const juce::Identifier& type);

    /** The part of clearComponentScriptReferences() that belongs to one component class
        (a panel's data, timer and routines); nothing for the others.
    */
    static void clearScriptReferencesOfType (ScriptComponent& c);

    //==============================================================================
    /** Whether the add methods may make components (the compile opens it around onInit). */
    void setAllowedToAddComponents (bool shouldBeAllowed) noexcept  { allowedToAdd.store (shouldBeAllowed); }
    bool isAllowedToAddComponents() const noexcept                  { return allowedToAdd.load(); }

    /** Set by the script processor once onInit has run; components run no control callback
        before (and after the content was cleaned for a new compile).
    */
    void setInitialised (bool isInitialised) noexcept               { initialised.store (isInitialised); }
    bool isInitialised() const noexcept                             { return initialised.load(); }

    //==============================================================================
    /** The stored description of the interface (see the class description). */
    juce::ValueTree getPropertyTree() const                         { return propertyTree; }
    void setPropertyTree (const juce::ValueTree& newTree)           { propertyTree = newTree; }

    /** A copy of a tree that holds the description (the script processor's interface data),
        taken under the property lock, in the form in which it is stored: the node of every
        component keeps only what differs from the component's defaults (besides its type,
        name, position and size), so that the values that a component is made with come back
        from its defaults and a stored description comes back as it was stored.
    */
    juce::ValueTree createStoredCopy (const juce::ValueTree& data) const;

    /** The watcher of the property tree: the script processor removes it before onInit and
        attaches a new one, with the content as its listener, after onInit (and when a stored
        description replaces the tree). Loading a preset and the factory of the built-in
        script modules hold its notifications back while they rebuild and compile. Made and
        removed under the property lock, as the tree's changes are.
    */
    void attachUpdateWatcher();
    void removeUpdateWatcher();
    ValueTreeUpdateWatcher* getUpdateWatcher() const noexcept      { return updateWatcher.get(); }

    /** The watcher's notification: the content has nothing to follow. */
    void onTreeStructureChanged() override {}

    /** Guards the property trees of the components and the content's description. The
        components share it, so that one that a script keeps beyond its content still has it.
    */
    juce::CriticalSection& getPropertyLock() const noexcept         { return *propertyLock; }
    std::shared_ptr<juce::CriticalSection> getSharedPropertyLock() const { return propertyLock; }

    /** Removes every component and makes them again from the description, keeping their
        values: the values are exported, the script references dropped, the components removed
        last first and made by createComponentsFromValueTree(), the values restored; then the
        rebuild listeners hear of it (at once on the message thread, else asynchronously) and
        the module's attribute count follows. A call from inside a rebuild does nothing.
        Returns the number of components.
    */
    int rebuildComponentsFromPropertyTree();

    /** Walks the tree depth first and makes one component for every "Component" node of a
        known "type", with every property of the node ("parentComponent" defaults to the "id"
        of the node's parent), appended to the list. A node of an unknown type makes nothing;
        its children are still visited. A node that a stored "parentComponent" moved below a
        node the walk reaches later makes its component once.
    */
    void createComponentsFromValueTree (const juce::ValueTree& tree);

    /** While the walk of the content's own tree makes the component of a node whose "id" no
        other node has, that node for the component of that name (so that the component need
        not search the tree for it); an invalid tree otherwise.
    */
    juce::ValueTree getNodeBeingMade (const juce::Identifier& componentName) const;

    /** Removes every component, last first. */
    void removeAllComponents();

    //==============================================================================
    /** The "Content" tree: one child per component whose "saveInPreset" is set (its
        exportAsValueTree()), in list order.
    */
    juce::ValueTree exportAsValueTree() const override;

    /** Restores the components whose "saveInPreset" is set from the children of that "id":
        a child with a non-empty "type" gives the component its value, a component without a
        child returns to its default value. No callback runs.
    */
    void restoreFromValueTree (const juce::ValueTree& contentTree) override;

    /** What presets, host states and compiles use: restoreFromValueTree(), then each value
        routed through the processor as if the control had been moved (see the .cpp).
    */
    void restoreControlValuesFromTree (const juce::ValueTree& contentTree);

    /** Cuts every link from the components to script functions (the content stops sending
        control callbacks until it is initialised again): pending callback sends are
        cancelled, control callbacks, script-set property lists and local look-and-feels
        dropped; a panel's data object is emptied, its timer stopped and its routines removed.
    */
    void clearComponentScriptReferences();

    //==============================================================================
    /** Width and height of the interface (600 and 50 until a script sets them). */
    int getContentWidth() const noexcept                            { return width.load(); }
    int getContentHeight() const noexcept                           { return height.load(); }

    void setWidth (int newWidth);
    void setHeight (int newHeight);

    /** Sets the size, tells the size broadcaster, marks the owner as the front interface and
        starts the update dispatcher's timer.
    */
    void makeFrontInterface (int newWidth, int newHeight);

    /** 1024 x 768 without telling the size broadcaster, and the rest as makeFrontInterface(). */
    void makeFullScreenInterface();

    LambdaBroadcaster<int, int>& getInterfaceSizeBroadcaster() noexcept { return interfaceSizeBroadcaster; }
    LambdaBroadcaster<TextInputDataBase::Ptr>& getTextInputBroadcaster() noexcept { return textInputBroadcaster; }

    /** The dispatcher that runs the components' deferred updates on the message thread. */
    UpdateDispatcher* getUpdateDispatcher() noexcept                { return updateDispatcher.get(); }

    //==============================================================================
    const juce::String& getContentName() const noexcept             { return name; }
    const juce::String& getContentTooltip() const noexcept          { return tooltip; }
    juce::var getValuePopupData() const                             { return valuePopupData; }

    /** Adds a panel to the panels shown as popups (in the order of showing; a panel shown
        twice is listed twice). With closeOtherPopups the list is emptied first, and the
        panels that it held besides this one are returned, for the caller to close.
    */
    juce::Array<juce::var> addPopupPanel (const juce::var& panel, bool closeOtherPopups);

    /** The panels shown as popups (counted references, in the order of showing). */
    juce::Array<juce::var> getPopupPanels() const;
    bool usesHighResolutionForPanels() const noexcept               { return highResolutionPanels; }

    const juce::Array<VisualGuide>& getVisualGuides() const noexcept { return visualGuides; }
    const juce::Array<KeyPressCallback>& getKeyPressCallbacks() const noexcept { return keyPressCallbacks; }

    /** The compile clears both before onInit runs. */
    void clearVisualGuidesAndKeyPressCallbacks();

    /** The callback that setSuspendTimerCallback() stored (empty when none). */
    WeakCallbackHolder& getSuspendTimerCallback() noexcept          { return suspendTimerCallback; }

    //==============================================================================
    void addRebuildListener (RebuildListener* l);
    void removeRebuildListener (RebuildListener* l);
    int getNumRebuildListeners() const noexcept                     { return rebuildListeners.size(); }

    /** Offers the drag action to the rebuild listeners in order until one handles it; true
        when one did.
    */
    bool sendDragAction (int action, ScriptComponent* source, juce::var& data);

    /** Tells every rebuild listener whether the module tree is being rebuilt; on the message
        thread.
    */
    void sendRebuildStateChange (bool isRebuilding);

    /** The interface components that show the content and the shaders it made: each takes
        part in a screenshot and hears about the visual guides. The content holds them weakly;
        any thread may add or remove one.
    */
    void addScreenshotListener (ScreenshotListener* l);
    void removeScreenshotListener (ScreenshotListener* l);

    /** The processor as its module, or null. */
    Processor* getOwnerModule() const noexcept                      { return getOwnerProcessor(); }

    /** Calls the function once on the message thread after the delay (with the holder's
        this-object when given).
    */
    void callAfterDelay (int milliseconds, const juce::var& function, const juce::var& thisObject);

private:
    class AsyncRebuildMessageBroadcaster;

    template <typename T>
    T* addComponentFromScript (const juce::var::NativeFunctionArgs& args, bool positionAlwaysGiven);

    void registerMethods();
    void applySavedComponentValue (ScriptComponent& c);
    void updateNumAttributes();
    void sendRebuildMessage();
    void deliverRebuildMessage();
    void createComponentsFromNode (const juce::ValueTree& node, juce::Array<juce::ValueTree>& visited);
    void appendComponent (ScriptComponent* c);

    /** "createScreenshot" (area, folder, name): with screenshot listeners and a File object as
        the folder (made when it is missing), every listener begins, then is waited for, then
        writes the area (a component's global bounds, or a rectangle) as the PNG picture
        "name" (its extension made "png") of that folder. A name that leaves the folder is a
        script error and writes nothing.
    */
    void createScreenshot (const juce::var& area, const juce::var& directory, const juce::var& fileName);
    void addVisualGuide (const juce::var& data, const juce::var& colour);
    void showModalTextInput (const juce::var& properties, const juce::var& callback);
    void setKeyPressCallback (const juce::var& key, const juce::var& callback);
    void storeAllControlsAsPreset (const juce::String& fileName);
    void restoreAllControlsFromPreset (const juce::String& fileName);

    //==============================================================================
    LambdaBroadcaster<TextInputDataBase::Ptr> textInputBroadcaster;
    LambdaBroadcaster<int, int> interfaceSizeBroadcaster;
    juce::Array<VisualGuide> visualGuides;
    WeakCallbackHolder suspendTimerCallback;
    /** A copy of the screenshot listeners: one may go while it is asked. */
    juce::Array<juce::WeakReference<ScreenshotListener>> getScreenshotListeners() const;

    juce::Array<KeyPressCallback> keyPressCallbacks;
    bool rebuilding = false;
    juce::ValueTree nodeBeingMade;                  // the walk of the own tree makes its component
    std::atomic<juce::Thread::ThreadID> walkingThread { nullptr };   // the thread of that walk
    std::unordered_set<juce::String> idsStoredOnce; // ids of the own tree that one node has
    juce::Array<juce::WeakReference<ScreenshotListener>> screenshotListeners;
    mutable juce::CriticalSection screenshotListenerLock;
    std::unique_ptr<UpdateDispatcher> updateDispatcher;
    std::atomic<bool> initialised { false };
    juce::Array<juce::WeakReference<RebuildListener>> rebuildListeners;
    juce::var valuePopupData;
    juce::Array<juce::var> popupPanels;
    mutable juce::CriticalSection popupLock;
    bool highResolutionPanels = false;
    juce::ValueTree propertyTree;
    std::unique_ptr<ValueTreeUpdateWatcher> updateWatcher;
    std::atomic<bool> allowedToAdd { true };
    std::atomic<int> width { 600 }, height { 50 };

    mutable ReadWriteSpinLock componentLock;
    juce::ReferenceCountedArray<ScriptComponent> components;
    const std::shared_ptr<juce::CriticalSection> propertyLock = std::make_shared<juce::CriticalSection>();

    juce::String name, tooltip;
    std::unique_ptr<AsyncRebuildMessageBroadcaster> rebuildBroadcaster;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Content)
    JUCE_DECLARE_NON_COPYABLE (Content)
};

} // namespace ScriptingApi
} // namespace kobu
