/*
 * Turns mouse, touch and file-drag events on a component into objects with named properties and
 * passes them to its listeners. The callback level decides which events are sent and which
 * properties they carry, each level adding to the one before. A press may instead open the learn
 * menu, the item menu or the tile popup, and the chosen menu item comes back to the same listeners
 * as a result object. The component can also be dragged, with the constrainer keeping it inside an
 * area and reporting its bounds.
 */
#include "ui/widgets/MouseCallbackComponent.h"

#include "ui/laf/GlobalLookAndFeelProvider.h"
#include "ui/laf/PopupMenuAtComponent.h"
#include "ui/widgets/ModifierBits.h"
#include "ui/widgets/SubmenuComboBox.h"

#include <iterator>

namespace kobu
{

//==============================================================================
void MouseCallbackComponent::RectangleConstrainer::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>&,
                                                               const juce::Rectangle<int>&, bool, bool, bool, bool)
{
    // An area without width or height means no limits.
    if (draggingArea.getWidth() > 0 && draggingArea.getHeight() > 0)
    {
        if (bounds.getX() < draggingArea.getX())
            bounds.setX (draggingArea.getX());

        if (bounds.getY() < draggingArea.getY())
            bounds.setY (draggingArea.getY());

        // Tested after the top edge, so the bottom wins when the component is too tall: in an area
        // from 0 to 100, a height of 150 ends at y = -50. The right edge wins over the left in the
        // same way.
        if (bounds.getBottom() > draggingArea.getBottom())
            bounds.setY (draggingArea.getBottom() - bounds.getHeight());

        if (bounds.getRight() > draggingArea.getRight())
            bounds.setX (draggingArea.getRight() - bounds.getWidth());
    }

    // Listeners hear the corrected bounds, also when nothing was limited. They are held weakly, so
    // a deleted one is skipped.
    for (auto& l : listeners)
        if (auto* listener = l.get())
            listener->boundsChanged (bounds);
}

void MouseCallbackComponent::RectangleConstrainer::addListener (Listener* l)
{
    for (auto& existing : listeners)
        if (existing.get() == l)
            return;

    listeners.add (l);
}

//==============================================================================
MouseCallbackComponent::MouseCallbackComponent()
{
    // One object per action, filled again for each event of that action. A listener that keeps the
    // object sees its values change with the next such event.
    for (auto& o : eventObjects)
        o = juce::var (new juce::DynamicObject());

    // Added as a child without being made visible.
    addChildComponent (getNumberTag());
}

MouseCallbackComponent::~MouseCallbackComponent()
{
    abortTouch();

    const juce::ScopedLock sl (listenerLock);
    listeners.clear();
}

juce::StringArray MouseCallbackComponent::getCallbackLevelNames (bool dropLevels)
{
    // The position in the list is the level: for file drops, 1 sends drops, 2 adds enter and exit,
    // 3 adds moves, as in sendFileEvent().
    if (dropLevels)
        return { "No Callbacks", "Drop Only", "Drop & Hover", "All Callbacks" };

    return { "No Callbacks", "Context Menu", "Clicks Only", "Clicks & Hover", "Clicks, Hover & Dragging", "All Callbacks" };
}

juce::Identifier MouseCallbackComponent::getCallbackLevelName (int level)
{
    static const juce::Identifier names[] = { "NoCallbacks", "PopupMenuOnly", "ClicksOnly", "ClicksAndEnter", "Drag", "AllCallbacks" };
    // An unknown level gives a null identifier instead of reading past the table.
    return juce::isPositiveAndBelow (level, (int) std::size (names)) ? names[level] : juce::Identifier();
}

juce::Identifier MouseCallbackComponent::getActionName (int action)
{
    static const juce::Identifier names[] = { "Moved", "Dragged", "Clicked", "DoubleClicked", "MouseUp" };
    return juce::isPositiveAndBelow (action, (int) std::size (names)) ? names[action] : juce::Identifier();
}

juce::StringArray MouseCallbackComponent::getCallbackPropertyNames()
{
    // The names scripts may meet in a mouse event or a menu result; "result" and "itemText" are
    // set by sendMenuResult(), the others by fillMouseEventObject() except for "rightClick", which
    // both set.
    return { "mouseDownX", "mouseDownY", "x", "y", "clicked", "doubleClick", "rightClick", "mouseUp", "drag",
             "isDragOnly", "dragX", "dragY", "insideDrag", "hover", "result", "itemText", "shiftDown", "cmdDown",
             "altDown", "ctrlDown" };
}

void MouseCallbackComponent::addMouseCallbackListener (Listener* l)
{
    const juce::ScopedLock sl (listenerLock);

    // Adding a listener twice has no effect, so each gets an event once.
    for (auto& existing : listeners)
        if (existing.get() == l)
            return;

    listeners.add (l);
}

void MouseCallbackComponent::removeCallbackListener (Listener* l)
{
    const juce::ScopedLock sl (listenerLock);

    // Counts down because removing an entry shifts those after it.
    for (int i = listeners.size(); --i >= 0;)
        if (listeners.getReference (i).get() == l)
            listeners.remove (i);
}

void MouseCallbackComponent::setPopupData (const juce::var& layoutData)
{
    // The data and the area are set together, so each of these three setters passes the current
    // value of the part it leaves alone.
    tilePopup.setPopupData (layoutData, tilePopup.getPopupArea());
}

void MouseCallbackComponent::setPopupPosition (juce::Point<int> position)
{
    tilePopup.setPopupData (tilePopup.getPopupData(), tilePopup.getPopupArea().withPosition (position));
}

void MouseCallbackComponent::setPopupSize (int width, int height)
{
    tilePopup.setPopupData (tilePopup.getPopupData(), tilePopup.getPopupArea().withSize (width, height));
}

//==============================================================================
void MouseCallbackComponent::fillMouseEventObject (juce::var& eventObject, juce::Component& c, const juce::MouseEvent& e,
                                                   int level, Action action, EnterState state)
{
    // Accepts any variable: one that holds no object yet gets a new one.
    if (eventObject.getDynamicObject() == nullptr)
        eventObject = juce::var (new juce::DynamicObject());

    auto* o = eventObject.getDynamicObject();
    const bool right = e.mods.isRightButtonDown();

    if (level >= ClicksOnly)
    {
        o->setProperty ("clicked", action == Clicked);
        o->setProperty ("doubleClick", action == DoubleClicked);
        // False for plain moves, enter and exit, even with the right button held.
        o->setProperty ("rightClick", right && (action == Dragged || action == Clicked || action == DoubleClicked || action == MouseUp));
        o->setProperty ("mouseUp", action == MouseUp);
        o->setProperty ("mouseDownX", juce::roundToInt (e.mouseDownPosition.x));
        o->setProperty ("mouseDownY", juce::roundToInt (e.mouseDownPosition.y));
        o->setProperty ("x", e.getPosition().x);
        o->setProperty ("y", e.getPosition().y);
        o->setProperty ("shiftDown", e.mods.isShiftDown());
        o->setProperty ("cmdDown", ModifierBits::isCmdDown (e.mods));
        o->setProperty ("altDown", e.mods.isAltDown());
        o->setProperty ("ctrlDown", e.mods.isCtrlDown());
    }

    // Only an exit clears it; clicks, drags and releases count as hovering.
    if (level >= ClicksAndEnter)
        o->setProperty ("hover", state != EnterState::Exited);

    if (level >= Drag)
    {
        // A scaled interface puts positions between pixels: scripts get whole pixels, the
        // distance rounded and the position cut to its pixel for the inside test.
        const auto distanceX = juce::roundToInt (e.position.x - e.mouseDownPosition.x);
        const auto distanceY = juce::roundToInt (e.position.y - e.mouseDownPosition.y);
        const juce::Point<int> pixel ((int) e.position.x, (int) e.position.y);

        o->setProperty ("insideDrag", c.getLocalBounds().contains (pixel) ? 1 : 0);
        o->setProperty ("drag", action == Dragged);
        // Tells whether the rounded distance is non-zero: from 10.4 to 12.1 is 1.7, so dragX is 2
        // and this is true; from 10.4 to 10.7 dragX is 0 and, without vertical movement, this is
        // false.
        o->setProperty ("isDragOnly", distanceX != 0 || distanceY != 0);
        o->setProperty ("dragX", distanceX);
        o->setProperty ("dragY", distanceY);
    }
}

void MouseCallbackComponent::sendMouseEvent (const juce::MouseEvent& e, Action action, EnterState state)
{
    if (callbackLevel == NoCallbacks)
        return;

    fillMouseEventObject (eventObjects[action], *this, e, callbackLevel, action, state);
    sendToListeners (eventObjects[action]);
    repaint();
}

void MouseCallbackComponent::sendToListeners (const juce::var& eventObject)
{
    // Re-entrant: a listener may add or remove listeners while it is called.
    const juce::ScopedLock sl (listenerLock);

    // The size is read again on each pass because the list may change during a call.
    for (int i = 0; i < listeners.size(); ++i)
        if (auto* l = listeners.getReference (i).get())
            l->mouseCallback (eventObject);
}

//==============================================================================
juce::PopupMenu MouseCallbackComponent::createItemMenu (juce::Array<int>* idsOfTexts) const
{
    // A component bound to a module draws its menu as the instance draws its menus; an unbound
    // one with its own look.
    auto* self = const_cast<MouseCallbackComponent*> (this);
    auto* mc = getMainController();
    auto& look = mc != nullptr ? GlobalLookAndFeelProvider::getFor (mc) : self->getLookAndFeel();

    // idsOfTexts receives the menu id of each text, which getTextOfMenuId() needs to find the text
    // again.
    return SubmenuComboBox::createPopupMenuFromItems (popupMenuItems, { selectedPopupIndex }, &look, idsOfTexts);
}

juce::String MouseCallbackComponent::getTextOfMenuId (const juce::StringArray& texts, const juce::Array<int>& idsOfTexts, int id)
{
    // The menu numbers only its items, so an id is not a place in the list of texts.
    const auto index = id > 0 ? idsOfTexts.indexOf (id) : -1;
    return juce::isPositiveAndBelow (index, texts.size()) ? texts[index] : juce::String();
}

// For a caller that has just an id: builds the menu again from the current items to learn which
// text the id belongs to. The menu itself is dropped, so no look is needed.
void MouseCallbackComponent::sendMenuResult (int chosenId, bool wasRightClick)
{
    juce::Array<int> ids;
    SubmenuComboBox::createPopupMenuFromItems (popupMenuItems, { selectedPopupIndex }, nullptr, &ids);
    sendMenuResult (chosenId, wasRightClick, getTextOfMenuId (popupMenuItems, ids, chosenId));
}

void MouseCallbackComponent::sendMenuResult (int chosenId, bool wasRightClick, const juce::String& itemText)
{
    // A new object, not one of the reused event objects, so it carries these three properties and
    // nothing from a mouse event.
    auto* o = new juce::DynamicObject();
    o->setProperty ("rightClick", wasRightClick);
    o->setProperty ("result", chosenId);
    o->setProperty ("itemText", itemText);
    sendToListeners (juce::var (o));
}

void MouseCallbackComponent::showItemMenu (const juce::MouseEvent& e)
{
    // The menu answers later, when the component may be gone; the result is then dropped. The
    // button state is captured now for the same reason, as the event does not last that long.
    juce::Component::SafePointer<MouseCallbackComponent> safe (this);
    const bool right = e.mods.isRightButtonDown();
    juce::Array<int> ids;
    auto menu = createItemMenu (&ids);

    // The text is the one of the menu that was shown, also when the items change while it is open.
    showPopupMenuAtComponent (menu, this, popupMenuAlign, [safe, right, texts = popupMenuItems, ids] (int result)
    {
        if (auto* c = safe.getComponent())
            c->sendMenuResult (result, right, getTextOfMenuId (texts, ids, result));
    });
}

//==============================================================================
void MouseCallbackComponent::mouseMove (const juce::MouseEvent& e)
{
    // Plain moves need the highest level, while enter and exit below are sent from ClicksAndEnter
    // on. All three use the Moved action; the enter state tells an exit apart.
    if (callbackLevel >= AllCallbacks)
        sendMouseEvent (e, Moved, EnterState::Nothing);
}

void MouseCallbackComponent::mouseEnter (const juce::MouseEvent& e)
{
    if (callbackLevel >= ClicksAndEnter)
        sendMouseEvent (e, Moved, EnterState::Entered);
}

void MouseCallbackComponent::mouseExit (const juce::MouseEvent& e)
{
    if (callbackLevel >= ClicksAndEnter)
        sendMouseEvent (e, Moved, EnterState::Exited);
}

void MouseCallbackComponent::mouseDown (const juce::MouseEvent& e)
{
    // The learn menu comes first: the press then starts no drag and sends no event.
    if (learnMenuEnabled && e.mods.isRightButtonDown())
    {
        showAutomationPopup();
        return;
    }

    if (holdIsRightClick)
        startTouch (e.getPosition());

    // Comes before the level test, so a component without callbacks can still be dragged.
    if (allowDragging)
    {
        // Lifted above its siblings while it is dragged, and put back afterwards only when
        // the drag lifted it: a component that is always on top stays so.
        dragger.startDraggingComponent (this, e);
        liftedForDrag = ! isAlwaysOnTop();
        setAlwaysOnTop (true);
    }

    if (callbackLevel == NoCallbacks)
        return;

    // The menu opens when the button matches popupOnRightClick: the right one if it is set, any
    // other if not. It replaces the click event and the tile popup, and listeners hear of the
    // press through the menu's result.
    if (! popupMenuItems.isEmpty() && e.mods.isRightButtonDown() == popupOnRightClick)
    {
        showItemMenu (e);
        return;
    }

    juce::Component::SafePointer<MouseCallbackComponent> safeThis (this);

    // Tested again because a level below ClicksOnly gets this far for the item menu and the tile
    // popup, but sends no clicks.
    if (callbackLevel >= ClicksOnly)
        sendMouseEvent (e, Clicked, EnterState::Nothing);

    // A listener may have removed the component meanwhile.
    if (safeThis != nullptr && tilePopup.hasPopupData())
        tilePopup.toggle (*this, getMainController());
}

void MouseCallbackComponent::mouseDrag (const juce::MouseEvent& e)
{
    setDragDistance ((float) e.getDistanceFromDragStart());

    if (allowDragging)
        dragger.dragComponent (this, e, &constrainer);

    // Every move of a pressed mouse is a drag for the script, however short: a script that
    // follows the pointer needs the first pixels too, and "isDragOnly" tells it whether the
    // pointer has left the press point.
    if (callbackLevel >= Drag)
        sendMouseEvent (e, Dragged, EnterState::Nothing);
}

void MouseCallbackComponent::mouseUp (const juce::MouseEvent& e)
{
    abortTouch();

    // Uses the flag from mouseDown(), so a component that was on top before the drag keeps its
    // place.
    if (allowDragging && liftedForDrag)
        setAlwaysOnTop (false);

    liftedForDrag = false;

    if (callbackLevel >= ClicksOnly)
        sendMouseEvent (e, MouseUp, EnterState::Nothing);
}

void MouseCallbackComponent::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (callbackLevel >= ClicksOnly)
        sendMouseEvent (e, DoubleClicked, EnterState::Nothing);
}

// Treats a long touch as a right click, in the same order as mouseDown(): learn menu, then item
// menu, then click event.
void MouseCallbackComponent::touchAndHold (juce::Point<int> downPosition)
{
    if (learnMenuEnabled)
    {
        showAutomationPopup();
        return;
    }

    if (callbackLevel == NoCallbacks)
        return;

    // Used as both the current and the press position, so the made-up event has a drag distance of
    // 0.
    const auto position = downPosition.toFloat();
    const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), position,
                              juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier),
                              juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                              juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                              juce::MouseInputSource::defaultTiltY, this, this, juce::Time::getCurrentTime(),
                              position, juce::Time::getCurrentTime(), 1, false);

    // The item menu opens only if it belongs to the right button; otherwise the touch is sent as a
    // right click.
    if (! popupMenuItems.isEmpty() && popupOnRightClick)
        showItemMenu (e);
    else if (callbackLevel >= ClicksOnly)
        sendMouseEvent (e, Clicked, EnterState::Nothing);
}

//==============================================================================
bool MouseCallbackComponent::isInterestedInFileDrag (const juce::StringArray& files)
{
    // Without a level, patterns or files the drag is refused.
    if (fileDropLevel == 0 || fileDropPatterns.isEmpty() || files.isEmpty())
        return false;

    for (const auto& path : files)
    {
        bool matches = false;

        for (const auto& pattern : fileDropPatterns)
        {
            // The absolute path test comes first because juce::File expects an absolute path, and
            // dragged text need not be one.
            if (pattern == "{FOLDER}" && juce::File::isAbsolutePath (path) && juce::File (path).isDirectory())
                matches = true;

            // The second argument makes the match ignore case, so "*.wav" also takes "KICK.WAV".
            if (path.matchesWildcard (pattern, true))
                matches = true;
        }

        // One file that fits no pattern refuses the whole drag; different files may fit different
        // patterns.
        if (! matches)
            return false;
    }

    return true;
}

void MouseCallbackComponent::sendFileEvent (FileEvent kind, const juce::StringArray& files, juce::Point<int> position)
{
    // The lowest level at which each kind is sent, indexed by FileEvent, so the order must follow
    // that enum.
    static constexpr int minimumLevels[] = { 3, 2, 2, 1 };   // move, enter, exit, drop

    if (fileDropLevel < minimumLevels[(int) kind])
        return;

    auto* o = new juce::DynamicObject();
    // An exit has no position, so it reports 0, 0 and hover false.
    o->setProperty ("x", kind == FileEvent::Exit ? 0 : position.x);
    o->setProperty ("y", kind == FileEvent::Exit ? 0 : position.y);
    o->setProperty ("hover", kind != FileEvent::Exit);
    o->setProperty ("drop", kind == FileEvent::Drop);

    // A single file is given as a string, several as an array of strings; scripts have to handle
    // both forms.
    if (files.size() == 1)
    {
        o->setProperty ("fileName", files[0]);
    }
    else
    {
        juce::Array<juce::var> paths;

        for (const auto& f : files)
            paths.add (f);

        o->setProperty ("fileName", paths);
    }

    // The variable holds a reference to the object, which keeps it alive through the calls and
    // frees it afterwards unless a listener kept it.
    const juce::var eventObject (o);
    const juce::ScopedLock sl (listenerLock);

    for (int i = 0; i < listeners.size(); ++i)
        if (auto* l = listeners.getReference (i).get())
            l->fileDropCallback (eventObject);
}

void MouseCallbackComponent::fileDragEnter (const juce::StringArray& files, int x, int y) { sendFileEvent (FileEvent::Enter, files, { x, y }); }
void MouseCallbackComponent::fileDragMove (const juce::StringArray& files, int x, int y)  { sendFileEvent (FileEvent::Move, files, { x, y }); }
void MouseCallbackComponent::fileDragExit (const juce::StringArray& files)                { sendFileEvent (FileEvent::Exit, files, {}); }
void MouseCallbackComponent::filesDropped (const juce::StringArray& files, int x, int y)  { sendFileEvent (FileEvent::Drop, files, { x, y }); }

} // namespace kobu
