#pragma once

#include "update/LambdaBroadcaster.h"
#include "markdown/MarkdownLayout.h"
#include "multipage/State.h"
#include "ui/css/HeaderContentFooter.h"
#include "ui/laf/PathFactory.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace kobu::multipage
{

class PlaceholderContentBase;

/** The component that shows a dialog described in JSON: a header with a title, a subtitle
    and a total-progress bar, a content area with the element tree of the current page, and a
    footer with "Cancel", "Previous" and "Next".

    The dialog reads the top level of the description ("LayoutData", "Properties",
    "StyleData", "Children"), turns every page into a PageInfo through the Factory and builds
    the element tree of the current page on every refresh; values live in the State, which the
    dialog only references. Leaving a page forward checks it first, and waits for background
    jobs that must finish; after the last page the state's callback "onFinish" gets true and
    the finish callback runs 600 ms later.

    @code
    State::Ptr state (new State (description));
    Dialog dialog (description, *state);
    dialog.finishCallback = [] { ... };
    dialog.refreshCurrentPage();
    @endcode

    Message thread only; the state's job thread reaches it through State::DialogHandle calls
    that the state posts to the message thread, and repaints it through SafeAsyncCall::repaint().
*/
class Dialog : public simple_css::HeaderContentFooter,
               public PathFactory,
               public juce::ScrollBar::Listener,
               public State::DialogHandle,
               private juce::Timer
{
public:
    class PageBase;
    class PageInfo;
    class DialogDataProvider;
    class TabTraverser;
    class ModalPopup;

    /** The size and look of the dialog, from "LayoutData". */
    struct LayoutData
    {
        int width = 800;
        int height = 600;
        bool confirmClose = true;
        juce::String styleSheet = "Dark";
        juce::String style;
        juce::String closeMessage = "Do you want to close this popup?";
        bool useViewport = true;
    };

    Dialog (const juce::var& description, State& state);
    ~Dialog() override;

    //==========================================================================================
    /** Moves a page forward (checking the current page first) or back. */
    void navigate (bool forward);

    /** Builds the page of the state's currentPageIndex; true when a page was built. */
    bool refreshCurrentPage();

    bool isNavigatingForward() const noexcept          { return navigatingForward; }

    /** Takes the keyboard focus on a later turn of the message loop. Inputs call it when they
        are done with the keyboard, so that the dialog's own keys work again.

        Nothing happens when the dialog is gone or hidden by then, or when the focus moved in
        between to a component outside the requester (the user clicked into another input).
        Without a requester the dialog always takes the focus. While the dialog's window does
        not hold the desktop's keyboard (the user went to another program), the dialog waits
        and takes the focus once the window has the keyboard back, with the same conditions.
    */
    void grabKeyboardFocusAsync (juce::Component* requester = nullptr);

    /** Marks the element whose check failed with ".error" (nullptr clears the marking). */
    void setCurrentErrorPage (PageBase* page);
    PageBase* getCurrentErrorPage() const;

    /** The first element of the whole tree whose "ID" is the text. */
    PageBase* findPageBaseForID (const juce::String& id);

    /** The first element whose description is that very object. */
    PageBase* findPageBaseForInfoObject (const juce::var& info);

    /** Shows a page over the whole dialog, built from the info (an empty popup for nullptr),
        replacing an older popup; see ModalPopup. The popup is an item of the body while it
        exists, so that the rules for what lies inside the body style it.
    */
    void showModalPopup (juce::ReferenceCountedObjectPtr<PageInfo> info);

    /** The popup shown last (still owned while hidden, until the next page), or nullptr. */
    ModalPopup* getCurrentModal() const noexcept       { return currentModal.get(); }

    /** Gives the dialog a new style-sheet collection and hands it to the content. */
    void applyStyleSheets (simple_css::StyleSheet::Collection&& collection);

    /** Parses a CSS text and applies it (the built-in sheet of the "StyleSheet" name and
        "Style" for loadStyleFromLayoutData()); on a syntax error the result holds the message.
    */
    juce::Result applyStyleSheetCode (const juce::String& cssCode);

    /** Applies the built-in sheet that "StyleSheet" names, followed by "Style". */
    juce::Result loadStyleFromLayoutData();

    /** The description as it is now, without "onValue" entries. */
    juce::var exportAsJSON() const override;

    //==========================================================================================
    State& getState() const                            { return stateReference; }
    juce::UndoManager& getUndoManager() noexcept       { return undoManager; }
    const MarkdownLayout::StyleData& getStyleData() const noexcept  { return styleData; }
    const juce::ReferenceCountedArray<PageInfo>& getPageInfos() const noexcept { return pageInfos; }
    juce::var getProperties() const                    { return dialogProperties; }
    const LayoutData& getLayoutData() const noexcept   { return layoutData; }

    /** The page descriptions (the "Children" of the description). */
    const juce::var& getPageDescriptions() const noexcept  { return pages; }

    /** Gives the style-sheet data of the markdown texts and repaints. */
    void setStyleData (const MarkdownLayout::StyleData& newStyleData);

    /** The font of the style data at its size, and its text colour; without a dialog above
        the component, a default font and white.
    */
    static std::pair<juce::Font, juce::Colour> getDefaultFont (juce::Component& c);

    //==========================================================================================
    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;
    juce::Path createPath (const juce::String& name) const override;
    std::unique_ptr<simple_css::StyleSheet::Collection::DataProvider> createDataProvider() override;

    /** The content's scroll bar moved: the dialog repaints as a whole. */
    void scrollBarMoved (juce::ScrollBar* bar, double newRangeStart) override;

    // State::DialogHandle
    void jobsStarted() override;
    void jobsFinished (bool navigate) override;
    juce::Component& getDialogComponent() override      { return *this; }
    void onStateDestroy() override;

    //==========================================================================================
    LambdaBroadcaster<int> pageIndexBroadcaster;
    LambdaBroadcaster<bool> editModeBroadcaster;
    std::function<void()> finishCallback;

    /** Makers of the contents of "Placeholder" elements by their "ContentType" (empty unless
        the embedding code fills it); the content belongs to the placeholder.
    */
    using PlaceholderCreator = std::function<PlaceholderContentBase* (Dialog&, const juce::var&)>;
    std::vector<std::pair<juce::Identifier, PlaceholderCreator>> placeholderCreators;

    juce::TextButton cancelButton { "Cancel" }, nextButton { "Next" }, prevButton { "Previous" };
    std::unique_ptr<PageBase> currentPage;

    /** Set while script elements rebuild children: the elements then leave the restyling of
        the whole content to the rebuild.
    */
    bool styleRefreshSuspended = false;
    std::unique_ptr<ModalPopup> currentModal;

private:
    void timerCallback() override;

    /** The focus handed over by grabKeyboardFocusAsync() (its request numbered), at its turn
        of the message loop; again (a retry) while the window waits for the keyboard.
    */
    void takeKeyboardFocusFrom (juce::Component* requester, bool hadRequester, int request, bool retry);
    void closeDialog();

    LayoutData layoutData;
    juce::UndoManager undoManager;
    juce::var description;
    juce::var pages;
    bool navigatingForward = true;
    juce::var dialogProperties;
    MarkdownLayout::StyleData styleData;
    juce::var cssVariables;
    juce::ReferenceCountedArray<PageInfo> pageInfos;
    juce::WeakReference<State> state;

    // The state as getState() gives it, to the callers that ask while it lives (a reference,
    // which the optimiser knows is never null where it inlines the state's functions).
    State& stateReference;
    bool finished = false;
    std::function<void()> pendingFinish;
    int lastFocusRequest = 0;
    juce::WeakReference<PageBase> currentErrorPage;
    double progress = 0.0;
    juce::ProgressBar totalProgress { progress };

    JUCE_DECLARE_WEAK_REFERENCEABLE (Dialog)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Dialog)
};

/** Calls the function for every element of the tree, the start first, depth first; true as
    soon as it returns true.
*/
bool callRecursivePageBase (juce::Component* c, const std::function<bool (Dialog::PageBase*)>& f);

/** Calls the predicate for every component of type T in the tree, the start first, then its
    children in order, depth first; true as soon as it returns true.
*/
template <typename T>
bool callRecursive (juce::Component* c, const std::function<bool (T*)>& f)
{
    if (c == nullptr)
        return false;

    if (auto* typed = dynamic_cast<T*> (c))
        if (f (typed))
            return true;

    for (auto* child : c->getChildren())
        if (callRecursive<T> (child, f))
            return true;

    return false;
}

/** Adds or removes a class of an element (of its content, for an invisible wrapper) and
    restyles it when its sheet changed.
*/
void toggleCssClass (simple_css::FlexboxComponent& c, const simple_css::Selector& cls, bool on);

} // namespace kobu::multipage
