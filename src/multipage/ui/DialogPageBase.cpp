/*
 * Ties one element of a dialog page to its description, infoObject, and to the property of
 * stateObject that its id names. The constructor applies class and style and makes the help
 * button; init() repeats the styling and writes the initial value. Values go out through
 * writeState() as undoable actions and are read back under the state lock. A value change either
 * calls a bound callback or runs a script with the listeners, under the engine's lock. Failed
 * checks and scripts mark the element as the dialog's error page, and a script's message appears
 * in the popup that also shows help.
 */
#include "multipage/ui/DialogPageBase.h"

#include "multipage/UndoableVarAction.h"
#include "multipage/ui/DialogModalHelp.h"
#include "multipage/ui/DialogModalPopup.h"
#include "multipage/ui/Element.h"
#include "ui/widgets/TopLevelWindowWithOptionalOpenGL.h"
#include "ui/css/CSSRootComponent.h"
#include "ui/css/ComponentSelectors.h"

namespace kobu::multipage
{

namespace pageBaseHelpers
{
    /** The 32-bit text hash of the class and style texts: h = h * 31 + code point. */
    int hashText (const juce::String& text)
    {
        // Unsigned, so that long texts wrap around instead of overflowing a signed number. "ab"
        // gives 97 * 31 + 98 = 3105; an empty text gives 0, which updateStyleSheetInfo() takes as
        // nothing applied.
        juce::uint32 h = 0;

        for (auto t = text.getCharPointer(); ! t.isEmpty();)
            h = h * 31u + (juce::uint32) t.getAndAdvance();

        return (int) h;
    }

    // Removes at most one quote from each end, of either kind and without asking for a pair, then
    // trims what was inside: "' Two '" becomes "Two".
    juce::String unquote (juce::String s)
    {
        s = s.trim();

        if (s.startsWithChar ('"') || s.startsWithChar ('\''))
            s = s.substring (1);

        if (s.endsWithChar ('"') || s.endsWithChar ('\''))
            s = s.dropLastCharacters (1);

        return s.trim();
    }

    // Goes through the whole subtree, as the rules for a child can depend on the classes of the
    // components above it.
    void clearCachedSheets (juce::Component* c)
    {
        if (auto* root = simple_css::CSSRootComponent::find (c))
            root->css.clearCache (c);

        for (auto* child : c->getChildren())
            clearCachedSheets (child);
    }
}

//==============================================================================================
Dialog::PageBase::HelpButton::HelpButton (const juce::String& helpText, const PathFactory& icons)
    : KobuShapeButton ("help", nullptr, icons),
      help (helpText)
{
    setWantsKeyboardFocus (false);

    onClick = [this]
    {
        // The owner sets onHelp after construction, so it is looked up at the click, which does
        // nothing while it is empty.
        if (onHelp)
            onHelp();
    };
}

//==============================================================================================
Dialog::PageBase::PageBase (Dialog& d, int, const juce::var& info)
    : simple_css::FlexboxComponent (simple_css::Selector (info["ID"].toString().isNotEmpty()
                                                              ? "#" + info["ID"].toString()
                                                              : juce::String ("div"))),
      rootDialog (d),
      stateObject (d.getState().globalState),
      infoObject (info)
{
    // A first pass on the bare element. init() repeats it, because by then wrapContent() may have
    // made the content the style target.
    updateStyleSheetInfo (false);

    const auto helpText = info["Help"].toString();

    if (helpText.isNotEmpty())
    {
        helpButton = std::make_unique<HelpButton> (helpText, d);
        helpButton->onHelp = [this]
        {
            setModalHelp (helpButton->help);
        };

        addFlexItem (*helpButton);
        simple_css::setComponentSelectors (helpButton.get(), { ".help-button" });
        // The high order puts the button behind the content in the row, although it is added
        // first.
        simple_css::setInlineStyle (helpButton.get(), "order: 1000; height: " + juce::String (helpButtonHeight)
                                                      + "px; width: " + juce::String (helpButtonWidth) + "px;");
    }

    // Only kept for init(): writing needs the id, which is set further down.
    if (info.getDynamicObject() != nullptr && info.hasProperty ("Value"))
        initValue = info["Value"];

    const auto idText = info["ID"].toString();

    if (idText.isNotEmpty())
        id = juce::Identifier (idText);
}

Dialog::PageBase::~PageBase()
{
    // From here on weak references to the element give null, such as the one that a deferred close
    // of the help popup holds.
    masterReference.clear();
    rootDialog.editModeBroadcaster.removeListener (*this);
}

void Dialog::PageBase::editModeChanged (bool)
{
    repaint();
}

void Dialog::PageBase::init()
{
    // The content of a popup stays as it is while the dialog's edit mode changes.
    if (findParentComponentOfClass<ModalPopup>() == nullptr)
        rootDialog.editModeBroadcaster.addListener (*this, [] (PageBase& p, bool isEditMode) { p.editModeChanged (isEditMode); });

    updateStyleSheetInfo (false);

    // Replaces a differing value that the state already holds. It is cleared after the write, so
    // that another init() cannot overwrite later input.
    if (! initValue.isVoid() && ! initValue.isUndefined())
    {
        writeState (initValue);
        initValue = juce::var();
    }
}

// Splits at white space and adds the dot of a class selector where it is absent: "big .red" gives
// ".big" and ".red". Empty text gives an empty list.
juce::StringArray Dialog::PageBase::parseClassList (const juce::String& classText)
{
    juce::StringArray pieces;
    pieces.addTokens (classText, " \t\n\v\f\r", "");
    pieces.removeEmptyStrings (true);

    juce::StringArray result;

    for (auto p : pieces)
    {
        p = p.trim();

        if (p.isEmpty())
            continue;

        result.add (p.startsWithChar ('.') ? p : "." + p);
    }

    return result;
}

// A wrapper's style belongs to its first child, the content. The result is null while a wrapper
// has no child.
juce::Component* Dialog::PageBase::getStyleTarget()
{
    if (! isInvisibleWrapper)
        return this;

    return getNumChildComponents() > 0 ? getChildComponent (0) : nullptr;
}

juce::String Dialog::PageBase::getOwnInlineStyle (const juce::Component&) const
{
    return {};
}

// Applies "Class" and "Style" to the style target, each only when its text hash has changed or
// forceUpdate is set. Without a target the hashes stay untouched, so a later call still applies
// both.
void Dialog::PageBase::updateStyleSheetInfo (bool forceUpdate)
{
    auto* target = getStyleTarget();

    if (target == nullptr)
        return;

    // Read before the hashes are overwritten: the first application needs no refresh of the whole
    // dialog, only later changes do.
    const bool appliedBefore = lastClassHash != 0 || lastStyleHash != 0;
    bool changed = false;

    // An element that became an invisible wrapper after the base applied "Style" to it hands
    // its style on to the content, which the layout takes in its place.
    if (lastStyleTarget != nullptr && lastStyleTarget.getComponent() != target)
    {
        if (lastStyleTarget->getProperties().contains (simple_css::ComponentPropertyIds::inlineStyle))
        {
            lastStyleTarget->getProperties().remove (simple_css::ComponentPropertyIds::inlineStyle);
            simple_css::refreshComponentStyle (lastStyleTarget.getComponent());
        }

        // The hashes tell what the old target received. The new one has nothing yet, so both parts
        // are applied even if the texts are the same.
        forceUpdate = true;
    }

    lastStyleTarget = target;

    const auto classText = infoObject["Class"].toString();
    const auto classHash = pageBaseHelpers::hashText (classText);

    if (classHash != lastClassHash || forceUpdate)
    {
        lastClassHash = classHash;
        juce::Array<simple_css::Selector> classes;

        for (const auto& c : parseClassList (classText))
            classes.add (simple_css::Selector (c));

        simple_css::setComponentClasses (target, classes, false);
        changed = true;
    }

    auto styleText = infoObject["Style"].toString();
    const auto ownStyle = getOwnInlineStyle (*target);

    if (ownStyle.isNotEmpty())
    {
        // Without the separator, "width: 10px" and an own "height: 5px" would run together into
        // one broken declaration.
        if (styleText.trimEnd().isNotEmpty() && ! styleText.trimEnd().endsWithChar (';'))
            styleText << ";";

        styleText << ownStyle;
    }

    // Taken after joining, so that a change of the own style alone is noticed too.
    const auto styleHash = pageBaseHelpers::hashText (styleText);

    if (styleHash != lastStyleHash || forceUpdate)
    {
        lastStyleHash = styleHash;
        target->getProperties().set (simple_css::ComponentPropertyIds::inlineStyle, styleText);
        simple_css::refreshComponentStyle (target);
        changed = true;
    }

    if (appliedBefore && changed)
    {
        pageBaseHelpers::clearCachedSheets (this);

        // Only the pass over the dialog's content is left out here; the new properties and the
        // emptied caches are already in place for the next one.
        if (rootDialog.styleRefreshSuspended)
            return;

        rootDialog.css.setAnimator (&rootDialog.animator);

        if (rootDialog.content != nullptr)
            rootDialog.content->setCSS (rootDialog.css);
    }
}

void Dialog::PageBase::wrapContent()
{
    // The help button is made with the element, before its content: it goes behind, so that
    // the content is the child that the wrapper lays out and styles.
    if (helpButton != nullptr)
        helpButton->toFront (false);

    makeInvisibleWrapper();
}

void Dialog::PageBase::resized()
{
    simple_css::FlexboxComponent::resized();

    // A wrapper hands its area to its content; its help button keeps the place that its flex
    // rules give it anywhere else: last in the row, 32 by 24 pixels.
    if (! isInvisibleWrapper || helpButton == nullptr || ! helpButton->isVisible() || getWidth() <= 0 || getHeight() <= 0)
        return;

    // These bounds replace what the flex layout gave. In a 200 x 40 wrapper the content gets 168 x
    // 40 and the button 32 x 24 at x = 168.
    const auto contentArea = getWrappedContentArea();

    if (auto* content = getChildComponent (0); content != nullptr && content != helpButton.get())
        content->setBounds (contentArea);

    helpButton->setBounds (getLocalBounds().withLeft (contentArea.getRight()).withHeight (juce::jmin (helpButtonHeight, getHeight())));
}

juce::Rectangle<int> Dialog::PageBase::getWrappedContentArea() const
{
    auto area = getLocalBounds();

    // The limit keeps the content's width from going negative: in a wrapper 20 wide the button
    // takes all 20 and the content gets 0.
    if (isInvisibleWrapper && helpButton != nullptr && helpButton->isVisible())
        area.removeFromRight (juce::jmin (helpButtonWidth, area.getWidth()));

    return area;
}

void Dialog::PageBase::writeState (const juce::var& newValue)
{
    // Without an id or a real object there is no property to write to, so the value is dropped
    // silently.
    if (id.isNull() || stateObject.getDynamicObject() == nullptr)
        return;

    auto& state = rootDialog.getState();

    {
        // Held for the comparison only. The action below receives the lock itself, and logging
        // runs without it.
        const juce::ScopedLock sl (state.getStateLock());

        // An equal value makes no undo step. The test for the property is needed because a missing
        // one reads as void and would equal a void newValue.
        if (stateObject.hasProperty (id) && stateObject[id] == newValue)
            return;
    }

    // Compares the objects themselves, not their contents: a popup element bound to its own object
    // is not logged once showModalPopup() has put the state's object back.
    if (stateObject.getDynamicObject() == state.globalState.getDynamicObject())
        state.log (MessageType::ValueChange, "state." + id.toString() + " = " + juce::JSON::toString (newValue, true, 15));

    auto& um = rootDialog.getUndoManager();
    // Each write becomes an undo step of its own. The undo manager takes ownership of the action.
    um.beginNewTransaction();
    um.perform (new UndoableVarAction (stateObject, id, newValue, &state.getStateLock()));
}

juce::Result Dialog::PageBase::check (const juce::var& globalState)
{
    if (customCheck)
    {
        auto r = customCheck (this, globalState);

        if (r.failed())
        {
            // A failed custom check claims the mark even if another element has it, and skips the
            // general check. The general check further down leaves an existing mark alone.
            rootDialog.setCurrentErrorPage (this);
            return r;
        }
    }

    auto r = checkGlobalState (globalState);

    if (r.failed() && rootDialog.getCurrentErrorPage() == nullptr)
        rootDialog.setCurrentErrorPage (this);

    return r;
}

// Reads stateObject, which for a popup's element may be the popup's own object. The default
// replaces only a missing property; a stored void or empty text is returned as it is.
juce::var Dialog::PageBase::getValueFromGlobalState (juce::var defaultValue) const
{
    if (id.isNull() || stateObject.getDynamicObject() == nullptr)
        return defaultValue;

    const juce::ScopedLock sl (rootDialog.getState().getStateLock());

    if (! stateObject.hasProperty (id))
        return defaultValue;

    return stateObject[id];
}

// Takes a list or a text with one item per line. Blank items are dropped after unquoting, so
// "One", an empty line and "Two" give two items, and positions count only those left.
juce::StringArray Dialog::PageBase::getItemsAsStringArray() const
{
    juce::StringArray result;
    const auto items = infoObject["Items"];

    if (auto* list = items.getArray())
    {
        for (const auto& item : *list)
            result.add (pageBaseHelpers::unquote (item.toString()));
    }
    else if (items.isString())
    {
        for (const auto& line : juce::StringArray::fromLines (items.toString()))
            result.add (pageBaseHelpers::unquote (line));
    }

    result.removeEmptyStrings (true);
    return result;
}

void Dialog::PageBase::callOnValueChange (const juce::String& eventType, const juce::var& element)
{
    const auto code = infoObject["Code"].toString();

    if (! code.startsWith ("{BIND::"))
    {
        runScriptForEvent (code, eventType, element);
        return;
    }

    // The prefix is 7 characters long: "{BIND::onSize}" gives "onSize".
    const auto name = code.substring (7).upToLastOccurrenceOf ("}", false, false);

    // Mark and popup go before the callback runs, so that whatever the callback marks or shows
    // afterwards stays.
    if (rootDialog.getCurrentErrorPage() == this)
    {
        rootDialog.setCurrentErrorPage (nullptr);
        setModalHelp ({});
    }

    auto& state = rootDialog.getState();
    // The arguments object only points to this array, which therefore has to live until the
    // callback returns.
    juce::var args[2] = { infoObject["ID"].toString(), getValueFromGlobalState() };
    state.callCustomCallback (name, juce::var::NativeFunctionArgs (state.globalState, args, 2));
}

void Dialog::PageBase::callEventListeners (const juce::String& eventType, const juce::var& event)
{
    // With no code only the listeners of this event type run, and event becomes their argument.
    runScriptForEvent ({}, eventType, {}, event);
}

void Dialog::PageBase::runScriptForEvent (const juce::String& code, const juce::String& eventType, const juce::var& element,
                                          const juce::var& listenerArgument)
{
    auto& state = rootDialog.getState();

    // The engine is shared with the jobs of the state.
    const juce::ScopedLock sl (state.getJavascriptLock());
    auto& engine = state.createJavascriptEngine();

    if (code.trim().isEmpty() && eventListeners.isEmpty())
        return;

    // callEventListeners() passes void here; a new Element for the same description then serves as
    // "this" for the code and the listeners alike.
    const juce::var thisObject = dynamic_cast<Element*> (element.getDynamicObject()) != nullptr
                                     ? element
                                     : juce::var (new Element (state, infoObject));

    // A script may rebuild the container that holds this element: the listeners are taken
    // first, and the element is only touched again while it exists.
    const auto listeners = eventListeners;
    const juce::WeakReference<PageBase> self (this);
    auto result = juce::Result::ok();

    engine.registerNativeObject ("this", thisObject.getDynamicObject());

    // Executed, not evaluated: JUCE's evaluate() reads one expression and drops the rest.
    if (code.trim().isNotEmpty())
        result = engine.execute (code);

    // Listeners run after the code, in their order, and the first failure stops those that remain.
    for (const auto& l : listeners)
    {
        if (result.failed())
            break;

        // A void argument is passed as no argument at all.
        if (l.first == eventType)
            engine.callFunctionObject (thisObject.getDynamicObject(), l.second,
                                       juce::var::NativeFunctionArgs (thisObject, &listenerArgument, listenerArgument.isVoid() ? 0 : 1),
                                       &result);
    }

    // The engine outlasts this event, so the element must not stay behind as "this" for the next
    // script.
    engine.registerNativeObject ("this", nullptr);

    // If the script deleted the element, its error is dropped, as rootDialog and the popup may no
    // longer be reached through it.
    if (result.failed() && self != nullptr)
    {
        rootDialog.setCurrentErrorPage (this);
        showMessageAsHelp (result.getErrorMessage());
    }
}

// Works as a switch: while this element's popup is open, a call only closes it and ignores the
// text. Otherwise it closes the other popups in the window, then opens one unless the text is
// empty.
void Dialog::PageBase::setModalHelp (const juce::String& text)
{
    if (modalHelp != nullptr)
    {
        modalHelp.reset();
        return;
    }

    juce::Component* top = getTopLevelComponent();

    // The nearest such window wins; without one, the topmost component holds the popup.
    for (auto* p = getParentComponent(); p != nullptr; p = p->getParentComponent())
    {
        if (dynamic_cast<TopLevelWindowWithOptionalOpenGL*> (p) != nullptr)
        {
            top = p;
            break;
        }
    }

    // Collected first: a closed popup leaves the child list of top that the walk goes through.
    juce::Array<PageBase*> withHelp;

    callRecursivePageBase (top, [&withHelp] (PageBase* p)
    {
        if (p->modalHelp != nullptr)
            withHelp.add (p);

        return false;
    });

    for (auto* p : withHelp)
        p->modalHelp.reset();

    if (text.isEmpty())
        return;

    modalHelp = std::make_unique<ModalHelp> (text, *this);
    auto* popup = modalHelp.get();

    // In its place first: the style sheets of the parts are looked up through the parents.
    top->addChildComponent (popup);

    // Has to come before the measuring below, since fonts, margins and limits from the sheets
    // decide the height.
    if (auto* root = simple_css::CSSRootComponent::find (this))
        popup->setCSS (root->css);

    // An element 300 wide gives 400, one 600 wide gives 620. getPlacement() then raises a width
    // below 500 to 500 and limits it to the width of top.
    const auto w = juce::jmax (getWidth(), 380) + 20;
    popup->setSize (w, popup->layOutForWidth (w));

    // The popup is a child of top, so the element's area is converted to the coordinates of top
    // first.
    const auto area = top->getLocalArea (this, getLocalBounds());
    popup->setBounds (ModalHelp::getPlacement (area, popup->getLocalBounds(), top->getLocalBounds()));
    popup->setVisible (true);

    // Fading in is only worth it where someone can see it.
    if (top->isShowing() && popup->getAlpha() < 1.0f)
    {
        popup->setAlpha (0.0f);
        juce::Desktop::getInstance().getAnimator().animateComponent (popup, popup->getBounds(), 1.0f, 200, false, 1.0, 1.0);
    }
    else
    {
        popup->setAlpha (1.0f);
    }

    // Raised above its siblings without taking the keyboard focus from the element.
    popup->toFront (false);
}

// A popup that already shows this message stays. Another one is removed first, as setModalHelp()
// would otherwise just close it and not show the new message.
void Dialog::PageBase::showMessageAsHelp (const juce::String& message)
{
    if (modalHelp != nullptr && modalHelp->text == message)
        return;

    modalHelp.reset();
    setModalHelp (message);
}

// An empty result means that no popup is open, since setModalHelp() opens none for an empty text.
juce::String Dialog::PageBase::getModalHelpText() const
{
    return modalHelp != nullptr ? modalHelp->text : juce::String();
}

} // namespace kobu::multipage
