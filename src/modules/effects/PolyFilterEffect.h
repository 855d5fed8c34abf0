#pragma once

#include "modules/effects/BuiltInEffect.h"
#include "modules/effects/FilterEffect.h"

namespace kobu
{

/** "PolyphonicFilter": a filter per voice with modulated frequency, gain, bipolar frequency and
    Q, and a monophonic filter for use inside a send container.

    Its processing is not part of this build yet: it has the state that a fresh or restored
    module has and leaves the audio as it is.
*/
class PolyFilterEffect : public BuiltInEffect<VoiceEffectProcessor>,
                         public FilterEffect,
                         public Chain::Handler::Listener,
                         public FilterDataObject::Broadcaster
{
public:
    enum Parameters
    {
        Gain = 0,
        Frequency,
        Q,
        Mode,
        Quality,
        BipolarIntensity,
        numParameters
    };

    enum InternalChains
    {
        FrequencyChain = 0,
        GainChain,
        BipolarFrequencyChain,
        ResonanceChain,
        numInternalChains
    };

    /** The filter mode of a fresh module. */
    static constexpr int defaultMode = 6;

    PolyFilterEffect (MainController* mc, const juce::String& id, int numVoices);
    ~PolyFilterEffect() override;

    juce::Identifier getType() const override               { return "PolyphonicFilter"; }
    juce::String getName() const override                   { return "Filter"; }
    juce::String getDescription() const override            { return "a polyphonic filter with modulated frequency, gain and Q"; }

    /** Quality accepts powers of two only; other values are ignored. */
    void setInternalAttribute (int index, float value) override;

    void renderNextBlock (juce::AudioBuffer<float>&, int, int) override {}
    void applyEffect (int, juce::AudioBuffer<float>&, int, int) override {}

    /** The modulators of the chains changed (the filter banks will follow them). */
    void processorChanged (EventType, Processor*) override  {}

    /** A flat response until the filter banks are part of this build. */
    bool fillCoefficientData (FilterDataObject::CoefficientData& d) const override;
};

} // namespace kobu
