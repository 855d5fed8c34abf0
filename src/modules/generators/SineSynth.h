#pragma once

#include "core/modulation/WaveformBroadcaster.h"
#include "core/synth/ModulatorSynth.h"

namespace kobu
{

class SineSynth;

/** A voice of the sine wave generator: one read of a shared sine table with linear
    interpolation per sample, an optional wave shaper and the generator's gain modulation.
*/
class SineSynthVoice : public ModulatorSynthVoice
{
public:
    /** The size of the shared table: one full cycle. */
    static constexpr int tableSize = 2048;

    explicit SineSynthVoice (SineSynth* ownerSynth);
    ~SineSynthVoice() override;

    bool canPlaySound (juce::SynthesiserSound*) override        { return true; }

    /** Starts the phase at the event's start offset and computes the phase increment from the
        note, the event's transpose amount, the voice's pitch ratio and the global pitch factor.
    */
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound, int pitchWheelPosition) override;

    void calculateBlock (int startSample, int numSamples) override;

    /** The frequency ratio of the generator's tuning, used from the next note start on. */
    void setPitchRatio (double newRatio) noexcept               { pitchRatio.store (newRatio, std::memory_order_relaxed); }
    double getPitchRatio() const noexcept                       { return pitchRatio.load (std::memory_order_relaxed); }

    /** The shared table (tableSize values of one cycle). */
    const float* getSineTable() const noexcept                  { return sineTable; }

private:
    std::atomic<double> pitchRatio { 1.0 };
    const float* sineTable = nullptr;
    SineSynth& sineOwner;
};

//==============================================================================
/** "SineSynth": a lightweight sine wave generator, to drive FM sounds, stack into additive
    sounds or enhance another sound.

    Its pitch is set in one of two modes: musical (octaves and semitones) or harmonics (a
    frequency ratio, "UseFreqRatio" on). An optional wave shaper ("SaturationAmount") adds
    harmonics. Attributes 4 to 9 follow the generator's four: "OctaveTranspose", "SemiTones",
    "UseFreqRatio", "CoarseFreqRatio", "FineFreqRatio", "SaturationAmount".

    A tuning change reaches every voice at once and sounds from each voice's next note.
*/
class SineSynth : public ModulatorSynth,
                  public WaveformBroadcaster
{
public:
    enum SpecialParameters
    {
        OctaveTranspose = numModulatorSynthParameters,
        SemiTones,
        UseFreqRatio,
        CoarseFreqRatio,
        FineFreqRatio,
        SaturationAmount,
        numSineSynthParameters
    };

    /** The size of the waveform display's table. */
    static constexpr int displayTableSize = 128;

    SineSynth (MainController* mc, const juce::String& id, int numVoices);
    ~SineSynth() override;

    juce::Identifier getType() const override                   { return "SineSynth"; }
    juce::String getName() const override                       { return "Sine Wave Generator"; }
    juce::String getDescription() const override                { return "A sine wave generator"; }

    ProcessorDocumentation* createDocumentation() const override;

    juce::ValueTree storeAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override;
    void setInternalAttribute (int index, float newValue) override;

    /** The frequency ratio of the current tuning. */
    double getPitchRatio() const noexcept;

    /** The saturation amount that the voices shape with. */
    float getSaturationAmount() const noexcept                  { return saturationAmount.load (std::memory_order_relaxed); }

    /** One cycle of the shaped sine for the waveform display (whatever the display index):
        the table, its size and its normalisation value (1).
    */
    void getWaveformTableValues (int displayIndex, const float** tableValues, int& numValues, float& normalizeValue) override;

    /** True after a change that the waveform display has not drawn yet; the display clears it. */
    bool isDisplayUpdatePending() const noexcept                { return displayUpdatePending.load(); }
    void clearDisplayUpdatePending() noexcept                   { displayUpdatePending.store (false); }

    /** The documentation of the sine wave generator's attributes. */
    struct Documentation : public ModulatorSynth::Documentation
    {
        Documentation();
    };

private:
    /** Writes the current ratio into every voice. */
    void refreshPitchRatio();

    std::atomic<int> octaveTranspose { 0 };
    std::atomic<int> semiTones { 0 };
    std::atomic<bool> useFreqRatio { false };
    std::atomic<float> coarseFreqRatio { 1.0f };
    std::atomic<float> fineFreqRatio { 0.0f };
    std::atomic<float> saturationAmount { 0.0f };

    std::atomic<float> displayShaperFactor { 0.0f };
    float displayTable[displayTableSize] {};
    std::atomic<bool> displayUpdatePending { false };

    JUCE_DECLARE_NON_COPYABLE (SineSynth)
};

} // namespace kobu
