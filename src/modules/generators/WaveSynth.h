#pragma once

#include "core/modulation/ModulationQuery.h"
#include "core/modulation/WaveformBroadcaster.h"
#include "core/synth/ModulatorSynth.h"
#include "modules/generators/PolyBLEP.h"

#include <atomic>

namespace kobu
{

class WaveSynth;

/** The one sound of the waveform generator: it plays every note. */
class WaveSound : public SimpleSound {};

//==============================================================================
/** A voice of the waveform generator: two band-limited oscillators, the second optionally
    hard-synced to the first, mixed and panned into the stereo voice buffer.
*/
class WaveSynthVoice : public ModulatorSynthVoice
{
public:
    explicit WaveSynthVoice (WaveSynth* ownerSynth);

    bool canPlaySound (juce::SynthesiserSound*) override        { return true; }

    /** Sets both oscillators' increments from the note and their tuning, and latches whether
        the second oscillator plays.
    */
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound, int pitchWheelPosition) override;

    void calculateBlock (int startSample, int numSamples) override;

    /** Scales the oscillators' increments when the rate changes, then grows the buffer. */
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    /** The tuning factors of the two oscillators, used from the next note start on. */
    void setPitchRatio (int oscillator, double ratio) noexcept  { pitchRatio[oscillator & 1].store (ratio, std::memory_order_relaxed); }
    double getPitchRatio (int oscillator) const noexcept        { return pitchRatio[oscillator & 1].load (std::memory_order_relaxed); }

    bool isSecondOscillatorActive() const noexcept              { return secondOscillatorActive; }
    const PolyBLEP& getOscillator (int index) const noexcept    { return oscillators[index & 1]; }

private:
    WaveSynth& waveOwner;
    PolyBLEP oscillators[2];
    std::atomic<double> pitchRatio[2] { 1.0, 1.0 };
    bool secondOscillatorActive = false;
};

//==============================================================================
/** "WaveSynth": a waveform generator of two band-limited oscillators per voice.

    Each oscillator has one of nine waveforms ("WaveForm1", "WaveForm2": 1 sine, 2 triangle,
    3 sawtooth, 4 pulse, 5 white noise, 6 triangular pulse, 7 two-square step, 8 trapezoid,
    9 trapezoid with slopes set by the pulse width), its own octave, semitone and cent tuning,
    pulse width and pan. The "Mix" attribute and the "Mix Modulation" chain (child 4) blend
    the two; "Osc2 Pitch Modulation" (child 5) detunes the second one. With "HardSync" the
    second oscillator restarts whenever the first one wraps.

    Waveforms and pulse widths reach playing voices at once; tuning and
    "EnableSecondOscillator" sound from each voice's next note.
*/
class WaveSynth : public ModulatorSynth,
                  public WaveformBroadcaster
{
public:
    enum SpecialParameters
    {
        OctaveTranspose1 = numModulatorSynthParameters,
        WaveForm1,
        Detune1,
        Pan1,
        OctaveTranspose2,
        WaveForm2,
        Detune2,
        Pan2,
        Mix,
        EnableSecondOscillator,
        PulseWidth1,
        PulseWidth2,
        HardSync,
        SemiTones1,
        SemiTones2,
        numWaveSynthParameters
    };

    enum ChildChains
    {
        MixModulation = ModulatorSynth::numInternalChains,
        Osc2PitchModulation,
        numWaveSynthChains
    };

    /** The records of the two extra chains in the generator's chain list. */
    static constexpr int mixRecord = 2;
    static constexpr int osc2PitchRecord = 3;

    WaveSynth (MainController* mc, const juce::String& id, int numVoices);
    ~WaveSynth() override;

    juce::Identifier getType() const override                   { return "WaveSynth"; }
    juce::String getName() const override                       { return "Waveform Generator"; }
    juce::String getDescription() const override                { return "A waveform generator based on BLIP synthesis of common synthesiser waveforms."; }

    juce::ValueTree storeAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override;
    void setInternalAttribute (int index, float newValue) override;

    Processor* getChildProcessor (int index) override;
    const Processor* getChildProcessor (int index) const override;
    int getNumChildProcessors() const override                  { return numWaveSynthChains; }
    int getNumInternalChains() const override                   { return numWaveSynthChains; }

    ModulationDisplayValue::QueryFunction::Ptr getModulationQueryFunction (int attributeIndex) const override;

    //==============================================================================
    /** The oscillator mode of a waveform index (1 to 9), or -1 for any other index. */
    static int getModeForWaveform (int waveformIndex) noexcept;

    /** The oscillator mode that the voices play for an oscillator (0 or 1). */
    int getOscillatorMode (int oscillator) const noexcept       { return modes[oscillator & 1].load (std::memory_order_relaxed); }
    double getPulseWidth (int oscillator) const noexcept        { return pulseWidth[oscillator & 1].load (std::memory_order_relaxed); }
    bool isHardSyncEnabled() const noexcept                     { return hardSync.load (std::memory_order_relaxed); }
    float getMixValue() const noexcept                          { return mix.load (std::memory_order_relaxed); }

    /** The left and right gains of a pan value (-100 ... 100): unity at 0, an equal-power law
        scaled by √2 elsewhere.
    */
    static void getPanGains (float pan, float& left, float& right) noexcept;
    float getPan (int oscillator) const noexcept                { return pan[oscillator & 1].load (std::memory_order_relaxed); }

    /** The tuning factor of an oscillator: cents, octaves and semitones. */
    double getPitchRatio (int oscillator) const noexcept;

    /** Two displays: index 1 shows oscillator 2, every other one oscillator 1 (512 values of
        the shared LFO tables, normalised to 1, which the displays draw as 2 v - 1). A waveform
        index outside 1 ... 9 leaves the table as the caller set it.
    */
    void getWaveformTableValues (int displayIndex, const float** tableValues, int& numValues, float& normalizeValue) override;
    int getNumWaveformDisplays() const noexcept override        { return 2; }

    /** True after a waveform change that the displays have not drawn yet. */
    bool isDisplayUpdatePending() const noexcept                { return displayUpdatePending.load(); }
    void clearDisplayUpdatePending() noexcept                   { displayUpdatePending.store (false); }

private:
    void refreshPitchRatios (int oscillator);

    std::atomic<int> octaveTranspose[2] { 0, 0 };
    std::atomic<int> semiTones[2] { 0, 0 };
    std::atomic<float> detune[2] { 0.0f, 0.0f };
    std::atomic<float> pan[2] { 0.0f, 0.0f };
    std::atomic<float> mix { 0.5f };
    std::atomic<bool> enableSecondOscillator { true };
    std::atomic<double> pulseWidth[2] { 0.5, 0.5 };
    std::atomic<bool> hardSync { false };
    std::atomic<int> waveForm[2] { 3, 3 };
    std::atomic<int> modes[2] { PolyBLEP::Sawtooth, PolyBLEP::Sawtooth };
    std::atomic<bool> displayUpdatePending { false };

    JUCE_DECLARE_NON_COPYABLE (WaveSynth)
};

} // namespace kobu
