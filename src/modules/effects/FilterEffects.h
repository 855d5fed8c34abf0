#pragma once

#include "core/modulation/ExternalDataOwners.h"
#include "modules/effects/BuiltInEffect.h"

/*  The filter effects: the polyphonic filter, the two harmonic filters and the equaliser.

    Their filter banks and coefficient maths are not part of this build yet: each effect has
    the state that a fresh or restored module has (attributes, modulation chains with their
    text converters, complex data, editor states) and leaves the audio as it is.
*/

namespace kobu
{

//==============================================================================
/** The common part of effects with one filter-coefficients object that filter displays read. */
class FilterEffect : public ProcessorWithSingleStaticExternalData
{
public:
    explicit FilterEffect (MainController* mc);
    ~FilterEffect() override;
};

//==============================================================================
/** "PolyphonicFilter": a filter per voice with modulated frequency, gain, bipolar frequency and
    Q, and a monophonic filter for use inside a send container.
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
    juce::IIRCoefficients getCoefficients (int) const override;
};

//==============================================================================
/** The common part of the harmonic filters: three slider packs (the gains of the bands at
    both ends of the crossfade and the mix between them), -24 to 24 dB in steps of 0.1.
*/
class BaseHarmonicFilter : public SliderPackProcessor
{
public:
    static constexpr int numSliderPacks = 3;

    explicit BaseHarmonicFilter (MainController* mc);
    ~BaseHarmonicFilter() override;

    /** The band count of a band-count position (0 to 4: 1, 2, 4, 8, 16 bands). */
    static int getNumBandsForPosition (int position) noexcept  { return 1 << juce::jlimit (0, 4, position); }

protected:
    /** Gives every slider pack the range and the band count of the position. */
    void setupSliderPacks (int bandCountPosition);

    SliderPackData* packs[numSliderPacks] {};
};

/** The attributes that both harmonic filters share. */
struct HarmonicFilterParameters
{
    enum Parameters
    {
        NumFilterBands = 0,
        QFactor,
        Crossfade,
        SemiToneTranspose,
        numParameters
    };
};

//==============================================================================
/** "HarmonicFilter": a bank of band filters on the harmonics of each voice's note. */
class HarmonicFilter : public BuiltInEffect<VoiceEffectProcessor>,
                       public BaseHarmonicFilter,
                       public HarmonicFilterParameters
{
public:
    HarmonicFilter (MainController* mc, const juce::String& id, int numVoices);
    ~HarmonicFilter() override;

    juce::Identifier getType() const override               { return "HarmonicFilter"; }
    juce::String getName() const override                   { return "Harmonic Filter"; }
    juce::String getDescription() const override            { return "a filter bank on the harmonics of each voice"; }

    /** NumFilterBands (1 to 5) resizes the slider packs to its band count. */
    void setInternalAttribute (int index, float value) override;

    void renderNextBlock (juce::AudioBuffer<float>&, int, int) override {}
    void applyEffect (int, juce::AudioBuffer<float>&, int, int) override {}

    /** The number of per-voice filter banks: one per voice (at most 256). */
    int getNumVoiceBanks() const noexcept                   { return numVoiceBanks; }

private:
    int numVoiceBanks = 0;
};

//==============================================================================
/** "HarmonicFilterMono": the harmonic filter bank once, on the summed signal. */
class HarmonicMonophonicFilter : public BuiltInEffect<MonophonicEffectProcessor>,
                                 public BaseHarmonicFilter,
                                 public HarmonicFilterParameters
{
public:
    HarmonicMonophonicFilter (MainController* mc, const juce::String& id);
    ~HarmonicMonophonicFilter() override;

    juce::Identifier getType() const override               { return "HarmonicFilterMono"; }
    juce::String getName() const override                   { return "Harmonic Filter Monophonic"; }
    juce::String getDescription() const override            { return "a filter bank on the harmonics of the last note"; }

    void setInternalAttribute (int index, float value) override;

    void applyEffect (juce::AudioBuffer<float>&, int, int) override {}
};

//==============================================================================
/** "CurveEq": a parametric equaliser of a variable number of bands, with an FFT display
    buffer. Its attributes are five per band (gain, frequency, Q, enabled, type at band × 5 +
    0 ... 4), so a fresh equaliser without bands has none.
*/
class CurveEq : public BuiltInEffect<MasterEffectProcessor>,
                public ProcessorWithStaticExternalData
{
public:
    /** The property-object kind of the display buffer: an FFT display. */
    static constexpr int fftDisplayKind = 3001;

    CurveEq (MainController* mc, const juce::String& id);
    ~CurveEq() override;

    juce::Identifier getType() const override               { return "CurveEq"; }
    juce::String getName() const override                   { return "Vodavozura EQ"; }
    juce::String getDescription() const override            { return "a parametric equaliser"; }

    /** Five per band. */
    int getNumAttributes() const override                   { return numBands * 5; }

    float getAttribute (int) const override                 { return 0.0f; }
    void setInternalAttribute (int, float) override         {}
    juce::ValueTree storeAsValueTree() const override       { return MasterEffectProcessor::storeAsValueTree(); }
    void restoreFromValueTree (const juce::ValueTree& v) override { MasterEffectProcessor::restoreFromValueTree (v); }

    void applyEffect (juce::AudioBuffer<float>&, int, int) override {}

    /** The FFT display buffer (null when the owner has none). */
    SimpleRingBuffer* getFFTBuffer() const noexcept         { return fftBuffer.get(); }

private:
    int numBands = 0;
    SimpleRingBuffer::Ptr fftBuffer;
};

} // namespace kobu
