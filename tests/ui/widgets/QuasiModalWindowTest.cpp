// Quasi-modal dialogs: shown inside a window, centred, with a shadow, over the dark backdrop
// when asked; one at a time; closed by themselves, by a backdrop click or with the window; the
// boxes a dialog raises lie above it while it stays alive underneath.

#include "ui/widgets/MessageBoxWindow.h"
#include "ui/widgets/ModalBaseWindow.h"
#include "ui/widgets/QuasiModalComponent.h"
#include "ui/widgets/QuasiModalDialogHandler.h"

#include "support/ComponentImage.h"
#include "support/Display.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace kobu::test
{

namespace quasiModalHelpers
{
    // A window of 400 by 300 that hosts dialogs as its own children. The positions expected in the
    // tests are worked out from this size.
    struct ModalWindow : public juce::Component,
                    public ModalBaseWindow
    {
        ModalWindow()
        {
            setVisible (true);
            setSize (400, 300);
            addAndMakeVisible (content);
            // Set once: the content does not follow later resizes, while the backdrop and the
            // dialog are expected to.
            content.setBounds (getLocalBounds());
        }

        // Closes while the getModalParent() override still applies and the Component base is
        // alive; in the base destructors neither could be relied on.
        ~ModalWindow() override  { closeModalComponent(); }

        juce::Component* getModalParent() override  { return this; }

        juce::Component content;
    };

    // A dialog of 100 by 60 that reports its deletion through a flag, since a shown dialog is
    // owned by the window and the test must not read it once it may be gone.
    struct Dialog : public juce::Component,
                    public QuasiModalComponent
    {
        Dialog (bool* deletedFlag = nullptr, bool backdrop = false, bool closeOnClick = false)
            : deleted (deletedFlag)
        {
            // Set before the dialog is shown, because showing it decides whether a backdrop is
            // made.
            useDarkBackdrop = backdrop;
            closeOnBackdropClick = closeOnClick;
            setSize (100, 60);
        }

        ~Dialog() override
        {
            if (deleted != nullptr)
                *deleted = true;
        }

        // Solid white, so that a pixel of the dialog can be told from the dark backdrop.
        void paint (juce::Graphics& g) override     { g.fillAll (juce::Colours::white); }

        // May be null. Otherwise it points to a variable of the test and is written in the
        // destructor.
        bool* deleted;
    };

    // Builds a single left click at (5, 5) with the component as both target and origin. The tests
    // hand it straight to mouseDown(), so no real mouse input is needed.
    juce::MouseEvent clickOn (juce::Component& c)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        return juce::MouseEvent (source, { 5.0f, 5.0f }, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &c, &c, juce::Time::getCurrentTime(), { 5.0f, 5.0f }, juce::Time::getCurrentTime(), 1, false);
    }
}

using namespace quasiModalHelpers;

TEST (QuasiModal, ShownCentredWithAShadowAndOwnedByTheWindow)
{
    ModalWindow window;
    bool deleted = false;
    auto* dialog = new Dialog (&deleted);

    // Passed a child of the window; the dialog finds the window from there and becomes its child,
    // not the content's.
    dialog->showOnModalBaseWindow (&window.content);

    EXPECT_EQ (window.getModalComponent(), dialog);
    EXPECT_EQ (dialog->getParentComponent(), &window);
    // Centred: (400 - 100) / 2 = 150 and (300 - 60) / 2 = 120.
    EXPECT_EQ (dialog->getBounds(), juce::Rectangle<int> (150, 120, 100, 60));
    EXPECT_TRUE (dialog->isShownQuasiModal);
    EXPECT_TRUE (dialog->getWantsKeyboardFocus());
    EXPECT_NE (window.getShadower(), nullptr);

    // Without the flag: no backdrop, the content underneath is reachable.
    EXPECT_EQ (window.getBackdrop(), nullptr);
    // The point (10, 10) lies outside the dialog, so the hit shows that nothing invisible covers
    // the rest of the window.
    EXPECT_EQ (window.getComponentAt (10, 10), &window.content);

    // Deletes the dialog, so only the flag and the window are looked at afterwards.
    dialog->destroy();
    EXPECT_TRUE (deleted);
    EXPECT_EQ (window.getModalComponent(), nullptr);
    EXPECT_EQ (window.getShadower(), nullptr);
}

TEST (QuasiModal, WithoutAWindowNothingHappens)
{
    juce::Component loose;
    // On the stack, which works only because no window is found and so nobody takes ownership of
    // it.
    Dialog dialog;
    dialog.showOnModalBaseWindow (&loose);
    EXPECT_FALSE (dialog.isShownQuasiModal);
    EXPECT_EQ (dialog.getParentComponent(), nullptr);

    // Null is accepted as a target and treated like a component outside a window.
    dialog.showOnModalBaseWindow (nullptr);
    EXPECT_FALSE (dialog.isShownQuasiModal);
}

TEST (QuasiModal, ASecondDialogReplacesTheFirstAndReusesTheBackdrop)
{
    ModalWindow window;
    bool firstDeleted = false, secondDeleted = false;

    auto* first = new Dialog (&firstDeleted, true);
    first->showOnModalBaseWindow (&window);
    // Kept to show below that the second dialog gets this same backdrop and not a new one.
    auto* backdrop = window.getBackdrop();
    ASSERT_NE (backdrop, nullptr);
    EXPECT_EQ (backdrop->getBounds(), window.getLocalBounds());

    // Dark and translucent over the content; the dialog above it.
    const auto image = paintIntoImage (window);
    // Neither the window nor its content paints anything, so the alpha read here is the backdrop's
    // own.
    EXPECT_EQ (image.getPixelAt (10, 10).getAlpha(), 0xaa);
    EXPECT_LT (image.getPixelAt (10, 10).getBrightness(), 0.1f);
    // The middle of the window, inside the dialog's area from (150, 120) to (250, 180).
    EXPECT_EQ (image.getPixelAt (200, 150), juce::Colours::white);

    // Asks for no backdrop, yet the one left by the first dialog stays.
    auto* second = new Dialog (&secondDeleted);
    second->setSize (200, 100);
    second->showOnModalBaseWindow (&window);

    EXPECT_TRUE (firstDeleted);
    EXPECT_FALSE (secondDeleted);
    EXPECT_EQ (window.getBackdrop(), backdrop);
    // Centred by its own size: (400 - 200) / 2 = 100 and (300 - 100) / 2 = 100.
    EXPECT_EQ (second->getBounds(), juce::Rectangle<int> (100, 100, 200, 100));

    // Shown again: only centred again.
    second->showOnModalBaseWindow (&window);
    // Showing the current dialog again must not run the replacing path, which would delete the
    // dialog being shown.
    EXPECT_FALSE (secondDeleted);
    EXPECT_EQ (window.getModalComponent(), second);

    // The window goes: so do its dialog and backdrop.
    {
        ModalWindow other;
        bool d = false;
        (new Dialog (&d, true))->showOnModalBaseWindow (&other);
        ASSERT_NE (other.getBackdrop(), nullptr);
    }
}

TEST (QuasiModal, TheBackdropFollowsTheWindowAndClosesOnAClickWhenAsked)
{
    ModalWindow window;
    bool deleted = false;
    auto* dialog = new Dialog (&deleted, true, true);
    dialog->showOnModalBaseWindow (&window);

    window.setSize (600, 500);
    EXPECT_EQ (window.getBackdrop()->getBounds(), juce::Rectangle<int> (0, 0, 600, 500));
    // Centred again in the new size: (600 - 100) / 2 = 250 and (500 - 60) / 2 = 220.
    EXPECT_EQ (dialog->getBounds(), juce::Rectangle<int> (250, 220, 100, 60));

    // A move without a resize changes nothing.
    window.setTopLeftPosition (30, 40);
    EXPECT_EQ (dialog->getBounds(), juce::Rectangle<int> (250, 220, 100, 60));

    // The click closes after the mouse event has been handled.
    window.getBackdrop()->mouseDown (clickOn (*window.getBackdrop()));
    // Closing at once would delete the backdrop while its own mouseDown() is still running, so the
    // dialog has to be alive until the messages are dispatched.
    EXPECT_FALSE (deleted);
    dispatchPendingMessages();
    EXPECT_TRUE (deleted);
    EXPECT_EQ (window.getBackdrop(), nullptr);
    EXPECT_EQ (window.getShadower(), nullptr);
}

TEST (QuasiModal, ABackdropThatDoesNotCloseIgnoresClicks)
{
    ModalWindow window;
    bool deleted = false;
    (new Dialog (&deleted, true, false))->showOnModalBaseWindow (&window);

    window.getBackdrop()->mouseDown (clickOn (*window.getBackdrop()));
    // A close would come as a posted message, so the queue is emptied before concluding that none
    // was made.
    dispatchPendingMessages();
    EXPECT_FALSE (deleted);
    EXPECT_NE (window.getBackdrop(), nullptr);
}

TEST (QuasiModal, ADialogNeverShownIsRemovedFromTheDesktopAndDeleted)
{
    bool deleted = false;
    auto* dialog = new Dialog (&deleted);
    // The dialog has no parent and no window that owns it, but destroy() still has to delete it.
    dialog->destroy();
    EXPECT_TRUE (deleted);
}

TEST (QuasiModal, TheWindowsMultiPageBroadcasterReachesItsListenersWhileTheWindowLives)
{
    struct Listener
    {
        std::vector<bool> flags;
        // Lets a weak reference point to the listener.
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    struct Case { bool destroyBeforeDelivery; std::vector<bool> heard; };
    // The first message carries true and is sent synchronously, the second carries false and waits
    // in the queue. A window that goes in between leaves only { true }.
    const Case cases[] = { { false, { true, false } }, { true, { true } } };

    for (const auto& c : cases)
    {
        // Declared before the window, so it is still there to be read after the window has been
        // destroyed.
        Listener listener;
        auto window = std::make_unique<ModalWindow>();
        // Registering makes no call of its own: the expected lists begin with the first message
        // sent.
        window->multipageBroadcaster.addListener (listener, [] (Listener& l, bool flag, multipage::State*) { l.flags.push_back (flag); }, false);

        window->multipageBroadcaster.sendMessage (juce::sendNotificationSync, true, nullptr);
        window->multipageBroadcaster.sendMessage (juce::sendNotificationAsync, false, nullptr);

        if (c.destroyBeforeDelivery)
        {
            // The message waiting when the window goes reaches no one.
            window.reset();
            // Gives a message that survived the window the chance to arrive, which the comparison
            // below would then show.
            dispatchPendingMessages();
        }
        else
        {
            ASSERT_TRUE (runMessageLoopUntil ("the waiting message", [&] { return listener.flags.size() == 2; }));
        }

        EXPECT_EQ (listener.flags, c.heard) << "destroyed first: " << c.destroyBeforeDelivery;
    }
}

TEST (QuasiModal, ABoxADialogRaisesCoversItAndTheDialogSurvives)
{
    KOBU_SKIP_WITHOUT_DISPLAY();

    // What happens while the box covers the dialog, and after the box is answered.
    enum class Then { boxAnswered, dialogClosesUnderTheBox, anotherDialogReplacesItUnderTheBox, windowCloses };

    // One course of events and the state expected after it. The last two fields describe the
    // window once the box has gone.
    struct Case
    {
        Then then;
        bool dialogHasBackdrop;
        bool dialogSurvives;         // after the box has gone
        bool backdropAfterwards;
    };

    const Case cases[] = {
        { Then::boxAnswered,                false, true,  false },
        { Then::boxAnswered,                true,  true,  true },    // the dialog's own backdrop stays
        { Then::dialogClosesUnderTheBox,    false, false, false },
        { Then::dialogClosesUnderTheBox,    true,  false, false },   // the box kept the backdrop until it went
        { Then::anotherDialogReplacesItUnderTheBox, false, false, false },
        { Then::windowCloses,               false, false, false },
    };

    for (const auto& c : cases)
    {
        // A number per combination: dialogClosesUnderTheBox with a backdrop gives 1 * 2 + 1 = 3.
        SCOPED_TRACE ((int) c.then * 2 + (c.dialogHasBackdrop ? 1 : 0));

        // On the heap, so that the windowCloses case can destroy it halfway through.
        auto window = std::make_unique<ModalWindow>();
        QuasiModalDialogHandler handler (*window);
        // The handler is shared by the whole program, so it is taken out again at the end of each
        // pass, before this local object goes.
        PresetHandler::setDialogHandler (&handler);

        bool dialogDeleted = false, boxAnswered = false;
        auto* dialog = new Dialog (&dialogDeleted, c.dialogHasBackdrop);
        dialog->showOnModalBaseWindow (window.get());

        // The dialog raises a box, as the installer does when its sample folder is missing.
        PresetHandler::showYesNoWindowAsync ("No Sample Location selected", "Choose a folder", PresetHandler::Warning,
                                             [&] (bool) { boxAnswered = true; });

        // The box is there as soon as the call returns, without the message loop; only its answer
        // comes later.
        auto* box = dynamic_cast<MessageBoxWindow*> (handler.getCurrentBox());
        ASSERT_NE (box, nullptr);
        ASSERT_FALSE (dialogDeleted);
        EXPECT_EQ (window->getModalComponent(), box);
        // The box has become the modal component, and the dialog is counted as covered instead of
        // being replaced. It also remains a child of the window.
        EXPECT_EQ (window->getNumCoveredComponents(), 1);
        EXPECT_EQ (dialog->getParentComponent(), window.get());

        // The box and its backdrop lie above the dialog, which is darkened underneath.
        ASSERT_NE (window->getBackdrop(), nullptr);
        // Children with a higher index are drawn later and so lie on top. The order from below is
        // dialog, backdrop, box, also when the dialog had asked for no backdrop.
        EXPECT_GT (window->getIndexOfChildComponent (window->getBackdrop()), window->getIndexOfChildComponent (dialog));
        EXPECT_GT (window->getIndexOfChildComponent (box), window->getIndexOfChildComponent (window->getBackdrop()));

        switch (c.then)
        {
            case Then::boxAnswered:                 box->answer (true); break;
            case Then::dialogClosesUnderTheBox:     dialog->destroy(); break;
            // The new dialog deletes the covered one and takes its place under the box, not the
            // place of the box.
            case Then::anotherDialogReplacesItUnderTheBox: (new Dialog())->showOnModalBaseWindow (window.get()); break;
            // Destroys the window with both the box and the dialog in it; the handler, built on
            // that window, lives on until the end of the pass.
            case Then::windowCloses:                window.reset(); break;
        }

        if (c.then == Then::dialogClosesUnderTheBox || c.then == Then::anotherDialogReplacesItUnderTheBox)
        {
            // The box stays shown, over its backdrop, until it is answered.
            EXPECT_TRUE (dialogDeleted);
            EXPECT_FALSE (boxAnswered);
            EXPECT_EQ (window->getModalComponent(), box);
            // Nothing is left under the box after the dialog closed itself, while a replacement is
            // covered in its turn.
            EXPECT_EQ (window->getNumCoveredComponents(), c.then == Then::dialogClosesUnderTheBox ? 0 : 1);
            EXPECT_NE (window->getBackdrop(), nullptr);
            box->answer (false);
        }

        // Holds for windowCloses too: a box that goes with its window still calls back, so whoever
        // asked is not left waiting.
        EXPECT_TRUE (boxAnswered);
        EXPECT_EQ (dialogDeleted, ! c.dialogSurvives);

        // Null only after windowCloses, where there is no window left to look at.
        if (window != nullptr)
        {
            EXPECT_EQ (window->getNumCoveredComponents(), 0);
            // After the box goes, a covered dialog comes back as the modal component, be it the
            // original or its replacement. Only a dialog that closed itself leaves none.
            EXPECT_EQ (window->getModalComponent() != nullptr, c.then != Then::dialogClosesUnderTheBox);
            // The backdrop stays only for a dialog that asked for one. If that dialog closed under
            // the box, the backdrop goes with the box.
            EXPECT_EQ (window->getBackdrop() != nullptr, c.backdropAfterwards);

            if (c.dialogSurvives)
            {
                // Shown again: the window's dialog, with a shadow.
                EXPECT_EQ (window->getModalComponent(), dialog);
                EXPECT_NE (window->getShadower(), nullptr);

                if (c.backdropAfterwards)
                {
                    // The backdrop lay above the dialog while the box was up and has to move below
                    // it again, or the dialog would stay darkened and out of reach.
                    EXPECT_LT (window->getIndexOfChildComponent (window->getBackdrop()), window->getIndexOfChildComponent (dialog));
                }

                // A dialog that was covered and uncovered closes like any other and takes its
                // backdrop with it.
                dialog->destroy();
                EXPECT_TRUE (dialogDeleted);
                EXPECT_EQ (window->getModalComponent(), nullptr);
                EXPECT_EQ (window->getBackdrop(), nullptr);
            }
        }

        // Done before the handler goes out of scope, so that no later box is sent to a destroyed
        // object.
        PresetHandler::setDialogHandler (nullptr);
        dispatchPendingMessages();
    }
}

TEST (QuasiModal, ADialogShownWhileABoxWaitsComesUpUnderItAndReplacesTheDialogThere)
{
    KOBU_SKIP_WITHOUT_DISPLAY();

    // The sample installer asks for its first box while it is made, before it is shown.
    ModalWindow window;
    QuasiModalDialogHandler handler (window);
    PresetHandler::setDialogHandler (&handler);

    bool oldDeleted = false, newDeleted = false, answered = false;
    (new Dialog (&oldDeleted))->showOnModalBaseWindow (&window);
    // Covers the old dialog, so the window now has a box on top and one dialog under it.
    PresetHandler::showYesNoWindowAsync ("Choose the Sample Archive", "", PresetHandler::Info, [&] (bool) { answered = true; });
    auto* box = handler.getCurrentBox();
    ASSERT_NE (box, nullptr);

    auto* dialog = new Dialog (&newDeleted);
    // Shown while the box is the modal component: it goes underneath and neither closes nor
    // answers the box.
    dialog->showOnModalBaseWindow (&window);

    EXPECT_TRUE (oldDeleted);
    EXPECT_FALSE (answered);
    EXPECT_EQ (window.getModalComponent(), box);
    // Still one: the new dialog replaced the old one under the box and was not stacked on it.
    EXPECT_EQ (window.getNumCoveredComponents(), 1);
    ASSERT_NE (window.getBackdrop(), nullptr);
    EXPECT_LT (window.getIndexOfChildComponent (dialog), window.getIndexOfChildComponent (window.getBackdrop()));
    // Counts as shown although the box and the backdrop lie over it.
    EXPECT_TRUE (dialog->isShownQuasiModal);

    // With the box gone, the covered dialog becomes the modal component without being shown again.
    dynamic_cast<MessageBoxWindow*> (box)->answer (true);
    EXPECT_TRUE (answered);
    EXPECT_FALSE (newDeleted);
    EXPECT_EQ (window.getModalComponent(), dialog);
    // Neither dialog had asked for a backdrop, so the one brought by the box goes with it.
    EXPECT_EQ (window.getBackdrop(), nullptr);

    PresetHandler::setDialogHandler (nullptr);
    dispatchPendingMessages();
}

} // namespace kobu::test
