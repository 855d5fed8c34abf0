#pragma once

#include "core/synth/ModulatorSynth.h"
#include "core/synth/ScriptableGroupManager.h"
#include "update/ReadWriteSpinLock.h"
#include "modules/sampler/SampleMap.h"
#include "modules/sampler/SynthSoundWithBitmask.h"
#include "update/ValueTreeChildListeners.h"
#include "update/ValueTreePropertyListeners.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace kobu
{

class ModulatorSampler;

/**
    The sampler's layered group logic: instead of one round-robin group per sample, every sound
    carries a 64-bit bitmask in which each layer owns a bit field (its group in that layer, 0
    for none), plus an ignore bit for layers that sounds may ignore.

    The layers are described by a "Layers" value tree whose "Layer" children the manager
    watches: adding a child creates a layer, removing one deletes it, and changing "tokens",
    "ignorable", "cached" or "purgable" anywhere re-creates every layer. After each change the
    layers are laid out in the bitmask (in child order, each as wide as its group count needs),
    sorted into the lists of layers that see events, that take part in voice starts and that
    modulate voice gain, and the per-note lookup is rebuilt.

    Each layer has an active value (the group that should play now), set by the layer kinds
    (round robin, keyswitch, legato, ...) or by scripts through setLayerValue(). A note-on
    collects the sounds mapped to its key whose bitmask matches every active value. The lookup
    keeps one list of sounds per note for each group of the cached layers (or one for all
    sounds), so a note-on walks a short precomputed list and allocates nothing.

    @code
    auto* manager = new ComplexGroupManager (sampler);
    synth.setSoundCollector (manager);

    juce::ValueTree rr ("Layer");
    rr.setProperty ("type", "RR", nullptr);
    rr.setProperty ("tokens", "1,2,3", nullptr);
    manager->getLayersTree().appendChild (rr, nullptr);   // an RR layer in bits 0-1
    @endcode

    Failures of layer creation (duplicate ids, conflicting flags, a layout wider than 64 bits,
    a full role list) create no layer, keep the tree child and are kept as a failed
    juce::Result (getLastResult()); addLayer() returns it directly. When a property change
    makes every layer again, a child that fails is left out and the others are still made;
    setLayerProperty() takes a change back when it costs a layer.

    Threads: the audio thread collects sounds, passes events to the layers, asks for start data
    and applies layer gains; everything it reads is guarded by the manager's state lock, whose
    read side it takes (spinning only while another thread swaps a list). Layer creation and
    deletion, the layout and the replacement of the cached lookup take the write side, build
    everything aside first, and free what they replaced only after the audio thread has left
    it. Tree changes and rebuilds run on the message thread, on the sample-loading thread (a
    map that brings its layers) or on a script thread; a build lock lets them take turns, and
    the sample map's news, which arrive on the message thread, never wait for it: while another
    thread is changing the layers they rebuild once that thread is done.
*/
class ComplexGroupManager : public ModulatorSynth::SoundCollectorBase,
                            public SampleMap::Listener,
                            public ScriptableGroupManager
{
public:
    //==============================================================================
    /** The layer kinds, by position in the list of "type" names. */
    enum LogicType : int
    {
        Undefined = -1,
        Ignore = 0,
        Custom,
        RR,
        Keyswitch,
        TableFade,
        XFade,
        Legato,
        Release,
        Choke,
        numLogicTypes
    };

    /** The flags of a layer. */
    enum Flags : int
    {
        Ignorable = 0x01,
        Cached = 0x02,
        FadeLayer = 0x04,
        Purgable = 0x08,
        EventLayer = 0x10,
        VoiceStartLayer = 0x20,
        GainLayer = 0x40
    };

    /** The most layers of one role (events, voice starts, gain). */
    static constexpr int maxLayersPerRole = 7;

    /** The most ignorable layers. */
    static constexpr int maxIgnorableLayers = 3;

    /** The most layers (one group start callback slot each). */
    static constexpr int maxNumLayers = 32;

    /** The most entries of the group start table and the most sounds a note-on collects. */
    static constexpr int maxGroupStartEntries = 255;
    static constexpr int maxCollectedSounds = 255;

    class Layer;
    class CustomLayer;
    class RRLayer;
    class KeyswitchLayer;
    class TableFadeLayer;
    class XFadeLayer;
    class LegatoLayer;
    class ReleaseTriggerLayer;
    class ChokeLayer;

    //==============================================================================
    /** The audio settings given to the layers (at control rate: one value per 8 samples). */
    struct ProcessSpecs
    {
        double sampleRate = 0.0;
        int blockSize = 0;
        int numChannels = 0;
        void* voiceIndex = nullptr;

        bool isPrepared() const noexcept    { return sampleRate > 0.0 && blockSize > 0 && numChannels > 0; }
    };

    /** A filter of bitmasks: B passes when (B AND mask) equals value, or when B has a bit of
        the ignore mask.
    */
    struct Filter
    {
        std::uint64_t mask = 0;
        std::uint64_t ignoreMask = 0;
        std::uint64_t value = 0;

        bool passes (std::uint64_t bitmask) const noexcept
        {
            return (bitmask & mask) == value || (bitmask & ignoreMask) != 0;
        }
    };

    /** The filter of one ignorable layer with an active value. */
    struct IgnorableFilter : public Filter
    {
        uint8_t layerIndex = 0;
    };

    /** The start values of one (layer, group) pair: delay, start offset, fade-in time in
        seconds, fixed length and a gain factor in its stored form (see toStoredStartGain()).
    */
    struct GroupStartData
    {
        uint8_t layerIndex = 0;
        uint8_t groupValue = 0;
        double values[numStartValues] {};
    };

    /** What the cross-fade layer's "GlobalMod" source reads: the values of the modulators in
        the gain chain of the global modulator container. Every method runs on the audio
        thread.
    */
    class GlobalModulatorSource
    {
    public:
        /** The kinds of modulator, as the cross-fade layer numbers them. */
        enum Kind : int
        {
            VoiceStart = 0,
            TimeVariant = 1,
            Envelope = 3,
            NoModulator = -1
        };

        virtual ~GlobalModulatorSource() = default;

        /** The kind of the modulator at an index, NoModulator when there is none. */
        virtual int getModulatorKind (int modulatorIndex) const = 0;

        /** An envelope's values for a voice slot (from the block's start), or null. */
        virtual const float* getEnvelopeValues (int modulatorIndex, int voiceSlot) const = 0;

        /** A time-variant modulator's control-rate values of the block, or null. */
        virtual const float* getTimeVariantValues (int modulatorIndex) const = 0;

        /** A voice-start modulator's value for a note (1 when unknown). */
        virtual float getVoiceStartValue (int modulatorIndex, int noteNumber) const = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (GlobalModulatorSource)
    };

    /** Holds back the layout while it exists; the outermost one runs it when it ends. */
    class ScopedUpdateDelayer
    {
    public:
        explicit ScopedUpdateDelayer (ComplexGroupManager& m);
        ~ScopedUpdateDelayer();

    private:
        ComplexGroupManager& manager;
        const juce::ScopedLock lock;    // the layers change as a whole for other threads
        const bool wasDelayed;

        JUCE_DECLARE_NON_COPYABLE (ScopedUpdateDelayer)
    };

    //==============================================================================
    /** A manager for the sounds and voices of a sound generator (normally a sampler, which
        the sampler-only layers need).
    */
    explicit ComplexGroupManager (ModulatorSynth& owner);
    ~ComplexGroupManager() override;

    //==============================================================================
    // Layer description

    /** The "Layers" tree; its children describe the layers. */
    juce::ValueTree getLayersTree() const               { return layersTree; }

    /** Appends a child to the layers tree and returns the outcome of creating its layer. */
    juce::Result addLayer (const juce::ValueTree& layerTree);

    /** The outcome of the last layer creation (or re-creation). */
    juce::Result getLastResult() const                  { return lastResult; }

    /** Lays out the layers and refreshes everything derived from them (nothing while a
        ScopedUpdateDelayer exists).
    */
    void rebuildLayout();

    /** The id of a layer tree: its "id", else its type name, else empty. */
    static juce::Identifier getLayerId (const juce::ValueTree& layerTree);

    /** The position of the "type" text among the type names, -1 when unknown. */
    static int getLogicType (const juce::ValueTree& layerTree);

    /** "Ignore", "Custom", "RR", "Keyswitch", "TableFade", "XFade", "Legato", "Release",
        "Choke".
    */
    static const juce::StringArray& getLogicTypeNames();

    /** The group names of a layer tree. A Legato layer names the notes its sampler's sounds
        cover, and fails without such sounds.
    */
    static juce::Result getLayerTokens (const juce::ValueTree& layerTree, ModulatorSampler* sampler, juce::StringArray& tokens);

    /** The width in bits of a layer of that many groups. */
    static int getNumBitsForGroups (int numGroups) noexcept;

    //==============================================================================
    // Layers

    int getNumLayers() const noexcept override          { return layers.size(); }
    /** The layer at an index, or null. */
    Layer* getLayer (int index) const noexcept;

    /** The layer with the group id, or null. */
    Layer* getLayerById (const juce::Identifier& groupId) const noexcept;

    /** The index of the last TableFade layer, 255 without one. */
    uint8_t getTableFadeLayerIndex() const noexcept     { return tableFadeLayerIndex; }

    int getNumEventLayers() const noexcept              { return eventLayers.size; }
    int getNumVoiceStartLayers() const noexcept         { return voiceStartLayers.size; }
    int getNumGainLayers() const noexcept               { return gainLayers.size; }
    Layer* getEventLayer (int i) const noexcept         { return eventLayers.get (i); }
    Layer* getVoiceStartLayer (int i) const noexcept    { return voiceStartLayers.get (i); }
    Layer* getGainLayer (int i) const noexcept          { return gainLayers.get (i); }

    /** Adds a layer to (or removes it from) the voice-start or gain list; a Custom layer does
        it when "groupStart" or "gainMod" changes. Refused (a failed result) when the list is
        full.
    */
    juce::Result setLayerRole (Layer& layer, int roleFlag, bool shouldHaveRole);

    //==============================================================================
    // Active values

    /** Makes value the active value of a layer (255: the ignore value). Runs on the audio
        thread, or while the audio thread is kept out.
    */
    void setLayerValue (uint8_t layerIndex, uint8_t value, juce::NotificationType notification) noexcept override;

    /** Sets one start value of a (layer, group) pair; an entry whose values are all 0 goes. */
    void setGroupStartValue (double value, int index, uint8_t layerIndex, uint8_t groupValue) noexcept override;

    /** Removes the entry of a (layer, group) pair. */
    void clearGroupStartValues (uint8_t layerIndex, uint8_t groupValue) noexcept;

    /** Empties the group start table. */
    void clearGroupStartTable() noexcept                { numGroupStartEntries = 0; }

    int getNumGroupStartEntries() const noexcept        { return numGroupStartEntries; }
    const GroupStartData& getGroupStartEntry (int i) const noexcept { return groupStartTable[(size_t) i]; }

    /** The value of a sound in a layer: its group, 0 for none, 255 when it ignores the layer. */
    static uint8_t getSoundValue (const Layer& layer, std::uint64_t bitmask) noexcept;

    std::uint64_t getCachedFilter() const noexcept      { return cachedFilter; }
    const Filter& getValueFilter() const noexcept       { return valueFilter; }
    int getNumIgnorableFilters() const noexcept         { return numIgnorableFilters; }
    const IgnorableFilter& getIgnorableFilter (int i) const noexcept { return ignorableFilters[(size_t) i]; }

    //==============================================================================
    // The lookup

    /** Rebuilds the per-note lists of every cached group, empties the group start table,
        clears the active values and tells every layer. Message thread (or the tree's thread).
    */
    void rebuildCachedGroups();

    /** The number of cached groups of the lookup now in force. */
    int getNumCachedGroups() const noexcept;

    //==============================================================================
    // Sound collector (audio thread)

    void collectSounds (const KobuEvent& e, SynthStack<ModulatorSynthSound*>& soundsToBeStarted) KOBU_NONBLOCKING override;
    ModulatorSynth::VoiceStartData getVoiceStartData (const KobuEvent& e, ModulatorSynthSound* sound) KOBU_NONBLOCKING override;
    void eventNotification (const KobuEvent& e) KOBU_NONBLOCKING override    { handleEventForLayers (e); }

    /** Resets every layer on an "AllNotesOff", then passes the event to the event layers. */
    void handleEventForLayers (const KobuEvent& e) KOBU_NONBLOCKING;

    /** The sum of the voice-start layers' offsets for a starting voice (subtracted from its
        start position).
    */
    int getVoiceStartOffset (const KobuEvent& e, const SynthSoundWithBitmask& sound, int sampleRate) KOBU_NONBLOCKING;

    /** The same for a starting voice: its start event and its sound, at the sample rate of
        the sound's first microphone (the sampler's rate while that is not known yet).
    */
    int getVoiceStartOffset (const ModulatorSynthVoice& voice) KOBU_NONBLOCKING override;

    /** Lets every gain layer modulate a voice's control-rate gain (filled with 1.0 by the
        voice); true when any of them changed it.
    */
    bool applyGainModulation (const KobuEvent& e, int voiceIndex, float* gainValues, int startIndex, int numValues,
                              std::uint64_t bitmask, bool isFirstBlock) KOBU_NONBLOCKING;

    /** The crossfade table of a sound: its group in the TableFade layer minus 1, 254 when it
        ignores that layer, -1 without such a layer.
    */
    int getCrossfadeTableIndex (std::uint64_t bitmask) KOBU_NONBLOCKING;

    /** Keeps a note-off from the voices (a release trigger fades them itself). */
    void consumeNoteOff (uint16_t eventId) noexcept     { consumedNoteOff = (int) eventId; }

    /** True (once) for the note-off that consumeNoteOff() named. */
    bool isNoteOffConsumed (const KobuEvent& e) noexcept
    {
        if (! e.isNoteOff() || consumedNoteOff != (int) e.getEventId())
            return false;

        consumedNoteOff = -1;
        return true;
    }

    //==============================================================================
    // Voices (audio thread)

    /** The active voices of the owner, one by one. */
    template <typename Function>
    void forEachActiveVoice (Function&& f) const
    {
        for (int i = 0; i < synth.getNumVoices(); ++i)
            if (auto* v = synth.getVoiceAt (i))
                if (v->isActive())
                    f (*v);
    }

    /** The sound a voice plays, as a bitmask sound (null when it plays none). */
    static SynthSoundWithBitmask* getVoiceSound (const ModulatorSynthVoice& v) noexcept;

    /** Fades a voice to silence over t seconds through its volume fade (at once for 0). */
    static void fadeOutVoice (ModulatorSynthVoice& v, double seconds) noexcept;

    //==============================================================================
    // Set-up

    /** Stores the audio settings; gives the layers their control-rate specs. */
    void prepare (const ProcessSpecs& specs);
    const ProcessSpecs& getProcessSpecs() const noexcept { return processSpecs; }

    /** The control-rate gain buffer the voices fill (at least the block size while a gain
        layer exists).
    */
    float* getGainBuffer() noexcept                     { return gainBuffer.get(); }
    int getGainBufferSize() const noexcept              { return gainBufferSize; }

    ModulatorSynth& getSynth() const noexcept           { return synth; }
    ModulatorSampler* getSampler() const noexcept       { return sampler; }

    /** The source of the cross-fade layers' "GlobalMod" input (held weakly). */
    void setGlobalModulatorSource (GlobalModulatorSource* source);
    GlobalModulatorSource* getGlobalModulatorSource() const noexcept { return globalModSource.get(); }

    void setGroupStartCallback (int layerIndex, VoiceStartCallback* callback);
    VoiceStartCallback* getGroupStartCallback (int layerIndex) const noexcept override;

    //==============================================================================
    // What scripts drive

    juce::Identifier getLayerIdAt (int layerIndex) const override;
    int getNumGroupsAt (int layerIndex) const override;
    juce::ValueTree getLayerTreeAt (int layerIndex) const override;
    juce::Result setLayerProperty (int layerIndex, const juce::Identifier& property, const juce::var& value) override;
    juce::StringArray getLayerTokensAt (int layerIndex) const override;
    bool addNotesOfLayer (int layerIndex, juce::BigInteger& notes) const override;
    void setGainTracking (int layerIndex, uint8_t groupValue, bool shouldTrack) override;
    double getTrackedPeak (int layerIndex, uint8_t groupValue, int eventId) const override;
    void fadeOutGroupVoices (int layerIndex, uint8_t groupValue, double seconds) override;
    void setCustomLayerGroupGain (int layerIndex, int groupValue, float gain) override;
    void registerGroupStartCallback (int layerIndex, VoiceStartCallback* callback) override;

    /** The lock that guards what the audio thread reads. */
    ReadWriteSpinLock& getStateLock() noexcept          { return stateLock; }

    /** Calls the function for every sound of the owner (the sampler's sounds through its
        sound iterator). Not for the audio thread.
    */
    void forEachSound (const std::function<void (SynthSoundWithBitmask&)>& f) const;

    //==============================================================================
    // Sample map listener

    void sampleMapChanged (PoolHelpers::Reference) override     { rebuildFromNotification(); }
    void samplePropertyChanged (ModulatorSamplerSound* sound, const juce::Identifier& id, const juce::var& newValue) override;
    void sampleAmountChanged() override                         { rebuildFromNotification(); }
    void sampleMapCleared() override                            { rebuildFromNotification(); }

    /** Takes the read side of the state lock for the audio thread (again for the thread that
        holds it already, e.g. inside a release trigger's own note-on).
    */
    class ScopedAudioRead
    {
    public:
        explicit ScopedAudioRead (ComplexGroupManager& m) noexcept;
        ~ScopedAudioRead() noexcept;

    private:
        ComplexGroupManager& manager;
        bool counted = false;
        bool marked = false;

        JUCE_DECLARE_NON_COPYABLE (ScopedAudioRead)
    };

private:
    //==============================================================================
    /** One group of the cached layers: a filter and a list of sounds per note. */
    struct CachedGroup
    {
        Filter filter;
        std::array<juce::Array<SynthSoundWithBitmask*>, 128> noteLists;

        /** Fills the note lists with the non-purged sounds of the list, in order. */
        void rebuild (const juce::Array<SynthSoundWithBitmask*>& soundList);
    };

    /** A fixed list of layers of one role. */
    struct LayerList
    {
        std::array<Layer*, maxLayersPerRole> items {};
        int size = 0;

        bool add (Layer* l) noexcept;
        void remove (Layer* l) noexcept;
        bool contains (const Layer* l) const noexcept;
        Layer* get (int i) const noexcept   { return juce::isPositiveAndBelow (i, size) ? items[(size_t) i] : nullptr; }
        void clear() noexcept               { items.fill (nullptr); size = 0; }
    };

    struct Updater : public juce::AsyncUpdater
    {
        explicit Updater (ComplexGroupManager& m) : manager (m) {}
        void handleAsyncUpdate() override   { manager.rebuildFromNotification(); }
        ComplexGroupManager& manager;
    };

    void onLayerTreeChange (juce::ValueTree& child, bool wasAdded);
    void onLayerPropertyChange();
    juce::Result createLayer (const juce::ValueTree& child);
    void deleteAllLayers();

    /** Remembers why a child of the layers tree has no layer (or forgets it when it has one). */
    void noteLayerCreation (const juce::ValueTree& child, const juce::Result& result);

    /** A child of the layers tree whose layer could not be made, and why. */
    struct Refusal
    {
        juce::ValueTree child;
        juce::String message;
    };

    /** Rebuilds the lookup at once, or, while another thread is changing the layers (a map
        that installs its layers on the loading thread), once that has ended.
    */
    void rebuildFromNotification();

    /** Clears the active values (cachedFilter stays). */
    void clearActiveValues() noexcept;

    /** Gives the layers the control-rate specs and sizes the gain buffer. */
    void prepareLayers();

    void collectFromGroup (const CachedGroup& g, int key, int velocity, SynthStack<ModulatorSynthSound*>& stack) const noexcept;
    bool passesActiveValues (std::uint64_t bitmask) const noexcept;

    ModulatorSynth& synth;
    ModulatorSampler* sampler = nullptr;
    ProcessSpecs processSpecs;
    std::array<juce::WeakReference<VoiceStartCallback>, maxNumLayers> groupStartCallbacks;
    Updater updater { *this };

    juce::HeapBlock<float> gainBuffer;
    int gainBufferSize = 0;

    bool updatesDelayed = false;

    LayerList eventLayers, voiceStartLayers, gainLayers;

    juce::ValueTree layersTree { "Layers" };
    valuetree::ChildListener childWatcher;
    valuetree::RecursivePropertyListener propertyWatcher;

    uint8_t tableFadeLayerIndex = 255;

    std::uint64_t cachedFilter = 0;
    Filter valueFilter;
    std::array<IgnorableFilter, maxIgnorableLayers> ignorableFilters {};
    int numIgnorableFilters = 0;

    juce::OwnedArray<Layer> layers;

    /** The lookup in force; replaced as a whole under the write side of the state lock. */
    std::unique_ptr<juce::OwnedArray<CachedGroup>> cachedGroups;

    std::array<GroupStartData, maxGroupStartEntries> groupStartTable {};
    int numGroupStartEntries = 0;

    juce::WeakReference<GlobalModulatorSource> globalModSource;

    ReadWriteSpinLock stateLock;

    /** Keeps the threads that change the layers, lay them out or rebuild the lookup (the
        message thread, the sample-loading thread, a script thread) from doing so at once.
        Never taken by the audio thread; always taken before the state lock.
    */
    juce::CriticalSection buildLock;
    std::atomic<juce::Thread::ThreadID> audioReader { nullptr };

    juce::Result lastResult = juce::Result::ok();
    juce::Array<Refusal> refusals;
    int consumedNoteOff = -1;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ComplexGroupManager)
    JUCE_DECLARE_NON_COPYABLE (ComplexGroupManager)
};

} // namespace kobu
