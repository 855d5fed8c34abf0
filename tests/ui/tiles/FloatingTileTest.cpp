// The least tile: its content factory makes the interface panel, which fills the tile.

#include "ui/tiles/FloatingTile.h"

#include <gtest/gtest.h>

namespace kobu::test
{

TEST (FloatingTile, MakesTheInterfacePanelByName)
{
    FloatingTile tile (nullptr);
    tile.setBounds (0, 0, 300, 200);

    tile.setContent ("NoSuchPanel");
    EXPECT_EQ (tile.getCurrentContent(), nullptr);

    tile.setContent (InterfacePanel::getTypeId());
    ASSERT_NE (tile.getCurrentContent(), nullptr);
    EXPECT_EQ (tile.getCurrentContent()->getContentType(), juce::Identifier ("InterfacePanel"));
    EXPECT_EQ (tile.getCurrentContent()->getBounds(), tile.getLocalBounds());

    tile.setSize (500, 400);
    EXPECT_EQ (tile.getCurrentContent()->getBounds(), juce::Rectangle<int> (0, 0, 500, 400));
}

} // namespace kobu::test
