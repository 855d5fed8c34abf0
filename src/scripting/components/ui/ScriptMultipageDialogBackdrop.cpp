/*
 * Turns the messages and posted calls of a script's dialog component into a live dialog.
 * showDialog fetches the shared state, binds the script's callbacks to it, asks the component for
 * a description and builds the dialog from both, then adds the style sheet and its variables.
 * Later calls look up the element's component in that dialog and rebuild a part of it. A finished
 * dialog or a click outside it only asks the component to close; the dialog is deleted when the
 * close message arrives in onMessage. The component is held weakly, so the methods that need it
 * check it first.
 */
#include "scripting/components/ui/ScriptMultipageDialogBackdrop.h"

#include "multipage/Asset.h"
#include "multipage/ui/DialogPageBase.h"
#include "multipage/ui/DialogPageInfo.h"
#include "multipage/factory/ui/Container.h"
#include "multipage/ui/Factory.h"
#include "scripting/components/ui/MultipageDialogStateLink.h"
#include "scripting/components/ui/ScriptDialogStyleSheets.h"

namespace kobu::ScriptingApi
{

using Backdrop = Content::ScriptMultipageDialog::Backdrop;
using ScriptMultipageDialog = Content::ScriptMultipageDialog;

Backdrop::Backdrop (ScriptMultipageDialog& component)
    : scriptComponent (&component)
{
    setInterceptsMouseClicks (true, true);
    component.addDialogHost (*this);

    component.getMessageBroadcaster().addListener (*this, [] (Backdrop& b, BackdropMessage m) { b.onMessage (m); }, false);

    // A rebuilt interface keeps an open dialog open.
    if (component.getLastMessage() != BackdropMessage::close)
        showDialog();
}

// The component may be gone before its widget. If it is still there, the widget leaves both of its
// lists before the dialog goes, so that no message or posted call reaches a widget that is being
// destroyed.
Backdrop::~Backdrop()
{
    if (auto* sc = scriptComponent.get())
    {
        sc->getMessageBroadcaster().removeListener (*this);
        sc->removeDialogHost (*this);
    }

    deleteDialog();
}

void Backdrop::deleteDialog()
{
    dialog.reset();
}

void Backdrop::onMessage (BackdropMessage message)
{
    switch (message)
    {
        case BackdropMessage::close:
            deleteDialog();
            errorMessage = {};
            repaint();
            break;

        case BackdropMessage::show:
            showDialog();
            break;

        case BackdropMessage::refresh:
            repaint();

            if (dialog != nullptr)
                dialog->refreshCurrentPage();

            break;
    }
}

juce::String Backdrop::createStyleSheetCode (const juce::String& styleSheet, const juce::String& style, const multipage::State* state)
{
    if (styleSheet.startsWith ("${"))
    {
        // Cuts off the leading "${" and the closing brace: "${abc}" has six characters, so
        // substring (2, 5) gives the id "abc". An id that no asset has, or a null state, gives an
        // empty text without the style text.
        const auto assetId = styleSheet.substring (2, styleSheet.length() - 1);

        if (state != nullptr)
            for (auto* a : state->assets)
                if (a->id == assetId)
                    return a->toText() + "\n" + style;

        return {};
    }

    return ScriptDialogStyleSheets::getCode (styleSheet, style);
}

void Backdrop::showDialog()
{
    deleteDialog();
    errorMessage = {};

    auto* sc = scriptComponent.get();

    if (sc == nullptr)
        return;

    auto state = MultipageDialogStateLink::getOrCreateState (*sc);

    // The callbacks are bound before the dialog is built on this state. The lambda holds its own
    // copy of the entry because it outlives the loop, and the state gets an empty result whatever
    // the script's function returns.
    for (const auto& entry : sc->getBoundCallbacks())
    {
        state->bindCallback (entry.id, [entry] (const juce::var::NativeFunctionArgs& args)
        {
            entry.call (args.arguments, args.numArguments);
            return juce::var();
        });
    }

    // A failure comes back as a value that is no object, with the reason written to errorMessage.
    // The widget is then shown without a dialog, and paint draws that text in its place.
    const auto description = sc->createDialogDescription (errorMessage);

    if (description.getDynamicObject() == nullptr)
    {
        setVisible (true);
        repaint();
        return;
    }

    dialog = std::make_unique<multipage::Dialog> (description, *state);
    addAndMakeVisible (dialog.get());

    dialog->finishCallback = [weak = juce::WeakReference<Backdrop> (this)]
    {
        if (auto* b = weak.get())
            if (auto* c = b->scriptComponent.get())
                c->sendClose();
    };

    const auto& layout = dialog->getLayoutData();
    styleSheetCode = createStyleSheetCode (layout.styleSheet, layout.style, state.get());

    // An empty text and a text that can't be applied end in the same call with no style sheets, so
    // a mistake in the script's CSS doesn't stop the dialog from showing.
    if (styleSheetCode.isNotEmpty())
    {
        const auto r = dialog->applyStyleSheetCode (styleSheetCode);

        if (r.failed())
            dialog->applyStyleSheets ({});
    }
    else
    {
        dialog->applyStyleSheets ({});
    }

    // The style variables as CSS reads them: colours as 0xAARRGGBB, the font size in pixels.
    dialog->css.setPropertyVariable ("textColour", ScriptMultipageDialog::getColourText (sc->getPropertyValue ("textColour")));
    dialog->css.setPropertyVariable ("headlineColour", ScriptMultipageDialog::getColourText (sc->getPropertyValue ("itemColour")));
    dialog->css.setPropertyVariable ("FontSize", juce::String ((double) sc->getPropertyValue ("FontSize")) + "px");

    // The page is refreshed after the style sheet and the variables are set, so that it is laid
    // out with them.
    dialog->refreshCurrentPage();
    closeOnBackgroundClick = ! (bool) sc->getPropertyValue ("ConfirmClose");
    setVisible (true);
    // Called by hand because showing the dialog doesn't change the widget's own bounds, and
    // without that juce wouldn't call resized to place the new dialog.
    resized();
}

//==============================================================================
void Backdrop::mouseDown (const juce::MouseEvent& e)
{
    if (e.originalComponent != this || ! closeOnBackgroundClick)
        return;

    if (auto* sc = scriptComponent.get())
        sc->sendClose();
}

void Backdrop::paint (juce::Graphics& g)
{
    if (dialog == nullptr && errorMessage.isEmpty())
        return;

    g.fillAll (juce::Colour (0xe6000000));

    if (errorMessage.isNotEmpty())
    {
        g.setColour (juce::Colours::white);
        g.setFont (15.0f);
        g.drawFittedText (errorMessage, getLocalBounds().reduced (20), juce::Justification::centred, 4);
    }
}

void Backdrop::resized()
{
    if (dialog == nullptr || getWidth() <= 0 || getHeight() <= 0)
        return;

    const auto& layout = dialog->getLayoutData();
    // The dialog keeps its own size at the centre: a 600 x 400 dialog in an 800 x 600 widget
    // starts at (100, 100).
    dialog->setBounds (getLocalBounds().withSizeKeepingCentre (layout.width, layout.height));
}

//==============================================================================
void Backdrop::navigateTo (int pageIndex, bool submit)
{
    auto* sc = scriptComponent.get();

    if (dialog == nullptr || sc == nullptr)
        return;

    auto state = MultipageDialogStateLink::getOrCreateState (*sc);

    if (submit)
    {
        // A submit goes through the dialog's own forward step, so the state is first set to the
        // page before the target: for page 3 it is set to 2, and navigate (true) moves on from
        // there. Without submit the index is set directly and the page is only refreshed.
        state->currentPageIndex = pageIndex - 1;
        dialog->navigate (true);
    }
    else
    {
        state->currentPageIndex = pageIndex;
        dialog->refreshCurrentPage();
    }
}

void Backdrop::elementPropertyChanged (const juce::var& element, const juce::Identifier& property)
{
    if (dialog == nullptr)
        return;

    auto* page = dialog->findPageBaseForInfoObject (element);

    // An element without a component in the dialog has nothing to update here.
    if (page == nullptr)
        return;

    auto is = [&property] (std::initializer_list<const char*> names)
    {
        for (auto* n : names)
            if (property == juce::Identifier (n))
                return true;

        return false;
    };

    // As little as the property needs is built again, so that what the user typed elsewhere
    // on the page stays.
    if (is ({ "Style", "Class" }))
    {
        page->updateStyleSheetInfo (true);
        dialog->css.clearCache (page);
        page->repaint();
    }
    else if (is ({ "Visibility" }))
    {
        if (auto* container = page->findParentComponentOfClass<multipage::factory::Container>())
            container->rebuildChildren();
        else
            dialog->refreshCurrentPage();
    }
    else if (is ({ "NoLabel", "Folded", "Height" }))
    {
        // These properties change the room the element takes or what surrounds it, so the page
        // component above it is initialised again. An element with none above it falls back to a
        // refresh of the whole page.
        if (auto* parent = page->findParentComponentOfClass<multipage::Dialog::PageBase>())
            parent->postInit();
        else
            dialog->refreshCurrentPage();
    }
    else if (is ({ "Items", "EmptyText", "Help", "Multiline", "Text", "Tooltip", "Source", "Target", "Enabled", "Autofocus" }))
    {
        page->postInit();
        page->resized();
        page->repaint();
    }
    else
    {
        dialog->refreshCurrentPage();
    }
}

void Backdrop::elementValueChanged (const juce::var& element)
{
    if (dialog == nullptr)
        return;

    // Only the element reads its value again: the other inputs of the page keep their editors
    // (what is being typed, the caret, the focus).
    if (auto* page = dialog->findPageBaseForInfoObject (element))
    {
        page->postInit();
        page->resized();
        page->repaint();
    }
}

void Backdrop::showModalPage (int index, const juce::var& page, const juce::var& stateValue)
{
    auto* sc = scriptComponent.get();

    if (dialog == nullptr || sc == nullptr)
        return;

    multipage::Factory factory;
    auto info = factory.create (page);

    if (info == nullptr)
        return;

    // The state value goes to the popup as its data and into the check below. Copies of a
    // juce::var that holds an object share that object, so what the popup writes into it is what
    // callModalFinish receives.
    info->data = stateValue;

    // The check serves as the finish signal: it reports the page's index and state to the script
    // and then accepts. It holds the component weakly, as the popup may outlast it.
    info->customCheck = [weak = juce::WeakReference<ScriptMultipageDialog> (sc), index, stateValue] (multipage::Dialog::PageBase*, juce::var)
    {
        if (auto* c = weak.get())
            c->callModalFinish (index, stateValue);

        return juce::Result::ok();
    };

    dialog->showModalPopup (info);
}

} // namespace kobu::ScriptingApi
