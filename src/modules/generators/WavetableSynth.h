#pragma once

#include "core/modulation/AudioSampleProcessor.h"
#include "core/modulation/ExternalDataOwners.h"
#include "core/modulation/WaveformBroadcaster.h"
#include "core/synth/ModulatorSynth.h"
#include "core/synth/ScriptableWavetableSynth.h"
#include "modules/generators/wavetable/WavetableCycleSet.h"
#include "modules/generators/wavetable/WavetableResynthesisOptions.h"
#include "core/synth/WavetableSound.h"

#include <atomic>
#include <functional>
#include <vector>

namespace kobu
{

class WavetableSynth;

/** A voice of the wavetable generator: reads two neighbouring tables of its sound at the
    table position, with cubic (HQ) or linear interpolation, and crossfades between them.
*/
class WavetableSynthVoice : public ModulatorSynthVoice
{
public:
    explicit WavetableSynthVoice (WavetableSynth* ownerSynth);

    bool canPlaySound (juce::SynthesiserSound* s) override      { return dynamic_cast<WavetableSound*> (s) != nullptr; }

    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound, int pitchWheelPosition) override;
    void calculateBlock (int startSample, int numSamples) override;
    void resetVoice() override;

    void setHqMode (bool shouldUseHq) noexcept                  { hqMode.store (shouldUseHq, std::memory_order_relaxed); }
    void setRefreshMipMap (bool shouldRefresh) noexcept         { refreshMipMap.store (shouldRefresh, std::memory_order_relaxed); }

    /** The sound the voice reads now (a mip-map level), or null. */
    WavetableSound* getCurrentSound() const noexcept            { return currentSound; }

private:
    /** Takes the sound and its read increment for the note; keeps the phase of the cycle. */
    void selectSound (WavetableSound* s) noexcept;

    WavetableSynth& tableOwner;
    WavetableSound* currentSound = nullptr;
    int tableSize = 0;
    int noteNumber = 0;
    double noteFrequency = 0.0;
    double lastStep = 0.0;
    std::atomic<bool> hqMode { true };
    std::atomic<bool> refreshMipMap { false };
};

//==============================================================================
/** "WavetableSynth": a two-dimensional wavetable synthesiser.

    A wavetable is a set of single-cycle tables that the table index (0 ... 1, "TableIndexValue"
    times the "Table Index" chain plus the "Table Index Bipolar" chain) morphs through; each is
    kept in several band-limited versions (mip-map levels, one sound per band of notes), so a
    high note reads a table without the harmonics that would alias.

    "LoadedBankIndex" chooses what plays: 0 nothing, i the i-th wavetable of the project's bank
    (or, without a bank, the i-th kwt file), 900000 a wavetable made from the module's audio
    file (cut into cycles or resynthesised, see WavetableLoadJob). Loads run on the
    sample-loading thread with the voices killed; a load that fails leaves the module silent
    and tells the error handler.

    The table-index glide (80 ms) belongs to the module: it advances once per sample of the
    block, however many voices read it, and only the audio thread moves it.
*/
class WavetableSynth : public ModulatorSynth,
                       public AudioSampleProcessor,
                       public MultiChannelAudioBuffer::Listener,
                       public WaveformBroadcaster,
                       public ScriptableWavetableSynth
{
public:
    using ResynthesisOptions = WavetableResynthesisOptions;
    using PostFXProcessor = WavetablePostFXProcessor;
    using ErrorHandler = std::function<void (const juce::Result&)>;

    enum SpecialParameters
    {
        HqMode = numModulatorSynthParameters,
        LoadedBankIndex,
        TableIndexValue,
        RefreshMipmap,
        numWavetableSynthParameters
    };

    enum ChildChains
    {
        TableIndexModulation = ModulatorSynth::numInternalChains,
        TableIndexBipolarModulation,
        numWavetableSynthChains
    };

    static constexpr int tableIndexRecord = 2;
    static constexpr int tableIndexBipolarRecord = 3;

    /** The index of the wavetable made from the module's audio file. */
    static constexpr int resynthesisIndex = 900000;

    WavetableSynth (MainController* mc, const juce::String& id, int numVoices);
    ~WavetableSynth() override;

    juce::Identifier getType() const override                   { return "WavetableSynth"; }
    juce::String getName() const override                       { return "Wavetable Synthesiser"; }
    juce::String getDescription() const override                { return "A two-dimensional wavetable synthesiser."; }

    juce::ValueTree storeAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override;
    void setInternalAttribute (int index, float newValue) override;

    Processor* getChildProcessor (int index) override;
    const Processor* getChildProcessor (int index) const override;
    int getNumChildProcessors() const override                  { return numWavetableSynthChains; }
    int getNumInternalChains() const override                   { return numWavetableSynthChains; }

    void prepareToPlay (double newSampleRate, int samplesPerBlock) override;
    void preVoiceRendering (int startSample, int numSamples) override;

    /** The audio file was loaded or changed: it is resynthesised. */
    void bufferWasLoaded() override;
    void bufferWasModified() override;

    /** The audio file was replaced by another module's (a link): the tables are made again
        from it only when they came from the file; tables of the bank keep playing.
    */
    void bufferWasLinked() override;

    //==============================================================================
    /** Replaces every sound by the sounds of the tree's children and keeps the tree as the
        current wavetable data. A child that cannot be played is left out: the other children
        still play, and the result names each child left out and why.
    */
    juce::Result loadWavetablesFromTree (const juce::ValueTree& tree);

    /** Removes every sound (the voices must not play). */
    void removeAllWavetables();

    /** Starts the load that "LoadedBankIndex" names, on the sample-loading thread. */
    void loadWavetableFromIndex();

    /** Rebuilds the tables from the cycle store with the current post-processing steps. */
    void renderPostFX();

    //==============================================================================
    ResynthesisOptions getResynthesisOptions() const;
    void setResynthesisOptions (const ResynthesisOptions& newOptions);

    void setErrorHandler (const ErrorHandler& handler);

    /** Reports a failed load to the error handler (when one is set). */
    void reportError (const juce::Result& r);

    void setResynthesisCacheFolder (const juce::File& folder);
    juce::File getResynthesisCacheFolder() const;

    void setPostFXProcessors (std::vector<PostFXProcessor> newProcessors);

    /** Runs the post-processing steps and the normalisation over the set, under their lock. */
    void applyPostFX (WavetableCycleSet& set);

    /** The compressed cycles of the current wavetable. */
    juce::MemoryBlock getCycleStore() const;
    void setCycleStore (juce::MemoryBlock&& newStore);

    juce::ValueTree getCurrentWavetableData() const;

    /** The audio file of resynthesis. */
    MultiChannelAudioBuffer* getAudioFileSlot()                 { return getAudioFile (0); }

    int getLoadedBankIndex() const noexcept                     { return loadedBankIndex.load(); }
    void setLoadedBankIndexWithoutLoading (int newIndex) noexcept { loadedBankIndex.store (newIndex); }

    float getReversed() const noexcept                          { return reversed.load (std::memory_order_relaxed); }
    float getDisplayIndex() const noexcept                      { return displayIndex.load (std::memory_order_relaxed); }

    /** The number of resyntheses the load job ran (a cache hit runs none). */
    int getNumResyntheses() const noexcept                      { return numResyntheses.load(); }
    void countResynthesis() noexcept                            { ++numResyntheses; }

    /** The number of loads that have finished (whatever their result). */
    int getNumFinishedLoads() const noexcept                    { return numFinishedLoads.load(); }
    void countFinishedLoad() noexcept                           { ++numFinishedLoads; }

    //==============================================================================
    // ScriptableWavetableSynth

    juce::var getResynthesisOptionsObject() const override;
    void setResynthesisOptionsObject (const juce::var& options) override;
    void setResynthesisErrorCallback (const ErrorCallback& callback) override;
    int getLoadedTableIndex() const override                    { return getLoadedBankIndex(); }
    void reloadCurrentTable() override                          { loadWavetableFromIndex(); }
    MultiChannelAudioBuffer* getResynthesisSource() override    { return getAudioFileSlot(); }
    void setResynthesisCache (const juce::File& folder) override { setResynthesisCacheFolder (folder); }
    void setPostFXStepsAndRender (std::vector<PostFXProcessor> steps) override;
    juce::ValueTree getCurrentWavetableTree() const override    { return getCurrentWavetableData(); }
    bool getFirstSoundCycles (juce::AudioBuffer<float>& cycles, int& cycleLength) const override;
    juce::File getWavetableBankFile() const override;
    juce::Result readWavetableBankNames (juce::InputStream& bank, juce::StringArray& names) const override;
    juce::Array<juce::File> getWavetableFiles() const override;

    //==============================================================================
    // Audio thread

    /** The table position (0 ... 1, reversal applied) of a voice for sample i of the block. */
    float getTablePosition (int voiceIndex, int sampleIndex) const noexcept;

    /** What the table position of the voice being rendered reads, gathered once per span. */
    struct TablePositionSource
    {
        const float* indexValues = nullptr;
        const float* bipolarValues = nullptr;
        float indexConstant = 1.0f;
        float bipolarConstant = 0.0f;
        float bipolarEnabled = 0.0f;
        float reversed = 0.0f;
        const float* glide = nullptr;
        int glideStart = 0;
        int glideCapacity = 0;
        float glideCurrent = 0.0f;
        bool glideHeld = true;

        /** True when every sample of the block has the same position: no modulation values,
            and the glide does not move.
        */
        bool isHeld() const noexcept
        {
            return indexValues == nullptr && (bipolarValues == nullptr || bipolarEnabled == 0.0f) && glideHeld;
        }

        /** The position for sample i of the block. */
        float get (int sampleIndex) const noexcept
        {
            const int controlIndex = sampleIndex / 8;
            const float m = indexValues != nullptr ? indexValues[controlIndex] : indexConstant;
            const float b = bipolarValues != nullptr ? bipolarValues[controlIndex] : bipolarConstant;
            const int g = sampleIndex - glideStart;
            const float u = (unsigned int) g < (unsigned int) glideCapacity ? glide[g] : glideCurrent;
            const float x = juce::jlimit (0.0f, 1.0f, m * u + b * bipolarEnabled);
            return x * (1.0f - reversed) + reversed * (1.0f - x);
        }
    };

    TablePositionSource getTablePositionSource() const noexcept;

    /** Ends a running glide at its target (a note start). */
    void jumpToTableIndexTarget() noexcept;

    /** Sets the displayed position from the most recently started voice; made from the audio
        file, the file's display position follows it (the position times the used range).
    */
    void updateDisplayIndex (int voiceIndex, int startSample) noexcept;

    /** The table of the current display position: one channel of the most recently started
        voice's sound, normalised to its maximum level; no table without such a voice.
    */
    void getWaveformTableValues (int displayIndex, const float** tableValues, int& numValues, float& normalizeValue) override;

    bool isDisplayUpdatePending() const noexcept                { return displayUpdatePending.load(); }
    void clearDisplayUpdatePending() noexcept                   { displayUpdatePending.store (false); }

private:
    std::atomic<bool> hqMode { true };
    std::atomic<int> loadedBankIndex { 0 };
    std::atomic<float> tableIndexTarget { 0.0f };
    std::atomic<bool> tableIndexTargetChanged { false };
    std::atomic<bool> refreshMipMap { false };
    std::atomic<float> reversed { 0.0f };
    std::atomic<float> displayIndex { 1.0f };
    std::atomic<bool> displayUpdatePending { false };
    std::atomic<int> numResyntheses { 0 };
    std::atomic<int> numFinishedLoads { 0 };

    // The glide: moved on the audio thread only.
    float tableIndexCurrent = 0.0f;
    float tableIndexDelta = 0.0f;
    int stepsLeft = 0;
    int smoothingSteps = 0;
    float smoothingFactor = 0.0f;
    juce::HeapBlock<float> glideValues;
    int glideCapacity = 0;
    int glideStart = 0;
    bool glideHeld = true;

    mutable juce::CriticalSection dataLock;
    ResynthesisOptions options;
    ErrorHandler errorHandler;
    juce::File cacheFolder;
    juce::MemoryBlock cycleStore;
    juce::ValueTree currentWavetableData;

    juce::CriticalSection postFXLock;
    std::vector<PostFXProcessor> postFXProcessors;

    JUCE_DECLARE_NON_COPYABLE (WavetableSynth)
};

} // namespace kobu
