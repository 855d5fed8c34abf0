// Fading scroll bars: the thumb's look and the fade of the registered bars. The fader's timer
// steps are driven here by calling its timer callback, so nothing waits for the clock.

#include "ui/widgets/ScrollbarFader.h"

#include "support/MessageLoop.h"
#include "support/RecordingGraphics.h"

#include <gtest/gtest.h>

namespace kobu::test
{

namespace faderTestHelpers
{
    /** A vertical bar whose content is longer than its view. */
    std::unique_ptr<juce::ScrollBar> makeBar (double total = 1000.0)
    {
        auto bar = std::make_unique<juce::ScrollBar> (true);
        bar->setBounds (0, 0, 14, 200);
        bar->setRangeLimits (0.0, total);
        bar->setCurrentRange (0.0, 100.0);
        bar->setAlpha (0.1f);
        return bar;
    }
}

using namespace faderTestHelpers;

TEST (ScrollbarFaderLaf, ThumbAlphaAndInsets)
{
    ScrollbarFader::Laf laf;
    juce::ScrollBar bar (true);

    struct Case
    {
        bool over, down;
        juce::uint8 alpha;
    };

    for (const auto& c : { Case { false, false, 0x4c }, Case { true, false, 0x66 }, Case { true, true, 0x80 } })
    {
        RecordingGraphics g (14, 200);
        laf.drawScrollbar (g.get(), bar, 0, 0, 14, 200, true, 20, 60, c.over, c.down);
        ASSERT_EQ (g.getFills().size(), 2u);
        EXPECT_EQ (g.getFills()[0].getFirstColour(), juce::Colour (0x00000000));
        EXPECT_EQ (g.getFills()[1].getFirstColour(), juce::Colours::white.withAlpha (c.alpha));
        EXPECT_EQ (g.getFills()[1].bounds, juce::Rectangle<float> (4.0f, 24.0f, 6.0f, 52.0f));
    }

    // A bar 8 pixels wide: 2 pixels in from every side.
    RecordingGraphics thin (8, 200);
    laf.drawScrollbar (thin.get(), bar, 0, 0, 8, 200, true, 20, 60, false, false);
    EXPECT_EQ (thin.getFills()[1].bounds, juce::Rectangle<float> (2.0f, 22.0f, 4.0f, 56.0f));

    // A horizontal bar: the inset follows the thumb's length, however thin the bar.
    RecordingGraphics horizontal (200, 6);
    laf.drawScrollbar (horizontal.get(), bar, 0, 0, 200, 6, false, 20, 60, false, false);
    EXPECT_EQ (horizontal.getFills()[1].bounds, juce::Rectangle<float> (24.0f, 4.0f, 52.0f, 0.0f));
}

TEST (ScrollbarFader, TwoBarsTurnOpaqueTogetherAndFadeTogether)
{
    auto a = makeBar();
    auto b = makeBar();

    ScrollbarFader fader;
    fader.addScrollBarToFade (*a);
    fader.addScrollBarToFade (*b);
    EXPECT_EQ (&a->getLookAndFeel(), &fader.laf);
    EXPECT_NEAR (a->getAlpha(), 0.1f, 0.5f / 255.0f);   // kept at registration

    a->setCurrentRangeStart (50.0);
    dispatchPendingMessages();    // a scroll bar tells its listeners through the message loop
    EXPECT_EQ (a->getAlpha(), 1.0f);
    EXPECT_EQ (b->getAlpha(), 1.0f);
    EXPECT_TRUE (fader.isTimerRunning());
    EXPECT_EQ (fader.getTimerInterval(), 500);

    // Half a second later the fade starts, in steps of 30 ms, and ends at 0.1 after 18 steps.
    int steps = 0;

    while (fader.isTimerRunning() && steps < 100)
    {
        fader.timerCallback();
        ++steps;

        if (fader.isTimerRunning())
        {
            EXPECT_EQ (fader.getTimerInterval(), 30);
        }

        EXPECT_EQ (a->getAlpha(), b->getAlpha());
    }

    EXPECT_EQ (steps, 18);
    EXPECT_NEAR (a->getAlpha(), 26.0f / 255.0f, 0.5f / 255.0f);
    EXPECT_NEAR (b->getAlpha(), 26.0f / 255.0f, 0.5f / 255.0f);

    // Moving again: opaque and waiting again.
    b->setCurrentRangeStart (10.0);
    dispatchPendingMessages();
    EXPECT_EQ (a->getAlpha(), 1.0f);
    EXPECT_EQ (fader.getTimerInterval(), 500);
}

TEST (ScrollbarFader, NothingToScrollAndBarsThatAreGone)
{
    auto fits = makeBar (100.0);
    ScrollbarFader fader;
    fader.addScrollBarToFade (*fits);

    // The content fits: scrolling changes nothing.
    fader.scrollBarMoved (fits.get(), 0.0);
    EXPECT_NEAR (fits->getAlpha(), 0.1f, 0.5f / 255.0f);
    EXPECT_FALSE (fader.isTimerRunning());

    // The first registered bar is deleted: the others stop fading and keep their alpha.
    auto first = makeBar();
    auto second = makeBar();
    ScrollbarFader other;
    other.addScrollBarToFade (*first);
    other.addScrollBarToFade (*second);
    second->setCurrentRangeStart (30.0);
    dispatchPendingMessages();

    first->setLookAndFeel (nullptr);
    first.reset();
    other.timerCallback();
    EXPECT_FALSE (other.isTimerRunning());
    EXPECT_EQ (second->getAlpha(), 1.0f);
}

} // namespace kobu::test
