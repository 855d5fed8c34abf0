// The number rows of the node property editor: their range comes from the parameter's limits,
// a typed number outside it widens it with the step its decimals ask for, converter texts
// never widen it, the value rows follow changed limits, and the bar starts at the middle of
// a range that spans 0.

#include "nodegraph/ui/SliderWithLimit.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace vantra
{

namespace
{
    // The setup writes with a null undo manager, so nothing done here can later be undone. An undo
    // step that a test finds was therefore made by the row itself. Value and DefaultValue start
    // out equal, and the step of 1 is what the rows report until something is typed.
    juce::ValueTree makeParameter (double minValue, double maxValue, double value)
    {
        juce::ValueTree p ("Parameter");
        p.setProperty ("ID", "Frequency", nullptr);
        p.setProperty ("MinValue", minValue, nullptr);
        p.setProperty ("MaxValue", maxValue, nullptr);
        p.setProperty ("StepSize", 1.0, nullptr);
        p.setProperty ("Value", value, nullptr);
        p.setProperty ("DefaultValue", value, nullptr);
        return p;
    }

    // A juce::Slider keeps its text box as a direct child Label, so one level of children is
    // enough. The result is null when the slider shows no text box.
    juce::Label* findTextBox (juce::Component& c)
    {
        for (auto* child : c.getChildren())
            if (auto* l = dynamic_cast<juce::Label*> (child))
                return l;

        return nullptr;
    }

    // Types as a user would: the synchronous notification makes the slider parse the text and
    // store the value before setText returns. A failed ASSERT leaves only this helper, so the
    // calling test still goes on to its own checks.
    void type (SliderWithLimit& row, const juce::String& text)
    {
        auto* box = findTextBox (row.getSetter());
        ASSERT_NE (box, nullptr);
        box->setText (text, juce::sendNotificationSync);
    }

    // paint is called directly, not through the component's whole paint chain, so the text box
    // lying over the bar as a child is not drawn into the image. The size has to be set first,
    // because the bar is computed from it.
    juce::Image paintBar (SliderWithLimit& row, int width, int height)
    {
        row.getSetter().setSize (width, height);
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        row.getSetter().paint (g);
        return image;
    }
} // namespace

TEST (SliderWithLimit, TheRangeReachesDownToZeroUntilTheLimitsAreReported)
{
    auto p = makeParameter (20.0, 20000.0, 1000.0);
    juce::UndoManager um;

    SliderWithLimit valueRow (p, "Value", &um);
    SliderWithLimit minRow (p, "MinValue", &um);
    SliderWithLimit maxRow (p, "MaxValue", &um);

    EXPECT_EQ (valueRow.getName(), "Value");
    EXPECT_EQ (valueRow.getSetter().getRange(), juce::Range<double> (0.0, 20000.0));
    EXPECT_EQ (valueRow.getLimits(), juce::Range<double> (0.0, 20000.0));
    EXPECT_DOUBLE_EQ (valueRow.getSetter().getInterval(), 1.0) << "the parameter's step";
    EXPECT_DOUBLE_EQ (valueRow.getSetter().getValue(), 1000.0);

    // The limits reach the row by queued calls. Until these run, the lower end stays at 0 although
    // MinValue is 20.
    kobu::test::dispatchPendingMessages();

    EXPECT_EQ (valueRow.getSetter().getRange(), juce::Range<double> (20.0, 20000.0)) << "after the queued limit calls";
    EXPECT_EQ (minRow.getSetter().getRange(), juce::Range<double> (0.0, 20000.0)) << "limit rows do not follow";
    EXPECT_EQ (maxRow.getSetter().getRange(), juce::Range<double> (0.0, 20000.0));

    // A changed maximum re-ranges the value rows only.
    SliderWithLimit defaultRow (p, "DefaultValue", &um);
    // Lets the new row receive its first limits before the maximum changes, so that the next
    // dispatch tests a change and not the start-up.
    kobu::test::dispatchPendingMessages();
    p.setProperty ("MaxValue", 30000.0, nullptr);
    kobu::test::dispatchPendingMessages();

    EXPECT_EQ (valueRow.getSetter().getRange(), juce::Range<double> (20.0, 30000.0));
    EXPECT_EQ (defaultRow.getSetter().getRange(), juce::Range<double> (20.0, 30000.0));
    EXPECT_EQ (minRow.getSetter().getRange(), juce::Range<double> (0.0, 20000.0));
    EXPECT_DOUBLE_EQ ((double) p["Value"], 1000.0) << "re-ranging keeps a value inside the range";

    // Limits that leave no width keep the last range rather than an empty one.
    p.setProperty ("MinValue", 30000.0, nullptr);
    // Both limits are now 30000, a range of width 0.
    kobu::test::dispatchPendingMessages();
    EXPECT_FALSE (valueRow.getSetter().getRange().isEmpty());
}

// The step is one decimal finer than the typed text: none gives 0.1, one gives 0.01, three give
// 0.0001. It stops at 0.00001, so the six decimals of 30.123456 are rounded to 30.12346. The range
// grows only on the side that the number passes: 2.5 moves the start from 20 to 2.5 and leaves the
// end at 20000. A text without a number reads as 0 and so pulls the start down to 0.
TEST (SliderWithLimit, ATypedNumberWidensTheRangeWithTheStepOfItsDecimals)
{
    const struct
    {
        const char* typed;
        double start, end, interval, stored;
    } cases[] = {
        { "25000", 20.0, 25000.0, 0.1, 25000.0 },
        { "250.5", 20.0, 20000.0, 0.01, 250.5 },
        { "2.5", 2.5, 20000.0, 0.01, 2.5 },
        { "-5", -5.0, 20000.0, 0.1, -5.0 },
        { "20.125", 20.0, 20000.0, 0.0001, 20.125 },
        { "30.123456", 20.0, 20000.0, 0.00001, 30.12346 },   // the slider keeps to the step
        { "no number", 0.0, 20000.0, 0.1, 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        auto p = makeParameter (20.0, 20000.0, 1000.0);
        juce::UndoManager um;
        SliderWithLimit row (p, "Value", &um);
        // Without this the range would still begin at 0, and typing 2.5 would widen nothing.
        kobu::test::dispatchPendingMessages();
        um.beginNewTransaction();

        type (row, c.typed);

        const auto& s = row.getSetter();
        EXPECT_DOUBLE_EQ (s.getMinimum(), c.start);
        EXPECT_DOUBLE_EQ (s.getMaximum(), c.end);
        EXPECT_DOUBLE_EQ (s.getInterval(), c.interval);
        // The tolerance allows for the rounding error of snapping to a decimal step, which a
        // double cannot hold exactly.
        EXPECT_NEAR ((double) p["Value"], c.stored, 1.0e-9) << "stored in the tree";
        EXPECT_TRUE (um.canUndo()) << "written through the undo manager";
    }
}

TEST (SliderWithLimit, ConverterTextsGoThroughTheConverterAndNeverWidenTheRange)
{
    auto p = makeParameter (20.0, 20000.0, 1000.0);
    p.setProperty ("TextToValueConverter", "Frequency", nullptr);
    SliderWithLimit row (p, "Value", nullptr);
    kobu::test::dispatchPendingMessages();

    auto& s = row.getSetter();
    ASSERT_TRUE (s.converter.active);
    // Compares with the converter made for the same mode, so the test does not depend on how that
    // mode formats its numbers.
    EXPECT_EQ (s.getTextFromValue (1000.0), kobu::ValueToTextConverter::createForMode ("Frequency") (1000.0));

    type (row, "2 kHz");
    EXPECT_DOUBLE_EQ ((double) p["Value"], 2000.0);

    // 50 kHz converts to 50000, above the limit of 20000. A plain number would move the end of the
    // range; a converted one is clamped to it.
    type (row, "50 kHz");
    EXPECT_EQ (s.getRange(), juce::Range<double> (20.0, 20000.0));
    EXPECT_DOUBLE_EQ ((double) p["Value"], 20000.0) << "kept inside the range";

    // The row follows a changed converter property as well, again only after the queued call.
    // Without a converter the text is the plain number.
    p.setProperty ("TextToValueConverter", "Undefined", nullptr);
    kobu::test::dispatchPendingMessages();
    EXPECT_FALSE (s.converter.active);
    EXPECT_EQ (s.getTextFromValue (0.25), "0.25");
}

// The expected columns follow from two edges. The middle lies at 2 + 50 = 52. In a range across 0
// the value's edge is its proportion of the 100 inner pixels counted from x = 0: 0.5 of -1 .. 1 is
// 0.75, so the fill ends before 75, and 0 gives 50, which leaves the strip 50 to 51. In 0 .. 1 the
// fill starts at the inset of 2 and is 50 wide, so its last column is 51.
TEST (SliderWithLimit, TheBarStartsAtTheMiddleOfARangeAcrossZero)
{
    const juce::Colour background (0xff393939), fill (0xff646464);

    const struct
    {
        const char* name;
        double minValue, maxValue, value;
        int firstFilled, lastFilled;
    } cases[] = {
        // 104 px wide: inner width 100, middle at 52.
        { "0 of -1 .. 1: a strip from the value to the middle", -1.0, 1.0, 0.0, 50, 51 },
        { "0.5 of -1 .. 1: from the middle to the value", -1.0, 1.0, 0.5, 52, 74 },
        { "-0.5 of -1 .. 1: from the value to the middle", -1.0, 1.0, -0.5, 25, 51 },
        { "0.5 of 0 .. 1: from the left edge", 0.0, 1.0, 0.5, 2, 51 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto p = makeParameter (c.minValue, c.maxValue, c.value);
        // With the step of 1 from makeParameter, a value of 0.5 would snap to a whole number and
        // the bar would end elsewhere.
        p.setProperty ("StepSize", 0.01, nullptr);
        SliderWithLimit row (p, "Value", nullptr);
        kobu::test::dispatchPendingMessages();

        const auto image = paintBar (row, 104, 20);

        EXPECT_EQ (image.getPixelAt (c.firstFilled, 10), fill);
        EXPECT_EQ (image.getPixelAt (c.lastFilled, 10), fill);
        // The pixels just outside the fill fix both edges to the exact column; checking only the
        // filled ones would also pass for a bar that is too long.
        EXPECT_EQ (image.getPixelAt (c.firstFilled - 1, 10), background);
        EXPECT_EQ (image.getPixelAt (c.lastFilled + 1, 10), background);
        EXPECT_EQ (image.getPixelAt (c.firstFilled, 1), background) << "2 px inset at the top";
    }
}

} // namespace vantra
