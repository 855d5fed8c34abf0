#include "ui/widgets/ModalBaseWindow.h"

namespace kobu
{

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
ModalBaseWindow::ModalBaseWindow() = default;

ModalBaseWindow::~ModalBaseWindow()
{
    shadower.reset();
    backdrop.reset();
    modalComponent.reset();
}

void ModalBaseWindow::closeModalComponent()
{
    backdrop.reset();
    shadower.reset();
    modalComponent.reset();
}

void ModalBaseWindow::centreModalComponent()
{
    if (modalComponent != nullptr)
        modalComponent->centreWithSize (modalComponent->getWidth(), modalComponent->getHeight());
}

ModalBaseWindow* ModalBaseWindow::findFor (juce::Component* c)
{
    for (; c != nullptr; c = c->getParentComponent())
        if (auto* w = dynamic_cast<ModalBaseWindow*> (c))
            return w;

    return nullptr;
}

} // namespace kobu
