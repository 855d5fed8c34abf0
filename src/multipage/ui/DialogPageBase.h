#pragma once

#include "multipage/ui/Dialog.h"
#include "ui/css/FlexboxComponent.h"
#include "ui/laf/KobuShapeButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <utility>

namespace kobu::multipage
{

/** The base of every element of a dialog page: containers, inputs, texts, actions.

    An element is a CSS flex box tied to its JSON description (infoObject, from which it takes
    "ID", "Help", "Value", "Class" and "Style"), to the object its value lives in (stateObject,
    normally the state's globalState, under the key "ID") and to its dialog, through which it
    writes values undoably and reports failed checks. Elements keep no values of their own:
    the dialog builds them again every time their page is shown.

    The order of calls: construction, setStateObject() and clearInitValue() by the container,
    adding to the parent, postInit() (which calls init()), writeState() on user input, check()
    when the dialog leaves the page.
*/
class Dialog::PageBase : public simple_css::FlexboxComponent
{
public:
    using CustomCheck = std::function<juce::Result (PageBase*, juce::var)>;

    PageBase (Dialog& rootDialog, int width, const juce::var& infoObject);
    ~PageBase() override;

    /** Called once after the element was made and placed in its parent. */
    virtual void postInit()                                     {}

    /** The properties a new element of this type starts with. */
    virtual juce::NamedValueSet getDefaultProperties() const { return {}; }

    virtual void setStateObject (const juce::var& newStateObject) { stateObject = newStateObject; }
    virtual void clearInitValue()                               { initValue = juce::var(); }

    /** True while the element holds the dialog on its page (a task that must finish). */
    virtual bool blocksNavigation()                             { return false; }

    /** The element's own check before the dialog leaves the page. */
    virtual juce::Result checkGlobalState (juce::var globalState) = 0;

    virtual void editModeChanged (bool isEditMode);

    //==========================================================================================
    /** The shared part of postInit(): edit-mode listener, "Class" and "Style", and the initial
        value written into the state.
    */
    void init();

    /** Applies "Class" and "Style" (again, when forced or changed), the style followed by
        what getOwnInlineStyle() gives for the component that takes it.
    */
    void updateStyleSheetInfo (bool forceUpdate);

    /** The component that takes "Class" and "Style": the element, or the content of an
        invisible wrapper (none while a wrapper has no content yet).
    */
    juce::Component* getStyleTarget();

    /** Style that the element itself needs on the component (a size of its own), added after
        its "Style" when the component takes it; whatever the script sets as "Style" then
        leaves it in place.
    */
    virtual juce::String getOwnInlineStyle (const juce::Component& component) const;

    /** Makes the element an invisible wrapper of its content (its first child other than the
        help button), which then takes the element's ID, classes and whole area.
    */
    void wrapContent();

    /** Lays out the element; a wrapper keeps its help button last, beside its content. */
    void resized() override;

    /** The area a wrapper gives its content: all of it but the help button's column. */
    juce::Rectangle<int> getWrappedContentArea() const;

    /** Stores the element's value under its "ID", as one undoable step. */
    void writeState (const juce::var& newValue);

    /** The custom check, then the element's own; a failing element becomes the dialog's error
        page.
    */
    juce::Result check (const juce::var& globalState);

    /** The value under "ID" in the state object, or the default. */
    juce::var getValueFromGlobalState (juce::var defaultValue = {}) const;

    /** "Items" as texts: an array or the lines of a text, quotes and blanks removed, empty
        entries dropped.
    */
    juce::StringArray getItemsAsStringArray() const;

    /** Reports an event of the element ("change", "click", "submit"...) to the dialog's code:
        the callback that "Code" binds with "{BIND::name}", or else "Code" as a script and the
        script listeners of that event type, run in the state's engine with the element's
        script wrapper as "this" (the given one, or a new one when element holds none). A
        failing script marks the element as the error page and shows the message.
    */
    void callOnValueChange (const juce::String& eventType, const juce::var& element = {});

    /** Calls only the script listeners of that event type, with the event as their argument
        (the table reports its row events so); "Code" is not run. A failing listener marks the
        element as callOnValueChange() does.
    */
    void callEventListeners (const juce::String& eventType, const juce::var& event);

    /** The script listeners of the element (document's addEventListener on its wrapper):
        pairs of event type and function, in the order added.
    */
    juce::Array<std::pair<juce::String, juce::var>> eventListeners;

    class ModalHelp;

    /** Shows the text as markdown in a help popup next to the element, closing every other
        help popup of the window. When the element already shows one, the call closes it
        instead (a help button toggles); an empty text only closes.
    */
    void setModalHelp (const juce::String& text);

    /** Shows a message (a failed check's) in the element's help popup, replacing whatever it
        shows; unlike setModalHelp() it never closes the popup, so a repeated failure stays
        visible.
    */
    void showMessageAsHelp (const juce::String& message);

    /** The text of the element's open help popup (empty when none is open). */
    juce::String getModalHelpText() const;
    ModalHelp* getModalHelp() const noexcept                    { return modalHelp.get(); }

    /** A text as the element's class list: pieces split at blanks, each with one ".". */
    static juce::StringArray parseClassList (const juce::String& classText);

    //==========================================================================================
    /** The size of the help button, which is laid out last among the element's items. */
    static constexpr int helpButtonWidth = 32, helpButtonHeight = 24;

    /** The help button of elements with a "Help" text. */
    class HelpButton : public KobuShapeButton
    {
    public:
        /** The factory's "help" icon (the dialog's), with the help text. */
        HelpButton (const juce::String& helpText, const PathFactory& icons);
        juce::String help;
        std::function<void()> onHelp;
    };

    juce::Identifier id;
    Dialog& rootDialog;
    juce::var initValue;
    std::unique_ptr<HelpButton> helpButton;
    CustomCheck customCheck;
    juce::var stateObject;
    juce::var infoObject;


private:
    void runScriptForEvent (const juce::String& code, const juce::String& eventType, const juce::var& element,
                            const juce::var& listenerArgument = {});

    std::unique_ptr<ModalHelp> modalHelp;
    int lastStyleHash = 0;
    int lastClassHash = 0;

    /** The component that received "Class" and "Style" last: the element, or the content of
        an invisible wrapper (which an element becomes after its base was built).
    */
    juce::Component::SafePointer<juce::Component> lastStyleTarget;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PageBase)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PageBase)
};

} // namespace kobu::multipage
