#pragma once

#include "core/modules/Processor.h"
#include "scripting/components/ScriptSliderMatrixConnectionBase.h"

namespace kobu::ScriptingApi
{

//==============================================================================
/**
    The matrix connection of a slider whose target id matrix modulators use: the modulation
    is theirs, rendered on their own chains, and the slider only drives and shows it.

    Every matrix modulator of the module tree whose target id is the slider's is collected
    when the connection is made. The slider's value (its script processor's attribute at the
    slider's index) is handed to the "Value" of each of them whenever it changes; the slider's
    widget shows the first one's modulation through that modulator's own query function, and
    asks it for the display buffers of the sources (one per source index).

    Threads: made and deleted where the slider's "matrixTargetId" changes (script or message
    thread); the value follows on the thread that changes the slider value, or at the next
    tick of the dispatch system when that change is announced asynchronously.
*/
class Content::ScriptSlider::MultiMatrixModulatorConnection : public Content::ScriptSlider::MatrixConnectionBase
{
public:
    MultiMatrixModulatorConnection (ScriptSlider& slider, GlobalModulationLinks& container, const juce::String& targetId);
    ~MultiMatrixModulatorConnection() override;

    /** The modulators act on their own: nothing waits for the script thread. */
    void applyPendingValue() override                       {}

    /** The first modulator's display buffer of the source, or null. */
    SimpleRingBuffer::Ptr getDisplayBuffer (int sourceIndex) const override;

    /** The slider's range reference (the row mode is left at 0). */
    ProcessorRangeReference getTargetData (int sourceIndex) const override;

    /** The matrix modulators that serve the target (those still alive). */
    juce::Array<Processor*> getModulators() const;

    /** The script processor's attribute of that index changed: its value becomes the "Value"
        of every modulator, announced asynchronously unless a modulator suppresses its
        attribute messages.
    */
    void attributeChanged (int attributeIndex);

private:
    juce::WeakReference<Processor> scriptProcessor;
    juce::Array<juce::WeakReference<Processor>> modulators;
    std::unique_ptr<Processor::AttributeListener> listener;

    JUCE_DECLARE_NON_COPYABLE (MultiMatrixModulatorConnection)
};

} // namespace kobu::ScriptingApi
