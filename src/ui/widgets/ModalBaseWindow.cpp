/*
 * Keeps a stack of dialogs inside one window: modalComponent is the topmost, coveredComponents
 * those beneath it, and one backdrop and one shadow serve them all. Closing the top dialog brings
 * the one below back with a new shadow; closing a covered one leaves the top in place.
 * backdropOwner records the dialog the backdrop belongs to and decides whether it goes or stays.
 * Dialogs are taken out of these members before they are deleted, because their destructors may
 * run callbacks that come back into the window.
 */
#include "ui/widgets/ModalBaseWindow.h"

#include "ui/widgets/QuasiModalComponent.h"

#include <algorithm>

namespace kobu
{

// Watches the modal parent, not the window itself, so getModalParent() must already return a
// component when a backdrop is made.
ModalBaseWindow::DarkBackdrop::DarkBackdrop (ModalBaseWindow& owner, bool shouldCloseOnClick)
    : juce::ComponentMovementWatcher (owner.getModalParent()),
      ownerWindow (owner),
      closeOnClick (shouldCloseOnClick)
{
}

void ModalBaseWindow::DarkBackdrop::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (colour));
}

void ModalBaseWindow::DarkBackdrop::mouseDown (const juce::MouseEvent&)
{
    if (! closeOnClick)
        return;

    // Not inside the backdrop's own mouse callback.
    juce::WeakReference<ModalBaseWindow> window (&ownerWindow);

    // Closing deletes this backdrop, so it waits for a later message. The weak reference turns the
    // call into nothing if the window is gone by then.
    juce::MessageManager::callAsync ([window]
    {
        if (auto* w = window.get())
            w->closeModalComponent();
    });
}

void ModalBaseWindow::DarkBackdrop::componentMovedOrResized (bool, bool wasResized)
{
    if (! wasResized)
        return;

    if (auto* parent = ownerWindow.getModalParent())
        setBounds (getX(), getY(), parent->getWidth(), parent->getHeight());

    ownerWindow.centreModalComponent();
}

//==============================================================================
void ModalBaseWindow::ClosedComponentDeleter::operator() (juce::Component* c) const
{
    // A quasi-modal component decides for itself when it is freed; anything else is deleted at
    // once.
    if (auto* q = dynamic_cast<QuasiModalComponent*> (c))
        q->deleteWhenClosed();
    else
        delete c;
}

ModalBaseWindow::ModalBaseWindow() = default;

ModalBaseWindow::~ModalBaseWindow()
{
    closeAllModalComponents();
}

void ModalBaseWindow::closeModalComponent()
{
    closeModalComponent (modalComponent.get());
}

void ModalBaseWindow::closeAllModalComponents()
{
    // The shadow and the backdrop go before the dialogs they belong to.
    shadower.reset();
    backdrop.reset();
    backdropOwner = nullptr;

    // Taken out first: a dialog's destructor may answer a callback that shows another box.
    auto shown = std::move (modalComponent);
    auto covered = std::move (coveredComponents);
    shown.reset();

    // Popped from the back, so the dialogs go from the topmost to the lowest.
    while (! covered.empty())
        covered.pop_back();
}

void ModalBaseWindow::closeModalComponent (juce::Component* c)
{
    if (c == nullptr)
        return;

    OwnedComponent closing;

    if (modalComponent.get() == c)
    {
        // The backdrop goes with the dialog it was made for, or when no dialog is left to need it.
        // Otherwise it stays for a covered one.
        if (backdrop != nullptr && (backdropOwner == c || coveredComponents.empty()))
        {
            backdrop.reset();
            backdropOwner = nullptr;
        }

        shadower.reset();
        closing = std::move (modalComponent);

        // The dialog covered last becomes the shown one and gets a shadow of its own and the
        // keyboard focus.
        if (! coveredComponents.empty())
        {
            modalComponent = std::move (coveredComponents.back());
            coveredComponents.pop_back();
            attachShadow();

            // A backdrop that stays lies under the dialog again.
            if (backdrop != nullptr && backdrop->getParentComponent() == modalComponent->getParentComponent())
                backdrop->toBehind (modalComponent.get());

            if (modalComponent->isShowing())
                modalComponent->grabKeyboardFocus();
        }
    }
    else
    {
        for (auto it = coveredComponents.begin(); it != coveredComponents.end(); ++it)
        {
            if (it->get() == c)
            {
                closing = std::move (*it);
                coveredComponents.erase (it);
                break;
            }
        }

        // The component is neither shown nor covered, or was already closed: nothing changes.
        if (closing == nullptr)
            return;

        // The box above keeps the backdrop when it asked for one.
        if (backdropOwner == c)
        {
            auto* shown = dynamic_cast<QuasiModalComponent*> (modalComponent.get());

            if (shown != nullptr && shown->useDarkBackdrop)
            {
                backdropOwner = modalComponent.get();
            }
            else
            {
                backdrop.reset();
                backdropOwner = nullptr;
            }
        }
    }

    // Deleted last, once the window is consistent again: its destructor may show a box.
    closing.reset();
}

bool ModalBaseWindow::placeUnderShownBoxes (juce::Component* dialog)
{
    // Boxes are only ever put on top, and a dialog under them: with a box shown, the dialogs
    // are at the bottom of the covered ones.
    auto* shown = dynamic_cast<QuasiModalComponent*> (modalComponent.get());
    auto* parent = getModalParent();

    // On false the dialog has not been touched and still belongs to the caller; on true the window
    // owns it.
    if (shown == nullptr || ! shown->coversShownDialog || parent == nullptr)
        return false;

    std::vector<OwnedComponent> replaced;

    for (auto it = coveredComponents.begin(); it != coveredComponents.end();)
    {
        auto* covered = dynamic_cast<QuasiModalComponent*> (it->get());

        if (covered == nullptr || ! covered->coversShownDialog)
        {
            // The backdrop of a replaced dialog passes to the new one, so it does not vanish with
            // the old owner.
            if (backdropOwner == it->get())
                backdropOwner = dialog;

            replaced.push_back (std::move (*it));
            it = coveredComponents.erase (it);
        }
        else
        {
            ++it;
        }
    }

    coveredComponents.emplace_back (dialog);
    // Moves the new dialog from the end to the bottom: with one covered box A, { A, dialog }
    // becomes { dialog, A }.
    std::rotate (coveredComponents.begin(), coveredComponents.end() - 1, coveredComponents.end());

    // The component the dialog must lie directly behind: the lowest covered box, now at index 1,
    // or the shown box when none is covered. A backdrop in the same parent lies below the boxes,
    // so it takes precedence.
    juce::Component* lowest = coveredComponents.size() > 1 ? coveredComponents[1].get() : modalComponent.get();

    if (backdrop != nullptr && backdrop->getParentComponent() == parent)
        lowest = backdrop.get();

    parent->addAndMakeVisible (dialog);
    dialog->centreWithSize (dialog->getWidth(), dialog->getHeight());
    dialog->toBehind (lowest);

    // The dialogs it replaced go last: their destructors may answer callbacks.
    while (! replaced.empty())
        replaced.pop_back();

    return true;
}

void ModalBaseWindow::coverModalComponent()
{
    if (modalComponent == nullptr)
        return;

    // Leaves modalComponent null until the caller puts the next dialog there; the shadow followed
    // the old one.
    shadower.reset();
    coveredComponents.push_back (std::move (modalComponent));
}

void ModalBaseWindow::attachShadow()
{
    shadower = std::make_unique<juce::DropShadower> (shadow);

    if (modalComponent != nullptr)
        shadower->setOwner (modalComponent.get());
}

bool ModalBaseWindow::holdsModalComponent (const juce::Component* c) const noexcept
{
    if (c == nullptr)
        return false;

    if (modalComponent.get() == c)
        return true;

    for (auto& covered : coveredComponents)
        if (covered.get() == c)
            return true;

    return false;
}

void ModalBaseWindow::centreModalComponent()
{
    // Covered dialogs are centred too, so they are in the right place when they come up again.
    for (auto& covered : coveredComponents)
        covered->centreWithSize (covered->getWidth(), covered->getHeight());

    if (modalComponent != nullptr)
        modalComponent->centreWithSize (modalComponent->getWidth(), modalComponent->getHeight());
}

MainController* ModalBaseWindow::findMainControllerFor (juce::Component* c)
{
    auto* window = findFor (c);
    return window != nullptr ? window->getWindowMainController() : nullptr;
}

ModalBaseWindow* ModalBaseWindow::findFor (juce::Component* c)
{
    for (; c != nullptr; c = c->getParentComponent())
        if (auto* w = dynamic_cast<ModalBaseWindow*> (c))
            return w;

    return nullptr;
}

} // namespace kobu
