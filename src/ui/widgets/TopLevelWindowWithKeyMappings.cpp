/*
 * Keeps a window's named shortcuts as commands with key presses, and lets a component look one up
 * by walking up its parents. The position in shortcutIds ties a name to its command, so entries
 * must keep their order.
 */
#include "ui/widgets/TopLevelWindowWithKeyMappings.h"

namespace kobu
{

void TopLevelWindowWithKeyMappings::addShortcut (const juce::Identifier& id, const juce::String& description,
                                                 const juce::KeyPress& defaultKey)
{
    shortcutIds.add (id);
    // Taken after the add, so the first shortcut is command 1; JUCE reserves 0 as an invalid id.
    const auto commandId = (juce::CommandID) shortcutIds.size();

    juce::ApplicationCommandInfo info (commandId);
    info.setInfo (description, description, "Shortcuts", 0);
    commandManager.registerCommand (info);
    // The mapping set looks the command up in the manager, so it must be registered first.
    keyMappings.addKeyPress (commandId, defaultKey);
}

juce::KeyPress TopLevelWindowWithKeyMappings::getFirstKeyPress (juce::Component* c, const juce::Identifier& shortcutId)
{
    for (; c != nullptr; c = c->getParentComponent())
    {
        if (auto* w = dynamic_cast<TopLevelWindowWithKeyMappings*> (c))
        {
            const auto index = w->shortcutIds.indexOf (shortcutId);

            // The nearest window decides: one further out is not asked.
            if (index == -1)
                return {};

            const auto keys = w->keyMappings.getKeyPressesAssignedToCommand ((juce::CommandID) (index + 1));
            return keys.isEmpty() ? juce::KeyPress() : keys.getFirst();
        }
    }

    return {};
}

juce::KeyPress TopLevelWindowWithKeyMappings::getKeyPressFromString (juce::Component* c, const juce::String& text)
{
    if (text.isEmpty())
        return {};

    if (text.startsWithChar ('$'))
    {
        const auto id = text.substring (1);
        return id.isNotEmpty() ? getFirstKeyPress (c, juce::Identifier (id)) : juce::KeyPress();
    }

    return juce::KeyPress::createFromDescription (text);
}

} // namespace kobu
