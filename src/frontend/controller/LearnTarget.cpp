#include "frontend/controller/LearnTarget.h"

#include "scripting/components/ScriptComponent.h"

namespace kobu
{

LearnTarget::LearnTarget() = default;
LearnTarget::~LearnTarget() = default;

LearnTarget::ScriptComponent* LearnTarget::get() const noexcept
{
    return component.get();
}

void LearnTarget::set (ScriptComponent* newTarget)
{
    JUCE_ASSERT_MESSAGE_THREAD

    // A target that went away counts as none: clearing it still tells nobody twice.
    if (component.get() == newTarget)
    {
        component = newTarget;
        return;
    }

    component = newTarget;
    broadcaster.sendMessage (juce::sendNotificationSync, newTarget);
}

} // namespace kobu
