#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu
{

/**
    A mix-in of top-level windows that own named keyboard shortcuts: shortcut n of the list
    (its identifier) is command n + 1 of the window's key mappings. Components find the key
    press of a shortcut in the nearest such window:

    @code
    auto key = TopLevelWindowWithKeyMappings::getKeyPressFromString (this, "$cycle_tabs");
    auto plain = TopLevelWindowWithKeyMappings::getKeyPressFromString (this, "ctrl + T");
    auto named = TopLevelWindowWithKeyMappings::getFirstKeyPress (this, "cycle_tabs");
    @endcode
*/
class TopLevelWindowWithKeyMappings
{
public:
    TopLevelWindowWithKeyMappings() = default;
    virtual ~TopLevelWindowWithKeyMappings() = default;

    /** Adds a shortcut (command id: its position + 1) with its default key press. */
    void addShortcut (const juce::Identifier& id, const juce::String& description, const juce::KeyPress& defaultKey);

    /** The first key press of the shortcut in the nearest window among the component and its
        parents; an empty key press when there is none.
    */
    static juce::KeyPress getFirstKeyPress (juce::Component* c, const juce::Identifier& shortcutId);

    /** Empty text: no key; a text that starts with "$" names a shortcut (the rest of the text
        after that "$", looked up with getFirstKeyPress()); any other text is JUCE's key
        description.
    */
    static juce::KeyPress getKeyPressFromString (juce::Component* c, const juce::String& text);

    juce::KeyPressMappingSet& getKeyPressMappingSet() noexcept  { return keyMappings; }

private:
    juce::Array<juce::Identifier> shortcutIds;
    juce::ApplicationCommandManager commandManager;
    juce::KeyPressMappingSet keyMappings { commandManager };

    JUCE_DECLARE_NON_COPYABLE (TopLevelWindowWithKeyMappings)
};

} // namespace kobu
