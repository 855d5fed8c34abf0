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
    window.addShortcut ("tab$2", "Second tab", juce::KeyPress ('2', juce::ModifierKeys::altModifier, 0));

    juce::Component inner, outside;
    window.addChildComponent (inner);

    EXPECT_EQ (TopLevelWindowWithKeyMappings::getKeyPressFromString (&inner, "$cycle_tabs"),
               juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_EQ (TopLevelWindowWithKeyMappings::getKeyPressFromString (&outside, "$cycle_tabs"), juce::KeyPress());
    EXPECT_EQ (TopLevelWindowWithKeyMappings::getKeyPressFromString (&inner, "$unknown"), juce::KeyPress());
    EXPECT_EQ (TopLevelWindowWithKeyMappings::getKeyPressFromString (&inner, "$"), juce::KeyPress());
    // Only the first "$" marks the name: the rest of the text is the identifier as it stands.
    EXPECT_EQ (TopLevelWindowWithKeyMappings::getKeyPressFromString (&inner, "$$first"), juce::KeyPress());
    EXPECT_EQ (TopLevelWindowWithKeyMappings::getKeyPressFromString (&inner, "$tab$2"), juce::KeyPress ('2', juce::ModifierKeys::altModifier, 0));
    EXPECT_EQ (TopLevelWindowWithKeyMappings::getFirstKeyPress (&inner, "first"), juce::KeyPress ('a', juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_EQ (TopLevelWindowWithKeyMappings::getKeyPressFromString (&inner, ""), juce::KeyPress());
    EXPECT_EQ (TopLevelWindowWithKeyMappings::getKeyPressFromString (&outside, "ctrl + T"),
               juce::KeyPress::createFromDescription ("ctrl + T"));
}

} // namespace kobu::test
