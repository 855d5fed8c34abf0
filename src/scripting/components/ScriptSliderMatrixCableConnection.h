#pragma once

#include "core/modulation/ModulationDisplayValue.h"
#include "update/ReadWriteSpinLock.h"
#include "nodegraph/routing/GlobalRoutingManager.h"
#include "scripting/components/ScriptSliderMatrixConnectionBase.h"

#include <atomic>

namespace kobu::ScriptingApi
{

//==============================================================================
/**
    The matrix connection of a slider whose target id no matrix modulator uses: the slider's
    own value is modulated.

    Every row of the matrix data aimed at the target becomes a Target: a cable target of the
    source modulator's global cable (the container feeds the cable, on the audio thread for
    its modulators). Each value that arrives recomputes the modulated slider value:

    - the slider value, normalised by its range (unless the range is 0 ... 1 without skew);
    - times the factor 1 - I + I * v of every scaling row (mode 0, I its "Intensity" limited to
      -1 ... 1, v the source value, 1 - v when "Inverted");
    - plus I * v (mode 1) or I * (2v - 1) (mode 2) of every adding row;
    - limited to 0 ... 1 and mapped back through the range.

    A row with an auxiliary source ("AuxIndex") scales its intensity by that source's value a:
    I * (A * a + 1 - A), A its "AuxIntensity".

    The modulated value goes to the slider's control callback, with the connected module's
    attribute messages suppressed. An audio thread never runs that callback: it leaves the
    latest value in the connection (an atomic, reserved with it) and, once per wait, queues a
    task for the script thread through the pool's preallocated lane; the script thread then
    runs the callback with the latest value. Other threads run it at once.

    Each target shows what it does to the value in a display ring of its own (5513 samples at
    the control rate, one eighth of the sample rate; getDisplayBuffer()), which the matrix
    editor plots: its factor or contribution, written by the audio thread as its source's
    value arrives (one value per 8 samples of the span the container renders), or, for a
    voice-start source whose value only changes at a note-on, by a pooled UI timer that keeps
    writing the last one at the same rate.

    The target lists are changed under the write side of a spin lock; an update tries the read
    side once and skips itself while the lists are rebuilt. The lists live in a shared state
    that the slider widget's query function holds too, so the display never reads a
    connection that is going. A target that goes off the message thread leaves its cables at
    once and is deleted on the message thread, where its timer runs.
*/
class Content::ScriptSlider::MatrixCableConnection : public Content::ScriptSlider::MatrixConnectionBase,
                                                     private juce::ValueTree::Listener
{
public:
    struct SharedState;
    class Target;

    MatrixCableConnection (ScriptSlider& slider, GlobalModulationLinks& container, const juce::String& targetId);
    ~MatrixCableConnection() override;

    void applyPendingValue() override;

    /** The display ring of the first target of the source, or null without one. */
    SimpleRingBuffer::Ptr getDisplayBuffer (int sourceIndex) const override;

    /** With the row mode of the first row of the source (0 without one). */
    ProcessorRangeReference getTargetData (int sourceIndex) const override;

    /** The modulated value for the slider value, as updateValue() computes it (no callback);
        the slider value itself while the lists are busy.
    */
    double getModulatedValue (double sliderValue) const;

    int getNumTargets() const;

    /** True while a value waits for the script thread. */
    bool hasPendingValue() const noexcept                   { return pending.load(); }

    /** Recomputes the modulated value from the slider's value and delivers it. Any thread; on
        an audio thread the target whose source sent the value (if one did) writes what it
        does into its display ring.
    */
    void updateValue (const Target* sender = nullptr);

    /** The script thread's task: every slider connection of the processor applies its value. */
    static void applyPendingValues (ProcessorWithScriptingContent& processor);

private:
    class DisplayQuery;

    void addTarget (const juce::ValueTree& row);
    void removeTarget (const juce::ValueTree& row);

    /** Lets the targets leave their cables now and deletes them on the message thread. */
    static void release (juce::ReferenceCountedArray<Target>& targets);
    void deliver (double modulatedValue, bool fromAudioThread);
    void callControlCallback (double modulatedValue);
    bool aimsAtTarget (const juce::ValueTree& row) const;

    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id) override;

    juce::ReferenceCountedObjectPtr<SharedState> state;
    juce::StringArray sourceNames;
    juce::Array<bool> voiceStartSources;    // by source index: the modulator is a voice-start one
    juce::Array<vantra::routing::GlobalRoutingManager::Cable::Ptr> cableRegistrations;
    juce::ReferenceCountedObjectPtr<vantra::routing::GlobalRoutingManager> routingManager;
    std::atomic<double> pendingValue { 0.0 };
    std::atomic<bool> pending { false }, closing { false };

    JUCE_DECLARE_NON_COPYABLE (MatrixCableConnection)
};

} // namespace kobu::ScriptingApi
