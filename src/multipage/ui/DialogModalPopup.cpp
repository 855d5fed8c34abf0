#include "multipage/ui/DialogModalPopup.h"

#include "multipage/ui/DialogPageBase.h"
#include "ui/css/ComponentSelectors.h"

namespace kobu::multipage
{

Dialog::ModalPopup::ModalPopup (Dialog& d, PageInfo::Ptr newInfo)
    : simple_css::FlexboxComponent (simple_css::Selector (".modal-bg")),
      dialog (d),
      info (newInfo)
{
    // The backdrop is an item of the dialog's body that takes no room there: it lies over the
    // body's whole area. The panel fills it (inside its margins) down the column; in a row, a
    // sheet's "gap" would take room above and below the panel as well.
    simple_css::setInlineStyle (this, "position: absolute; display: flex; flex-direction: column; background: rgba(128,128,128, 0.8);");
    simple_css::setInlineStyle (&panel, "background: #161616;display:flex;width: 100%;flex-direction: column;margin: 120px 90px;padding: 20px;flex-grow: 1;");
    simple_css::setInlineStyle (&contentViewport, "display: flex;flex-direction: row;width: 100%;flex-grow: 1;");
    simple_css::setInlineStyle (&bottom, "width: 100%;height: auto;");

    simple_css::setComponentSelectors (&okButton, { "#modal-ok", ".modal-button" });
    simple_css::setComponentSelectors (&cancelButton, { "#modal-cancel", ".modal-button" });

    okButton.onClick = [this] { onOk(); };
    cancelButton.onClick = [this] { dismiss(); };

    bottom.addFlexItem (okButton);
    bottom.addSpacer();
    bottom.addFlexItem (cancelButton);

    panel.addFlexItem (contentViewport);
    panel.addFlexItem (bottom);
    addFlexItem (panel);

    // Presses on the panel's own background close the popup; those on its children do not.
    panel.addMouseListener (this, false);
    setWantsKeyboardFocus (true);
}

Dialog::ModalPopup::~ModalPopup()
{
    // The body forgets the popup with its entries, so that its items are as before it came.
    dialog.body.removeFlexItem (*this);
    panel.removeMouseListener (this);

    if (content != nullptr)
        contentViewport.removeFlexItem (*content);

    content.reset();
}

void Dialog::ModalPopup::onOk()
{
    if (content == nullptr)
        return;

    juce::var toCheck;

    if (info != nullptr && info->stateObject.getDynamicObject() != nullptr)
        toCheck = info->stateObject;
    else if (auto* d = findParentComponentOfClass<Dialog>())
        toCheck = d->getState().globalState;

    if (content->check (toCheck).failed())
        return;

    dialog.setCurrentErrorPage (nullptr);
    close();
}

void Dialog::ModalPopup::dismiss()
{
    dialog.setCurrentErrorPage (nullptr);
    close();
}

void Dialog::ModalPopup::close()
{
    // Fading out is only worth it where someone can see it.
    if (isShowing() && getPeer() != nullptr)
        juce::Desktop::getInstance().getAnimator().fadeOut (this, 100);

    // A closed popup stays an item of the body until it goes: the body shows the items that
    // its sheets do not hide whenever it lays itself out again (a marking on the page does
    // that), which must not open this one again.
    dialog.body.childInfo[this] = { false, true, false };
    setVisible (false);
}

void Dialog::ModalPopup::mouseDown (const juce::MouseEvent& e)
{
    if (e.eventComponent == this || e.eventComponent == &panel)
        dismiss();
}

bool Dialog::ModalPopup::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        dismiss();
        return true;
    }

    if (key == juce::KeyPress::returnKey)
    {
        okButton.triggerClick();
        return true;
    }

    return false;
}

//==============================================================================================
void Dialog::showModalPopup (PageInfo::Ptr info)
{
    currentModal.reset();
    currentModal = std::make_unique<ModalPopup> (*this, info);
    auto& popup = *currentModal;

    // An item of the body before its content is built: the rules that the content's elements
    // look up then see the body above them, as do those of the popup's own parts.
    body.addFlexItem (popup);

    if (info != nullptr)
    {
        auto& s = getState();
        const auto popupState = info->stateObject;
        const bool ownState = popupState.getDynamicObject() != nullptr;

        // The elements bind to the object their values live in while they are built: for that
        // time the popup's own object stands in for the state's.
        const juce::ScopedLock sl (s.getStateLock());
        const auto previous = s.globalState;

        if (ownState)
            s.globalState = popupState;

        popup.content.reset (info->create (*this, getWidth()));

        if (popup.content != nullptr)
        {
            popup.contentViewport.addFlexItem (*popup.content);
            popup.content->postInit();
        }

        if (ownState)
            s.globalState = previous;
    }

    // The body takes its sheets again, the popup's parts with it, and lays the popup out.
    applyStyleSheets (simple_css::StyleSheet::Collection (css));

    if (popup.isShowing())
        popup.grabKeyboardFocus();
}

} // namespace kobu::multipage
