#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "update/LambdaBroadcaster.h"

#include <memory>
#include <vector>

namespace kobu
{

class MainController;
class QuasiModalComponent;

namespace multipage
{
    class State;
}

/** A window that shows one dialog at a time quasi-modally: inside itself, above its content,
    centred, with a drop shadow and optionally over a dark backdrop, while the host's message
    loop goes on and the rest of the window stays alive underneath (a plug-in cannot rely on
    modal loops or the system's modal windows).

    Mixed into the top-level component (the plug-in editor); the dialogs are children of
    getModalParent(). The window owns the dialog from the moment it is shown.

    A box that a dialog raises (a message, a question, a name entry: panels that cover the
    shown dialog, see QuasiModalComponent::coversShownDialog) lies above that dialog, which
    stays alive underneath and becomes the shown dialog again when the box closes. Any other
    dialog replaces the shown one and everything it covered; shown while boxes wait for their
    answers, it replaces the dialog under them and comes up once they have closed.
*/
class ModalBaseWindow
{
public:
    /** The translucent layer behind a dialog: it covers the whole window, follows its size,
        keeps the dialog centred and, when asked to, closes the dialog on a click.
    */
    class DarkBackdrop : public juce::Component,
                         private juce::ComponentMovementWatcher
    {
    public:
        DarkBackdrop (ModalBaseWindow& owner, bool closeOnClick);
        ~DarkBackdrop() override = default;

        void paint (juce::Graphics& g) override;

        /** With close on click, the dialog, its shadow and the backdrop are deleted after the
            current mouse event has been handled.
        */
        void mouseDown (const juce::MouseEvent& e) override;

        bool closesOnClick() const noexcept                         { return closeOnClick; }

        static constexpr juce::uint32 colour = 0xaa161616;

    private:
        void componentMovedOrResized (bool wasMoved, bool wasResized) override;
        void componentPeerChanged() override                        {}
        void componentVisibilityChanged() override                  {}

        ModalBaseWindow& ownerWindow;
        const bool closeOnClick;

        JUCE_DECLARE_NON_COPYABLE (DarkBackdrop)
    };

    ModalBaseWindow();

    /** Deletes the shadow, the backdrop and the dialog. */
    virtual ~ModalBaseWindow();

    /** The component in which the dialogs are shown (the window itself, or its content
        holder when that carries the window's scale).
    */
    virtual juce::Component* getModalParent() = 0;

    /** The dialog that is shown (the topmost one), or null. */
    juce::Component* getModalComponent() const noexcept            { return modalComponent.get(); }

    /** The dialogs that lie under the shown one, waiting for the boxes above them to close. */
    int getNumCoveredComponents() const noexcept                   { return (int) coveredComponents.size(); }

    DarkBackdrop* getBackdrop() const noexcept                      { return backdrop.get(); }
    juce::DropShadower* getShadower() const noexcept                { return shadower.get(); }

    /** Closes the shown dialog: deletes the backdrop (unless it was made for a dialog lying
        underneath), then the shadow, then the dialog. A dialog it covered is shown again.
    */
    void closeModalComponent();

    /** Deletes the shadow, the backdrop and every dialog, the shown one first. */
    void closeAllModalComponents();

    /** The window that the component is, or the nearest ancestor that is one. */
    static ModalBaseWindow* findFor (juce::Component* c);

    /** The main controller of the instance that the window shows (the plug-in editor's
        processor); none by default. The dialogs shown on the window take their look from it.
    */
    virtual MainController* getWindowMainController() const        { return nullptr; }

    /** The main controller of the window that the component lies in, or null. */
    static MainController* findMainControllerFor (juce::Component* c);

    /** Where the window's users announce and hear of the multi-page dialog shown on it (a
        flag and the dialog's state). It stops with the window: a message still waiting then
        reaches no one.
    */
    LambdaBroadcaster<bool, multipage::State*> multipageBroadcaster;

    /** The shadow of the dialogs: black at alpha 0x80, radius 10, no offset. */
    juce::DropShadow shadow { juce::Colour (0x80000000), 10, {} };

private:
    friend class QuasiModalComponent;

    /** Lets go of a dialog: QuasiModalComponent::deleteWhenClosed() decides when it is freed. */
    struct ClosedComponentDeleter
    {
        void operator() (juce::Component* c) const;
    };

    using OwnedComponent = std::unique_ptr<juce::Component, ClosedComponentDeleter>;

    void centreModalComponent();
    bool holdsModalComponent (const juce::Component* c) const noexcept;

    /** Closes that dialog, shown or covered. */
    void closeModalComponent (juce::Component* c);

    /** With a box shown, puts the dialog under the boxes (replacing the dialog that lay there)
        and returns true; false without a box.
    */
    bool placeUnderShownBoxes (juce::Component* dialog);

    /** The shown dialog goes under the next one (which covers it). */
    void coverModalComponent();

    /** A new shadow for the shown dialog. */
    void attachShadow();

    OwnedComponent modalComponent;
    std::vector<OwnedComponent> coveredComponents;                      // the lowest first
    std::unique_ptr<DarkBackdrop> backdrop;
    juce::Component* backdropOwner = nullptr;                           // the dialog it was made for
    std::unique_ptr<juce::DropShadower> shadower;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ModalBaseWindow)
    JUCE_DECLARE_NON_COPYABLE (ModalBaseWindow)
};

} // namespace kobu
