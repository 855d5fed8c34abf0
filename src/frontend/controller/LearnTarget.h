#pragma once

#include <juce_core/juce_core.h>

#include "update/LambdaBroadcaster.h"
#include "scripting/components/ScriptingApiContent.h"

namespace kobu
{

//==============================================================================
/**
    The script component that waits to be bound to a parameter: while a component is in
    learn mode, the next click on a learnable parameter knob (a network's own parameters in
    the graph editor) writes that parameter into the component's "processorId" and
    "parameterId", and the component leaves learn mode again.

    The main controller owns one (MainController::getLearnTarget()). It holds the component
    weakly: a component that is deleted while it waits leaves no target behind. The
    broadcaster tells its listeners the new target (null for none) whenever it changes.

    @code
    mc.getLearnTarget().broadcaster.addListener (*this, [] (MyPanel& p, ScriptComponent* c)
    {
        p.showLearnMode (c != nullptr);
    }, false);
    @endcode

    Add listeners without the initial value (as above) and ask get() for the current target:
    the broadcaster's last value is a plain pointer that a deleted component leaves behind.

    Message thread only.
*/
class LearnTarget final
{
public:
    using ScriptComponent = ScriptingApi::Content::ScriptComponent;

    LearnTarget();
    ~LearnTarget();

    /** The component waiting to be learned; null when none waits or it is gone. */
    ScriptComponent* get() const noexcept;

    /** True while a live component waits to be learned. */
    bool isActive() const noexcept                              { return get() != nullptr; }

    /** Puts the component into learn mode (null: none), in place of the one that waits. The
        listeners are told at once when the target changes.
    */
    void set (ScriptComponent* newTarget);

    /** Ends learn mode (set (nullptr)). */
    void clear()                                                { set (nullptr); }

    /** Binds the waiting component to a parameter of a module and ends learn mode: it loses
        its control callback and takes the parameter's id as its "text", the range ("min",
        "max"; a slider also the middle position of a skewed range; a combo box no items), the
        value, and the ids in "processorId" and "parameterId". False (nothing changes) when no
        component waits.
    */
    bool learn (const juce::String& processorId, const juce::String& parameterId, float value,
                const juce::NormalisableRange<double>& range);

    /** Told the new target, synchronously on the message thread, after every change. */
    LambdaBroadcaster<ScriptComponent*> broadcaster;

private:
    juce::WeakReference<ScriptComponent> component;

    JUCE_DECLARE_NON_COPYABLE (LearnTarget)
};

} // namespace kobu
