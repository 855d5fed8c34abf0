// Icon paths: the fitting rule, the shape button that shows a factory's icons, and the
// processor icons.

#include "ui/laf/ChainBarPathFactory.h"
#include "ui/laf/KobuShapeButton.h"

#include "support/MessageLoop.h"
#include "support/RecordingGraphics.h"
#include "support/ReferenceImage.h"

#include <gtest/gtest.h>

#include <limits>

namespace kobu::test
{

TEST (ScalePath, FitsUniformlyAndCentred)
{
    juce::Path p;
    p.addRectangle (0.0f, 0.0f, 20.0f, 10.0f);
    PathFactory::scalePath (p, { 0.0f, 0.0f, 100.0f, 100.0f });
    EXPECT_EQ (p.getBounds(), juce::Rectangle<float> (0.0f, 25.0f, 100.0f, 50.0f));
    EXPECT_EQ (p.getBounds().getCentre(), juce::Point<float> (50.0f, 50.0f));
}

TEST (ScalePath, LeavesWhatItCannotFitUntouched)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();

    struct Case
    {
        const char* what;
        juce::Path path;
        juce::Rectangle<float> area;
    };

    juce::Path withNaN;
    withNaN.startNewSubPath (0.0f, 0.0f);
    withNaN.lineTo (10.0f, 10.0f);
    withNaN.lineTo (nan, 5.0f);

    juce::Path startingWithNaN;
    startingWithNaN.startNewSubPath (nan, 0.0f);
    startingWithNaN.lineTo (10.0f, 10.0f);

    juce::Path square;
    square.addRectangle (0.0f, 0.0f, 10.0f, 10.0f);

    juce::Path line;
    line.startNewSubPath (0.0f, 5.0f);
    line.lineTo (10.0f, 5.0f);

    const Case cases[] = {
        { "a NaN point", withNaN, { 0.0f, 0.0f, 100.0f, 100.0f } },
        { "a NaN first point", startingWithNaN, { 0.0f, 0.0f, 100.0f, 100.0f } },
        { "a 0-wide area", square, { 0.0f, 0.0f, 0.0f, 100.0f } },
        { "an infinite area", square, { inf, 0.0f, 100.0f, 100.0f } },
        { "a denormal area", square, { 1.0e-40f, 0.0f, 100.0f, 100.0f } },
        { "a flat path", line, { 0.0f, 0.0f, 100.0f, 100.0f } },
    };

    // Compared as text: a NaN is not equal to itself.
    for (auto c : cases)
    {
        const auto before = c.path.toString();
        PathFactory::scalePath (c.path, c.area);
        EXPECT_EQ (c.path.toString(), before) << c.what;
    }
}

//==============================================================================
struct TwoIcons : public PathFactory
{
    juce::Path createPath (const juce::String& id) const override
    {
        juce::Path p;

        if (id == "play")
            p.addTriangle (0.0f, 0.0f, 10.0f, 5.0f, 0.0f, 10.0f);
        else if (id == "stop")
            p.addRectangle (0.0f, 0.0f, 10.0f, 10.0f);

        return p;
    }
};

TEST (KobuShapeButton, TintsAndShapesFollowTheToggleState)
{
    TwoIcons icons;

    KobuShapeButton same ("play", nullptr, icons);
    EXPECT_TRUE (same.onShape == same.offShape);

    KobuShapeButton button ("play", nullptr, icons, "stop");
    EXPECT_FALSE (button.onShape == button.offShape);

    // Off: white at half alpha; on: the green at alpha 0xcc. (The colour the shape is filled
    // with: the last one set.)
    const auto normalColour = [] (KobuShapeButton& b)
    {
        RecordingGraphics g (20, 20);
        b.setSize (20, 20);
        b.paintButton (g.get(), false, false);
        const auto colours = g.getSetColours();
        return colours.empty() ? juce::Colour() : colours.back();
    };

    EXPECT_EQ (normalColour (button), juce::Colour (0x80ffffff));

    // Not forced and already in that state: nothing changes.
    button.setToggleStateAndRefreshShape (false);
    EXPECT_EQ (normalColour (button), juce::Colour (0x80ffffff));

    button.setToggleStateAndRefreshShape (true);
    EXPECT_TRUE (button.getToggleState());
    EXPECT_EQ (normalColour (button), juce::Colour (0xff90ffb1).withAlpha ((juce::uint8) 0xcc));

    // Toggled directly, the old shape stays until refreshShape().
    button.setToggleState (false, juce::dontSendNotification);
    EXPECT_EQ (normalColour (button), juce::Colour (0xff90ffb1).withAlpha ((juce::uint8) 0xcc));
    button.refreshShape();
    EXPECT_EQ (normalColour (button), juce::Colour (0x80ffffff));
}

TEST (KobuShapeButton, SelfToggleSwapsTheShapeOnEveryClick)
{
    TwoIcons icons;
    KobuShapeButton button ("play", nullptr, icons, "stop");
    button.enableSelfToggle();
    button.enableSelfToggle();

    RecordingGraphics before (20, 20);
    button.setSize (20, 20);
    button.paintButton (before.get(), false, false);

    button.triggerClick();
    dispatchPendingMessages();
    EXPECT_TRUE (button.getToggleState());

    // The on shape in the on colours.
    RecordingGraphics after (20, 20);
    button.paintButton (after.get(), false, false);
    EXPECT_EQ (after.getSetColours().back(), juce::Colour (0xff90ffb1).withAlpha ((juce::uint8) 0xcc));
    EXPECT_FALSE (before.getFills().back().path == after.getFills().back().path);

    button.triggerClick();
    dispatchPendingMessages();
    EXPECT_FALSE (button.getToggleState());
}

TEST (KobuShapeButton, RemembersTheModifiersOfTheLastClick)
{
    TwoIcons icons;
    KobuShapeButton button ("play", nullptr, icons);
    button.clicked (juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
    EXPECT_TRUE (button.lastClickModifiers.isShiftDown());
}

//==============================================================================
TEST (ChainBarPathFactory, NamesSlugsAndSharedIcons)
{
    ChainBarPathFactory f;
    EXPECT_EQ (f.getId(), "Processor Icons");
    EXPECT_TRUE (f.iconIds.isEmpty());

    EXPECT_TRUE (f.createPath ("Voice Start Modulator") == f.createPath ("voice-start-modulator"));
    EXPECT_FALSE (f.createPath ("voice-start-modulator").isEmpty());
    EXPECT_TRUE (f.createPath ("offset") == f.createPath ("combined"));
    EXPECT_TRUE (f.createPath ("pitch") == f.createPath ("osc"));
    EXPECT_FALSE (f.createPath ("pitch") == f.createPath ("gain"));

    EXPECT_TRUE (f.createPath ("unknown").isEmpty());
    EXPECT_EQ (f.iconIds.size(), 19);
    EXPECT_EQ (f.iconIds, ChainBarPathFactory::getIconNames());

    EXPECT_EQ (ChainBarPathFactory::getSlug ("/Group Fade (new).md"), "group-fade-new");

    for (const auto& name : ChainBarPathFactory::getIconNames())
        EXPECT_FALSE (f.createPath (name).getBounds().isEmpty()) << name;
}

TEST (ChainBarPathFactory, TheMidiSocketHasFivePinsOnAHalfCircle)
{
    // Walks once round the circle that the pins sit on (the icon is 100 x 100, the pins 24
    // from its centre) and notes where the icon is filled.
    const auto midi = ChainBarPathFactory().createPath ("midi");
    ASSERT_EQ (midi.getBounds(), juce::Rectangle<float> (0.0f, 0.0f, 100.0f, 100.0f));

    // The walk starts straight below the centre, between pins in any drawing of five.
    int pins = 0;
    bool wasInside = false;
    float lowest = 0.0f;
    juce::String pinAngles;

    for (int degree = 90; degree < 450; ++degree)
    {
        const auto angle = juce::degreesToRadians ((float) degree);
        const juce::Point<float> p (50.0f + 24.0f * std::cos (angle), 50.0f + 24.0f * std::sin (angle));
        const bool inside = midi.contains (p);

        if (inside)
        {
            lowest = juce::jmax (lowest, p.y);

            if (! wasInside)
            {
                ++pins;
                pinAngles << (degree % 360) << " ";
            }
        }

        wasInside = inside;
    }

    EXPECT_EQ (pins, 5) << "pins start at the angles " << pinAngles;

    // Every pin lies in the upper half (a pin's own radius below the centre line at most), and
    // the outer two sit at the ends of the diameter.
    EXPECT_LE (lowest, 56.5f);
    EXPECT_TRUE (midi.contains (26.0f, 50.0f));
    EXPECT_TRUE (midi.contains (74.0f, 50.0f));
    EXPECT_TRUE (midi.contains (50.0f, 26.0f));
}

TEST (ChainBarPathFactory, IconsMatchTheReferences)
{
    // The nineteen icons in a row of shape buttons, as a module panel shows them.
    struct Row : public juce::Component
    {
        Row()
        {
            for (const auto& name : ChainBarPathFactory::getIconNames())
            {
                auto* b = buttons.add (new KobuShapeButton (name, nullptr, factory));
                addAndMakeVisible (b);
                b->setBounds (4 + 26 * buttons.indexOf (b), 4, 20, 20);
            }

            buttons[3]->setToggleStateAndRefreshShape (true);
            setSize (4 + 26 * buttons.size(), 28);
        }

        void paint (juce::Graphics& g) override     { g.fillAll (juce::Colour (0xff333333)); }

        ChainBarPathFactory factory;
        juce::OwnedArray<KobuShapeButton> buttons;
    };

    Row row;
    EXPECT_MATCHES_REFERENCE_IMAGES (row, "processor-icons");
}

} // namespace kobu::test
