// The tooltip bar: what it shows for the component under the mouse, how long a tooltip stays
// after the mouse left, the fade, and its drawing with and without the icon.

#include "support/ComponentImage.h"
#include "support/ReferenceImage.h"
#include "ui/widgets/ModalBaseWindow.h"
#include "ui/widgets/TooltipBar.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu::test
{

namespace tooltipBarTest
{
    struct EditorWindow : public juce::Component,
                          public ModalBaseWindow
    {
        juce::Component* getModalParent() override          { return this; }
    };

    /** Ticks the bar with the mouse over the component until the text is gone; the number of
        ticks, or -1 when it stays.
    */
    int ticksUntilCleared (TooltipBar& bar, juce::Component* underMouse)
    {
        for (int tick = 1; tick <= 100; ++tick)
        {
            bar.update (underMouse);

            if (bar.getCurrentText().isEmpty())
                return tick;
        }

        return -1;
    }

    bool isFullyTransparent (const juce::Image& image)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() != 0)
                    return false;

        return true;
    }
} // namespace tooltipBarTest

class TooltipBarTest : public ::testing::Test
{
protected:
    TooltipBarTest()
    {
        window.setSize (600, 400);

        for (auto* c : { (juce::Component*) &bar, (juce::Component*) &first, (juce::Component*) &second,
                         (juce::Component*) &silent, &plain })
            window.addAndMakeVisible (c);

        bar.stopTimer(); // the tests tick it themselves
        bar.setBounds (0, 370, 600, 30);
        first.setTooltip ("Sets the cutoff frequency");
        second.setTooltip ("Sets the resonance");
    }

    tooltipBarTest::EditorWindow window;
    TooltipBar bar;
    juce::TextButton first { "first" }, second { "second" }, silent { "no tooltip" };
    juce::Component plain;
};

TEST_F (TooltipBarTest, ShowsTheTooltipUnderTheMouseAtOnce)
{
    bar.update (&first);
    EXPECT_EQ (bar.getCurrentText(), "Sets the cutoff frequency");
    EXPECT_EQ (bar.getCurrentAlpha(), 3.0f);

    bar.update (&second);
    EXPECT_EQ (bar.getCurrentText(), "Sets the resonance") << "another tooltip replaces it on the next tick";
    EXPECT_FALSE (bar.isFading());
}

TEST_F (TooltipBarTest, OutsideAModalBaseWindowItNeverChanges)
{
    juce::Component notAWindow;
    TooltipBar looseBar;
    looseBar.stopTimer();
    notAWindow.addAndMakeVisible (looseBar);

    looseBar.update (&first);
    EXPECT_TRUE (looseBar.getCurrentText().isEmpty());

    TooltipBar withoutParent;
    withoutParent.stopTimer();
    withoutParent.update (&first);
    EXPECT_TRUE (withoutParent.getCurrentText().isEmpty());
}

TEST_F (TooltipBarTest, ATooltipIsClearedOnThe32ndTickAfterTheMouseLeftIt)
{
    juce::TextButton elsewhere ("outside the window");
    elsewhere.setTooltip ("not in this editor");

    struct Case { const char* what; juce::Component* underMouse; };

    const Case cases[] = {
        { "nothing under the mouse", nullptr },
        { "a component without tooltip", &plain },
        { "a button with an empty tooltip", &silent },
        { "a button outside the window", &elsewhere },
    };

    for (const auto& c : cases)
    {
        bar.update (&first);
        ASSERT_FALSE (bar.getCurrentText().isEmpty());
        EXPECT_EQ (tooltipBarTest::ticksUntilCleared (bar, c.underMouse), 32) << c.what;
        EXPECT_FALSE (bar.isFading()) << c.what;
        EXPECT_EQ (bar.getCurrentAlpha(), 0.0f) << c.what;
    }

    // While the text is empty the fade has nothing to do.
    bar.update (nullptr);
    EXPECT_FALSE (bar.isFading());
}

TEST_F (TooltipBarTest, TheTextStaysOpaqueForAboutHalfASecondAndANewTooltipStopsTheFade)
{
    bar.update (&first);

    for (int tick = 1; tick <= 17; ++tick)
        bar.update (nullptr);

    EXPECT_TRUE (bar.isFading());
    EXPECT_GE (bar.getCurrentAlpha(), 1.0f) << "still drawn opaque after 17 ticks (510 ms)";

    for (int tick = 18; tick <= 25; ++tick)
        bar.update (nullptr);

    EXPECT_LT (bar.getCurrentAlpha(), 1.0f) << "fading after 25 ticks";
    EXPECT_EQ (bar.getCurrentText(), "Sets the cutoff frequency");

    bar.update (&second);
    EXPECT_FALSE (bar.isFading());
    EXPECT_EQ (bar.getCurrentAlpha(), 3.0f);
    EXPECT_EQ (bar.getCurrentText(), "Sets the resonance");
}

TEST_F (TooltipBarTest, DrawsNothingWithoutTextAndFadesItsColours)
{
    EXPECT_TRUE (tooltipBarTest::isFullyTransparent (paintAtScale (bar, 1.0f)));

    bar.update (&first);

    struct Case { int ticksAfterLeaving; int backgroundAlpha; };

    // Alpha 3 while shown, 3 again on the first tick after leaving, then 0.1 less per tick;
    // each colour's alpha is multiplied by it and limited to 255.
    const Case cases[] = { { 0, 255 }, { 1, 255 }, { 21, 255 }, { 26, 128 }, { 29, 51 } };

    int ticks = 0;

    for (const auto& c : cases)
    {
        for (; ticks < c.ticksAfterLeaving; ++ticks)
            bar.update (nullptr);

        const auto image = paintAtScale (bar, 1.0f);
        EXPECT_NEAR (image.getPixelAt (599, 1).getAlpha(), c.backgroundAlpha, 1) << c.ticksAfterLeaving << " ticks";
    }
}

TEST_F (TooltipBarTest, LooksAsBeforeWithAndWithoutTheIcon)
{
    bar.setSize (320, 30);
    bar.update (&first);
    EXPECT_MATCHES_REFERENCE_IMAGES (bar, "tooltip-bar-icon");

    bar.setShowInfoIcon (false);
    EXPECT_EQ (bar.getTextX(), 4);
    EXPECT_MATCHES_REFERENCE_IMAGES (bar, "tooltip-bar-no-icon");
}

TEST_F (TooltipBarTest, MousePressesGoThroughTheBar)
{
    window.setVisible (true);
    plain.setBounds (bar.getBounds());
    plain.toBack();
    EXPECT_EQ (window.getComponentAt (300, 385), &plain);
}

} // namespace kobu::test
