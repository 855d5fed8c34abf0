#pragma once

#include "modules/effects/ShapeFX.h"
#include "nodegraph/filters/MultiChannelFilter.h"
#include "nodegraph/filters/SimpleOnePoleSubType.h"

#include <array>
#include <memory>
#include <vector>

namespace kobu
{

/** "PolyshapeFX": a wave shaper per voice, its drive following the per-voice "Drive
    Modulation" chain.

    Each voice's sample x, with d the drive factor times its modulation (ramped over 50 ms):

        modes 4 and 9:  x * d + Bias
        other modes:    (d + 1) * (x + Bias)

    is shaped by the mode's shaper (optionally 4 times oversampled), divided by
    1 + 0.03162 * d, and, with a bias or the asymmetric curve, freed of DC by a 20 Hz high
    pass. So at Drive 0 dB mode 4 gives sin (x) / 1.03162.

    The shapers, in a table of 34: 1 "Linear", 2 "Atan", 4 "Sin", 5 "Asinh", 9 "TanCos",
    10 to 12 "Chebichev1" to "Chebichev3" (the Chebyshev polynomials of degree 3 of x / 4, 5
    and 7), 32 "Curve" (table 0) and 33 "Asymetrical Curve" (table 1, which maps the whole
    range -1 ... 1). A mode outside the table uses its nearest entry.

    Voices at or above the voice count the effect was made for have no oversampler of their
    own: they are shaped without oversampling, through the shared DC filter.

    As a waveform broadcaster it shows its transfer curve (getDisplayCurve(), made when a
    display asks) in the waveform displays of the module; they are told to redraw every
    50 ms (the drive follows its modulation) and whenever the "Curve" table changes. "Bias"
    is not part of the saved state.

    Threads: the attributes are atomics set from any thread; everything per voice is made by
    the constructor and prepared by prepareToPlay(), so that rendering allocates nothing.
*/
class PolyshapeFX : public BuiltInEffect<VoiceEffectProcessor>,
                    public ProcessorWithStaticExternalData,
                    public WaveformBroadcaster
{
public:
    enum Parameters
    {
        Drive = 0,
        Mode,
        Oversampling,
        Bias,
        numParameters
    };

    static constexpr int maxNumVoices = 256;

    //==============================================================================
    /** The drawn curve of table 0: |x| looked up at 512 * |x| (limited to 511), linearly
        interpolated and given the sign of x.
    */
    class PolytableShaper : public ShapeFX::ShaperBase
    {
    public:
        explicit PolytableShaper (const Table* curve) noexcept : table (curve) {}

        void processBlock (float* left, float* right, int numSamples) noexcept override;
        float getSingleValue (float x) const noexcept override;

    private:
        const Table* table;
    };

    /** The asymmetric curve of table 1: x looked up at (x + 1) * 256 (limited to 0 ... 511),
        interpolated towards the next value (wrapping), mapped to 2 * value - 1.
    */
    class PolytableAsymetricalShaper : public ShapeFX::ShaperBase
    {
    public:
        explicit PolytableAsymetricalShaper (const Table* curve) noexcept : table (curve) {}

        void processBlock (float* left, float* right, int numSamples) noexcept override;
        float getSingleValue (float x) const noexcept override;

    private:
        const Table* table;
    };

    //==============================================================================
    PolyshapeFX (MainController* mc, const juce::String& id, int numVoices);
    ~PolyshapeFX() override;

    juce::Identifier getType() const override               { return "PolyshapeFX"; }
    juce::String getName() const override                   { return "Polyshape FX"; }
    juce::String getDescription() const override            { return "A polyphonic wave shaper."; }

    /** Drive in decibels (not below -100), Oversampling 1 or 0; 0 outside the attributes. */
    float getAttribute (int index) const override;

    /** Drive 1 (one decibel), Mode 1, 0 otherwise. */
    float getDefaultValue (int index) const override;

    void setInternalAttribute (int index, float value) override;

    /** The base's state, "Curve" and "AsymetricalCurve", then "Drive", "Mode" and
        "Oversampling" (not "Bias").
    */
    juce::ValueTree storeAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    /** The query of the drive chain for Drive, none for the others. */
    ModulationDisplayValue::QueryFunction::Ptr getModulationQueryFunction (int attributeIndex) const override;

    bool hasTail() const override                           { return false; }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    /** The voice's drive ramp starts at the current drive. */
    void startVoice (int voiceIndex, const KobuEvent& e) override;

    /** All work is per voice. */
    void renderNextBlock (juce::AudioBuffer<float>&, int, int) KOBU_NONBLOCKING override {}

    void applyEffect (int voiceIndex, juce::AudioBuffer<float>& buffer, int startSample, int numSamples) KOBU_NONBLOCKING override;

    //==============================================================================
    juce::String getShaperName (int mode) const             { return shaperTable.getName (mode); }
    const ShapeFX::ShaperTable& getShaperTable() const noexcept { return shaperTable; }

    float getDriveFactor() const noexcept                   { return driveFactor.load(); }

    /** The number of voices with an oversampler and a DC filter of their own. */
    int getNumOversampledVoices() const noexcept            { return (int) oversamplers.size(); }

    /** Fills the destination with the transfer curve (512 values over -b ... b, b the drive
        with its current modulation) and returns its normalisation.
    */
    float getDisplayCurve (float* destination) const;

    /** The transfer curve for a waveform display (any index), made now. Message thread. */
    void getWaveformTableValues (int displayIndex, const float** tableValues, int& numValues, float& normalizeValue) override;

    /** The timer that tells the displays to redraw: the curve follows the drive's modulation. */
    class PolyUpdater : public juce::Timer
    {
    public:
        static constexpr int intervalMilliseconds = 50;

        explicit PolyUpdater (PolyshapeFX& owner);
        ~PolyUpdater() override;

        void timerCallback() override;

    private:
        PolyshapeFX& effect;
    };

private:
    void shapeVoice (int voiceIndex, float* left, float* right, int numSamples, int mode) noexcept;

    ShapeFX::ShaperTable shaperTable;

    std::atomic<float> driveFactor { 1.0f };
    ModulatorChain* driveChain = nullptr;

    std::vector<juce::LinearSmoothedValue<float>> driveRamps;
    std::vector<std::unique_ptr<juce::dsp::Oversampling<float>>> oversamplers;
    std::vector<std::unique_ptr<MultiChannelFilter<SimpleOnePoleSubType>>> dcFilters;   // one per voice, then the shared one

    std::array<float, ShapeFX::displayCurveSize> shownCurve {};   // message thread: what the displays read
    std::unique_ptr<PolyUpdater> polyUpdater;

    JUCE_DECLARE_NON_COPYABLE (PolyshapeFX)
};

} // namespace kobu
