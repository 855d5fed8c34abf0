#include "multipage/ui/Dialog.h"

#include "multipage/DescriptionValues.h"
#include "multipage/ui/DialogDataProvider.h"
#include "multipage/ui/DialogIcons.h"
#include "multipage/ui/DialogPageBase.h"
#include "multipage/ui/DialogModalPopup.h"
#include "multipage/ui/DialogPageInfo.h"
#include "multipage/ui/DialogStyleSheets.h"
#include "multipage/ui/DialogTabTraverser.h"
#include "multipage/ui/Dom.h"
#include "multipage/ui/Factory.h"
#include "ui/css/FlexboxViewport.h"
#include "ui/css/ComponentSelectors.h"
#include "ui/css/Parser.h"
#include "ui/css/Renderer.h"
#include "ui/css/StyleSheetLookAndFeel.h"

namespace kobu::multipage
{

namespace dialogHelpers
{
    bool readUseViewport (const juce::var& description)
    {
        const auto layout = description["LayoutData"];
        return layout.getDynamicObject() == nullptr || ! layout.hasProperty ("UseViewport") || (bool) layout["UseViewport"];
    }

    juce::var createDefaultProperties()
    {
        auto* obj = new juce::DynamicObject();
        obj->setProperty ("Header", "Header");
        obj->setProperty ("Subtitle", "Subtitle");
        obj->setProperty ("Image", "");
        obj->setProperty ("ProjectName", "MyProject");
        obj->setProperty ("Company", "MyCompany");
        obj->setProperty ("Version", "1.0.0");
        obj->setProperty ("BinaryName", "My Binary");
        obj->setProperty ("Icon", "");
        obj->setProperty ("UseGlobalAppData", false);
        return juce::var (obj);
    }

    void removeOnValue (juce::var& v, int depth)
    {
        if (depth > 256)
            return;

        if (auto* obj = v.getDynamicObject())
        {
            obj->removeProperty ("onValue");

            auto& props = obj->getProperties();

            for (int i = 0; i < props.size(); ++i)
                if (auto* value = props.getVarPointerAt (i))
                    removeOnValue (*value, depth + 1);
        }
        else if (auto* list = v.getArray())
        {
            for (auto& child : *list)
                removeOnValue (child, depth + 1);
        }
    }
}

//==============================================================================================
Dialog::Dialog (const juce::var& d, State& s)
    : simple_css::HeaderContentFooter (dialogHelpers::readUseViewport (d)),
      description (d),
      state (&s),
      stateReference (s)
{
    // The state's jobs repaint the dialog from their thread through a weak reference to its
    // component: the reference's shared record is made here, on the message thread.
    juce::WeakReference<juce::Component> firstReference (this);
    s.addDialog (*this);

    // The state's script engine reaches the dialogs through "Console" and "document".
    State::setScriptObjectInstaller (&Dom::installScriptObjects);

    // Tab moves through the dialog's own inputs in the order of its TabTraverser.
    setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);

    const auto styleObject = d["StyleData"];

    if (styleObject.getDynamicObject() != nullptr)
    {
        styleData.fromDynamicObject (styleObject, [ref = state] (const juce::String& name)
        {
            return ref != nullptr ? ref->loadFont (name) : juce::Font (13.0f);
        });
    }
    else
    {
        styleData.bgColour = juce::Colour (0xff333333);
    }

    cssVariables = styleData.toDynamicObject (true);
    HeaderContentFooter::properties = cssVariables.getDynamicObject();

    if (auto* obj = cssVariables.getDynamicObject())
        for (const auto& p : obj->getProperties())
            css.setPropertyVariable (p.name, p.value);

    const auto layout = d["LayoutData"];

    if (layout.getDynamicObject() != nullptr)
    {
        layoutData.styleSheet = layout.getProperty ("StyleSheet", layoutData.styleSheet).toString();
        layoutData.style = layout.getProperty ("Style", layoutData.style).toString();
        layoutData.useViewport = (bool) layout.getProperty ("UseViewport", layoutData.useViewport);
        layoutData.confirmClose = (bool) layout.getProperty ("ConfirmClose", layoutData.confirmClose);
        layoutData.closeMessage = layout.getProperty ("CloseMessage", layoutData.closeMessage).toString();
        layoutData.width = juce::jlimit (1, 16384, readInt (layout["DialogWidth"], layoutData.width));
        layoutData.height = juce::jlimit (1, 16384, readInt (layout["DialogHeight"], layoutData.height));
    }

    dialogProperties = d["Properties"].getDynamicObject() != nullptr ? d["Properties"] : dialogHelpers::createDefaultProperties();

    if (d["Children"].isArray())
    {
        pages = d["Children"];
    }
    else
    {
        auto* page = new juce::DynamicObject();
        page->setProperty ("Type", "List");
        pages = juce::Array<juce::var> { juce::var (page) };
    }

    Factory factory;

    for (const auto& entry : *pages.getArray())
    {
        // An unknown "Type" gives a description that builds nothing: no page for it.
        if (auto info = factory.create (entry); info != nullptr && info->pageCreator)
        {
            info->stateObject = s.globalState;
            info->isTopLevelPage = true;
            pageInfos.add (info.get());
        }
    }

    header.addTextElement ({ "#title" }, dialogProperties["Header"].toString());
    header.addTextElement ({ "#subtitle" }, dialogProperties["Subtitle"].toString());
    simple_css::setComponentSelectors (&totalProgress, { "#total-progress" });
    totalProgress.setOpaque (true);
    header.addFlexItem (totalProgress);

    footer.addFlexItem (cancelButton);
    footer.addSpacer();
    footer.addFlexItem (prevButton);
    footer.addFlexItem (nextButton);
    simple_css::setComponentSelectors (&cancelButton, { "#cancel", ".nav-button" });
    simple_css::setComponentSelectors (&prevButton, { "#prev", ".nav-button" });
    simple_css::setComponentSelectors (&nextButton, { "#next", ".nav-button" });

    // The dialog listens to the content's vertical scroll bar (there is none without a
    // viewport).
    if (auto* viewport = dynamic_cast<simple_css::FlexboxViewport*> (content.get()))
        viewport->viewport.getVerticalScrollBar().addListener (this);

    setWantsKeyboardFocus (true);
    setSize (layoutData.width, layoutData.height);

    nextButton.onClick = [this]
    {
        if (! finished)
            navigate (true);
    };

    prevButton.onClick = [this] { navigate (false); };

    cancelButton.onClick = [this]
    {
        if (! layoutData.confirmClose)
        {
            closeDialog();
            return;
        }

        // The question is a page of its own over the dialog: its OK runs the check of the
        // message, which closes the dialog; its Cancel keeps the dialog open.
        auto* listObject = new juce::DynamicObject();
        listObject->setProperty ("Type", "List");
        listObject->setProperty ("Text", "Title");
        listObject->setProperty ("Foldable", false);
        listObject->setProperty ("Folded", false);

        auto* messageObject = new juce::DynamicObject();
        messageObject->setProperty ("Type", "MarkdownText");
        messageObject->setProperty ("Text", layoutData.closeMessage);

        const Factory factory;
        auto list = factory.create (juce::var (listObject));
        auto message = factory.create (juce::var (messageObject));

        if (list == nullptr || message == nullptr)
            return;

        message->customCheck = [ref = juce::WeakReference<Dialog> (this)] (PageBase*, juce::var)
        {
            if (auto* d = ref.get())
                d->closeDialog();

            return juce::Result::ok();
        };

        list->childItems.add (message);
        showModalPopup (list);
    };
}

Dialog::~Dialog()
{
    finishCallback = {};
    pendingFinish = {};
    stopTimer();

    if (auto* s = state.get())
        s->removeDialog (*this);

    if (auto* viewport = dynamic_cast<simple_css::FlexboxViewport*> (content.get()))
        viewport->viewport.getVerticalScrollBar().removeListener (this);

    currentModal.reset();
    currentPage.reset();
    masterReference.clear();
}

//==============================================================================================
void Dialog::navigate (bool forward)
{
    const juce::ScopedValueSetter<bool> direction (navigatingForward, forward);

    auto* s = state.get();

    if (s == nullptr)
        return;

    setCurrentErrorPage (nullptr);
    repaint();

    const int n = pageInfos.size();
    const int target = juce::jlimit (0, n, s->currentPageIndex + (forward ? 1 : -1));

    if (! forward)
        nextButton.setEnabled (true);

    prevButton.setEnabled (target != 0);

    if (forward && currentPage != nullptr)
    {
        const auto result = currentPage->check (s->globalState);

        if (result.failed())
        {
            if (auto* errorPage = getCurrentErrorPage())
                errorPage->showMessageAsHelp (result.getErrorMessage());

            return;
        }

        const auto blocks = callRecursivePageBase (currentPage.get(), [] (PageBase* p) { return p->blocksNavigation(); });

        if (blocks)
        {
            s->navigateWhenDone = true;
            nextButton.setEnabled (false);
            prevButton.setEnabled (false);
            return;
        }
    }

    if (forward && target == n)
    {
        juce::var args[2] = { true, s->globalState };
        s->callCustomCallback ("onFinish", juce::var::NativeFunctionArgs (s->globalState, args, 2));

        if (finishCallback)
        {
            finished = true;
            pendingFinish = finishCallback;
            startTimer (600);
        }

        return;
    }

    s->currentPageIndex = target;
    refreshCurrentPage();
}

void Dialog::timerCallback()
{
    stopTimer();
    auto f = std::move (pendingFinish);
    pendingFinish = {};

    if (f)
        f();
}

void Dialog::grabKeyboardFocusAsync (juce::Component* requester)
{
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<Dialog> (this),
                                      from = juce::Component::SafePointer<juce::Component> (requester),
                                      hadRequester = requester != nullptr, request = ++lastFocusRequest]
    {
        if (safe != nullptr)
            safe->takeKeyboardFocusFrom (from.getComponent(), hadRequester, request, false);
    });
}

void Dialog::takeKeyboardFocusFrom (juce::Component* requester, bool hadRequester, int request, bool retry)
{
    // A later request replaces this one.
    if (request != lastFocusRequest || ! isShowing())
        return;

    // A window without the desktop's keyboard takes no focus, and the framework gives the
    // focus back to the component that had it when the window gets the keyboard again: the
    // dialog looks again a little later and takes the focus once the window has the keyboard
    // and the framework has given it back (a focus taken before would go to that component).
    // It never asks for the keyboard itself: the user went to another program.
    const auto waitForTheKeyboard = [this, requester, hadRequester, request]
    {
        juce::Timer::callAfterDelay (100, [safe = juce::Component::SafePointer<Dialog> (this),
                                           from = juce::Component::SafePointer<juce::Component> (requester),
                                           hadRequester, request]
        {
            if (safe != nullptr)
                safe->takeKeyboardFocusFrom (from.getComponent(), hadRequester, request, true);
        });
    };

    auto* peer = getPeer();

    // A request for the focus would ask the desktop for the keyboard (the display gives it to
    // a window that asks): while the window does not hold it, the dialog only waits.
    if (peer != nullptr && (! peer->isFocused() || (retry && juce::Component::getCurrentlyFocusedComponent() == nullptr)))
    {
        waitForTheKeyboard();
        return;
    }

    if (hadRequester)
    {
        auto* focused = juce::Component::getCurrentlyFocusedComponent();

        // A window that lost the keyboard gives the focus back to the component that had it
        // when it hears that it has the keyboard again: until then (the program is not the
        // active one yet) that component counts as focused (another input the user clicked
        // into before another program took the keyboard for a moment keeps it). Once the
        // window has heard, the component it remembers had the focus at an earlier loss only.
        if (focused == nullptr && peer != nullptr && ! juce::Process::isForegroundProcess())
            if (auto* remembered = peer->getLastFocusedSubcomponent(); remembered != &peer->getComponent())
                focused = remembered;

        const auto focusIsFree = focused == nullptr || focused == this
                                 || (requester != nullptr && (focused == requester || requester->isParentOf (focused)));

        if (! focusIsFree)
            return;
    }

    grabKeyboardFocus();

    // The window can hold the desktop's keyboard again before it has heard so, when another
    // program took the keyboard for a moment: when it hears, it gives the focus to the
    // component that had it at the loss, the input the dialog just took it from. A loss and a
    // gain told to the window now make the dialog that component.
    if (peer != nullptr && hasKeyboardFocus (false))
    {
        peer->handleFocusLoss();
        peer->handleFocusGain();
    }

    if (peer != nullptr && ! hasKeyboardFocus (false) && ! peer->isFocused())
        waitForTheKeyboard();
}

bool Dialog::refreshCurrentPage()
{
    auto* s = state.get();

    if (s == nullptr)
        return false;

    const int n = pageInfos.size();

    auto& prevInfo = footer.childInfo[&prevButton];
    prevInfo.forceShow = false;
    prevInfo.forceHide = n < 2;
    prevInfo.includeWhenHidden = false;

    // Before "onPageLoad": a popup that the callback opens belongs to the new page.
    currentModal.reset();

    const int index = juce::jlimit (0, juce::jmax (0, n - 1), s->currentPageIndex);
    prevButton.setEnabled (index != 0);

    totalProgress.setTextToDisplay ("Step " + juce::String (index + 1) + " / " + juce::String (n));

    if (n > 1)
        progress = (double) index / (double) (n - 1);

    css.clearCache();

    s->log (MessageType::Navigation, "Goto page " + juce::String (index + 1));

    {
        juce::var args[2] = { index, s->globalState };
        s->callCustomCallback ("onPageLoad", juce::var::NativeFunctionArgs (s->globalState, args, 2));
    }

    if (currentPage != nullptr)
        content->removeFlexItem (*currentPage);

    auto* contentComponent = dynamic_cast<juce::Component*> (content.get());
    const auto contentWidth = contentComponent != nullptr ? contentComponent->getWidth() : getWidth();
    std::unique_ptr<PageBase> newPage (juce::isPositiveAndBelow (index, n) ? pageInfos[index]->create (*this, contentWidth)
                                                                            : nullptr);
    currentPage = std::move (newPage);

    if (currentPage == nullptr)
        return false;

    content->addFlexItem (*currentPage);
    currentPage->postInit();

    const auto nextText = n == s->currentPageIndex + 1 ? "Finish" : "Next";

    if (nextButton.getButtonText() != nextText)
        nextButton.setButtonText (nextText);

    pageIndexBroadcaster.sendMessage (juce::sendNotificationSync, index);

    applyStyleSheets (simple_css::StyleSheet::Collection (css));
    return true;
}

void Dialog::setStyleData (const MarkdownLayout::StyleData& newStyleData)
{
    styleData = newStyleData;
    repaint();
}

//==============================================================================================
void Dialog::setCurrentErrorPage (PageBase* page)
{
    if (page == currentErrorPage.get() || (page != nullptr && page->isInvisibleWrapper && page->getNumChildComponents() == 0))
        return;

    if (auto* old = currentErrorPage.get())
    {
        toggleCssClass (*old, simple_css::Selector (".error"), false);
        old->setModalHelp ({});
    }

    currentErrorPage = page;

    if (page != nullptr)
        toggleCssClass (*page, simple_css::Selector (".error"), true);

    repaint();
}

Dialog::PageBase* Dialog::getCurrentErrorPage() const
{
    return currentErrorPage.get();
}

Dialog::PageBase* Dialog::findPageBaseForID (const juce::String& idToFind)
{
    PageBase* found = nullptr;

    callRecursivePageBase (this, [&] (PageBase* p)
    {
        if (p->infoObject["ID"].toString() == idToFind)
        {
            found = p;
            return true;
        }

        return false;
    });

    return found;
}

Dialog::PageBase* Dialog::findPageBaseForInfoObject (const juce::var& info)
{
    PageBase* found = nullptr;

    callRecursivePageBase (this, [&] (PageBase* p)
    {
        const bool same = (info.isObject() || p->infoObject.isObject())
                              ? info.getObject() == p->infoObject.getObject()
                              : true;

        if (same)
            found = p;

        return same;
    });

    return found;
}

//==============================================================================================
void Dialog::applyStyleSheets (simple_css::StyleSheet::Collection&& collection)
{
    const auto firstOf = [] (simple_css::StyleSheet::Collection& c) -> const void*
    {
        const void* first = nullptr;
        c.forEach ([&] (simple_css::StyleSheet::Ptr p) { if (first == nullptr) first = p.get(); });
        return first;
    };

    if (firstOf (collection) != firstOf (css) || (collection.isEmpty() != css.isEmpty()))
    {
        setStyleSheets (std::move (collection));

        // The fonts of "@font-face" rules reach every sheet, so that the rules that a component
        // takes as they are (without a merge) find their "font-family" too.
        if (! css.customFonts.isEmpty())
        {
            const auto fonts = css.customFonts;
            css.forEach ([&fonts] (simple_css::StyleSheet::Ptr p) { if (p != nullptr) p->customFonts = fonts; });
        }

        if (auto* obj = cssVariables.getDynamicObject())
            for (const auto& p : obj->getProperties())
                css.setPropertyVariable (p.name, p.value);

        css.setAnimator (&animator);

        // A new look-and-feel for the new sheets; the old one goes once nothing uses it.
        auto newLookAndFeel = std::make_unique<simple_css::StyleSheetLookAndFeel> (*this);
        setLookAndFeel (newLookAndFeel.get());
        lookAndFeel = std::move (newLookAndFeel);
    }

    css.setAnimator (&animator);
    body.setCSS (css);
    resized();
}

juce::Result Dialog::applyStyleSheetCode (const juce::String& cssCode)
{
    simple_css::Parser parser (cssCode);
    const auto result = parser.parse();

    if (result.failed())
        return result;

    applyStyleSheets (parser.createStyleSheets());
    return juce::Result::ok();
}

juce::Result Dialog::loadStyleFromLayoutData()
{
    return applyStyleSheetCode (DialogStyleSheets::getStyleSheet (layoutData.styleSheet) + "\n" + layoutData.style);
}

juce::var Dialog::exportAsJSON() const
{
    auto* obj = new juce::DynamicObject();
    auto styleObject = styleData.toDynamicObject (true);

    // A font that came from a font asset is written as the reference to that asset.
    if (auto* style = styleObject.getDynamicObject(); style != nullptr && state.get() != nullptr)
    {
        for (auto* a : state.get()->assets)
        {
            if (a->type != Asset::Type::Font || a->data.isEmpty())
                continue;

            if (auto tf = juce::Typeface::createSystemTypefaceFor (a->data.getData(), a->data.getSize()))
                for (const auto* key : { "Font", "BoldFont" })
                    if (style->getProperty (key).toString() == tf->getName())
                        style->setProperty (key, "${" + a->id + "}");
        }
    }

    obj->setProperty ("StyleData", styleObject);
    obj->setProperty ("Properties", dialogProperties.clone());

    auto* layout = new juce::DynamicObject();
    layout->setProperty ("StyleSheet", layoutData.styleSheet);
    layout->setProperty ("Style", layoutData.style);
    layout->setProperty ("UseViewport", layoutData.useViewport);
    layout->setProperty ("ConfirmClose", layoutData.confirmClose);
    layout->setProperty ("CloseMessage", layoutData.closeMessage);
    layout->setProperty ("DialogWidth", layoutData.width);
    layout->setProperty ("DialogHeight", layoutData.height);
    obj->setProperty ("LayoutData", juce::var (layout));

    juce::Array<juce::var> assetList;

    if (auto* s = state.get())
    {
        obj->setProperty ("GlobalState", s->getGlobalStateCopy());

        for (auto* a : s->assets)
            assetList.add (a->toJSON (s->rootDirectory));
    }

    obj->setProperty ("Children", pages.clone());
    obj->setProperty ("Assets", assetList);

    juce::var result (obj);
    dialogHelpers::removeOnValue (result, 0);
    return result;
}

//==============================================================================================
std::pair<juce::Font, juce::Colour> Dialog::getDefaultFont (juce::Component& c)
{
    if (auto* d = c.findParentComponentOfClass<Dialog>())
        return { d->styleData.font.withHeight (d->styleData.fontSize), d->styleData.textColour };

    return { juce::Font(), juce::Colour (0xffffffff) };
}

std::unique_ptr<juce::ComponentTraverser> Dialog::createKeyboardFocusTraverser()
{
    return std::make_unique<TabTraverser> (*this);
}

void Dialog::paint (juce::Graphics& g)
{
    const auto sheet = css.getSheetForSelector (simple_css::Selector (simple_css::ElementType::Body));

    // Without style sheets the dialog shows plainly that it has none.
    if (sheet == nullptr)
    {
        g.fillAll (juce::Colour (0xffff0000));
        return;
    }

    // The body's background covers the whole dialog, its margin included: the body container
    // itself paints only inside its margin, which would leave a frame of nothing around it.
    simple_css::Renderer r (this, &stateWatcher);
    r.applyMargin = false;
    r.drawPseudoElements = false;
    r.drawBackground (g, getLocalBounds().toFloat(), sheet);
}

void Dialog::resized()
{
    // An open popup is an item of the body, which places it.
    HeaderContentFooter::resized();
}

bool Dialog::keyPressed (const juce::KeyPress& key)
{
    // F5 checks the page (and marks what fails) also under an open popup: the popup has no
    // use for the key, and the check is the dialog's own.
    if (key.isKeyCode (juce::KeyPress::F5Key))
    {
        if (currentPage != nullptr && state != nullptr)
            currentPage->check (state->globalState);

        return true;
    }

    // An open popup takes the keys, also when it has not got the keyboard focus itself.
    if (currentModal != nullptr && currentModal->isVisible())
        return currentModal->keyPressed (key);

    // A closed popup is kept (hidden) until the next page: Escape still ends it, with the
    // marking of its failed check. Return does not reach it (its OK would act unseen).
    if (currentModal != nullptr && key == juce::KeyPress::escapeKey)
    {
        currentModal->dismiss();
        return true;
    }

    if (key == juce::KeyPress::returnKey)
    {
        for (juce::Component* c = &nextButton; c != nullptr; c = c->getParentComponent())
            if (! c->isEnabled())
                return false;

        if (! nextButton.isShowing())
            return false;

        nextButton.triggerClick();
        return true;
    }

    return false;
}

void Dialog::scrollBarMoved (juce::ScrollBar*, double)
{
    repaint();
}

std::unique_ptr<simple_css::StyleSheet::Collection::DataProvider> Dialog::createDataProvider()
{
    return std::make_unique<DialogDataProvider> (*this);
}

juce::Path Dialog::createPath (const juce::String& name) const
{
    // The icons that the elements ask for by name are listed as the dialog's.
    if (name != "stop" && name != "retry")
        for (const auto* id : { "close", "help", "add", "edit" })
            iconIds.addIfNotAlreadyThere (id);

    return DialogIcons::create (name);
}

//==============================================================================================
void Dialog::jobsStarted()
{
    setCurrentErrorPage (nullptr);
    repaint();
    nextButton.setEnabled (false);
    prevButton.setEnabled (false);
}

void Dialog::jobsFinished (bool shouldNavigate)
{
    auto* errorPage = getCurrentErrorPage();
    nextButton.setEnabled (errorPage == nullptr || errorPage->infoObject["EventTrigger"].toString() == "OnCall");
    prevButton.setEnabled (true);

    if (shouldNavigate)
        navigate (true);
}

void Dialog::onStateDestroy()
{
    auto f = std::move (finishCallback);
    finishCallback = {};

    if (f)
        f();
}

void Dialog::closeDialog()
{
    if (auto* s = state.get())
    {
        juce::var args[2] = { false, s->globalState };
        s->callCustomCallback ("onFinish", juce::var::NativeFunctionArgs (s->globalState, args, 2));
    }

    if (finishCallback)
    {
        auto f = finishCallback;
        juce::MessageManager::callAsync ([ref = juce::WeakReference<Dialog> (this), f]
        {
            if (ref != nullptr)
                f();
        });
    }
}

//==============================================================================================
bool callRecursivePageBase (juce::Component* c, const std::function<bool (Dialog::PageBase*)>& f)
{
    if (auto* p = dynamic_cast<Dialog::PageBase*> (c))
        if (f (p))
            return true;

    for (auto* child : c->getChildren())
        if (callRecursivePageBase (child, f))
            return true;

    return false;
}

void toggleCssClass (simple_css::FlexboxComponent& c, const simple_css::Selector& cls, bool on)
{
    juce::Component* target = &c;

    if (c.isInvisibleWrapper && c.getNumChildComponents() > 0)
        target = c.getChildComponent (0);

    auto classes = simple_css::getClassSelectorsFromComponent (target);

    if (on)
        classes.addIfNotAlreadyThere (cls);
    else
        classes.removeAllInstancesOf (cls);

    simple_css::setComponentClasses (target, classes, false);

    if (auto* root = simple_css::CSSRootComponent::find (&c))
    {
        if (auto* container = dynamic_cast<simple_css::FlexboxContainer*> (target))
            container->setCSS (root->css);
        else
            c.setCSS (root->css);

        for (auto* p = c.getParentComponent(); p != nullptr; p = p->getParentComponent())
            if (auto* fc = dynamic_cast<simple_css::FlexboxContainer*> (p))
                fc->rebuildLayout();
    }

    c.repaint();
}

} // namespace kobu::multipage
