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

    The modulated value goes to the slider's control callback, with the connected module's
    attribute messages suppressed. An audio thread never runs that callback: it leaves the
    latest value in the connection (an atomic, reserved with it) and, once per wait, queues a
    task for the script thread through the pool's preallocated lane; the script thread then
    runs the callback with the latest value. Other threads run it at once.

    The target lists are changed under the write side of a spin lock; an update tries the read
    side once and skips itself while the lists are rebuilt. The lists live in a shared state
    that the slider widget's query function holds too, so the display never reads a
    connection that is going.
*/
class Content::ScriptSlider::MatrixCableConnection : public Content::ScriptSlider::MatrixConnectionBase,
                                                     private juce::ValueTree::Listener
{
public:
    MatrixCableConnection (ScriptSlider& slider, GlobalModulationLinks& container, const juce::String& targetId);
    ~MatrixCableConnection() override;

    void applyPendingValue() override;

    /** None: the cable connection keeps no display buffers. */
    SimpleRingBuffer* getDisplayBuffer (int sourceIndex) const override;

    /** With the row mode of the first row of the source (0 without one). */
    ProcessorRangeReference getTargetData (int sourceIndex) const override;

    /** The modulated value for the slider value, as updateValue() computes it (no callback);
        the slider value itself while the lists are busy.
    */
    double getModulatedValue (double sliderValue) const;

    int getNumTargets() const;

    /** True while a value waits for the script thread. */
    bool hasPendingValue() const noexcept                   { return pending.load(); }

    /** Recomputes the modulated value from the slider's value and delivers it. Any thread. */
    void updateValue();

    /** The script thread's task: every slider connection of the processor applies its value. */
    static void applyPendingValues (ProcessorWithScriptingContent& processor);

    struct SharedState;
    class Target;

private:
    class DisplayQuery;

    void addTarget (const juce::ValueTree& row);
    void removeTarget (const juce::ValueTree& row);
    void deliver (double modulatedValue);
    void callControlCallback (double modulatedValue);
    bool aimsAtTarget (const juce::ValueTree& row) const;

    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id) override;

    juce::ReferenceCountedObjectPtr<SharedState> state;
    juce::StringArray sourceNames;
    juce::Array<vantra::routing::GlobalRoutingManager::Cable::Ptr> cableRegistrations;
    juce::ReferenceCountedObjectPtr<vantra::routing::GlobalRoutingManager> routingManager;
    std::atomic<double> pendingValue { 0.0 };
    std::atomic<bool> pending { false }, closing { false };

    JUCE_DECLARE_NON_COPYABLE (MatrixCableConnection)
};

} // namespace kobu::ScriptingApi
