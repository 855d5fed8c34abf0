// The overlay that blocks the editor: its text and buttons for each set of problems, the
// dismiss button and the fade-out, problems sent before it was made, the sample-folder
// button, and the darkened, blurred picture of what it covers.

#include "plugin/FrontendProcessor.h"
#include "plugin/ui/DeactiveOverlay.h"
#include "resources/handlers/FrontendHandler.h"
#include "ui/widgets/SampleDataImporter.h"

#include "../FrontendTestHelpers.h"
#include "../../resources/PoolTestHelpers.h"
#include "support/ComponentImage.h"
#include "support/MessageLoop.h"
#include "support/ReferenceImage.h"

#include <gtest/gtest.h>

namespace kobu::test
{

namespace
{
    /** Answers the folder chooser with a folder the test names. */
    struct OverlayFolderChoosers : public SampleDataImporter::Choosers
    {
        // The chooser stays registered only while this object lives, so an instance must be in
        // scope for each click that may ask for a folder.
        OverlayFolderChoosers()             { SampleDataImporter::setChoosers (this); }
        ~OverlayFolderChoosers() override   { SampleDataImporter::setChoosers (nullptr); }

        void chooseFolder (const juce::String& title, const juce::File&, std::function<void (const juce::File&)> onChosen) override
        {
            titles.add (title);
            // The answer arrives before chooseFolder returns, so a test can check the outcome
            // straight after the click.
            onChosen (folder);
        }

        // Left at its default this is an empty juce::File, which is how a cancelled choice is
        // played.
        juce::File folder;
        juce::StringArray titles;
    };

    /** Puts the recorded sample folder back: it is kept in the test program's home, where the
        instances of later tests look for their samples.
    */
    struct SampleFolderRestorer
    {
        ~SampleFolderRestorer()      { FrontendHandler::setSampleFolder (before); }
        // Read when the restorer is made, so it has to be declared before anything changes the
        // folder. Declared first in a test, it is also destroyed last, after the temporary folder
        // and the choosers.
        const juce::File before = FrontendHandler::getSampleFolder();
    };

    /** A plain coloured area for the overlay to cover. */
    struct CoveredArea : public juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colour (0xFFCC3322));
            g.setColour (juce::Colours::white);
            // A quarter is cut from each side: at 400 by 240 the white rectangle starts at (100,
            // 60) and measures 200 by 120. The picture test chooses its pixels by this.
            g.fillRect (getLocalBounds().reduced (getWidth() / 4, getHeight() / 4));
        }
    };
}

// Gives each test a fresh processor. Overlays receive its raw pointer, so they must be destroyed
// before it; as locals of the test bodies they are. Problems reach an overlay in two ways: send()
// goes through the processor, while overlayMessageSent() and setState() are called on one overlay
// directly.
class DeactiveOverlayTest : public ::testing::Test
{
protected:
    DeactiveOverlayTest()
    {
        // The processor already exists here, because member initialisers run before the
        // constructor body. A problem it reported while being built would mix with the states the
        // tests set, so it is caught here with its text.
        EXPECT_FALSE (fp->wasMessageSent()) << fp->getCurrentOverlayMessage();
    }

    std::unique_ptr<DeactiveOverlay> makeOverlay (int w = 900, int h = 600)
    {
        auto o = std::make_unique<DeactiveOverlay> (fp.get());
        // The layout depends on the size: the button and label bounds expected below are worked
        // out for 900 by 600.
        o->setSize (w, h);
        return o;
    }

    /** Sends the message and waits until the broadcaster delivered it. */
    void send (int state, const juce::String& text = {})
    {
        fp->sendOverlayMessage (state, text);
        dispatchPendingMessages();
    }

    std::unique_ptr<FrontendProcessor> fp = makeProcessor();
};

TEST_F (DeactiveOverlayTest, EachSetOfStatesShowsItsTextAndButtons)
{
    using O = DeactiveOverlay;
    // A button of 200 by 32 in the middle of 900 by 600: (900 - 200) / 2 = 350 and (600 - 32) / 2
    // = 284.
    const juce::Rectangle<int> centred (350, 284, 200, 32);
    const juce::Rectangle<int> none;

    // One row holds the messages in the order they arrive, then what the overlay must show after
    // the last of them. A hidden button has none as its bounds, which are not compared.
    struct Case
    {
        std::vector<std::pair<int, const char*>> messages;
        juce::String text;
        bool install, choose, dismiss;
        juce::Rectangle<int> installBounds, chooseBounds, dismissBounds;
        juce::String dismissText;
    };

    // In the third row the error arrives first and still loses, so the order of arrival does not
    // decide the text. The dismiss button moves down by 40 there, to y = 324, to leave the centre
    // to the folder button.
    const Case cases[] = {
        { { { O::ErrorMessage, "Disk full" } }, "Disk full", false, false, true, none, none, centred, "Ignore" },
        { { { O::InfoMessage, "Saved" } }, "Saved", false, false, true, none, none, centred, "OK" },
        // The lowest state gives the text, and the sample-folder layout wins over the error's.
        { { { O::ErrorMessage, "Disk full" }, { O::SampleFolderMissing, "ignored" } },
          OverlayMessageBroadcaster::getOverlayTextMessage (O::SampleFolderMissing),
          false, true, true, none, centred, centred.translated (0, 40), "Ignore" },
        { { { O::SampleFolderMissing, "" }, { O::SampleArchiveNeeded, "" } },
          OverlayMessageBroadcaster::getOverlayTextMessage (O::SampleArchiveNeeded),
          true, false, false, { 350, 275, 200, 32 }, none, none, "Ignore" },
        // A critical error shows its own text and no way out.
        { { { O::FatalMessage, "The file a.kr1 can't be found." } }, "The file a.kr1 can't be found.", false, false, false, none, none, none, "Ignore" },
    };

    for (const auto& c : cases)
    {
        // Each row gets a new overlay and calls it directly. A problem sent through the shared
        // processor would show up again in the overlays of later rows.
        auto overlay = makeOverlay();

        for (const auto& [state, text] : c.messages)
            overlay->overlayMessageSent (state, text);

        SCOPED_TRACE (c.text.toStdString());
        EXPECT_TRUE (overlay->isVisible());
        EXPECT_EQ (overlay->getDescriptionLabel().getText(), c.text);
        // Margins of 10 leave 900 - 20 = 880 for the width, and a height of 150 is centred at (600
        // - 150) / 2 = 225.
        EXPECT_EQ (overlay->getDescriptionLabel().getBounds(), juce::Rectangle<int> (10, 225, 880, 150));

        EXPECT_EQ (overlay->getInstallSamplesButton().isVisible(), c.install);
        EXPECT_EQ (overlay->getChooseSampleFolderButton().isVisible(), c.choose);
        EXPECT_EQ (overlay->getDismissButton().isVisible(), c.dismiss);

        if (c.install)
        {
            EXPECT_EQ (overlay->getInstallSamplesButton().getBounds(), c.installBounds);
        }

        if (c.choose)
        {
            EXPECT_EQ (overlay->getChooseSampleFolderButton().getBounds(), c.chooseBounds);
        }

        if (c.dismiss)
        {
            EXPECT_EQ (overlay->getDismissButton().getBounds(), c.dismissBounds);
        }

        // Compared for hidden buttons too: among these rows only the information message changes
        // the label to OK.
        EXPECT_EQ (overlay->getDismissButton().getButtonText(), c.dismissText);
    }
}

TEST_F (DeactiveOverlayTest, TheBufferSizeStateShowsItsTextAndMovesNoButton)
{
    auto overlay = makeOverlay();
    overlay->overlayMessageSent (DeactiveOverlay::InfoMessage, "Saved");
    // Taken after the information message has placed the button, so the later comparison shows
    // whether the second message moved it.
    const auto dismissBounds = overlay->getDismissButton().getBounds();

    // The text passed here is dropped in favour of a fixed one, which replaces "Saved" in the
    // label.
    overlay->overlayMessageSent (DeactiveOverlay::BufferSizeMismatch, "not shown");

    EXPECT_EQ (overlay->getDescriptionLabel().getText(),
               "The audio buffer size should be a multiple of 8. Please adjust your audio settings");
    EXPECT_TRUE (overlay->getDismissButton().isVisible());
    EXPECT_EQ (overlay->getDismissButton().getBounds(), dismissBounds);
    EXPECT_EQ (overlay->getDismissButton().getButtonText(), "OK");
}

TEST_F (DeactiveOverlayTest, DismissingTheLastStateHidesTheOverlayAtTheNextTick)
{
    auto overlay = makeOverlay();
    send (DeactiveOverlay::ErrorMessage, "Disk full");

    ASSERT_TRUE (overlay->isVisible());
    EXPECT_EQ (overlay->getFadeCounter(), 10);

    overlay->buttonClicked (&overlay->getDismissButton());

    EXPECT_FALSE (overlay->hasAnyState());
    // One step is left before zero. JUCE timers fire on the message thread, so the overlay cannot
    // hide until the message loop runs below.
    EXPECT_EQ (overlay->getFadeCounter(), 1);
    EXPECT_TRUE (overlay->isVisible()) << "it goes with the timer, not at the click";
    EXPECT_TRUE (runMessageLoopUntil ("the overlay to hide", [&] { return ! overlay->isVisible(); }));
    EXPECT_EQ (overlay->getFadeCounter(), 0);

    // An information and an error at once: OK takes the information away and stops there.
    send (DeactiveOverlay::ErrorMessage, "Disk full");
    send (DeactiveOverlay::InfoMessage, "Saved");
    overlay->buttonClicked (&overlay->getDismissButton());
    EXPECT_FALSE (overlay->isStateSet (DeactiveOverlay::ErrorMessage));
    EXPECT_FALSE (overlay->isStateSet (DeactiveOverlay::InfoMessage));
}

TEST_F (DeactiveOverlayTest, IgnoringMissingSamplesLetsTheEngineGoOnWithoutThem)
{
    auto* handler = fp->getSampleManager().getProjectHandler();
    ASSERT_NE (handler, nullptr);
    // Starting from false means that the true expected below has to come from the click.
    // Dismissing this state also changes the project handler, not just the overlay.
    handler->setSamplesFound (false);

    auto overlay = makeOverlay();
    send (DeactiveOverlay::SampleFolderMissing);
    overlay->buttonClicked (&overlay->getDismissButton());

    EXPECT_TRUE (handler->areSamplesFound());
    EXPECT_FALSE (overlay->isStateSet (DeactiveOverlay::SampleFolderMissing));
}

TEST_F (DeactiveOverlayTest, AProblemSentBeforeTheOverlayWasMadeIsShownUntilItIsDismissed)
{
    // No overlay is listening yet, so the processor has to keep the problem for the one made next.
    send (DeactiveOverlay::ErrorMessage, "Preload failed");

    auto first = makeOverlay();
    EXPECT_TRUE (first->isVisible());
    EXPECT_EQ (first->getDescriptionLabel().getText(), "Preload failed");

    // The dismissal has to reach the processor as well. If it cleared only this overlay, the
    // second one would show the problem again.
    first->buttonClicked (&first->getDismissButton());
    first.reset();

    auto second = makeOverlay();
    EXPECT_FALSE (second->hasAnyState()) << "a dismissed problem does not come back with the next editor";

    // A critical error cannot be dismissed, and later messages do not replace it.
    send (DeactiveOverlay::FatalMessage, "The file a.kr1 can't be found.");
    send (DeactiveOverlay::ErrorMessage, "Disk full");
    // The second overlay existed when both messages were sent. The error neither changes its text
    // nor is added to its states.
    EXPECT_EQ (second->getDescriptionLabel().getText(), "The file a.kr1 can't be found.");
    EXPECT_FALSE (second->isStateSet (DeactiveOverlay::ErrorMessage));

    auto third = makeOverlay();
    EXPECT_TRUE (third->isStateSet (DeactiveOverlay::FatalMessage));
}

TEST_F (DeactiveOverlayTest, ChoosingASampleFolderWithTheSamplesClearsBothSampleStates)
{
    const SampleFolderRestorer restorer;
    TemporaryFolder samples;
    RecordingDialogs dialogs;
    OverlayFolderChoosers choosers;
    choosers.folder = samples.getFolder();

    auto overlay = makeOverlay();
    overlay->setState (DeactiveOverlay::SampleFolderMissing, true);
    overlay->buttonClicked (&overlay->getChooseSampleFolderButton());

    EXPECT_EQ (choosers.titles, juce::StringArray ("Select Sample Location"));
    EXPECT_EQ (FrontendHandler::getSampleFolder(), samples.getFolder());
    EXPECT_TRUE (dialogs.messages.contains ("Sample Folder changed: The sample folder was relocated, but you might need to open a new instance of this plugin before it can be used."));
    EXPECT_FALSE (overlay->hasAnyState());

    // With the archive not installed yet the user is asked first; "no" chooses nothing.
    dialogs.answer = false;
    overlay->setState (DeactiveOverlay::SampleArchiveNeeded, true);
    overlay->buttonClicked (&overlay->getChooseSampleFolderButton());
    // Exactly one question so far, so the first click, with only the folder missing, asked
    // nothing. The chooser count stays at 1 because the refusal ended the action before a chooser
    // opened.
    EXPECT_EQ (dialogs.questions, juce::StringArray ("Have you installed the samples yet"));
    EXPECT_EQ (choosers.titles.size(), 1);

    dialogs.answer = true;
    overlay->buttonClicked (&overlay->getChooseSampleFolderButton());
    // This click asks again, gets a yes and opens the chooser a second time, which then clears the
    // state.
    EXPECT_EQ (choosers.titles.size(), 2);
    EXPECT_FALSE (overlay->hasAnyState());
}

TEST_F (DeactiveOverlayTest, ACancelledFolderChoiceChangesNothing)
{
    const SampleFolderRestorer restorer;
    OverlayFolderChoosers choosers;
    const auto before = FrontendHandler::getSampleFolder();

    auto overlay = makeOverlay();
    overlay->setState (DeactiveOverlay::SampleFolderMissing, true);
    // The chooser answers at once with its empty default file, so the click is complete when the
    // folder and the state are checked.
    overlay->buttonClicked (&overlay->getChooseSampleFolderButton());

    EXPECT_EQ (FrontendHandler::getSampleFolder(), before);
    EXPECT_TRUE (overlay->isStateSet (DeactiveOverlay::SampleFolderMissing));
}

TEST_F (DeactiveOverlayTest, ItShowsADarkenedBlurredPictureOfWhatItCovers)
{
    CoveredArea area;
    area.setSize (400, 240);

    auto overlay = makeOverlay (400, 240);
    // Added without being shown; the message sent next makes it visible. The overlay is declared
    // after the area, so it is destroyed while its parent still exists.
    area.addChildComponent (*overlay);
    send (DeactiveOverlay::ErrorMessage, "The sample folder does not exist");

    // The picture may not be ready when send() returns, so the message loop has to run before
    // anything is painted.
    ASSERT_TRUE (runMessageLoopUntil ("the picture to be made", [&] { return overlay->getBackgroundImage().isValid(); }));
    EXPECT_EQ (overlay->getBackgroundImage().getBounds(), area.getLocalBounds());

    // Painting the overlay alone means that these pixels come from its own picture and not from
    // the area behind it.
    const auto image = paintIntoImage (*overlay);

    // Far from the edge the red shows at 0.34 of its strength (plus a little noise).
    const auto corner = image.getPixelAt (20, 20);
    // 0xCC is 204 and 0x33 is 51, so the expected values are about 69 for red and 17 for green;
    // the tolerance of 12 covers the noise.
    EXPECT_NEAR (corner.getRed(), 0.34 * 0xCC, 12);
    EXPECT_NEAR (corner.getGreen(), 0.34 * 0x33, 12);

    // The edge of the white square is blurred: half-way values across it.
    const auto edge = image.getPixelAt (100, 160);
    // This pixel lies on the left border of the white rectangle, at x = 100 and between y = 60 and
    // y = 180. Without the blur its green would be near 17 or 87. The two limits, about 27 and 77,
    // rule out both.
    EXPECT_GT (edge.getGreen(), corner.getGreen() + 10);
    EXPECT_LT (edge.getGreen(), 0.34 * 255 - 10);

    // Here the area is painted with the overlay as its child, so the reference covers the text and
    // button too.
    EXPECT_TRUE (matchesReferenceImage (paintIntoImage (area), "deactive-overlay-error.png", { 32, 0.02 }));

    // Resizing rebuilds the picture at the new size.
    area.setSize (300, 200);
    overlay->setSize (300, 200);
    // Waits for the new width, because the old picture would already pass a check for validity.
    ASSERT_TRUE (runMessageLoopUntil ("the picture to be made again", [&] { return overlay->getBackgroundImage().getWidth() == 300; }));
}

TEST (DeactiveOverlayNoise, ChangesColoursWithinItsAmountAndKeepsAlpha)
{
    juce::Image image (juce::Image::ARGB, 64, 64, true);
    // The three colours start equal, so a red that differs from green afterwards would mean
    // separate noise for each channel. An alpha of 0x80 could move either way, which a fully
    // opaque image would not allow.
    image.clear (image.getBounds(), juce::Colour (0x80404040));

    DeactiveOverlay::addNoise (image, 0.1f);

    auto changed = 0;

    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            const auto p = image.getPixelAt (x, y);
            EXPECT_EQ (p.getAlpha(), 0x80);
            EXPECT_EQ (p.getRed(), p.getGreen()) << "one value per pixel for all three colours";
            changed += p.getRed() != 0x40 ? 1 : 0;
        }

    EXPECT_GT (changed, 64 * 64 / 2);
}

} // namespace kobu::test
