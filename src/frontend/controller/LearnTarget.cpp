/*
 * Keeps one weakly held component as the learn target and, in learn(), writes a parameter's
 * description into it. Both learn() and clear() end learn mode through set(), so listeners hear of
 * its end the same way as of its start.
 */
#include "frontend/controller/LearnTarget.h"

#include "scripting/components/ScriptComboBox.h"
#include "scripting/components/ScriptComponent.h"
#include "scripting/components/ScriptSlider.h"

#include <cmath>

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

    // Stored before the message goes out, so a listener that calls get() already sees the new
    // target.
    component = newTarget;
    broadcaster.sendMessage (juce::sendNotificationSync, newTarget);
}

bool LearnTarget::learn (const juce::String& processorId, const juce::String& parameterId, float value,
                         const juce::NormalisableRange<double>& range)
{
    using Content = ScriptingApi::Content;

    // The member is only a weak reference; this counted one keeps the component alive until the
    // call ends.
    Content::ScriptComponent::Ptr target (get());

    if (target == nullptr)
        return false;

    target->setControlCallback (juce::var());

    // A parameter brings no item list: a combo box loses its items.
    if (dynamic_cast<Content::ScriptComboBox*> (target.get()) != nullptr)
        target->setScriptObjectPropertyWithChangeMessage ("items", juce::String());

    target->setScriptObjectPropertyWithChangeMessage ("text", parameterId);
    target->setScriptObjectPropertyWithChangeMessage ("min", range.start);
    target->setScriptObjectPropertyWithChangeMessage ("max", range.end);

    // The middle position is the value at half travel: a range of 0 to 100 with skew 0.5 gives 0 +
    // 100 * 0.5^2 = 25. With skew 1 that is the plain centre, so nothing is written.
    if (dynamic_cast<Content::ScriptSlider*> (target.get()) != nullptr && range.skew != 1.0)
        target->setScriptObjectPropertyWithChangeMessage ("middlePosition",
                                                          range.start + (range.end - range.start) * std::pow (0.5, 1.0 / range.skew));

    target->setValue (value);
    target->setScriptObjectPropertyWithChangeMessage ("processorId", processorId);
    target->setScriptObjectPropertyWithChangeMessage ("parameterId", parameterId);

    clear();
    return true;
}

} // namespace kobu
