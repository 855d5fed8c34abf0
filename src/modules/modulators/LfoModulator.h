#pragma once

#include "core/modulation/ExternalDataOwners.h"
#include "core/modulation/ModulationBuffers.h"
#include "core/modulation/WaveformBroadcaster.h"
#include "update/TempoListener.h"
#include "scripting/dsp/modules/OnePoleSmoother.h"

#include <vector>

namespace kobu
{

class SampleLookupTable;

/** "LFO": a low-frequency oscillator, one monophonic run of control-rate values per span.

    Waveforms ("WaveFormType", stored as "WaveformType"): 1 sine, 2 triangle, 3 ramp, 4
    square (four shared tables of 512 values), 5 a random value per cycle, 6 the module's own
    table ("CustomWaveform") and 7 a step sequence from its slider pack ("StepData", one step
    per cycle); any other number plays the sine.

    The phase counts table positions, 512 per cycle. A note-on retriggers it (to
    "PhaseOffset") unless "Legato" is on and a key is held, or "IgnoreNoteOn" is on; a
    retrigger also starts the fade-in ("FadeIn" ms, an exponential curve that reaches 1 after
    that time). With "TempoSync" on, "Frequency" is a tempo index (0 ... 18; from 19 on it
    counts as 5, "1/4", and a negative one as 0) and a cycle lasts that many quarter notes at
    the host tempo (120 bpm when the host gives none); "SyncToMasterClock" then follows the
    host's song position. With "LoopEnabled" off the drawn table and the step sequence play
    once and hold their last value. The output is smoothed by a one-pole low-pass
    ("SmoothingTime" ms, 0 off).

    In gain mode the value of a table at the phase is what the LFO gives (1 at the start of a
    sine cycle), scaled down towards 1 by the fade-in. Two internal chains: "LFO Intensity
    Mod" scales the output, "LFO Frequency Mod" scales the rate (read at a retrigger and every
    512 control samples).

    Audio thread: events, rendering and the tempo callbacks; no allocation, no lock but the
    smoother's, which is only tried.
*/
class LfoModulator : public TimeVariantModulator,
                     public TempoListener,
                     public ProcessorWithStaticExternalData,
                     public WaveformBroadcaster
{
public:
    enum Parameters
    {
        Frequency = 0,
        FadeIn,
        WaveFormType,
        Legato,
        TempoSync,
        SmoothingTime,
        NumSteps,
        LoopEnabled,
        PhaseOffset,
        SyncToMasterClock,
        IgnoreNoteOn,
        numParameters
    };

    enum Waveform
    {
        Sine = 1,
        Triangle,
        Saw,
        Square,
        Random,
        Custom,
        Steps,
        numWaveforms
    };

    enum InternalChains
    {
        IntensityChain = 0,
        FrequencyChain,
        numInternalChains
    };

    /** The tempo index that "Frequency" reads with tempo sync on, until one is set. */
    static constexpr int defaultTempoIndex = 8;

    /** Table positions per cycle. */
    static constexpr int tableSize = 512;

    LfoModulator (MainController* mc, const juce::String& id, Modulation::Mode m);
    ~LfoModulator() override;

    juce::Identifier getType() const override               { return "LFO"; }
    juce::String getName() const override                   { return "LFO Modulator"; }
    juce::String getDescription() const override            { return "A LFO Modulator modulates the signal with a low frequency"; }

    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override;
    void setInternalAttribute (int index, float newValue) override;

    juce::ValueTree storeAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void setBypassed (bool shouldBeBypassed, dispatch::DispatchType type = dispatch::dispatchAsync) override;

    int getNumChildProcessors() const override              { return numInternalChains; }
    int getNumInternalChains() const override               { return numInternalChains; }
    Processor* getChildProcessor (int index) override       { return chains.getChain (index); }
    const Processor* getChildProcessor (int index) const override { return chains.getChain (index); }

    /** "Frequency" shows the frequency chain's modulation. */
    ModulationDisplayValue::QueryFunction::Ptr getModulationQueryFunction (int attributeIndex) const override;

    //==============================================================================
    void handleKobuEvent (const KobuEvent& e) override;
    void calculateBlock (int startIndex, int numValues) override;

    void tempoChanged (double newTempo) override;
    void onTransportChange (bool isPlaying, double ppqPosition) override;
    void onResync (double ppqPosition) override;

    /** The table and the slider pack again after a link replaced one of them. */
    void dataObjectLinked (DataType t, int localIndex) override;

    //==============================================================================
    /** The values a waveform display draws (512 of them), with its normalisation value. The
        step sequence's values are made in a buffer of the module on the first call. The
        display draws a value v as 2v - 1 (the whole height); the held levels of Random and
        Steps it draws without interpolation. Message thread.
    */
    void getWaveformTableValues (int displayIndex, const float** tableValues, int& numValues, float& normalizeValue) override;

    /** The shared tables of the fixed waveforms (Sine ... Square), filled once per process. */
    static const float* getSharedTable (int waveform) noexcept;

    /** The rate in Hz at the current settings, without the frequency chain. */
    float getCurrentRate() const noexcept;

    /** Table positions per control sample (the rate with the frequency chain's factor). */
    double getPhaseIncrement() const noexcept               { return phaseIncrement.load(); }
    double getPhasePosition() const noexcept                { return phase; }
    float getFadeValue() const noexcept                     { return fadeValue; }

    ModulatorChain* getIntensityChain() const noexcept      { return intensityChain; }
    ModulatorChain* getFrequencyChain() const noexcept      { return frequencyChain; }

    /** The text of a position on the drawn table or a frequency chain value: the share of a
        cycle in ms, or with tempo sync "50% of 1/8".
    */
    juce::String getCyclePositionText (float x) const;

private:
    static void initSampleTables();

    void updateTablePointers();
    void selectWaveform (int newWaveform);
    void updatePhaseIncrement() noexcept;
    void updateFadeCoefficients() noexcept;
    void retrigger (bool withChainsAndFrequency) noexcept;
    float getTempoFactor() const noexcept;
    float getStepValue (int index) const noexcept;
    /** The step count, which never waits for the pack (any thread, the audio thread too):
        while another thread changes it, the count read last.
    */
    int getNumSteps() const noexcept;

    /** The audio thread's reading of a step, which never waits for the pack: while another
        thread changes it, a step's level (1 minus its slider, what the wave plays) is the one
        given, with stepLevelPending set so that the next samples read it again.
    */
    float readStepLevel (int index, float levelWhileBusy) noexcept;

    ModulatorChainList chains;
    ModulatorChain* intensityChain = nullptr;
    ModulatorChain* frequencyChain = nullptr;

    Table* customTable = nullptr;
    SampleLookupTable* customLookup = nullptr;
    SliderPackData* stepData = nullptr;
    mutable std::atomic<int> lastNumSteps { 1 };   // the step count read last, by any thread
    bool stepLevelPending = false;  // the current step's level could not be read yet

    // Settings that other threads write while the audio thread reads them are atomic.
    double phase = 0.0;
    std::atomic<double> phaseIncrement { 0.0 };
    std::atomic<float> frequency { 3.0f };
    std::atomic<int> tempoIndex { defaultTempoIndex };
    std::atomic<float> frequencyFactor { 1.0f };
    std::atomic<float> smoothingTime { 5.0f };
    std::atomic<double> phaseOffset { 0.0 };
    std::atomic<bool> retriggerPending { false };

    int lastCycleIndex = 0;
    juce::Random random;
    float randomValue = 0.0f;

    int currentStep = 0;
    float currentStepValue = 0.0f;
    float oneShotHoldValue = -1.0f;

    std::atomic<float> fadeTime { 1000.0f };
    std::atomic<float> fadeA { 0.0f }, fadeB { 1.3f };
    float fadeValue = 0.0f;

    ScriptingDsp::OnePoleSmoother smoother;

    int numPressedKeys = 0;
    int frequencyUpdateCounter = 0;
    int displayCounter = 0;
    juce::SpinLock displayLock;

    std::atomic<int> waveform { Sine };
    std::atomic<const float*> currentTable { nullptr };

    std::atomic<bool> tempoSync { false }, legato { true }, loopEnabled { true },
                      syncToMasterClock { false }, ignoreNoteOn { false };

    std::vector<float> stepDisplayValues, rotatedDisplayValues;

    JUCE_DECLARE_NON_COPYABLE (LfoModulator)
};

} // namespace kobu
