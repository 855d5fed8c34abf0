#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu
{

class ModalBaseWindow;

/** The mix-in of a component that can be shown quasi-modally on a ModalBaseWindow (the
    dialogs with a background thread, the message boxes, the name entry). Always combined
    with juce::Component in the concrete class.
*/
class QuasiModalComponent
{
public:
    virtual ~QuasiModalComponent() = default;

    /** Shows this component on the ModalBaseWindow that the given component is or lies in:
        centred at its own size, with a new shadow, over a dark backdrop when asked for one
        (an existing backdrop stays and is reused). A dialog the window showed before is
        deleted, unless this component covers it (coversShownDialog): then that dialog stays
        underneath until this one closes. A dialog shown while boxes wait for their answers
        comes up under them. The window owns this component from now on. Without a window
        nothing happens and the caller keeps the component. Message thread.
    */
    void showOnModalBaseWindow (juce::Component* componentInWindow);

    /** Closes and deletes this component: shown quasi-modally, the window deletes its
        backdrop, its shadow and this component; otherwise it is removed from the desktop and
        deleted. Closed while a box covers it, it goes from under the box. The caller must not
        touch it afterwards.
    */
    void destroy();

    /** Called in place of delete whenever the window (or destroy()) lets go of the
        component: deletes it. A component that may not be freed yet (a dialog whose task still
        runs) takes itself off the screen and deletes itself later.
    */
    virtual void deleteWhenClosed();

    /** The component part of this object. */
    juce::Component* asComponent() noexcept;

    /** A click on the backdrop (created for this component) closes it. */
    bool closeOnBackdropClick = false;

    /** Shown on a window without a backdrop, a backdrop is created. */
    bool useDarkBackdrop = false;

    /** Shown while the window shows a dialog, this component lies above that dialog instead
        of replacing it (the boxes and name entries that dialogs raise): the dialog stays
        alive and is shown again when this one closes.
    */
    bool coversShownDialog = false;

    /** Set once the component was put on a window. */
    bool isShownQuasiModal = false;
};

} // namespace kobu
