/*
 * Builds the options of a popup menu and shows it asynchronously, passing the result to a callback
 * guarded against the target's deletion.
 */
#include "ui/laf/PopupMenuAtComponent.h"

namespace kobu
{

juce::PopupMenu::Options getPopupMenuOptionsAtComponent (juce::Component* target, bool alignToTarget)
{
    auto options = juce::PopupMenu::Options().withTargetComponent (target);

    if (! alignToTarget)
    {
        const auto mouse = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
        options = options.withTargetScreenArea ({ juce::roundToInt (mouse.x), juce::roundToInt (mouse.y), 0, 0 });
    }

    return options;
}

void showPopupMenuAtComponent (juce::PopupMenu& menu, juce::Component* target, bool alignToTarget,
                                 std::function<void (int result)> onResult)
{
    juce::Component::SafePointer<juce::Component> safeTarget (target);
    // Kept separately because a null safe pointer cannot tell a deleted target from a call made
    // without one; in the latter case the callback still runs.
    const bool hadTarget = target != nullptr;

    menu.showMenuAsync (getPopupMenuOptionsAtComponent (target, alignToTarget), [safeTarget, hadTarget, onResult = std::move (onResult)] (int result)
    {
        if (hadTarget && safeTarget == nullptr)
            return;

        if (onResult)
            onResult (result);
    });
}

} // namespace kobu
