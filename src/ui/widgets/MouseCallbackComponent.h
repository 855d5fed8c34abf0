#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "update/ui/DummyProfiledComponent.h"
#include "ui/widgets/MacroControlledObject.h"
#include "ui/widgets/TilePopupToggle.h"
#include "ui/widgets/TouchAndHoldComponent.h"

namespace kobu
{

/**
    The component behind script panels and script images: it turns mouse, hover, drag and
    file-drop activity into event objects (juce::DynamicObject) and hands them to its
    listeners, which call the script's callbacks.

    How much it reports is chosen by the callback level: NoCallbacks reports nothing,
    PopupMenuOnly only the choice of its own menu, ClicksOnly adds presses, double clicks and
    releases, ClicksAndEnter adds entering and leaving, Drag adds drags and AllCallbacks moves.
    Files dropped on it are reported by the file-drop level when they match its patterns
    ("{FOLDER}" for folders, else wildcards against the whole path).

    It can be dragged around inside a dragging area (RectangleConstrainer), and show a menu of
    strings in the markup of SubmenuComboBox. With popup data (setPopupData(), a floating-tile
    layout) a press also opens that layout in a popup of the root tile, and the next press
    closes it (see TilePopupToggle). As a MacroControlledObject it may be bound to a
    module attribute; it then repaints when the attribute changes.
*/
class MouseCallbackComponent : public juce::Component,
                               public MacroControlledObject,
                               public TouchAndHoldComponent,
                               public dummy::DummyProfiledComponent,
                               public juce::FileDragAndDropTarget
{
public:
    enum CallbackLevel
    {
        NoCallbacks = 0,
        PopupMenuOnly,
        ClicksOnly,
        ClicksAndEnter,
        Drag,
        AllCallbacks
    };

    enum Action
    {
        Moved = 0,
        Dragged,
        Clicked,
        DoubleClicked,
        MouseUp,
        numActions
    };

    enum class EnterState
    {
        Nothing = 0,
        Entered,
        Exited
    };

    /** Receives the event objects, on the message thread. */
    class Listener
    {
    public:
        virtual ~Listener()                                     { masterReference.clear(); }

        virtual void mouseCallback (const juce::var& eventObject) = 0;
        virtual void fileDropCallback (const juce::var& eventObject) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    //==============================================================================
    /** Keeps a dragged component inside its dragging area (when the area is not empty) and
        tells its listeners the bounds it ends up with.
    */
    class RectangleConstrainer : public juce::ComponentBoundsConstrainer
    {
    public:
        class Listener
        {
        public:
            virtual ~Listener()                                 { masterReference.clear(); }
            virtual void boundsChanged (const juce::Rectangle<int>& newBounds) = 0;

        private:
            JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
        };

        void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                          const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                          bool isStretchingBottom, bool isStretchingRight) override;

        void setDraggingArea (juce::Rectangle<int> area) noexcept { draggingArea = area; }
        void addListener (Listener* l);

    private:
        juce::Rectangle<int> draggingArea;
        juce::Array<juce::WeakReference<Listener>> listeners;
    };

    //==============================================================================
    MouseCallbackComponent();
    ~MouseCallbackComponent() override;

    /** The display names of the callback levels, or of the file-drop levels. */
    static juce::StringArray getCallbackLevelNames (bool dropLevels = false);

    /** The identifier of a callback level ("NoCallbacks" ... "AllCallbacks"); empty for a
        number that is no level.
    */
    static juce::Identifier getCallbackLevelName (int level);

    /** The identifier of an action ("Moved", "Dragged", "Clicked", "DoubleClicked",
        "MouseUp"); empty for any other number.
    */
    static juce::Identifier getActionName (int action);

    /** The names of the properties an event object can carry. */
    static juce::StringArray getCallbackPropertyNames();

    /** Fills the event object (made a juce::DynamicObject when it is none) with what the
        level reports of the event.
    */
    static void fillMouseEventObject (juce::var& eventObject, juce::Component& c, const juce::MouseEvent& e,
                                      int level, Action action, EnterState state);

    void addMouseCallbackListener (Listener* l);
    void removeCallbackListener (Listener* l);

    void setCallbackLevel (int newLevel) noexcept               { callbackLevel = newLevel; }
    int getCallbackLevel() const noexcept                       { return callbackLevel; }
    void setFileDropLevel (int newLevel) noexcept               { fileDropLevel = newLevel; }
    void setFileDropPatterns (const juce::StringArray& p)       { fileDropPatterns = p; }

    /** The texts of the item menu (ids from 1 in this order, "::" paths make sub-menus). */
    void setMenuEntries (const juce::StringArray& items)        { popupMenuItems = items; }
    const juce::StringArray& getMenuEntries() const noexcept    { return popupMenuItems; }

    /** The ticked item of the menu, as a zero-based position. */
    void setActiveMenuItem (int zeroBasedIndex) noexcept        { selectedPopupIndex = zeroBasedIndex; }

    /** Whether the right button (true) or any other button (false) opens the menu. */
    void setMenuOnRightClick (bool shouldUse) noexcept          { popupOnRightClick = shouldUse; }
    bool isMenuOnRightClick() const noexcept                    { return popupOnRightClick; }

    void setAlignMenuToComponent (bool shouldAlign) noexcept    { popupMenuAlign = shouldAlign; }
    void setDraggable (bool shouldBeDraggable) noexcept         { allowDragging = shouldBeDraggable; }

    /** The rectangle (in the parent's coordinates) that a drag keeps the component inside;
        an empty one does not limit it.
    */
    void setDragArea (juce::Rectangle<int> area)                { constrainer.setDraggingArea (area); }

    /** Whether a right click shows the automation popup instead of reporting the click. */
    void setAutomationPopupOnRightClick (bool shouldShow) noexcept { learnMenuEnabled = shouldShow; }

    /** Whether a press held still acts as a right click (on by default). */
    void setHoldIsRightClick (bool shouldHold) noexcept         { holdIsRightClick = shouldHold; if (! shouldHold) abortTouch(); }
    bool isHoldRightClick() const noexcept                      { return holdIsRightClick; }

    void setRange (juce::NormalisableRange<double> r)           { range = r; }

    RectangleConstrainer& getConstrainer() noexcept             { return constrainer; }

    /** A floating-tile layout (a JSON object) that a press opens in a popup of the popup
        size, pointing at the popup position relative to the component; the next press closes
        it. Anything but an object opens nothing.
    */
    void setPopupData (const juce::var& layoutData);
    void setPopupPosition (juce::Point<int> position);
    void setPopupSize (int width, int height);

    /** The popup of the popup data, while it is open. */
    juce::Component* getOpenPopup() const noexcept              { return tilePopup.getOpenPopup(); }

    /** The menu of the item texts, the active item ticked. With idsOfTexts, it also gets the
        id that each text was given, at the text's index (0 for a header, a separator or a
        text without an item of its own).
    */
    juce::PopupMenu createItemMenu (juce::Array<int>* idsOfTexts = nullptr) const;

    /** Reports the chosen menu item ("rightClick", "result", "itemText"); 0 is a dismissed
        menu, reported too. The text is the entry of the item texts that made the item with
        that id (headers and separators take no id, and a sub-menu gathers its items).
    */
    void sendMenuResult (int chosenId, bool wasRightClick);

    //==============================================================================
    void updateValue (juce::NotificationType) override          { repaint(); }
    juce::NormalisableRange<double> getRange() const override   { return range; }
    ValueToTextConverter getValueToTextConverter() const override { return {}; }

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void touchAndHold (juce::Point<int> downPosition) override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

private:
    enum class FileEvent { Move, Enter, Exit, Drop };

    void sendMouseEvent (const juce::MouseEvent& e, Action action, EnterState state);
    void sendFileEvent (FileEvent kind, const juce::StringArray& files, juce::Point<int> position);
    void sendToListeners (const juce::var& eventObject);
    void sendMenuResult (int chosenId, bool wasRightClick, const juce::String& itemText);

    /** The item text that was given this id in a menu made of these texts with these ids. */
    static juce::String getTextOfMenuId (const juce::StringArray& texts, const juce::Array<int>& idsOfTexts, int id);
    void showItemMenu (const juce::MouseEvent& e);

    juce::var eventObjects[numActions];
    int fileDropLevel = 0;
    juce::StringArray fileDropPatterns;
    juce::NormalisableRange<double> range { 0.0, 1.0 };
    bool learnMenuEnabled = false;
    bool holdIsRightClick = true;
    int callbackLevel = NoCallbacks;
    juce::StringArray popupMenuItems;
    bool popupOnRightClick = true;
    bool popupMenuAlign = false;
    bool allowDragging = false;
    bool liftedForDrag = false;     ///< the press of a drag made it always-on-top
    int selectedPopupIndex = 0;
    RectangleConstrainer constrainer;
    juce::ComponentDragger dragger;
    TilePopupToggle tilePopup;

    juce::CriticalSection listenerLock;
    juce::Array<juce::WeakReference<Listener>> listeners;

    JUCE_DECLARE_NON_COPYABLE (MouseCallbackComponent)
};

} // namespace kobu
