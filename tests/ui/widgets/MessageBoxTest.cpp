// The framework's message boxes: the answers of the buttons and keys, boxes sent from
// workers, the size of the message, the editor's handler that shows them one at a time, and
// a box as the user sees it, against reference images.

#include "ui/widgets/MessageBoxWindow.h"
#include "ui/widgets/ModalBaseWindow.h"
#include "ui/widgets/QuasiModalDialogHandler.h"

#include "support/Display.h"
#include "support/MessageLoop.h"
#include "support/ReferenceImage.h"

#include <gtest/gtest.h>

#include <thread>

namespace kobu::test
{

namespace messageBoxHelpers
{
    // Is its own modal parent, so a box put on it is found through getModalComponent() and
    // getBackdrop() of the same object. Some tests end with a box still open; the destructor
    // closes it while the window is still whole.
    struct BoxWindow : public juce::Component,
                    public ModalBaseWindow
    {
        BoxWindow()                                        { setSize (900, 600); }
        ~BoxWindow() override                              { closeModalComponent(); }
        juce::Component* getModalParent() override      { return this; }
    };

    /** The handler installed for the test's lifetime. */
    struct InstalledHandler
    {
        // The member is built on the window first and only then made known to PresetHandler, which
        // is shared by the whole process. Declare this after the window in a test: locals go in
        // reverse order, so the handler is taken out before the window it refers to is destroyed.
        explicit InstalledHandler (juce::Component& window) : handler (window)   { PresetHandler::setDialogHandler (&handler); }
        ~InstalledHandler()                                                    { PresetHandler::setDialogHandler (nullptr); }

        // Null while no box shows, as a dynamic_cast of null stays null, so tests use it as the
        // condition to wait for. Fetch it anew after each answer instead of keeping the pointer.
        MessageBoxWindow* box() const       { return dynamic_cast<MessageBoxWindow*> (handler.getCurrentBox()); }

        QuasiModalDialogHandler handler;
    };
}

using namespace messageBoxHelpers;

TEST (MessageBox, ButtonsAndKeysAnswer)
{
    KOBU_SKIP_WITHOUT_DISPLAY();

    // Failure messages print the action as a number in this order, for example 3 for escapeKey.
    enum class Action { ok, cancel, returnKey, escapeKey, windowCloses };

    struct Case
    {
        Action action;
        bool expected;
    };

    const Case cases[] = {
        { Action::ok, true },
        { Action::returnKey, true },
        { Action::cancel, false },
        { Action::escapeKey, false },
        { Action::windowCloses, false },
    };

    for (const auto& c : cases)
    {
        BoxWindow window;
        int answers = 0;
        // Starts as the opposite of what is expected, so a callback that never runs fails the
        // check too: for cancel it starts as true and has to become false.
        bool answer = ! c.expected;

        auto* box = new MessageBoxWindow ("Confirm overwrite", "Do you want to overwrite the preset?", 2, true,
                                          [&] (bool ok) { ++answers; answer = ok; });
        // From here on the window holds the box. After the switch only the window and the two
        // captured locals are read, because an answer takes the box off the window.
        box->showOnModalBaseWindow (&window);
        ASSERT_NE (window.getBackdrop(), nullptr);

        switch (c.action)
        {
            // triggerClick() only posts a message, so the queue has to be dispatched before the
            // checks. The keys and the closing window answer within the call and need no dispatch.
            case Action::ok:            box->getButton ("OK")->triggerClick(); dispatchPendingMessages(); break;
            case Action::cancel:        box->getButton ("Cancel")->triggerClick(); dispatchPendingMessages(); break;
            case Action::returnKey:     box->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); break;
            case Action::escapeKey:     box->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); break;
            case Action::windowCloses:  window.closeModalComponent(); break;
        }

        // Exactly one: this rejects a lost answer and also a box that reports its button and then
        // reports again when it closes.
        EXPECT_EQ (answers, 1) << (int) c.action;
        EXPECT_EQ (answer, c.expected) << (int) c.action;
        EXPECT_EQ (window.getModalComponent(), nullptr) << (int) c.action;
        EXPECT_EQ (window.getBackdrop(), nullptr) << (int) c.action;
    }
}

TEST (MessageBox, TheMessageWrapsAt600PixelsBesideTheIcon)
{
    const juce::String shortText ("Saved.");
    const juce::String longText = juce::String::repeatedString ("The sample folder could not be found. ", 12);

    // The second argument is the look that may supply style and icon; null selects the default
    // ones. The font is read back from the message so that the expected width follows its style,
    // with only the height of 14 fixed here.
    MessageWithIcon shortMessage (0, nullptr, shortText);
    const auto font = shortMessage.getStyle().regularFont.withHeight (14.0f);
    // The padding of 30 is added before rounding up and the icon's width after it: a text 40.2
    // wide gives 70.2, then 71, then 71 + iconWidth.
    EXPECT_EQ (shortMessage.getWidth(), (int) std::ceil (font.getStringWidthFloat (shortText) + 30.0f) + MessageWithIcon::iconWidth);
    EXPECT_EQ (shortMessage.getHeight(), MessageWithIcon::iconHeight);

    MessageWithIcon longMessage (3, nullptr, longText);
    // The limit of 600 holds for the text part alone; the icon's column comes on top of it.
    EXPECT_EQ (longMessage.getWidth(), 600 + MessageWithIcon::iconWidth);
    EXPECT_GT (longMessage.getHeight(), 3 * 14);

    // Icon type 4 or -1: text only, from x = 0.
    for (const auto type : { 4, -1 })
    {
        MessageWithIcon textOnly (type, nullptr, shortText);
        EXPECT_FALSE (textOnly.getIcon().isValid());
        EXPECT_EQ (textOnly.getWidth(), (int) std::ceil (font.getStringWidthFloat (shortText) + 30.0f));
    }

    // The four icons differ.
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b)
        {
            const auto ia = MessageWithIcon::getDefaultIcon (a);
            const auto ib = MessageWithIcon::getDefaultIcon (b);
            // Compared as encoded bytes, because comparing two juce::Image objects only tells
            // whether they share the same pixel data, not whether they look alike. The loops start
            // b at a + 1, so the four icons give six pairs.
            juce::MemoryOutputStream sa, sb;
            juce::PNGImageFormat().writeImageToStream (ia, sa);
            juce::PNGImageFormat().writeImageToStream (ib, sb);
            EXPECT_NE (sa.getMemoryBlock(), sb.getMemoryBlock()) << a << " " << b;
        }
}

TEST (MessageBox, TheMessageIsWrittenInMarkdown)
{
    // A headline is set in a larger font than the text, so it takes more height than the same
    // words as a paragraph; a list is one row per item.
    MessageWithIcon plain (-1, nullptr, "Samples missing");
    MessageWithIcon headline (-1, nullptr, "# Samples missing");
    EXPECT_GT (headline.getHeight(), plain.getHeight() + 14);

    MessageWithIcon list (-1, nullptr, "- one\n- two\n- three");
    EXPECT_GE (list.getHeight(), 3 * 14);

    // What the box paints is the rendered text: no "#" is drawn before the headline.
    juce::Image rendered (juce::Image::ARGB, headline.getWidth(), headline.getHeight(), true);
    {
        // The graphics context has its own scope so that drawing has ended before the image is
        // compared.
        juce::Graphics g (rendered);
        headline.paintEntireComponent (g, true);
    }

    // A second renderer with the same text and style serves as the yardstick. With icon type -1
    // the text has the whole width of the component, so the height for that width, rounded up,
    // must be the component's height.
    MarkdownRenderer expected ("# Samples missing");
    expected.setStyleData (MessageWithIcon::toMarkdownStyle (headline.getStyle()));
    const auto h = expected.getHeightForWidth ((float) headline.getWidth());
    EXPECT_FLOAT_EQ (std::ceil (h), (float) headline.getHeight());

    juce::Image drawn (juce::Image::ARGB, headline.getWidth(), headline.getHeight(), true);
    {
        juce::Graphics g (drawn);
        expected.draw (g, {}, { 0.0f, 0.0f, (float) headline.getWidth(), (float) headline.getHeight() });
    }

    EXPECT_TRUE (imagesMatch (rendered, drawn));
}

TEST (MessageBox, ALookAndFeelMayDrawTheMessage)
{
    struct Styled : public juce::LookAndFeel_V4,
                    public MessageWithIcon::LookAndFeelMethods
    {
        MessageWithIcon::MessageStyle getMessageStyle() override
        {
            // Starts from the default style and changes the colour alone, so the font stays usable
            // for the layout.
            auto s = MessageWithIcon::LookAndFeelMethods::getMessageStyle();
            s.textColour = juce::Colours::orange;
            return s;
        }

        // Ignores the icon type and has a size of its own, 20 by 30, so the checks below can tell
        // that the layout uses the image's real size and not iconWidth and iconHeight.
        juce::Image createIcon (int) override      { return juce::Image (juce::Image::ARGB, 20, 30, true); }
    };

    Styled laf;
    MessageWithIcon m (1, &laf, "Careful");
    EXPECT_EQ (m.getStyle().textColour, juce::Colours::orange);
    EXPECT_EQ (m.getIcon().getWidth(), 20);

    // As high as the taller of the icon and the text.
    MarkdownRenderer text ("Careful");
    text.setStyleData (MessageWithIcon::toMarkdownStyle (m.getStyle()));
    // The text wraps in what the icon leaves over, hence the 20 pixels less. A text 18 high would
    // give a message 30 high, one 48 high a message of 48.
    const auto textHeight = (int) std::ceil (text.getHeightForWidth ((float) (m.getWidth() - 20)));
    EXPECT_EQ (m.getHeight(), juce::jmax (30, textHeight));
}

TEST (MessageBoxHandler, ABoxSentFromAWorkerShowsLaterOnTheMessageThread)
{
    KOBU_SKIP_WITHOUT_DISPLAY();

    BoxWindow window;
    InstalledHandler installed (window);

    std::atomic<bool> workerWentOn { false };

    std::thread worker ([&]
    {
        PresetHandler::showMessageWindow ("Error initialising driver", "The audio device could not be opened.", PresetHandler::Error);
        workerWentOn = true;
    });

    // Joined before any message is dispatched: if showMessageWindow() waited for the message
    // thread, this would never return. For the same reason no box can be there yet in the check
    // that follows.
    worker.join();
    EXPECT_TRUE (workerWentOn.load());
    EXPECT_EQ (installed.box(), nullptr);

    ASSERT_TRUE (runMessageLoopUntil ("the box to show", [&] { return installed.box() != nullptr; }));
    EXPECT_EQ (installed.box()->getName(), "Error initialising driver");
    // A plain message asks nothing, so it has no Cancel button and the lookup gives null.
    EXPECT_EQ (installed.box()->getButton ("Cancel"), nullptr);
}

TEST (MessageBoxHandler, BoxesShowOneAfterTheOther)
{
    KOBU_SKIP_WITHOUT_DISPLAY();

    BoxWindow window;
    InstalledHandler installed (window);

    std::vector<bool> answers;
    PresetHandler::showYesNoWindowAsync ("First", "?", PresetHandler::Question, [&] (bool ok) { answers.push_back (ok); });
    PresetHandler::showYesNoWindowAsync ("Second", "?", PresetHandler::Question, [&] (bool ok) { answers.push_back (ok); });

    // No message loop has run yet: on the message thread the first box shows within the call. The
    // one waiting box counted below is the second; the box on show is not included.
    ASSERT_NE (installed.box(), nullptr);
    EXPECT_EQ (installed.box()->getName(), "First");
    EXPECT_EQ (installed.handler.getNumWaitingBoxes(), 1);

    installed.box()->answer (true);
    ASSERT_TRUE (runMessageLoopUntil ("the second box", [&] { return installed.box() != nullptr; }));
    EXPECT_EQ (installed.box()->getName(), "Second");

    // The callback has run when answer() returns, as nothing is dispatched before the check.
    // Different answers for the two boxes prove that each reached its own callback, in the order
    // of asking.
    installed.box()->answer (false);
    EXPECT_EQ (answers, (std::vector<bool> { true, false }));
}

TEST (MessageBoxHandler, AWorkersQuestionWaitsWithoutTheMessageManagerLock)
{
    KOBU_SKIP_WITHOUT_DISPLAY();

    BoxWindow window;
    InstalledHandler installed (window);

    // -1 means no answer yet, 0 Cancel and 1 OK. The value is atomic because the worker writes it
    // while the message thread polls it.
    std::atomic<int> answer { -1 };
    juce::Thread::launch ([&]
    {
        answer = PresetHandler::showYesNoWindow ("Already there", "Replace it?") ? 1 : 0;
    });

    // The message thread goes on while the worker waits: it shows the box, and its answer
    // reaches the worker.
    ASSERT_TRUE (runMessageLoopUntil ("the worker's question", [&] { return installed.box() != nullptr; }));
    EXPECT_EQ (answer.load(), -1);
    installed.box()->answer (true);
    // answer() only releases the worker, which stores the value on its own thread, so the test has
    // to wait for it here.
    ASSERT_TRUE (runMessageLoopUntil ("the worker to get the answer", [&] { return answer.load() != -1; }));
    EXPECT_EQ (answer.load(), 1);
}

TEST (MessageBoxHandler, AWorkerAskedToExitStopsWaitingWithCancel)
{
    KOBU_SKIP_WITHOUT_DISPLAY();

    BoxWindow window;
    InstalledHandler installed (window);

    // A juce::Thread and not a std::thread, because the request to exit is made through
    // signalThreadShouldExit().
    struct Asker : public juce::Thread
    {
        Asker() : juce::Thread ("Asker") {}

        void run() override
        {
            answer = PresetHandler::showYesNoWindow ("Missing Sample Folder", "Choose a new one?") ? 1 : 0;
        }

        std::atomic<int> answer { -1 };
    };

    Asker asker;
    asker.startThread();
    ASSERT_TRUE (runMessageLoopUntil ("the question", [&] { return installed.box() != nullptr; }));

    asker.signalThreadShouldExit();
    ASSERT_TRUE (waitUntil ("the thread to end", [&] { return ! asker.isThreadRunning(); }));
    // Cancel, although nobody touched the box: the request to exit alone ended the wait.
    EXPECT_EQ (asker.answer.load(), 0);

    // The box is still there; answering it later reaches nobody.
    installed.box()->answer (true);
}

TEST (MessageBoxHandler, TheMessageThreadNeverWaits)
{
    // Without a handler the answer is OK at once; with one, the synchronous form answers
    // at once on the message thread too (the asynchronous form is for the message thread).
    int calls = 0;
    // Needs a state without an installed handler, which InstalledHandler restores when a test
    // ends. The count is checked without dispatching, so the callback must have run inside the
    // call.
    PresetHandler::showYesNoWindowAsync ("Q", "?", PresetHandler::Question, [&] (bool ok) { EXPECT_TRUE (ok); ++calls; });
    EXPECT_EQ (calls, 1);
    EXPECT_TRUE (PresetHandler::showYesNoWindow ("Q", "?"));
}

//==============================================================================
TEST (MessageBoxImage, MatchesTheReferences)
{
    KOBU_SKIP_WITHOUT_DISPLAY();

    BoxWindow window;
    window.setSize (760, 300);

    auto* box = new MessageBoxWindow ("Confirm overwrite",
                                      "Do you want to overwrite the preset (Press cancel to create a new user preset?",
                                      PresetHandler::Question, true);
    box->showOnModalBaseWindow (&window);

    EXPECT_MATCHES_REFERENCE_IMAGES (*box, "message-box");

    // Shown on the same window while the first box is unanswered, so the first pointer is not used
    // after this point.
    auto* error = new MessageBoxWindow ("Error initialising driver",
                                        "The audio device could not be opened. Check that no other program uses it and "
                                        "that the sample rate and buffer size in the settings are supported by the device.",
                                        PresetHandler::Error, false);
    error->showOnModalBaseWindow (&window);

    EXPECT_MATCHES_REFERENCE_IMAGES (*error, "message-box-error");
}

} // namespace kobu::test
