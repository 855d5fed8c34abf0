// The debug-log strip, painted into images: its look while logging, the red flash after a
// flush that wrote errors, the warning-level selector, and the two buttons, with the
// revealing of files replaced by a recorder.

#include "frontend/controller/DebugLogger.h"
#include "frontend/controller/MainController.h"
#include "plugin/ui/DebugLoggerComponent.h"

#include "support/ComponentImage.h"
#include "support/MessageLoop.h"
#include "support/ReferenceImage.h"

#include <gtest/gtest.h>

namespace kobu::test
{

class DebugLoggerComponentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DebugLogger::getApplicationSupportFolder().getChildFile ("KOBU").deleteRecursively();

        previousReveal = DebugLoggerComponent::getRevealFunction();
        DebugLoggerComponent::getRevealFunction() = [this] (const juce::File& f) { revealed.add (f); };

        logger.startLogging();
        strip = std::make_unique<DebugLoggerComponent> (logger);
        strip->setBounds (0, 0, 800, 90);
        strip->setVisible (logger.isLogging());
    }

    void TearDown() override
    {
        strip.reset();
        logger.stopLogging();
        DebugLoggerComponent::getRevealFunction() = previousReveal;
    }

    MainController mc;
    DebugLogger& logger = mc.getDebugLogger();
    std::unique_ptr<DebugLoggerComponent> strip;
    juce::Array<juce::File> revealed;
    std::function<void (const juce::File&)> previousReveal;
};

TEST_F (DebugLoggerComponentTest, ShowsTheCountTheSelectorAndTheButtons)
{
    EXPECT_EQ (strip->getLevelSelector().getText(), "High");
    EXPECT_EQ (strip->getLevelSelector().getName(), "Warning Level");
    EXPECT_EQ (strip->getFolderButton().getBounds(), juce::Rectangle<int> (680, 5, 100, 20));
    EXPECT_EQ (strip->getStopButton().getBounds(), juce::Rectangle<int> (680, 35, 100, 20));
    EXPECT_EQ (strip->getLevelSelector().getBounds(), juce::Rectangle<int> (520, 25, 140, 30));

    EXPECT_MATCHES_REFERENCE_IMAGES (*strip, "debug-log-strip");
}

TEST_F (DebugLoggerComponentTest, FlashesRedWhenErrorsWereWritten)
{
    const juce::Rectangle<int> background (5, 70, 10, 10);
    const auto before = paintIntoImage (*strip);
    EXPECT_LT (before.getPixelAt (8, 75).getRed(), 10);

    logger.checkAssertion (nullptr, 1, false, 2.0);
    logger.flush();

    EXPECT_TRUE (strip->isFlashing());
    const auto flashing = paintIntoImage (*strip);
    EXPECT_GT (flashing.getPixelAt (8, 75).getRed(), 150);
    EXPECT_LT (flashing.getPixelAt (8, 75).getGreen(), 10);
    EXPECT_EQ (logger.getNumWrittenErrors(), 1);

    ASSERT_TRUE (runMessageLoopUntil ("the flash to end", [this] { return ! strip->isFlashing(); }));
    EXPECT_LT (paintIntoImage (*strip).getPixelAt (8, 75).getRed(), 10);
    juce::ignoreUnused (background);
}

TEST_F (DebugLoggerComponentTest, TheSelectorSetsTheWarningLevel)
{
    strip->getLevelSelector().setSelectedId (1, juce::sendNotificationSync);

    EXPECT_EQ (logger.getWarningLevel(), 0);
    const auto messages = logger.getPendingMessages();
    ASSERT_FALSE (messages.isEmpty());
    EXPECT_EQ (messages.getLast().message, "New Warning level selected: 0");

    // A strip made later starts at "High" while the logger keeps its level.
    DebugLoggerComponent another (logger);
    EXPECT_EQ (another.getLevelSelector().getText(), "High");
    EXPECT_EQ (logger.getWarningLevel(), 0);
}

TEST_F (DebugLoggerComponentTest, TheButtonsRevealTheFolderAndStopLogging)
{
    strip->getFolderButton().triggerClick();
    ASSERT_TRUE (runMessageLoopUntil ("the folder button's click", [this] { return revealed.size() == 1; }));
    EXPECT_EQ (revealed[0], DebugLogger::getLogFolder());

    const auto file = logger.getLogFile();
    logger.logMessage ("pending at the stop");

    // The stop button is told of its click here and now, not through the message loop: the
    // logger's flush runs in that loop too, and its first tick may come at any moment after the
    // start (JUCE's timer thread charges a new timer with the time it had been asleep), so that
    // it could write the record that is to be pending at the stop.
    strip->buttonClicked (&strip->getStopButton());
    ASSERT_EQ (revealed.size(), 2);

    EXPECT_EQ (revealed[1], file);
    EXPECT_FALSE (strip->isVisible());
    EXPECT_FALSE (logger.isLogging());
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (logger.getPendingMessages().getLast().message, "pending at the stop");

    // A start shows it again.
    logger.startLogging();
    EXPECT_TRUE (strip->isVisible());
}

} // namespace kobu::test
