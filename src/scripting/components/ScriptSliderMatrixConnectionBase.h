#pragma once

#include "frontend/controller/ControlledObject.h"
#include "scripting/components/ScriptSlider.h"

#include <juce_data_structures/juce_data_structures.h>

namespace kobu
{
class GlobalModulationLinks;
}

namespace kobu::ScriptingApi
{

//==============================================================================
/**
    What a slider whose "matrixTargetId" names a target of the modulation matrix holds: the
    link between the matrix rows aimed at the target and the slider's value.

    The slider makes one when its id changes (and the project has a global modulator
    container) and deletes it with itself or when the id becomes empty.
*/
class Content::ScriptSlider::MatrixConnectionBase : public ControlledObject
{
public:
    /** The container is the first source of global modulation of the module tree. */
    MatrixConnectionBase (ScriptSlider& slider, GlobalModulationLinks& container, const juce::String& targetId);
    ~MatrixConnectionBase() override;

    const juce::String& getTargetId() const noexcept        { return targetId; }

    /** Runs the control callback with the modulated value that an audio thread left for the
        script thread, if there is one. Script thread.
    */
    virtual void applyPendingValue() = 0;

protected:
    juce::WeakReference<ScriptSlider> slider;
    juce::WeakReference<Processor> container;
    GlobalModulationLinks* links = nullptr;     // the container as the matrix's source
    juce::ValueTree matrixData;
    const juce::String targetId;

    JUCE_DECLARE_NON_COPYABLE (MatrixConnectionBase)
};

} // namespace kobu::ScriptingApi
