#pragma once

#include "core/modulation/AudioSampleProcessor.h"
#include "core/synth/ModulatorSynth.h"
#include "nodegraph/core/stretch_player.h"
#include "streaming/stretch/TimeStretcher.h"

#include <atomic>

namespace kobu
{

class AudioLooper;

/** The one sound of the audio loop player: it plays every note. */
class AudioLooperSound : public SimpleSound {};

//==============================================================================
/** A voice of the audio loop player: reads the module's audio file from its range start,
    looped, reversed or resampled to the note, or time-stretched to the host tempo.
*/
class AudioLooperVoice : public ModulatorSynthVoice
{
public:
    explicit AudioLooperVoice (AudioLooper* ownerSynth);

    bool canPlaySound (juce::SynthesiserSound*) override        { return true; }

    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound, int pitchWheelPosition) override;
    void calculateBlock (int startSample, int numSamples) override;
    void resetVoice() override;

    TimeStretcher& getStretcher() noexcept                      { return stretcher; }

    /** The position at which the note started (samples of the range, before stretching). */
    double getStartPosition() const noexcept                    { return startPosition; }

private:
    void renderResampled (const float* const* data, int numChannels, int startSample, int numSamples);
    void renderStretched (const float* const* data, int numChannels, int startSample, int numSamples);

    /** Shows the playback position in the module's audio data (its waveform displays), for
        the most recently started voice only. Called with the data's read lock held.
    */
    void publishDisplayPosition();

    AudioLooper& looper;
    TimeStretcher stretcher { false };
    juce::Random random;
    double startPosition = 0.0;
    bool endAfterBlock = false;
};

//==============================================================================
/** "AudioLooper": plays the one audio file assigned to it.

    Each note plays the file's range from its start, looped over the loop points ("LoopEnabled"),
    backwards ("Reversed"), from a random offset of up to "SampleStartMod" milliseconds, and
    pitched by the note against "RootNote" when "PitchTracking" is on. "SyncMode" 1 resamples;
    every other mode stretches each voice so that the file's length maps onto a number of
    quarter notes (1 ... 64) at the host tempo. With pitch tracking on, loading a file detects
    its pitch and sets the root note.
*/
class AudioLooper : public ModulatorSynth,
                    public AudioSampleProcessor,
                    public MultiChannelAudioBuffer::Listener
{
public:
    enum SpecialParameters
    {
        SyncMode = numModulatorSynthParameters,
        LoopEnabled,
        PitchTracking,
        RootNote,
        SampleStartMod,
        Reversed,
        numAudioLooperParameters
    };

    using TempoSyncer = vantra::core::stretch_player<1>::tempo_syncer;

    AudioLooper (MainController* mc, const juce::String& id, int numVoices);
    ~AudioLooper() override;

    juce::Identifier getType() const override                   { return "AudioLooper"; }
    juce::String getName() const override                       { return "Audio Loop Player"; }
    juce::String getDescription() const override                { return "Plays a single audio sample."; }

    ProcessorDocumentation* createDocumentation() const override;

    juce::ValueTree storeAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override;
    void setInternalAttribute (int index, float newValue) override;

    void prepareToPlay (double newSampleRate, int samplesPerBlock) override;

    void bufferWasLoaded() override;
    void bufferWasModified() override;

    /** Stores the mode, sets the quarter notes of the synced modes and refreshes the sync. */
    void setSyncMode (int newMode);

    /** The loop's own tempo, the voices' resampling and whether they stretch. */
    void refreshSync();

    /** Sets "RootNote" from the detected pitch of the loaded file (no change without one). */
    void detectRootNote();

    /** The note whose range holds a frequency, or -1. */
    static int getNoteForFrequency (double frequency) noexcept;

    using AudioSampleProcessor::getAudioFileSlot;

    int getSyncMode() const noexcept                            { return syncMode.load(); }
    bool isLoopEnabled() const noexcept                         { return loopEnabled.load(); }
    bool isReversed() const noexcept                            { return reversed.load(); }
    bool isPitchTracking() const noexcept                       { return pitchTracking.load(); }
    int getRootNote() const noexcept                            { return rootNote.load(); }
    int getSampleStartMod() const noexcept                      { return sampleStartMod.load(); }
    double getNumQuarters() const noexcept                      { return numQuarters.load(); }

    /** The stretch ratio of the synced modes: host tempo / loop tempo, at most 2. */
    double getStretchRatio() noexcept;

    TempoSyncer& getTempoSyncer() noexcept                      { return syncer; }

    /** The number of attribute changes that the root-note detection made (for listeners). */
    struct Documentation : public ModulatorSynth::Documentation
    {
        Documentation();
    };

private:
    std::atomic<int> syncMode { 1 };
    std::atomic<bool> loopEnabled { false };
    std::atomic<bool> reversed { false };
    std::atomic<bool> pitchTracking { false };
    std::atomic<int> rootNote { 64 };
    std::atomic<int> sampleStartMod { 0 };
    std::atomic<double> numQuarters { 0.0 };

    TempoSyncer syncer;
    bool syncerRegistered = false;
    double resampleRatio = 1.0;
    juce::HeapBlock<float> scratch;
    int scratchSize = 0;

    JUCE_DECLARE_NON_COPYABLE (AudioLooper)
};

} // namespace kobu
