#include "ui/laf/PopupMenuAtComponent.h"

namespace kobu
{

juce::PopupMenu::Options PopupMenuAtComponent::getOptions (juce::Component* target, bool alignToTarget)
{
    auto options = juce::PopupMenu::Options().withTargetComponent (target);

    if (! alignToTarget)
    {
        const auto mouse = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
        options = options.withTargetScreenArea ({ juce::roundToInt (mouse.x), juce::roundToInt (mouse.y), 0, 0 });
    }

    return options;
}

void PopupMenuAtComponent::show (juce::PopupMenu& menu, juce::Component* target, bool alignToTarget,
                                 std::function<void (int result)> onResult)
{
    juce::Component::SafePointer<juce::Component> safeTarget (target);
    const bool hadTarget = target != nullptr;

    menu.showMenuAsync (getOptions (target, alignToTarget), [safeTarget, hadTarget, onResult = std::move (onResult)] (int result)
    {
        if (hadTarget && safeTarget == nullptr)
            return;

        if (onResult)
            onResult (result);
    });
}

} // namespace kobu
