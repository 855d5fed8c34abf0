#pragma once

#include "core/modulation/ExternalDataOwners.h"
#include "core/synth/ModulatorSynth.h"
#include "core/synth/ScriptableSampler.h"
#include "frontend/controller/NonRealtimeProcessor.h"
#include "frontend/controller/SafeFunctionCall.h"
#include "frontend/controller/SampleManager.h"
#include "update/ReadWriteSpinLock.h"
#include "modules/sampler/ModulatorSamplerSound.h"
#include "nodegraph/core/PolyHandler.h"
#include "nodegraph/core/stretch_player.h"
#include "update/PooledUIUpdater.h"
#include "resources/pools/PoolReference.h"
#include "streaming/codec/MavoSampleBuffer.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace kobu
{

class SampleMap;
class SampleMapObserverLink;
class ModulatorSamplerVoice;
class ComplexGroupManager;
class EnvelopeFilterBank;

/**
    "StreamingSampler": the sound generator that plays the samples of one sample map from disk.

    Its sounds are the "sample" children of its SampleMap, in the same order; each one is a
    ModulatorSamplerSound whose streaming sounds the application-wide sound pool shares. Two
    chains join the generator's four: "Sample Start" (child 4, the start offset of each voice)
    and "Group Fade" (child 5, the gain per group when crossfade groups are on), and eight
    crossfade tables, one per group.

    Attributes 4 to 16 follow the generator's four: "PreloadSize", "BufferSize",
    "VoiceAmount", "RRGroupAmount", "SamplerRepeatMode", "PitchTracking", "OneShot",
    "CrossfadeGroups", "Purged", "Reversed", "UseStaticMatrix", "LowPassEnvelopeOrder" and
    "Timestretching" (ignored).

    Everything that replaces sounds or touches streaming buffers runs as a job through
    callWithVoicesKilled(), never while a block renders: at once on the sample-loading thread,
    otherwise handed to it with the voices killed. The sound list is guarded by the sound lock,
    a read/write spin lock whose write side the holder may take again; sounds join and leave
    under the engine's SampleLock as well. SoundIterator reads the list and gives up rather than
    wait for a writer.

    Voices: one ModulatorSamplerVoice per voice with a single microphone position, one
    MultiMicModulatorSamplerVoice otherwise; setVoiceAmount() rebuilds them in a job. They all
    stream through three buffers the sampler shares (voices render one after the other), sized
    by refreshMemoryUsage() before any voice renders, so that no voice grows them.

    The synth's hooks add the sampler's note logic: round-robin groups and group masks
    (soundCanBePlayed()), repeat modes (killRetriggeredVoice()), sample-start modulation and
    stretch ratios (prepareVoiceStart()), one-shot playback and release-start jumps (noteOff(),
    handleSustainPedal()) and the velocity of the last note-on per key.
*/
class ModulatorSampler : public ModulatorSynth,
                         public LookupTableProcessor,
                         public SuspendableTimer::Manager,
                         public NonRealtimeProcessor,
                         public ScriptableSampler,
                         private SampleManager::PreloadTarget
{
public:
    enum SpecialParameters
    {
        PreloadSize = numModulatorSynthParameters,
        BufferSize,
        VoiceAmount,
        RRGroupAmount,
        SamplerRepeatMode,
        PitchTracking,
        OneShot,
        CrossfadeGroups,
        Purged,
        Reversed,
        UseStaticMatrix,
        LowPassEnvelopeOrder,
        Timestretching,
        numModulatorSamplerParameters
    };

    enum InternalChains
    {
        SampleStartModulation = ModulatorSynth::numInternalChains,
        CrossFadeModulation,
        numSamplerInternalChains
    };

    /** What happens to a voice when its key is struck again. */
    enum RepeatMode
    {
        KillVoice = 0,
        ReleaseVoice,
        KeepVoice,
        KillOlderVoices,
        numRepeatModes
    };

    static constexpr int numCrossfadeTables = 8;
    static constexpr int maxNumChannels = 8;
    static constexpr int defaultPreloadSize = 8192;
    static constexpr int defaultBufferSize = 4096;

    /** The active group choice: a mask of groups, or the single round-robin group. */
    struct GroupSelection
    {
        uint16_t eventId = 0;
        std::uint64_t groupMask = 0;
        bool allGroups = true;
        uint8_t groupCount = 0;
        uint8_t currentGroup = 1;
    };

    /** One microphone position: whether it plays, its level and its name. */
    class ChannelData : public RestorableObject
    {
    public:
        ~ChannelData() override = default;

        /** A "channelData" tree: "enabled", "level" (decibels, at least -100), "suffix". */
        juce::ValueTree exportAsValueTree() const override;

        /** Reads the tree; missing properties give a disabled, silent, unnamed channel. */
        void restoreFromValueTree (const juce::ValueTree& v) override;

        bool enabled = true;
        float level = 1.0f;
        juce::String suffix;
    };

    /** How the voices stretch their samples in time: the mode, the engine, the tonality and the
        latency handling. Stored in the state as a "TimestretchOptions" tree; scripts pass it
        as a JSON object.
    */
    class TimestretchOptions : public RestorableObject
    {
    public:
        /** The modes by index: "Disabled", "VoiceStart", "TimeVariant", "TempoSynced". */
        enum Mode { Disabled = 0, VoiceStart, TimeVariant, TempoSynced, numModes };

        static juce::StringArray getModeNames();

        ~TimestretchOptions() override = default;

        /** "Tonality", "SkipLatency", "Mode" (a name; empty for an unknown index),
            "NumQuarters" and "PreferredEngine", in this order.
        */
        juce::var toJSON() const;

        /** Reads the five keys; a missing key gives its default, "Tonality" is limited to
            0 ... 1 and an unknown mode name gives the mode -1.
        */
        void fromJSON (const juce::var& object);

        /** A "TimestretchOptions" tree with one property per key of toJSON(). */
        juce::ValueTree exportAsValueTree() const override;

        /** Reads a "TimestretchOptions" tree; any other tree resets every field. */
        void restoreFromValueTree (const juce::ValueTree& v) override;

        bool operator== (const TimestretchOptions& other) const noexcept;

        int mode = Disabled;
        double tonality = 0.0;
        bool skipLatency = false;
        double numQuarters = 0.0;
        juce::String preferredEngine;
    };

    /** Visits the sounds under the read side of the sound lock, which other walkers share;
        while another thread writes the list, it visits nothing (it never waits for a writer).
    */
    class SoundIterator
    {
    public:
        explicit SoundIterator (const ModulatorSampler& s);
        ~SoundIterator();

        /** The next sound, or null at the end. */
        ModulatorSamplerSound* getNextSound();

        /** False when the list could not be read (a writer held it). */
        bool canIterate() const noexcept            { return state != ReadWriteSpinLock::ReadState::failed; }

        void reset() noexcept                       { index = 0; }

    private:
        const ModulatorSampler& sampler;
        const ReadWriteSpinLock::ReadState state;
        int index = 0;

        JUCE_DECLARE_NON_COPYABLE (SoundIterator)
    };

    /** Applies switched microphone positions to the sounds (ModulatorSamplerAsyncPurger.h). */
    class AsyncPurger;

    /** The sound collector that sorts the sounds by round-robin group (setSortByRRGroup()). */
    class GroupedRoundRobinCollector;

    /** The help text of the sampler. */
    struct Documentation : public ModulatorSynth::Documentation
    {
        Documentation();
    };

    //==============================================================================
    /** A sampler for up to numVoices voices of its chain. It makes initialVoiceAmount voices
        when that is above 0 (a sampler about to be restored from a state makes the amount the
        state stores, see getStoredVoiceAmount()), numVoices otherwise.
    */
    ModulatorSampler (MainController* mc, const juce::String& id, int numVoices, int initialVoiceAmount = -1);

    /** The voice amount that a stored state of a sampler restores, or -1 when it stores none. */
    static int getStoredVoiceAmount (const juce::ValueTree& state);
    ~ModulatorSampler() override;

    juce::Identifier getType() const override                   { return "StreamingSampler"; }
    juce::String getName() const override                       { return "Sampler"; }
    juce::String getDescription() const override                { return "The main sampler class of KOBU."; }
    juce::Colour getColour() const override                     { return ModulatorSynth::getColour(); }

    ProcessorDocumentation* createDocumentation() const override;

    juce::ValueTree storeAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    float getAttribute (int index) const override;
    void setInternalAttribute (int index, float newValue) override;

    Processor* getChildProcessor (int index) override;
    const Processor* getChildProcessor (int index) const override;
    int getNumChildProcessors() const override                  { return numSamplerInternalChains; }
    int getNumInternalChains() const override                   { return numSamplerInternalChains; }

    /** 0 while purged; otherwise the sounding voices times the enabled channels. */
    int getNumActiveVoices() const override;

    /** Passes offline rendering on to every voice (its jobs then run at once). */
    void nonRealtimeModeChanged (bool isNonRealtime) override;

    /** The host's suspension of the interface: the sample map's notifier stops (or restarts)
        its poll of heavyweight sample changes. Message thread.
    */
    void suspendStateChanged (bool shouldBeSuspended) override;

    //==============================================================================
    // Rendering and the synth's hooks (audio thread, except prepareToPlay())

    /** Prepares the synth and, when the block size changed, the shared voice buffers. */
    void prepareToPlay (double newSampleRate, int samplesPerBlock) override;

    /** Nothing while purged; "TimeVariant" stretching passes the ratio to every active voice
        first; group selections made for events apply at the end of the block.
    */
    void renderWithModulators (juce::AudioBuffer<float>& outputAudio, KobuEventBuffer& inputEvents) KOBU_NONBLOCKING override;

    /** Round robin, group snapshots and the velocity per key, before the chains see the event
        (a note-off in one-shot mode does not reach them).
    */
    void preKobuEventCallback (const KobuEvent& e) override;

    /** Adds what the sampler's voices read of it at render time: no group gains or
        crossfades of the current group, no group manager, no pitch modulators.
    */
    bool canRenderVoicesAcrossEvents() const override;

    /** The sound's ranges, its group against the current selection and, unless playing from
        purge, at least one loaded microphone.
    */
    bool soundCanBePlayed (ModulatorSynthSound* sound, int midiChannel, int midiNoteNumber, float velocity) override;

    /** The repeat mode decides what happens to a voice whose key is struck again. */
    void killRetriggeredVoice (ModulatorSynthVoice* voice) override;

    /** The sample-start value and the stretch ratio of the voice about to start. */
    void prepareVoiceStart (int voiceIndex, const KobuEvent& e) override;

    /** Ignored in one-shot mode; otherwise voices of sounds with a release start jump there. */
    void noteOff (const KobuEvent& e) override;
    using ModulatorSynth::noteOff;

    void handleSustainPedal (int midiChannel, bool isDown) override;

    /** The group selection of scripts: a value other than -1 at index i (0 to 63) selects group
        i + 1. With an event id (not -1) the selection is kept for that event's note-on.
    */
    void setMultiGroupState (const int* values128, int numGroups, int eventId);

    /** The velocity of the last note-on of the key (0 after its note-off). */
    int getNoteVelocity (int noteNumber) const noexcept;

    /** Clears the velocity of a key (a voice of it has ended); keys outside 0 ... 127 are
        ignored.
    */
    void clearNoteVelocity (int noteNumber) noexcept;

    /** The playback position of the last started voice, 0 ... 1, or -1 when none plays. */
    double getDisplayedPosition() const noexcept                { return displayedPosition.load (std::memory_order_relaxed); }
    void setDisplayedPosition (double position) noexcept        { displayedPosition.store (position, std::memory_order_relaxed); }

    /** The sample-start offset of the last started voice as a share (0 ... 1) of its sound's
        sample-start modulation range; 0 when the range is empty or before any voice started.
    */
    double getDisplayedSampleStartOffset() const noexcept       { return displayedStartOffset.load (std::memory_order_relaxed); }
    void setDisplayedSampleStartOffset (double share) noexcept  { displayedStartOffset.store (share, std::memory_order_relaxed); }

    ModulatorSamplerVoice* getSamplerVoice (int index) const;

    /** The chain "Sample Start" and the chain "Group Fade". */
    ModulatorChain* getSampleStartChain() const noexcept        { return sampleStartChain; }
    ModulatorChain* getCrossFadeChain() const noexcept          { return crossFadeChain; }

    bool isPitchTrackingEnabled() const noexcept                { return pitchTrackingEnabled.load(); }
    bool isOneShot() const noexcept                             { return oneShotEnabled.load(); }
    bool isCrossfadeGroupsEnabled() const noexcept              { return crossfadeGroups.load(); }
    int getRepeatMode() const noexcept                          { return repeatMode.load(); }

    //==============================================================================
    // Time stretching

    /** Copies the options and hands them to every voice in a job. */
    void setTimestretchOptions (const TimestretchOptions& newOptions);
    const TimestretchOptions& getTimestretchOptions() const noexcept { return timestretchOptions; }

    /** The mode the voices play with (set by the options' job; read by the audio thread). */
    int getTimestretchMode() const noexcept                     { return timestretchMode.load(); }

    /** The fixed stretch ratio, limited to 0.0625 ... 2. */
    void setTimestretchRatio (double newRatio) noexcept;
    double getTimestretchRatio() const noexcept                 { return timestretchRatio.load(); }

    /** The follower of the host tempo behind "TempoSynced" stretching, with one record per
        voice. It listens to the host tempo only while that mode is on.
    */
    using TempoSyncer = vantra::core::stretch_player<256>::tempo_syncer;

    /** The stretch ratio of a voice (audio thread): the fixed ratio, or in "TempoSynced" mode
        host tempo / the tempo of the voice's sample (at most 2).
    */
    double getCurrentTimestretchRatio (int voiceIndex) noexcept KOBU_NONBLOCKING;

    /** Works out the tempo of the sound a voice starts ("TempoSynced" mode, audio thread): its
        first microphone's length at its rate spans the sound's "NumQuarters", else the
        options' count, else the power of two of quarters nearest to its length at the host
        tempo. A sound whose rate is not known yet gets no tempo: its voice keeps the fixed
        ratio. Returns the tempo (0 for none).
    */
    double updateTempoSyncSource (int voiceIndex, ModulatorSamplerSound& sound) noexcept KOBU_NONBLOCKING;

    TempoSyncer& getTempoSyncer() noexcept                      { return tempoSyncer; }
    brel::Types::PolyHandler& getTempoVoiceHandler() noexcept   { return tempoVoiceHandler; }

    /** Whether the tempo syncer is registered with the host tempo. */
    bool isTempoSyncRegistered() const noexcept                 { return tempoSyncRegistered.load(); }

    //==============================================================================
    // Shared voice buffers (sized by refreshMemoryUsage(), read by the voices)

    /** The buffer the voices' blocks are assembled in: float data for maps of single files,
        16-bit data for monolith maps.
    */
    mavo::MavoSampleBuffer& getTemporaryVoiceBuffer() noexcept  { return *temporaryVoiceBuffer; }

    /** Two float channels in which 16-bit data is converted. */
    juce::AudioBuffer<float>& getTemporaryStereoBuffer() noexcept { return temporaryStereoBuffer; }

    /** Grows the voice and scratch buffers that the stereo voices render into (one voice at a
        time) to the block size and points every such voice at them: a voice's samples stay
        in the cache from its rendering to its mix, where a buffer per voice would be read
        from memory for each of hundreds of voices. Not on the audio thread.
    */
    void prepareSharedVoiceBuffers (int numSamples);

    /** Two float channels into which a stretched block is read. */
    juce::AudioBuffer<float>& getTemporaryStretchBuffer() noexcept { return temporaryStretchBuffer; }

    //==============================================================================
    // Jobs

    /** Runs the job at once when the calling thread may (the sample-loading thread, or the
        scripting thread when not restricted, holding the SampleLock or before the sampler is
        attached to the live tree), otherwise hands it to the sample-loading thread with the
        voices killed. Returns true when the job has run.
    */
    bool callWithVoicesKilled (const SafeFunctionCall::Function& job, bool restrictToLoadingThread);

    /** Loads the sample map of a pool reference, unless it is the one loaded. */
    void loadSampleMap (const PoolHelpers::Reference& reference);

    /** Loads a tree kept in module state. */
    void loadEmbeddedValueTree (const juce::ValueTree& tree);

    /** Loads the current map again from its pool reference, as a job with the voices killed
        (when the sound pool's sharing of duplicates changed). A map without a valid reference
        (loaded from a tree, or whose file is gone) is left as it is.
    */
    void reloadSampleMap() override;

    /** Runs the job at once on this thread, or, while this sampler has jobs waiting on the
        sample-loading thread, behind them, so that it never overtakes them.
    */
    void callAfterPendingJobs (const SafeFunctionCall::Function& job);

    //==============================================================================
    // Preloading (jobs with the voices killed)

    /** Stores a new preload size (0 keeps the size) and preloads every sound again. */
    void setPreloadSizeAsync (int newPreloadSize);

    /** Preloads every sound with the preload size times the scale factor (nothing in
        play-from-purge mode); a disabled microphone is purged instead.
    */
    void refreshPreloadSizes();

    /** Purges (or loads again) every sound, at once or as a job. */
    void purgeAllSamples (bool shouldBePurged, bool asynchronous);

    /** 2 in disk mode, else 1. */
    int getPreloadScaleFactor() const noexcept                  { return preloadScaleFactor.load(); }
    bool isPreloadRefreshPending() const noexcept               { return preloadRefreshPending.load(); }

    //==============================================================================
    // Sounds

    /** Removes every sound (voices reset, each sound marked as removed). */
    void deleteAllSounds();

    /** Adds a sound to the list under the SampleLock and the sound lock. */
    void addSamplerSound (ModulatorSamplerSound* sound);

    /** Removes a sound from the list under the SampleLock and the sound lock. */
    void removeSamplerSound (ModulatorSamplerSound* sound);

    int getNumSamplerSounds() const override                    { return getNumSounds(); }
    ModulatorSamplerSound* getSamplerSound (int index) const;

    /** The lock of the sound list. */
    ReadWriteSpinLock& getSoundLock() const noexcept            { return soundLock; }

    SampleMap* getSampleMap() const noexcept                    { return sampleMap.get(); }

    void addSampleMapObserver (SampleMapObserver* observer) override;
    void removeSampleMapObserver (SampleMapObserver* observer) override;
    juce::String getSampleMapReferenceText() const override;

    /** Sizes the shared voice buffers (unless in fast mode), recounts the memory of the
        preload and streaming buffers and tells the editors.
    */
    void refreshMemoryUsage (bool fastMode = false);
    juce::int64 getMemoryUsage() const noexcept                 { return memoryUsage.load(); }

    /** Whether any sound jumps to a release start. */
    void refreshReleaseStartFlag();
    bool isAnyReleaseStart() const noexcept                     { return anyReleaseStart.load(); }

    /** Sends the change message of the sound list to the editors. */
    void sendSampleListChange();

    //==============================================================================
    // Groups and channels

    /** Sets the number of round-robin groups (at least 1) and recomputes the voice limit. */
    void setRRGroupAmount (int newGroupAmount);
    int getRRGroupAmount() const noexcept                       { return rrGroupAmount.load(); }

    /** Stores the requested limit (at least 2) and gives the generator the requested limit
        times the number of groups that play together.
    */
    void setVoiceLimit (int newLimit) override;
    int getRequestedVoiceLimit() const noexcept                 { return requestedVoiceLimit.load(); }

    /** Stores the voice amount (at most 256; a group's own amount in a group), lowers a larger
        "VoiceLimit" to it and rebuilds the voices in a job.
    */
    void setVoiceAmount (int newVoiceAmount);

    /** The job of setVoiceAmount(): new voices of the kind the microphone count asks for. */
    void createVoices();

    /** Gives every voice the streaming buffer size and the play-from-purge state. */
    void refreshVoiceBufferSizes();

    /** Sets the number of microphone positions (1 to 8), routes their channels and resets
        the channel data. The positions beyond the count are switched off; a position that a
        smaller count switched off plays again when a later count has it, while one that the
        user switched off (purgeMicPosition(), a restored state) stays off.
    */
    void setNumChannels (int numChannels);
    int getNumMicPositions() const noexcept                     { return numChannels; }

    /** Switches a microphone position off (purged) or on again, behind the sampler's waiting
        jobs; the async purger then purges or loads that microphone of every sound. An index
        outside the positions in use is ignored.
    */
    void purgeMicPosition (int micIndex, bool shouldBePurged);

    AsyncPurger& getAsyncPurger() noexcept                      { return *asyncPurger; }

    ChannelData& getChannelData (int index)                     { return channelData[(size_t) juce::jlimit (0, maxNumChannels - 1, index)]; }
    const ChannelData& getChannelData (int index) const         { return channelData[(size_t) juce::jlimit (0, maxNumChannels - 1, index)]; }

    /** Rebuilds the highest group per key and velocity, from the sounds that can play. */
    void refreshRRMap();

    /** The highest group of the sounds at the key and velocity; 0 where none plays. */
    int getRRGroupsForMessage (int noteNumber, int velocity) const;

    void setUseRoundRobinLogic (bool shouldUse) noexcept        { useRoundRobin.store (shouldUse); }
    bool isRoundRobinEnabled() const noexcept                   { return useRoundRobin.load(); }

    const GroupSelection& getGroupSelection() const noexcept    { return currentSelection; }

    /** Makes a group (1 to 255) the current round-robin group, which a sound collector reads
        at note-on.
    */
    void setCurrentRRGroup (int group) noexcept { currentSelection.currentGroup = (uint8_t) juce::jlimit (1, 255, group); }

    /** Replaces the sound collector (null removes it) under the AudioLock. The one way both
        kinds of collector are installed: build them completely before.
    */
    void installSoundCollector (std::unique_ptr<SoundCollectorBase> newCollector);

    /** Installs a GroupedRoundRobinCollector (replacing any collector) or removes the
        installed one; nothing happens when the wish is the present state.
    */
    void setSortByRRGroup (bool shouldSort);
    bool isSortedByRRGroup() const noexcept                     { return getGroupedRoundRobinCollector() != nullptr; }

    /** The grouped round-robin collector when it is the sound collector, else null. */
    GroupedRoundRobinCollector* getGroupedRoundRobinCollector() const noexcept;

    /** Creates (and installs as the sound collector) or removes the layered group manager,
        under the AudioLock. Another kind of collector is left in place when disabling.
    */
    void setUseComplexGroupManager (bool shouldUse);

    /** The group manager when it is the sound collector, else null. */
    ComplexGroupManager* getComplexGroupManager() const noexcept;

    /** Installs the layers of a "Layers" tree (deep copies of its children, one layout).
        An invalid tree from a sample map (a map without layers) removes the manager, also
        one whose layers a restored state brought: they were laid out for the sounds of the
        map before.

        A layer that the manager refuses (a duplicate id, a layer both ignorable and cached,
        a purgable legato layer, a legato layer without sounds) is reported on the console,
        one error per layer, and the failure lists them all; the other layers are made.
    */
    juce::Result setGroupLayers (const juce::ValueTree& layers, bool fromSampleMap);

    bool isPurged() const noexcept                              { return purged.load(); }
    bool isPlayFromPurge() const noexcept                       { return playFromPurge.load(); }
    bool isReversed() const noexcept                            { return reversed.load(); }

    float getGroupGain (int groupIndex) const;

    //==============================================================================
    // Low-pass envelope filters

    /** Builds a new bank of low-pass filters for the voices of sounds with a low-pass envelope
        table (prepared when the sampler has a rate) and swaps it in under the AudioLock; the
        old bank is deleted after the swap, when no block can use it any more.
    */
    void createEnvelopeFilters();

    /** The bank the voices use, or null before any sound had a low-pass table. */
    EnvelopeFilterBank* getEnvelopeFilters() const noexcept     { return envelopeFilters.load(); }

    /** The number of filter stages of the low-pass envelope ("LowPassEnvelopeOrder" / 6,
        at least 1).
    */
    int getLowPassEnvelopeStages() const noexcept               { return juce::jmax (1, lowPassOrder.load()); }

    //==============================================================================
    // The script interface (ModulatorSamplerScripting.cpp)

    void loadSampleMapAsync (const PoolHelpers::Reference& reference) override;
    void loadSampleMapTreeAsync (const juce::ValueTree& tree, bool refreshPreload) override;
    void clearSampleMapAsync() override;
    juce::String getCurrentSampleMapId() const override;
    juce::ValueTree getSampleMapTree() const override;
    juce::Result importSfzFile (const juce::File& file, juce::ValueTree& result) override;
    std::unique_ptr<juce::AudioFormatReader> createSampleReader (const juce::File& file) override;

    SoundList getSamplerSounds() const override;
    ModulatorSynthSound::Ptr getSamplerSoundAt (int index) const override;
    juce::Array<juce::Identifier> getSamplePropertyIds() const override;
    juce::var getSoundProperty (const ModulatorSynthSound* sound, const juce::Identifier& id) const override;
    juce::String getSoundPropertyAsText (const ModulatorSynthSound* sound, const juce::Identifier& id) const override;
    void setSoundProperty (ModulatorSynthSound* sound, const juce::Identifier& id, const juce::var& value, bool useUndo) override;
    juce::Range<int> getSoundPropertyRange (const ModulatorSynthSound* sound, const juce::Identifier& id) const override;
    juce::Array<StreamingSamplerSound*> getMicrophoneSounds (const ModulatorSynthSound* sound) const override;
    ModulatorSynthSound::Ptr duplicateSound (const ModulatorSynthSound* sound) override;
    juce::AudioFormatManager* getSampleFormats() override;
    std::unique_ptr<juce::AudioFormatReader> createMicrophoneReader (const ModulatorSynthSound* sound, int micIndex) override;
    bool runWithVoicesKilled (std::function<void()> job) override;
    void setSoundPropertyForSounds (const SoundList& sounds, const juce::Identifier& id, const juce::var& value) override;
    void setSoundPropertyForAllSounds (const juce::Identifier& id, const juce::var& value) override;
    juce::Result selectSoundsByPattern (const juce::String& pattern, SoundList& selection) const override;
    bool isNoteNumberMapped (int noteNumber) const override;
    void purgeSoundsAsync (const SoundList& soundsToPurge) override;

    void setUseRoundRobin (bool shouldUse) override              { setUseRoundRobinLogic (shouldUse); }
    bool isUsingRoundRobin() const override                     { return isRoundRobinEnabled(); }
    int getNumRoundRobinGroups() const override                 { return getRRGroupAmount(); }
    int getActiveGroup() const override                         { return (int) currentSelection.currentGroup; }
    void setActiveGroupValue (int group) override               { currentSelection.currentGroup = (uint8_t) group; }
    int getActiveGroupForEventId (int eventId) const override;
    void setActiveGroupForEvent (int eventId, int group) override;
    void setMultiGroupIndex (int eventId, int groupValue, bool enabled) override;
    void setMultiGroupFromList (int eventId, const int32_t* values, int numValues, int numSetValues) override;
    void setGroupVolume (int group, int gainDecibels) override;
    int getRoundRobinMapEntry (int noteNumber, int velocity) const override;
    void refreshRoundRobinMap() override                        { refreshRRMap(); }
    void setSortByGroup (bool shouldSort) override              { setSortByRRGroup (shouldSort); }

    int getNumMicrophones() const override                      { return getNumMicPositions(); }
    juce::String getMicrophoneName (int index) const override;
    bool isMicrophonePurged (int index) const override;
    void purgeMicrophone (int index, bool shouldBePurged) override { purgeMicPosition (index, shouldBePurged); }
    bool isUsingStaticMatrix() const override                   { return useStaticMatrix.load(); }
    void setUseStaticMatrix (bool shouldUse) override           { useStaticMatrix.store (shouldUse); }

    bool setAllowReleaseStart (int eventId, bool allowed) override;
    void setTimestretchRatioValue (double ratio) override       { setTimestretchRatio (ratio); }
    double getTimestretchRatioValue() const override            { return getTimestretchRatio(); }
    void setTimestretchOptionsFromJSON (const juce::var& options) override;
    juce::var getTimestretchOptionsAsJSON() const override      { return TimestretchOptions (timestretchOptions).toJSON(); }
    juce::var getReleaseStartOptionsAsJSON() const override;
    void setReleaseStartOptionsFromJSON (const juce::var& options) override;
    void refreshSamplerInterface() override;
    Processor* asSamplerProcessor() override                    { return this; }
    ScriptableGroupManager* getScriptableGroupManager() const override;

private:
    void recomputeVoiceLimit();
    void setPurgedInternal (int value);

    /** The job of refreshPreloadSizes(). */
    SafeFunctionCall::Status preloadAllSounds();

    /** Preloads one microphone; false (with the failure shown) when it could not. */
    bool preloadMic (StreamingSamplerSound& mic, int size);

    /** Refreshes the preload sizes, or marks the refresh pending while the sample manager
        skips preloading (SampleManager::isPreloadPending()). Nothing without sounds.
    */
    void refreshPreloadSizesOrMarkPending();

    /** Makes the shared voice buffers large enough for the block size, the highest pitch of
        the sounds and the data kind of the map, and points every voice at them.
    */
    void refreshSharedBuffers();

    /** Wires a voice to the sampler's buffers, buffer sizes, stretching and purge mode. */
    void setUpVoice (ModulatorSamplerVoice& v);

    void diskModeChanged (bool useDiskMode) override;
    void preloadIfPending() override;

    std::unique_ptr<SampleMap> sampleMap;

    /** One listener of the map per observer (see addSampleMapObserver); they go before the map. */
    juce::OwnedArray<SampleMapObserverLink> observerLinks;

    mutable ReadWriteSpinLock soundLock;
    std::unique_ptr<AsyncPurger> asyncPurger;

    ModulatorChain* sampleStartChain = nullptr;
    ModulatorChain* crossFadeChain = nullptr;

    std::atomic<int> requestedVoiceLimit { 2 };
    std::atomic<int> preloadSize { defaultPreloadSize };
    std::atomic<int> bufferSize { defaultBufferSize };
    std::atomic<int> voiceAmount { 0 };
    std::atomic<int> rrGroupAmount { 1 };
    std::atomic<int> repeatMode { KillOlderVoices };
    std::atomic<bool> pitchTrackingEnabled { true };
    std::atomic<bool> oneShotEnabled { false };
    std::atomic<bool> crossfadeGroups { false };
    std::atomic<bool> purged { false };          // what the sounds and the render follow
    std::atomic<bool> purgeRequested { false };  // the last state asked for, ahead of its job
    std::atomic<bool> playFromPurge { false };
    std::atomic<bool> reversed { false };
    std::atomic<bool> useStaticMatrix { false };
    std::atomic<int> lowPassOrder { 0 };
    std::atomic<bool> anyReleaseStart { false };
    std::atomic<bool> useRoundRobin { true };
    std::atomic<bool> shuttingDown { false };
    std::atomic<int> preloadScaleFactor { 1 };
    std::atomic<bool> preloadRefreshPending { false };
    std::atomic<bool> preloading { false };
    std::atomic<juce::int64> memoryUsage { 0 };
    std::atomic<double> displayedPosition { -1.0 };
    std::atomic<double> displayedStartOffset { 0.0 };
    std::atomic<double> timestretchRatio { 1.0 };
    std::atomic<int> timestretchMode { 0 };
    int lastPreparedBlockSize = 0;

    TimestretchOptions timestretchOptions;

    std::unique_ptr<EnvelopeFilterBank> ownedEnvelopeFilters;
    std::atomic<EnvelopeFilterBank*> envelopeFilters { nullptr };

    brel::Types::PolyHandler tempoVoiceHandler;
    TempoSyncer tempoSyncer;
    std::atomic<bool> tempoSyncRegistered { false };

    /** The job of setTimestretchOptions(): the mode, the tempo listener and the voices. */
    void applyTimestretchOptions();

    std::unique_ptr<mavo::MavoSampleBuffer> temporaryVoiceBuffer;
    juce::AudioBuffer<float> temporaryStereoBuffer;
    juce::AudioBuffer<float> sharedVoiceBuffer { 2, 0 }, sharedScratchBuffer { 2, 0 };
    juce::AudioBuffer<float> temporaryStretchBuffer;

    static constexpr int maxGroupSnapshots = 64;
    GroupSelection groupSnapshots[maxGroupSnapshots];
    int numGroupSnapshots = 0;

    juce::Array<float> groupGains { 1.0f };
    bool groupGainsActive = false;

    GroupSelection currentSelection;

    /** For an event (not -1): its entry (a fresh one at first) becomes the current choice. */
    void startGroupChoiceForEvent (int eventId);

    uint8_t noteVelocities[128] {};

    int numChannels = 1;
    std::array<ChannelData, maxNumChannels> channelData;

    /** Bit i: position i plays no more only because the channel count left it out. */
    uint8_t positionsOffForCount = 0;

    std::array<std::array<uint8_t, 128>, 128> rrMap {};

    JUCE_DECLARE_NON_COPYABLE (ModulatorSampler)
};

} // namespace kobu
