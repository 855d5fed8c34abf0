#pragma once

#include "core/modulation/ExternalDataOwners.h"
#include "core/modulation/WaveformBroadcaster.h"
#include "modules/effects/BuiltInEffect.h"
#include "modules/effects/Smoother.h"
#include "nodegraph/dsp/DelayLine.h"
#include "nodegraph/dsp/SimpleDynamics.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>

namespace kobu
{

/** "ShapeFX": a stereo wave shaper.

    Per block: the dry signal is kept aside; the wet signal is high- and low-passed, amplified
    by Gain, offset by a bias per channel, optionally limited (a stereo-linked look-ahead
    limiter at -0.5 dB), shaped by the shaper that Mode selects (optionally oversampled and
    bit-reduced), freed of DC by a 30 Hz high pass, brought back to its level (Autogain) and
    mixed with the dry signal (Mix). While the shaper is oversampled the dry signal is delayed
    by the oversampler's latency.

    The shapers sit in a table of 34 entries (ShaperTable), of which these are filled: 1
    "Linear", 2 "Atan", 3 "Tanh", 4 "Sin", 5 "Asinh", 6 "Saturate" (the saturation curve, its
    amount following Gain), 7 "Square", 8 "SquareRoot" and 32 "Curve" (the module's drawn
    table). A mode outside the table uses its nearest entry.

    Autogain divides by the mean of the curve's magnitude over 0 ... Gain (so that a linear
    curve keeps its level at any gain). "Reduce" quantises the compensated signal to
    2^(16 - Reduce) steps per unit. "Drive" is stored only.

    The effect also keeps a 512-point picture of the transfer curve over -Gain ... Gain
    (getDisplayCurve()), refreshed when the table, the mode or the gain change; as a
    waveform broadcaster it hands that picture, with its level compensation as the gain, to
    the waveform displays that show the module.

    Threads: the attributes are stored at once and read by the next block; the oversampler is
    rebuilt on the thread that changes its factor and swapped in under a spin lock that the
    audio thread only tries (a block that finds it taken is shaped without oversampling).
    Filter coefficients, mix ramps and gain targets are taken up by the audio thread at the
    start of a block. Nothing on the audio path allocates.
*/
class ShapeFX : public BuiltInEffect<MasterEffectProcessor>,
                public LookupTableProcessor,
                public WaveformBroadcaster
{
public:
    enum Parameters
    {
        BiasLeft = 0,
        BiasRight,
        HighPass,
        LowPass,
        Mode,
        Oversampling,
        Gain,
        Reduce,
        Autogain,
        LimitInput,
        Drive,
        Mix,
        BypassFilters,
        numParameters
    };

    static constexpr int numModes = 34;
    static constexpr int displayCurveSize = 512;

    /** The oversampler has at most this many stages (16 times). */
    static constexpr int maxOversamplingStages = 4;

    /** The capacity of the dry delay lines; the longest latency they follow is one less. */
    static constexpr int dryDelayCapacity = 1024;

    //==============================================================================
    /** A shaping function: processBlock() shapes both channels in place, sample by sample,
        with the transfer function of getSingleValue().
    */
    class ShaperBase
    {
    public:
        virtual ~ShaperBase() = default;

        virtual void processBlock (float* left, float* right, int numSamples) noexcept = 0;
        virtual float getSingleValue (float x) const noexcept = 0;
    };

    /** The transfer functions of the function shapers. */
    struct ShapeFunctions
    {
        struct Linear       { static float op (float x) noexcept { return x; } };
        struct Atan         { static float op (float x) noexcept { return std::atan (x); } };
        struct Tanh         { static float op (float x) noexcept { return std::tanh (x); } };
        struct Sin          { static float op (float x) noexcept { return std::sin (x); } };
        struct Asinh        { static float op (float x) noexcept { return std::asinh (x); } };
        struct TanCos       { static float op (float x) noexcept { return std::cos (x * 0.5f) * std::atan (2.0f * x); } };

        /** sign (x) * x^2, limited to -1 ... 1. */
        struct Square
        {
            static float op (float x) noexcept { return juce::jlimit (-1.0f, 1.0f, (x > 0.0f ? x : -x) * x); }
        };

        /** sign (x) * sqrt (|x|). */
        struct SquareRoot
        {
            static float op (float x) noexcept
            {
                const float r = std::sqrt (std::abs (x));
                return x > 0.0f ? r : (x < 0.0f ? -r : 0.0f);
            }
        };

        /** 4a^3 - 3a with a = x / 4. */
        struct Chebichev1
        {
            static float op (float x) noexcept { const float a = x * 0.25f; return 4.0f * a * a * a - 3.0f * a; }
        };

        /** 16x^5 - 20x^3 + 5x. */
        struct Chebichev2
        {
            static float op (float x) noexcept { const float x2 = x * x; return x * (5.0f + x2 * (-20.0f + 16.0f * x2)); }
        };

        /** 64x^7 - 112x^5 + 56x^3 - 7x. */
        struct Chebichev3
        {
            static float op (float x) noexcept
            {
                const float x2 = x * x;
                return x * (-7.0f + x2 * (56.0f + x2 * (-112.0f + 64.0f * x2)));
            }
        };
    };

    /** A shaper of one of the ShapeFunctions. */
    template <class Function>
    class FuncShaper : public ShaperBase
    {
    public:
        void processBlock (float* left, float* right, int numSamples) noexcept override
        {
            for (int i = 0; i < numSamples; ++i)
            {
                left[i] = Function::op (left[i]);
                right[i] = Function::op (right[i]);
            }
        }

        float getSingleValue (float x) const noexcept override  { return Function::op (x); }
    };

    /** The saturation curve (1 + s) x / (1 + s |x|), whose factor s the effect's gain sets
        (mode 6).
    */
    class InternalSaturator : public ShaperBase
    {
    public:
        /** Sets the amount k and the factor 2k / (1 - k). */
        void setAmount (float k) noexcept;

        float getAmount() const noexcept                { return amount.load (std::memory_order_relaxed); }
        float getFactor() const noexcept                { return factor.load (std::memory_order_relaxed); }

        void processBlock (float* left, float* right, int numSamples) noexcept override;
        float getSingleValue (float x) const noexcept override;

    private:
        std::atomic<float> amount { 0.0f }, factor { 0.0f };
    };

    /** The drawn curve: |x| looked up in the table's 512 values (at 511 * |x|, the last
        value for |x| above 1), linearly interpolated and given the sign of x.
    */
    class TableShaper : public ShaperBase
    {
    public:
        explicit TableShaper (const Table* curve) noexcept : table (curve) {}

        void processBlock (float* left, float* right, int numSamples) noexcept override;
        float getSingleValue (float x) const noexcept override;

    private:
        const Table* table;
    };

    /** The 34 shapers of an effect's Mode with their names: linear shapers named "unused"
        wherever no other is set.
    */
    class ShaperTable
    {
    public:
        ShaperTable();

        /** Replaces the entry (deleting the shaper it held); an index outside the table is
            ignored (and the shaper deleted).
        */
        void set (int mode, ShaperBase* newShaper, const juce::String& name);

        /** The shaper of a mode; a mode outside 0 ... 33 gets its nearest entry. */
        ShaperBase& get (int mode) const noexcept      { return *shapers[(size_t) clampMode (mode)]; }

        juce::String getName (int mode) const           { return names[clampMode (mode)]; }

        static int clampMode (int mode) noexcept        { return juce::jlimit (0, numModes - 1, mode); }

    private:
        std::array<std::unique_ptr<ShaperBase>, numModes> shapers;
        juce::StringArray names;
    };

    //==============================================================================
    ShapeFX (MainController* mc, const juce::String& id);
    ~ShapeFX() override;

    juce::Identifier getType() const override               { return "ShapeFX"; }
    juce::String getName() const override                   { return "Shape FX"; }
    juce::String getDescription() const override            { return "A general purpose waveshaper effect. "; }

    /** Gain in decibels (not below -100), the switches 1 or 0, the others as stored; 0
        outside the attributes.
    */
    float getAttribute (int index) const override;

    void setInternalAttribute (int index, float value) override;

    /** The base's state, "Curve" (the table's text, empty for the default), the attributes. */
    juce::ValueTree storeAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void resetTail() override;
    void applyEffect (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) KOBU_NONBLOCKING override;

    //==============================================================================
    /** The name of the shaper that a Mode value selects. */
    juce::String getShaperName (int mode) const             { return shaperTable.getName (mode); }

    const ShaperTable& getShaperTable() const noexcept      { return shaperTable; }
    InternalSaturator& getSaturator() const noexcept        { return static_cast<InternalSaturator&> (shaperTable.get (6)); }

    float getGainFactor() const noexcept                    { return gainFactor.load(); }

    /** The level compensation of the gain update (1 while Autogain is off). */
    float getAutogainFactor() const noexcept                { return autogainFactor.load(); }

    /** The dry path's delay in samples: the oversampler's latency, rounded (at most 1023). */
    int getOversamplingLatency() const noexcept             { return oversamplingLatency.load(); }

    /** The number of stages of the current oversampler (0: none). */
    int getNumOversamplingStages() const noexcept           { return numOversamplingStages.load(); }

    /** Copies the transfer curve (512 values over -Gain ... Gain) and returns its level
        compensation (the autogain factor of its last refresh).
    */
    float getDisplayCurve (float* destination) const;

    /** Recomputes the transfer curve with the current shaper (the table's listener calls it)
        and tells the waveform displays.
    */
    void updateDisplayCurve();

    /** The transfer curve for a waveform display (any index): its 512 values and its level
        compensation. Message thread.
    */
    void getWaveformTableValues (int displayIndex, const float** tableValues, int& numValues, float& normalizeValue) override;

private:
    class TableUpdater;

    void updateGain();
    void rebuildOversampler();
    void updateFilters (double sampleRate) noexcept;
    void processPiece (float* left, float* right, int numSamples) noexcept;
    void reduceBits (float* left, float* right, int numSamples, float reduce) noexcept;

    int getModeValue() const noexcept                       { return (int) attributes.get (Mode); }
    bool isOn (int index) const noexcept                    { return attributes.get (index) > 0.5f; }

    ShaperTable shaperTable;

    // The oversampler and its properties, swapped under the lock.
    juce::SpinLock oversamplerLock;
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler;
    std::atomic<int> oversamplingLatency { 0 }, numOversamplingStages { 0 };
    const void* lastOversampler = nullptr;     // audio thread

    std::atomic<float> gainFactor { 1.0f }, autogainFactor { 1.0f };
    std::atomic<float> gainTarget { 1.0f }, autogainTarget { 1.0f };

    mutable juce::SpinLock displayLock;
    std::array<std::array<float, displayCurveSize>, 2> displayCurve {};
    float displayNormalisation = 1.0f;
    std::array<float, displayCurveSize> shownCurve {};     // message thread: what the displays read

    DelayLine<dryDelayCapacity> dryDelays[2];

    // Audio thread (sized by prepareToPlay()).
    juce::AudioBuffer<float> dryBuffer { 2, 0 }, workBuffer { 2, 0 };
    int pieceSize = 0;
    Smoother gainSmoother, autogainSmoother;
    juce::LinearSmoothedValue<float> dryRamps[2], wetRamps[2], reduceRamp { 1.0f };
    float rampMix = -1.0f;
    juce::IIRFilter highPassFilters[2], lowPassFilters[2], outputFilters[2];
    float appliedHighPass = -1.0f, appliedLowPass = -1.0f;
    chunkware_simple::SimpleLimit inputLimiter;

    std::unique_ptr<TableUpdater> tableUpdater;

    JUCE_DECLARE_NON_COPYABLE (ShapeFX)
};

} // namespace kobu
