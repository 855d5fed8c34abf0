#include "ui/widgets/TopLevelWindowWithKeyMappings.h"

#include <gtest/gtest.h>

namespace kobu::test
{

TEST (TopLevelWindowWithKeyMappings, ShortcutsAreFoundInTheNearestWindowByTheirIdentifier)
{
    struct Window : public juce::Component, public TopLevelWindowWithKeyMappings {};

    Window window;
    window.addShortcut ("first", "First", juce::KeyPress ('a', juce::ModifierKeys::ctrlModifier, 0));
    window.addShortcut ("cycle_tabs", "Cycle tabs", juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::ctrlModifier, 0));

    juce::Component inner, outside;
    window.addChildComponent (inner);

    EXPECT_EQ (TopLevelWindowWithKeyMappings::parseKeyPress (&inner, "$cycle_tabs"),
               juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_EQ (TopLevelWindowWithKeyMappings::parseKeyPress (&outside, "$cycle_tabs"), juce::KeyPress());
    EXPECT_EQ (TopLevelWindowWithKeyMappings::parseKeyPress (&inner, "$unknown"), juce::KeyPress());
    EXPECT_EQ (TopLevelWindowWithKeyMappings::parseKeyPress (&inner, "$"), juce::KeyPress());
    EXPECT_EQ (TopLevelWindowWithKeyMappings::parseKeyPress (&inner, "$$first"), juce::KeyPress ('a', juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_EQ (TopLevelWindowWithKeyMappings::lookUpKeyPress (&inner, "first"), juce::KeyPress ('a', juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_EQ (TopLevelWindowWithKeyMappings::parseKeyPress (&inner, ""), juce::KeyPress());
    EXPECT_EQ (TopLevelWindowWithKeyMappings::parseKeyPress (&outside, "ctrl + T"),
               juce::KeyPress::createFromDescription ("ctrl + T"));
}

} // namespace kobu::test
