// The colour rows of the node property editor: the node colour as "#AARRGGBB" text (read
// from whatever the tree holds, written back from typed text), and the ten modulation
// colour swatches, where a click beside them stores nothing.

#include "nodegraph/ui/ColourSelectorPropertyComponent.h"
#include "nodegraph/ui/KobuModulationColours.h"

#include <gtest/gtest.h>

namespace vantra
{

TEST (ColourPropertyRows, TheNodeColourShowsAsHexTextAndTypedTextIsStored)
{
    const struct
    {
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

        ColourSelectorPropertyComponent row (node, "NodeColour", nullptr);
        EXPECT_EQ (row.comp.label.getText(), c.shown);
    }

    juce::ValueTree node ("Node");
    juce::UndoManager um;
    ColourSelectorPropertyComponent row (node, "NodeColour", &um);
    row.setSize (300, 25);

    const struct { const char* typed; juce::int64 stored; } typed[] = {
        { "#FF00FF00", 0xff00ff00 }, { "80112233", 0x80112233 }, { "#123456", 0x00123456 }, { "#FFxx0000FF", 0xff0000ff },
    };

    for (const auto& t : typed)
    {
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

    const auto area = row.getLookAndFeel().getPropertyComponentContentPosition (row);
    ASSERT_GT (area.getWidth(), 0);
    const auto cell = area.getWidth() / 10;

    const auto click = [&row] (int x)
    {
        const auto t = juce::Time::getCurrentTime();
        row.mouseDown ({ juce::Desktop::getInstance().getMainMouseSource(), { (float) x, 10.0f }, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                         &row, &row, t, { (float) x, 10.0f }, t, 1, false });
    };

    click (area.getX() + cell * 3 + cell / 2);
    EXPECT_EQ ((int) parameter["ModColour"], 3);

    click (area.getX() - 5);
    EXPECT_EQ ((int) parameter["ModColour"], 3) << "left of the swatches";

    click (area.getRight());
    EXPECT_EQ ((int) parameter["ModColour"], 3) << "right of the swatches";

    click (area.getRight() - 1);
    EXPECT_EQ ((int) parameter["ModColour"], 9);

    EXPECT_EQ (KobuModulationColours::getColour (1), juce::Colour (0xffc65638));
    EXPECT_EQ (KobuModulationColours::getColour (12), juce::Colour (0xff808080));
}

} // namespace kobu
