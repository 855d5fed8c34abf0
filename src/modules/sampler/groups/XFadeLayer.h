#pragma once

#include "modules/sampler/groups/ComplexGroupManagerLayer.h"

namespace vantra::routing { class GlobalRoutingManager; }

namespace kobu
{

/** Crossfades the groups of one layer (dynamic layers, for example): every playing voice of a
    sound in the layer is multiplied by a gain of its group and of one input between 0 and 1.
    The input comes from the events' additional data ("Event Data"), from a MIDI controller
    ("Midi CC"; slot 0 stands for the pitch wheel) or from a modulator of the global modulator
    container ("GlobalMod").

    The faders: "Linear", "RMS" and "Cosine half" spread triangles of width 2 / (m - 1) over the
    input; "Switch" plays one group at a time; "Overlap" gives every group its own segment of
    the input, in which it plays at full gain, and lets neighbouring segments overlap by half a
    segment (with two groups both play at full gain in the middle).
*/
class ComplexGroupManager::XFadeLayer : public ComplexGroupManager::Layer
{
public:
    enum FaderType : int { Linear = 0, RMS, CosineHalf, Overlap, Switch, numFaderTypes };
    enum SourceType : int { EventData = 0, MidiCC, GlobalMod, numSourceTypes };

    XFadeLayer (ComplexGroupManager& m, const juce::ValueTree& tree, const juce::Identifier& id,
                const juce::StringArray& tokens, int flags);
    ~XFadeLayer() override;

    bool applyGainModulation (const KobuEvent& e, int voiceIndex, float* gainValues, int startIndex, int numValues,
                              std::uint64_t bitmask, bool isFirstBlock) noexcept override;
    void handleEvent (ComplexGroupManager& m, const KobuEvent& e) noexcept override;
    void prepare (const ProcessSpecs& specs) override;
    void onPropertyChange (const juce::Identifier& id, const juce::var& newValue) override;

    /** The gain of a sound's group (by its bitmask) at an input between 0 and 1. */
    float getFadeValue (std::uint64_t bitmask, float input) const noexcept;

    static const juce::StringArray& getFaderNames();
    static const juce::StringArray& getSourceNames();

    int getFaderType() const noexcept                   { return faderType.load(); }
    int getSourceType() const noexcept                  { return sourceType.load(); }
    int getSlotIndex() const noexcept                   { return slotIndex.load(); }
    float getFadeTime() const noexcept                  { return fadeTimeMs.load(); }
    float getControllerValue() const noexcept           { return controllerValue.load(); }

private:
    void updateSource();
    void updateRampLengths() noexcept;
    bool applyRamp (int voiceIndex, float target, float* values, int numValues, bool isFirstBlock) noexcept;

    ComplexGroupManager& manager;
    ProcessSpecs specs;
    std::array<GroupFadeRamp, 256> ramps;

    juce::ReferenceCountedObjectPtr<vantra::routing::GlobalRoutingManager> eventDataSource;
    std::atomic<vantra::routing::GlobalRoutingManager*> eventData { nullptr };
    std::atomic<GlobalModulatorSource*> globalSource { nullptr };
    juce::WeakReference<GlobalModulatorSource> globalSourceRef;

    std::atomic<float> fadeTimeMs { 50.0f };
    std::atomic<int> slotIndex { -1 };
    std::atomic<int> faderType { Linear };
    std::atomic<int> sourceType { EventData };
    std::atomic<int> modulatorKind { GlobalModulatorSource::TimeVariant };
    std::atomic<float> controllerValue { 0.0f };
};

} // namespace kobu
