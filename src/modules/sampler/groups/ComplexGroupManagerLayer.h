#pragma once

#include "update/LambdaBroadcaster.h"
#include "modules/sampler/groups/ComplexGroupManager.h"

#include <array>
#include <atomic>

namespace kobu
{

/** A per-voice linear gain ramp of the layers that shape voice gain (one per voice index). */
struct GroupFadeRamp
{
    float value = 0.0f;
    float target = 0.0f;
    float delta = 0.0f;
    float stepFactor = 0.0f;
    int numSteps = 0;
    int stepsLeft = 0;

    /** Clears every field. */
    void clear() noexcept                               { *this = GroupFadeRamp(); }

    /** Sets the step count (and its factor; 0 for counts up to 0). */
    void setNumSteps (int n) noexcept
    {
        numSteps = n;
        stepFactor = n > 0 ? 1.0f / (float) n : 0.0f;
    }

    /** Heads for a new target; a target equal to the current value or to the target it
        heads for already leaves the ramp alone.
    */
    void setTarget (float newTarget) noexcept;

    /** Multiplies the values by the ramp; with the first-block flag it jumps to its target
        first.
    */
    void apply (float* values, int numValues, bool isFirstBlock) noexcept;

    /** The step count of a fade time in milliseconds at a control rate (rounded, ties to
        even).
    */
    static int getNumSteps (double fadeTimeMs, double controlRate) noexcept;
};

//==============================================================================
/**
    One dimension of the group manager: a bit field of every sound's bitmask whose value is
    the sound's group in this layer (1 to numGroups), 0 for none, or 255 where the sound
    ignores the layer. The base filters only; the kinds add behaviour by overriding the
    audio-thread callbacks (events, collected sounds, gain) and the tree callbacks.

    A layer is made by the manager from its "Layer" tree, follows the tree's "id" at once,
    and hears the properties its kind watches (setPropertiesToWatch()) through
    onPropertyChange(), which the manager runs under the write side of its state lock, so
    that the audio thread never sees a half-changed layer.
*/
class ComplexGroupManager::Layer
{
public:
    Layer (const juce::ValueTree& tree, const juce::Identifier& id, LogicType type, const juce::StringArray& tokens, int flags);
    virtual ~Layer();

    //==============================================================================
    // Audio thread

    /** Multiplies a voice's control-rate gain values; true when it changed them. */
    virtual bool applyGainModulation (const KobuEvent& e, int voiceIndex, float* gainValues, int startIndex, int numValues,
                                      std::uint64_t bitmask, bool isFirstBlock) noexcept;

    /** Sees every event (event layers). */
    virtual void handleEvent (ComplexGroupManager& m, const KobuEvent& e) noexcept;

    /** Sees the sounds a note-on collected (voice-start layers). */
    virtual void onSoundsCollected (ComplexGroupManager& m, SynthStack<ModulatorSynthSound*>& sounds) noexcept;

    /** Called on "AllNotesOff" and after every rebuild. */
    virtual void resetState (ComplexGroupManager& m) noexcept;

    /** Samples to subtract from a starting voice's position (voice-start layers). */
    virtual int getVoiceStartOffset (ComplexGroupManager& m, const KobuEvent& e, uint8_t value, int sampleRate) noexcept;

    //==============================================================================
    // Message thread

    /** The control-rate specs. */
    virtual void prepare (const ProcessSpecs& specs);

    /** After every rebuild of the manager's lookup (outside its state lock). */
    virtual void onRebuild (ComplexGroupManager& m);

    /** A watched property changed (under the manager's write lock). */
    virtual void onPropertyChange (const juce::Identifier& id, const juce::var& newValue);

    //==============================================================================
    bool hasFlag (int flag) const noexcept              { return (flags & flag) != 0; }

    /** The value of a sound in this layer (255 for an ignoring sound). */
    uint8_t getSoundValue (std::uint64_t bitmask) const noexcept
    {
        return ComplexGroupManager::getSoundValue (*this, bitmask);
    }

    /** The value last given to setLayerValue(). */
    uint8_t getCurrentValue() const noexcept            { return currentValue.load (std::memory_order_relaxed); }

    juce::StringArray tokens;
    juce::Identifier groupId;
    LogicType logicType = Ignore;
    uint8_t numGroups = 0;
    uint8_t bitOffset = 0;
    int flags = 0;
    std::uint64_t ignoreMask = 0;
    std::uint64_t valueMask = 0;
    uint8_t layerIndex = 0;

    /** Sends the active value of the layer to listeners (only while it has any). */
    LambdaBroadcaster<uint8_t> valueBroadcaster;
    std::atomic<uint8_t> currentValue { 0 };

    juce::ValueTree layerTree;

protected:
    /** Watches properties of the layer tree; their current values arrive at once. */
    void setPropertiesToWatch (ComplexGroupManager& m, const juce::Array<juce::Identifier>& ids);

    valuetree::PropertyListener propertyWatcher;
    valuetree::PropertyListener idWatcher;

private:
    JUCE_DECLARE_NON_COPYABLE (Layer)
};

} // namespace kobu
