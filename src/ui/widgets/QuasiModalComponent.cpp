#include "ui/widgets/QuasiModalComponent.h"

#include "ui/widgets/ModalBaseWindow.h"

namespace kobu
{

juce::Component* QuasiModalComponent::asComponent() noexcept
{
    return dynamic_cast<juce::Component*> (this);
}

void QuasiModalComponent::showOnModalBaseWindow (juce::Component* componentInWindow)
{
    auto* window = ModalBaseWindow::findFor (componentInWindow);
    auto* self = asComponent();

    if (window == nullptr || self == nullptr)
        return;

    auto* parent = window->getModalParent();

    if (parent == nullptr)
        return;

    // Already shown there: only centred again.
    if (window->holdsModalComponent (self))
    {
        window->centreModalComponent();
        return;
    }

    self->setWantsKeyboardFocus (true);

    if (coversShownDialog)
    {
        // The dialog that raised this box stays underneath, darkened by the backdrop when the
        // box asks for one.
        window->coverModalComponent();

        if (window->backdrop != nullptr && useDarkBackdrop)
            window->backdrop->toFront (false);
    }
    else if (window->placeUnderShownBoxes (self))
    {
        // Boxes wait for their answers: the dialog comes under them (and replaces the dialog
        // that lay there), and is shown once they have closed.
        isShownQuasiModal = true;
        return;
    }
    else if (window->modalComponent != nullptr || ! window->coveredComponents.empty())
    {
        // Replaced, with whatever it covered; an existing backdrop stays for this one.
        auto backdrop = std::move (window->backdrop);
        window->closeAllModalComponents();
        window->backdrop = std::move (backdrop);
        window->backdropOwner = window->backdrop != nullptr ? self : nullptr;
    }

    window->shadower = std::make_unique<juce::DropShadower> (window->shadow);
    window->modalComponent.reset (self);

    if (window->backdrop == nullptr && useDarkBackdrop)
    {
        auto backdrop = std::make_unique<ModalBaseWindow::DarkBackdrop> (*window, closeOnBackdropClick);
        backdrop->setVisible (true);
        parent->addChildComponent (*backdrop);
        backdrop->setBounds (backdrop->getX(), backdrop->getY(), parent->getWidth(), parent->getHeight());
        backdrop->toFront (false);
        window->backdrop = std::move (backdrop);
        window->backdropOwner = self;
    }

    parent->addAndMakeVisible (self);
    self->centreWithSize (self->getWidth(), self->getHeight());
    window->shadower->setOwner (self);

    isShownQuasiModal = true;
    self->grabKeyboardFocus();
}

void QuasiModalComponent::destroy()
{
    auto* self = asComponent();

    if (isShownQuasiModal)
    {
        if (auto* window = ModalBaseWindow::findFor (self != nullptr ? self->getParentComponent() : nullptr))
            if (window->holdsModalComponent (self))
                window->closeModalComponent (self);

        return;
    }

    if (self != nullptr)
        self->removeFromDesktop();

    deleteWhenClosed();
}

void QuasiModalComponent::deleteWhenClosed()
{
    delete this;
}

} // namespace kobu
