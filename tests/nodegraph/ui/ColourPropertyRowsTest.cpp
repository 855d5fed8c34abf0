// The colour rows of the node property editor: the node colour as "#AARRGGBB" text (read
// from whatever the tree holds, written back from typed text), and the ten modulation
// colour swatches, where a click beside them stores nothing.

#include "nodegraph/ui/ColourSelectorPropertyComponent.h"
#include "nodegraph/ui/KobuModulationColours.h"

#include <gtest/gtest.h>

namespace vantra
{

// The first half builds a new row for each stored value and reads its label. The second half types
// into one row and reads the tree back after each text, so both directions of the conversion are
// covered.
TEST (ColourPropertyRows, TheNodeColourShowsAsHexTextAndTypedTextIsStored)
{
    const struct
    {
        // One case for each type the tree may hold: a 64-bit integer, decimal digits in a string,
        // a 32-bit integer, nothing, and a double. The cast on the first value picks var's int64
        // constructor, and 4278190335 is 0xFF0000FF, too large for a signed 32-bit int. The double
        // 0.5 has no whole part, so it shows the same text as an empty property.
        juce::var stored;
        const char* shown;
    } cases[] = {
        { (juce::int64) 4278190335, "#FF0000FF" },
        { "4278190335", "#FF0000FF" },
        { 0x7f102030, "#7F102030" },
        { juce::var(), "#00000000" },
        { 0.5, "#00000000" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.shown);
        juce::ValueTree node ("Node");
        node.setProperty ("NodeColour", c.stored, nullptr);

        // The property is set before the row is built and no message loop runs, so the label must
        // already hold the text when the constructor returns.
        ColourSelectorPropertyComponent row (node, "NodeColour", nullptr);
        EXPECT_EQ (row.comp.label.getText(), c.shown);
    }

    juce::ValueTree node ("Node");
    juce::UndoManager um;
    ColourSelectorPropertyComponent row (node, "NodeColour", &um);
    row.setSize (300, 25);

    // Typed text needs no "#", and characters that are not hex digits are dropped: "#FFxx0000FF"
    // leaves FF0000FF. Six digits get no opaque alpha added, so "#123456" is stored as 0x00123456.
    // The hex literals are unsigned, so they widen to positive int64 values, and the row has to
    // store them as such.
    const struct { const char* typed; juce::int64 stored; } typed[] = {
        { "#FF00FF00", 0xff00ff00 }, { "80112233", 0x80112233 }, { "#123456", 0x00123456 }, { "#FFxx0000FF", 0xff0000ff },
    };

    for (const auto& t : typed)
    {
        // Label calls its listeners only when the text really changes, so each entry must differ
        // from what the label shows at that moment. The synchronous notification runs them before
        // setText returns, which lets the next line read the tree at once.
        row.comp.label.setText (t.typed, juce::sendNotificationSync);
        EXPECT_EQ ((juce::int64) node["NodeColour"], t.stored) << t.typed;
    }

    EXPECT_TRUE (um.canUndo()) << "written with the undo manager";
}

} // namespace vantra

namespace kobu
{

TEST (ColourPropertyRows, AClickOnASwatchStoresItsIndexAndBesideThemNothing)
{
    juce::ValueTree parameter ("Parameter");
    KobuModulationColours::Selector row (parameter, "ModColour", nullptr);
    row.setSize (400, 25);

    // The swatch area is taken from the look and feel, so the clicks follow its layout instead of
    // fixed pixel positions.
    const auto area = row.getLookAndFeel().getPropertyComponentContentPosition (row);
    ASSERT_GT (area.getWidth(), 0);
    const auto cell = area.getWidth() / 10;

    // Calls mouseDown directly with a hand-made event, so no window is needed. The x is in the
    // row's own coordinates, and y stays at 10, inside the row's height of 25.
    const auto click = [&row] (int x)
    {
        const auto t = juce::Time::getCurrentTime();
        row.mouseDown ({ juce::Desktop::getInstance().getMainMouseSource(), { (float) x, 10.0f }, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                         &row, &row, t, { (float) x, 10.0f }, t, 1, false });
    };

    // Aims at the middle of the fourth swatch. If the area were 265 wide, cell would be 26 and the
    // click 91 pixels in, between the swatch's edges at 79.5 and 106, so the rounded-down cell
    // does no harm.
    click (area.getX() + cell * 3 + cell / 2);
    EXPECT_EQ ((int) parameter["ModColour"], 3);

    // The 3 stored by the first click has to survive this click and the next one, so the order of
    // the clicks matters.
    click (area.getX() - 5);
    EXPECT_EQ ((int) parameter["ModColour"], 3) << "left of the swatches";

    // getRight() is one past the last pixel of the area and so already outside; one pixel less
    // must still hit swatch 9, whatever the division by ten leaves over.
    click (area.getRight());
    EXPECT_EQ ((int) parameter["ModColour"], 3) << "right of the swatches";

    click (area.getRight() - 1);
    EXPECT_EQ ((int) parameter["ModColour"], 9);

    EXPECT_EQ (KobuModulationColours::getColour (1), juce::Colour (0xffc65638));
    // An index past the ten swatches still yields a colour, an opaque grey.
    EXPECT_EQ (KobuModulationColours::getColour (12), juce::Colour (0xff808080));
}

TEST (ColourPropertyRows, TheStoredSwatchIsBrighterAndFramedAndTheHoveredOneRisesUntilTheNextMove)
{
    juce::ValueTree parameter ("Parameter");
    KobuModulationColours::Selector row (parameter, "ModColour", nullptr);
    row.setSize (400, 25);
    // With a transparent background on a cleared image, the alpha of a painted pixel is the
    // swatch's own opacity, which the checks below rely on.
    row.setColour (juce::PropertyComponent::backgroundColourId, juce::Colours::transparentBlack);

    const auto area = row.getLookAndFeel().getPropertyComponentContentPosition (row).toFloat();
    const auto cellWidth = area.getWidth() / 10.0f;
    const auto centreOf = [&] (int i) { return juce::Point<int> ((int) (area.getX() + ((float) i + 0.5f) * cellWidth), (int) area.getCentreY()); };
    // Same column as the swatch's centre but two pixels below the top of the area, where the frame
    // of the stored swatch shows.
    const auto frameOf = [&] (int i) { return juce::Point<int> ((int) (area.getX() + (float) i * cellWidth + cellWidth * 0.5f), (int) area.getY() + 2); };

    // 0.7 of 255 is about 178.5, so the expected alpha is computed, leaving the choice between 178
    // and 179 to roundToInt.
    const auto hovered = juce::roundToInt (0.7f * 255.0f);

    const auto paint = [&row]
    {
        juce::Image image (juce::Image::ARGB, row.getWidth(), row.getHeight(), true);
        juce::Graphics g (image);
        row.paint (g);
        return image;
    };

    const auto move = [&row] (juce::Point<int> p)
    {
        const auto t = juce::Time::getCurrentTime();
        row.mouseMove ({ juce::Desktop::getInstance().getMainMouseSource(), p.toFloat(), {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                         &row, &row, t, p.toFloat(), t, 0, false });
    };

    // A missing index counts as 0, and one outside 0 to 9 falls back to 0 as well instead of being
    // clamped: 12 frames the first swatch, not the last.
    const struct
    {
        const char* what;
        juce::var stored;
        int current;
    } cases[] = {
        { "index 3", 3, 3 },
        { "nothing stored", juce::var(), 0 },
        { "beyond the palette", 12, 0 },
        { "below the palette", -1, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        parameter.setProperty ("ModColour", c.stored, nullptr);
        // A move far outside the row makes sure that no swatch is hovered, so only the stored
        // index affects the opacity.
        move ({ -100, -100 });

        const auto image = paint();
        const auto shown = image.getPixelAt (centreOf (c.current).x, centreOf (c.current).y);
        // Swatch 5 is stored in none of the cases and serves as the plain one for comparison: half
        // of 255 rounds to 128, while 0.8 of 255 gives 204.
        const auto other = image.getPixelAt (centreOf (5).x, centreOf (5).y);

        EXPECT_EQ (shown.getAlpha(), 204) << "0.5 + 0.3 for the stored swatch";
        EXPECT_EQ (other.getAlpha(), 128);
        // Read back from a premultiplied image: each channel within one step of rounding.
        const auto expected = KobuModulationColours::getColour (c.current);
        EXPECT_NEAR (shown.getRed(), expected.getRed(), 2);
        EXPECT_NEAR (shown.getGreen(), expected.getGreen(), 2);
        EXPECT_NEAR (shown.getBlue(), expected.getBlue(), 2);
        EXPECT_GT (image.getPixelAt (frameOf (c.current).x, frameOf (c.current).y).getBrightness(),
                   image.getPixelAt (frameOf (5).x, frameOf (5).y).getBrightness()) << "the white frame";
    }

    parameter.setProperty ("ModColour", 3, nullptr);
    move (centreOf (0));
    EXPECT_EQ (paint().getPixelAt (centreOf (0).x, centreOf (0).y).getAlpha(), hovered) << "hovered: 0.7";

    // The hover stays until the mouse moves again; leaving the row sends no move.
    EXPECT_EQ (paint().getPixelAt (centreOf (0).x, centreOf (0).y).getAlpha(), hovered);
    // One move changes both swatches: the first falls back to 0.5, and the stored fourth gets both
    // increases and becomes fully opaque.
    move (centreOf (3));
    const auto image = paint();
    EXPECT_EQ (image.getPixelAt (centreOf (0).x, centreOf (0).y).getAlpha(), 128);
    EXPECT_EQ (image.getPixelAt (centreOf (3).x, centreOf (3).y).getAlpha(), 255) << "hovered and stored: 0.7 + 0.3";
}

} // namespace kobu
