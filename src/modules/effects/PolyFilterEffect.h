#pragma once

#include "modules/effects/BuiltInEffect.h"
#include "modules/effects/FilterBank.h"
#include "modules/effects/FilterEffect.h"
#include "core/effects/ProcessorWithCustomFilterStatistics.h"

#include <atomic>

namespace kobu
{

/** "PolyphonicFilter": the filter module, with one filter whose mode, frequency, Q and gain
    are attributes modulated by four chains.

    It runs in one of two ways and switches by itself:
    - polyphonic, while any chain that is not bypassed holds voice-start modulators or
      polyphonic envelopes: every voice is filtered by its own filter of the polyphonic bank;
    - monophonic otherwise: the voices pass unfiltered and the summed signal is filtered once
      by the monophonic bank, from the first voice start until 32 summed spans after the last
      voice rendered.

    The summed signal is cut on a 64-sample grid that persists across calls, so that the
    filter's parameter steps fall every 64 samples whatever the host's block size.

    The frequency the filter runs at is ((Frequency - 20) / 19980 + b) * f * 19980 + 20 Hz
    (limited to 20 ... 20,000 Hz), with f the frequency chain's value and b the bipolar chain's
    value times BipolarIntensity; Q is multiplied by the Q chain; the gain chain's value m
    scales the decibel gain (m = 1: the full Gain, m = 0: 0 dB).

    Threads: attributes arrive from any thread but the audio thread (a mode change builds new
    filters); the banks guard their filters with their own locks.
*/
class PolyFilterEffect : public BuiltInEffect<VoiceEffectProcessor>,
                         public FilterEffect,
                         public Chain::Handler::Listener,
                         public FilterDataObject::Broadcaster,
                         public ProcessorWithCustomFilterStatistics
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
    static constexpr int defaultMode = FilterBank::StateVariableLP;

    /** The summed spans the monophonic filter keeps running after the last voice. */
    static constexpr int monophonicTailLength = 32;

    PolyFilterEffect (MainController* mc, const juce::String& id, int numVoices);
    ~PolyFilterEffect() override;

    juce::Identifier getType() const override               { return "PolyphonicFilter"; }
    juce::String getName() const override                   { return "Filter"; }
    juce::String getDescription() const override            { return "The filter module of KOBU."; }

    /** 1 for any index above the attributes. */
    float getDefaultValue (int index) const override;

    /** Quality accepts non-zero powers of two only; BipolarIntensity is limited to -1 ... 1. */
    void setInternalAttribute (int index, float value) override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    /** The queries of the frequency, gain and Q chains for their attributes; none otherwise. */
    ModulationDisplayValue::QueryFunction::Ptr getModulationQueryFunction (int attributeIndex) const override;

    /** The summed path: filters the generator's summed span when monophonic and active. */
    void renderNextBlock (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) KOBU_NONBLOCKING override;

    /** The per-voice path: filters the voice when polyphonic. */
    void applyEffect (int voiceIndex, juce::AudioBuffer<float>& buffer, int startSample, int numSamples) KOBU_NONBLOCKING override;

    void startVoice (int voiceIndex, const KobuEvent& e) override;

    /** Polyphonic while a chain that is not bypassed has voice-start modulators or
        polyphonic envelopes in use; a change re-applies Frequency, Q, Gain and Mode.
    */
    virtual void updatePolyphonicMode();

    /** The chains' modulators changed (a modulator that is being removed counts no more). */
    void processorChanged (EventType type, Processor* p) override;

    /** The curve of the bank that sounds: the polyphonic bank's for the generator's last
        started voice while polyphonic and voices play, else the monophonic bank's.
    */
    virtual FilterDataObject::CoefficientData getDisplayCoefficients() const;

    bool fillCoefficientData (FilterDataObject::CoefficientData& d) const override;

    //==============================================================================
    bool isPolyphonic() const noexcept                      { return polyphonic.load(); }
    bool isMonophonicActive() const noexcept                { return monophonicActive.load(); }
    int getMonophonicTailCounter() const noexcept           { return tailCounter; }
    int getGridPhase() const noexcept                       { return gridPhase; }

    FilterBank& getPolyphonicBank() noexcept                { return polyBank; }
    FilterBank& getMonophonicBank() noexcept                { return monoBank; }

private:
    struct SpanModulation
    {
        double frequencyFactor = 1.0, bipolarOffset = 0.0, gainFactor = 1.0, qFactor = 1.0;
    };

    /** A chain's value at the span's control-rate index: a voice's values, or for the summed
        path (voice -1) the chain's monophonic values.
    */
    float getChainValue (int chainIndex, int voiceIndex, int startSample) const noexcept;
    void updatePolyphonicMode (const Processor* leavingModulator);

    SpanModulation computeModulation (int voiceIndex, int startSample) noexcept;
    float advanceIntensity() noexcept;
    float getModulatedFrequency (double frequencyFactor, double bipolarOffset) const noexcept;
    void processSummedChunk (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;
    void refreshSummedDisplay (int startSample) noexcept;
    void postDisplayUpdate() noexcept;
    void setChainDisplayValue (int chainIndex, float value) noexcept;

    FilterBank polyBank, monoBank;

    std::atomic<bool> polyphonic { false }, monophonicActive { false };
    int tailCounter = 0;
    int gridPhase = 0;

    // The bipolar intensity's ramp, a step per processing call.
    std::atomic<float> intensityTarget { 0.0f };
    float intensityValue = 0.0f, intensityStep = 0.0f;
    int intensitySteps = 0, intensityRampLength = 0;
    float lastIntensity = 0.0f;

    mutable juce::WeakReference<Processor> parentSoundGenerator;

    JUCE_DECLARE_NON_COPYABLE (PolyFilterEffect)
};

} // namespace kobu
