#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "core/effects/EffectProcessor.h"
#include "core/effects/RoutableProcessor.h"
#include "update/events/KobuEventBuffer.h"
#include "core/modulation/ModulationBuffers.h"
#include "core/modules/Processor.h"
#include "core/synth/ModulatorSynthSound.h"
#include "core/synth/ModulatorSynthVoice.h"
#include "core/synth/SynthStack.h"
#include "update/RealtimeContext.h"

#include <array>
#include <atomic>
#include <memory>

namespace kobu
{

class EffectProcessorChain;
class MidiProcessorChain;

/** The base class of every sound generator of the module tree: the root synth chain, the
    sampler and the oscillators.

    A sound generator is a module with four internal chains, which are its first four
    children:

    | index | chain                           | id                |
    |-------|---------------------------------|-------------------|
    | 0     | the MIDI processor chain        | "Midi Processor"  |
    | 1     | the gain modulation chain       | "GainModulation"  |
    | 2     | the pitch modulation chain      | "PitchModulation" |
    | 3     | the effect chain                | "FX"              |

    It plays its sounds with a fixed set of voices (JUCE's synthesiser underneath), renders
    them span by span between the block's events into an internal buffer, runs its effects and
    adds the buffer, scaled by "Gain" and "Balance", into its parent's buffer through its
    routing matrix. Its four attributes are "Gain", "Balance", "VoiceLimit" and
    "KillFadeTime".

    A subclass adds its voices and sounds in its constructor, declares any further modulation
    chains, and then calls finaliseModChains(), which creates the chains.

    @code
    SineSynth synth (mc, "Sine", 64);
    synth.prepareToPlay (48000.0, 512);
    synth.renderWithModulators (output, events);   // adds into output
    @endcode

    Threads: the block render and everything it calls run on the audio thread and never
    allocate or wait. Attributes may be set from any thread; preparation, resets and the
    destructor take the main controller's AudioLock while the generator is attached to the live
    module tree. The voice array only changes under the AudioLock (a subclass that rebuilds its
    voices calls deleteAllVoices() and adds new ones while the audio thread is kept out), so the
    audio thread reads voice pointers without taking the synthesiser's lock; that lock is only
    ever taken by a thread that keeps the audio thread out, so it never waits.
*/
class ModulatorSynth : public juce::Synthesiser,
                       public Processor,
                       public RoutableProcessor,
                       public ModulatedSoundGenerator,
                       public dummy::DummyProfiledProcessor
{
public:
    /** The attributes of every sound generator. */
    enum Parameters
    {
        Gain = 0,
        Balance,
        VoiceLimit,
        KillFadeTime,
        numModulatorSynthParameters
    };

    /** The internal chains, by child index. */
    enum InternalChains
    {
        MidiProcessor = 0,
        GainModulation,
        PitchModulation,
        EffectChain,
        numInternalChains
    };

    /** The editor states that sound generators add after the four of every module. */
    enum EditorStates
    {
        OverviewFolded = Processor::numEditorStates,
        MidiProcessorShown,
        GainModulationShown,
        PitchModulationShown,
        EffectChainShown,
        numModulatorSynthEditorStates
    };

    /** The capacity of the voice and event stacks (one slot stays spare). */
    static constexpr int stackCapacity = 256;

    /** The most voices that play at once, whatever the voice limit: the list of active voices
        holds no more (a voice started past it would sound in no render and never end).
    */
    static constexpr int maxNumPlayingVoices = stackCapacity - 1;

    /** The clock grid exponent that switches the transport grid off. */
    static constexpr int clockGridOff = 4095;

    //==============================================================================
    /** What a sound collector asks for when it starts a voice: possibly later, at an offset,
        with a fade-in, or with a gain of its own. A record without an event type or without a
        sound is void.
    */
    struct VoiceStartData
    {
        KobuEvent event;
        ModulatorSynthSound* sound = nullptr;
        double delaySamples = 0.0;
        double startOffset = 0.0;
        double fadeInSeconds = 0.0;
        double stopPosition = 0.0;
        double targetGain = 1.0;

        bool isVoid() const noexcept        { return event.isEmpty() || sound == nullptr; }
    };

    /** A strategy that chooses the sounds of a note (the sampler's) and may ask for delayed
        or faded voice starts.
    */
    class SoundCollectorBase
    {
    public:
        virtual ~SoundCollectorBase() = default;

        /** The start record of an event and a sound; the base gives a void record. */
        virtual VoiceStartData getVoiceStartData (const KobuEvent& e, ModulatorSynthSound* sound)
        {
            juce::ignoreUnused (e, sound);
            return {};
        }

        /** Told about every handled event. */
        virtual void eventNotification (const KobuEvent& e)             { juce::ignoreUnused (e); }

        /** A query of the collector; 0 in the base. */
        virtual int getNumCollectedSounds() const                       { return 0; }

        /** The samples by which a voice that starts now starts later in its sample (it
            subtracts them from its start position); 0 in the base. Audio thread.
        */
        virtual int getVoiceStartOffset (const ModulatorSynthVoice& voice)  { juce::ignoreUnused (voice); return 0; }

        /** Puts the sounds of the event onto the stack. */
        virtual void collectSounds (const KobuEvent& e, SynthStack<ModulatorSynthSound*>& soundsToBeStarted) = 0;
    };

    /** The help text of a sound generator: its parameters and its internal chains. */
    struct Documentation : public ProcessorDocumentation
    {
        Documentation();
    };

    //==============================================================================
    ModulatorSynth (MainController* mc, const juce::String& id, int numVoices);
    ~ModulatorSynth() override;

    /** Creates the declared modulation chains and wires them. Every subclass constructor
        calls it once, after its own declarations.
    */
    void finaliseModChains();

    //==============================================================================
    // Module

    ProcessorDocumentation* createDocumentation() const override;

    juce::ValueTree storeAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    float getAttribute (int index) const override;
    void setInternalAttribute (int index, float newValue) override;
    float getDefaultValue (int index) const override;

    Processor* getChildProcessor (int index) override;
    const Processor* getChildProcessor (int index) const override;
    int getNumChildProcessors() const override                  { return numInternalChains; }
    int getNumInternalChains() const override                   { return numInternalChains; }

    juce::Colour getColour() const override                     { return juce::Colour (0xFF414141); }

    /** The bypass: bypassing lets the master effects' tails ring out; un-bypassing returns them
        to their own bypass states. Then the soft bypass follows.
    */
    void setBypassed (bool shouldBeBypassed, dispatch::DispatchType type = dispatch::dispatchAsync) override;

    /** Prepares the buffers, the voices, the internal chains and the effects. */
    void prepareToPlay (double newSampleRate, int samplesPerBlock) override;

    /** Resets a voice in the chains that hold envelopes, then in the effects. */
    void resetVoice (bool resetAll, int voiceIndex) override;

    using Processor::getSampleRate;

    //==============================================================================
    // Routing

    void numSourceChannelsChanged() override;
    void numDestinationChannelsChanged() override;

    //==============================================================================
    // Modulation interface

    int getNumActiveVoices() const override;
    int getNumModulatedVoices() const override                  { return getNumVoices(); }
    bool isFirstVoiceRenderedInBlock (int voiceIndex) const override;

    //==============================================================================
    // Rendering (audio thread)

    /** Renders one block and adds it into the output; the sample count is the output's. */
    virtual void renderWithModulators (juce::AudioBuffer<float>& outputAudio, KobuEventBuffer& inputEvents) KOBU_NONBLOCKING;

    /** Before the voices of a span: the monophonic modulation and the voice effects' span
        preparation.
    */
    virtual void preVoiceRendering (int startSample, int numSamples);

    /** Renders the active voices for a span. */
    void renderActiveVoices (int startSample, int numSamples);

    /** Whether the voices that no event of a block concerns render their whole run at once
        (the default, where the generator allows it) instead of once per span between the
        block's events. The two differ only by rounding: the same modulation at the same
        positions, summed in another order.
    */
    void setRendersVoicesAcrossEvents (bool shouldRender) noexcept  { voicesAcrossEvents.store (shouldRender); }
    bool rendersVoicesAcrossEvents() const noexcept                 { return voicesAcrossEvents.load(); }

    /** Whether this block may leave voices unrendered across its events: nothing that runs
        span by span after the voices (the monophonic gain, the effects) or before them (the
        monophonic modulation) needs them. A subclass adds what its voices read of its own
        state at render time.
    */
    virtual bool canRenderVoicesAcrossEvents() const;

    /** After the voices of a span: the monophonic gain modulation and the effects' span. */
    void postVoiceRendering (int startSample, int numSamples);

    /** The two displayed output levels of the block. */
    virtual void updatePeakValues (int numSamples);

    /** Fills the generator's event buffer for the block: the incoming events, timers,
        transport events, the MIDI processors' work, future events and delayed voice starts.
    */
    void preprocessEventBuffer (const KobuEventBuffer& inputEvents, int numSamples);

    /** The per-event dispatch. */
    void handleKobuEvent (const KobuEvent& e);

    /** Runs first for each handled event: timers, modulation chains and effects see it. */
    virtual void preKobuEventCallback (const KobuEvent& e);

    //==============================================================================
    // Voices (audio thread)

    /** Starts the sounds of a note-on, stealing voices where the limit asks for it. */
    void noteOn (const KobuEvent& e);

    /** JUCE's note-on, made into a note event. */
    void noteOn (int midiChannel, int midiNoteNumber, float velocity) override;

    /** JUCE's choice of a voice to steal, except that a voice already flagged for the kill
        fade goes first.
    */
    juce::SynthesiserVoice* findVoiceToSteal (juce::SynthesiserSound* soundToPlay, int midiChannel, int midiNoteNumber) const override;

    /** Releases the voices of the note-off's event id (unless a pedal holds them) and drops
        the event's pending voice starts.
    */
    virtual void noteOff (const KobuEvent& e);
    using juce::Synthesiser::noteOff;

    /** JUCE's handling of all-notes-off and the pedals, without JUCE's lock: the engine's
        audio lock already guards the voices, and the audio thread never waits for a lock.
        The sustain pedals are kept per channel here (JUCE's own record stays unused).
    */
    void allNotesOff (int midiChannel, bool allowTailOff) override;
    void handleSustainPedal (int midiChannel, bool isDown) override;
    void handleSostenutoPedal (int midiChannel, bool isDown) override;

    /** Fills the sounds to be started and returns their number. */
    virtual int collectSoundsToBeStarted (const KobuEvent& e);

    /** True when the sound accepts the channel, the note and the velocity (0 to 1). */
    virtual bool soundCanBePlayed (ModulatorSynthSound* sound, int midiChannel, int midiNoteNumber, float velocity);

    /** Steals voices so that the sounds to start find free ones; true when it stole any. */
    virtual bool handleVoiceLimit (int numSoundsToStart);

    /** Resets (or, with flagOnly, flags for the kill fade) the voice that stealing picks and
        the voices that share its event; returns their number.
    */
    int killLastVoice (bool flagOnly);

    /** Flags a voice whose note starts again for the kill fade (when that option is on). */
    virtual void killRetriggeredVoice (ModulatorSynthVoice* voice);

    /** The first voice that is not active; voices that play the event's note are retriggered
        on the way.
    */
    ModulatorSynthVoice* findFreeVoice (const KobuEvent& e);
    using juce::Synthesiser::findFreeVoice;

    /** Starts a voice in the modulation chains and the effects. */
    virtual void prepareVoiceStart (int voiceIndex, const KobuEvent& e);

    /** Puts the voice on the active voices and starts its note. */
    virtual void startVoice (ModulatorSynthVoice* voice, ModulatorSynthSound* sound, const KobuEvent& e);

    /** The per-voice modulation of a span; called just before the voice renders. */
    virtual void calculateVoiceModulation (ModulatorSynthVoice* voice, int startSample, int numSamples);

    /** The generator's half of a note end (called by the voice). */
    void stopVoiceModulation (int voiceIndex);

    /** Adds the events of a timer that fall into this block. */
    void addTimerEvents (int timerIndex, int numSamples);

    /** Ends every voice at once (under the AudioLock while attached). */
    virtual void resetAllVoices();

    /** Flags every active voice for the kill fade and lets the master effects ring out. */
    virtual void killAllVoices();

    /** Flags every active voice for the kill fade; the master effects go on as they are (an
        offline render kills its voices so, as no time passes while the work runs).
    */
    virtual void killVoices();

    /** True while a voice plays or the master effects' tails ring; false when soft-bypassed. */
    virtual bool areVoicesActive() const;

    /** True while a voice plays, whatever the master effects do; false when soft-bypassed. */
    virtual bool areVoicesSounding() const;

    /** Clears the internal buffer unless it is clear already (a group clears its children's
        too).
    */
    virtual void clearInternalBuffer() noexcept;

    /** Puts an ended voice on the voices pending removal (called by the voice). */
    void addToPendingRemoval (ModulatorSynthVoice* voice) noexcept;

    /** Removes the voices pending removal from the active voices. A container that renders
        this generator's voices itself (a synth group) calls it after each span, as the
        generator's own render would.
    */
    void removePendingVoices() noexcept;

    /** True when one more voice fits on the list of active voices; the ended voices leave
        the list first when it is full (as the next span would take them off).
    */
    bool hasRoomForAnotherVoice() noexcept;

    /** The sounds that the last collectSoundsToBeStarted() chose. */
    const SynthStack<ModulatorSynthSound*>& getSoundsToBeStarted() const noexcept { return soundsToBeStarted; }

    /** The voices that may still start before the effective limit is reached. */
    int getNumFreeVoices() const noexcept;

    //==============================================================================
    // Settings

    /** Sets "VoiceLimit" (2 to 256) and the effective limit (scaled by the voice amount
        multiplier above 8 voices, at least 8).
    */
    virtual void setVoiceLimit (int newLimit);
    int getVoiceLimit() const noexcept                          { return voiceLimit.load(); }
    int getEffectiveVoiceLimit() const noexcept                 { return effectiveVoiceLimit.load(); }

    /** The limit that voice stealing keeps to: the effective limit, at most maxNumPlayingVoices. */
    int getPlayableVoiceLimit() const noexcept                  { return juce::jmin (effectiveVoiceLimit.load(), maxNumPlayingVoices); }

    /** Takes effect through the kill-state handler, once no voice of this generator plays. */
    void setSoftBypass (bool shouldBeSoftBypassed);
    bool isSoftBypassed() const noexcept                        { return softBypassed.load(); }

    /** Adds a "DefaultEnvelope" to the gain chain when it holds no envelope.

        The rule of the default envelope: a new generator gets one when it joins the tree (the
        root chain's and the synth group's handlers call this before they attach it, and the
        script builder for every generator it makes); a restored one holds what its state holds,
        also no envelope at all, so restoring never calls this. Containers give it an empty body.
    */
    virtual void addDefaultEnvelope();

    /** Whether voices start only while the gain chain holds an envelope. */
    virtual bool requiresEnvelope() const                       { return true; }

    void setKillRetriggeredNote (bool shouldKill) noexcept      { killRetriggeredNotes = shouldKill; }
    bool isKillingRetriggeredNotes() const noexcept             { return killRetriggeredNotes; }

    /** Sets the interval of an event timer in seconds (0 stops it). A running timer's first
        tick comes startDelaySeconds plus one interval from now.
    */
    void setTimerInterval (int timerIndex, double seconds, double startDelaySeconds = 0.0);
    double getTimerInterval (int timerIndex) const noexcept;

    /** Clears the time of a timer's next tick and keeps its interval: it ticks no more until
        it is set again.
    */
    void clearNextTimerTick (int timerIndex) noexcept;

    /** The time of a timer's next tick in the main controller's uptime (0: none). */
    double getNextTimerTick (int timerIndex) const noexcept;

    /** The MIDI processor that took a timer slot last (only compared, never used), or null. */
    void setTimerSlotHolder (int timerIndex, const void* holder) noexcept;
    const void* getTimerSlotHolder (int timerIndex) const noexcept;

    /** The transport grid: 2^exponent steps per quarter note; clockGridOff switches it off. */
    void setClockGridExponent (int exponent) noexcept           { clockGridExponent.store (exponent); }
    int getClockGridExponent() const noexcept                   { return clockGridExponent.load(); }

    void setSoundCollector (SoundCollectorBase* newCollector)   { soundCollector.reset (newCollector); }
    SoundCollectorBase* getSoundCollector() const noexcept      { return soundCollector.get(); }

    juce::uint32 getIconColour() const noexcept                 { return iconColour; }
    void setIconColour (juce::uint32 newColour) noexcept        { iconColour = newColour; }

    //==============================================================================
    // Access

    MidiProcessorChain* getMidiProcessorChain() const noexcept  { return midiProcessorChain.get(); }
    ModulatorChain* getGainChain() const noexcept               { return gainChain; }
    ModulatorChain* getPitchChain() const noexcept              { return pitchChain; }
    EffectProcessorChain* getEffectChain() const noexcept       { return effectChain.get(); }

    /** The value records of the modulation chains (gain first, then pitch, then a subclass's). */
    ModulatorChainList& getModulationChains() noexcept          { return modChains; }

    ModulatorChain::ModulationBuffers* getGainRecord() const noexcept   { return modChains.size() > 0 ? &modChains[0] : nullptr; }
    ModulatorChain::ModulationBuffers* getPitchRecord() const noexcept  { return modChains.size() > 1 ? &modChains[1] : nullptr; }

    /** The pitch factors per sample of the voice being rendered (indexed from the span's start
        sample), or null when pitch is not modulated per sample in this span. Inline: every
        voice's span asks for them.
    */
    const float* getPitchValuesForVoice() const noexcept
    {
        auto* record = getPitchRecord();

        if (record == nullptr)
            return nullptr;

        return pitchScratchUsed ? record->getScratchValues() : record->getValues();
    }

    /** The pitch factors per sample of the voice being rendered, writable, so that a container
        can apply its own pitch modulation to them (indexed from the span's start sample). When
        pitch is not modulated per sample in the span, the scratch values are set to 1 for the
        span and the voice reads them from now on. Null without a pitch record.
    */
    float* getWritablePitchValuesForVoice (int startSample, int numSamples) noexcept;

    /** The gain modulation of the voice being rendered: per-sample values from the span's
        start sample, or null when the constant applies.
    */
    const float* getGainValuesForVoice() const noexcept;
    float getConstantGainModValue() const noexcept;

    ModulatorSynthVoice* getVoiceAt (int index) const noexcept;
    ModulatorSynthVoice* getLastStartedVoice() const noexcept   { return lastStartedVoice; }

    juce::AudioBuffer<float>& getInternalBuffer() noexcept      { return internalBuffer; }
    KobuEventBuffer& getEventBuffer() noexcept                  { return eventBuffer; }

    float getGain() const noexcept                              { return gain.load (std::memory_order_relaxed); }
    float getBalance (bool rightChannel) const noexcept         { return rightChannel ? rightBalanceGain.load() : leftBalanceGain.load(); }
    float getKillFadeTime() const noexcept                      { return killFadeTime.load(); }

    /** The per-sample factor of the kill fade for the current sample rate. */
    float getKillFadeFactor() const noexcept;

    float getMidiActivity() const noexcept                      { return midiActivity; }

    /** The set of internal chains that the generator does not run (bit 3: the effect chain's
        per-span processing).
    */
    juce::BigInteger& getDisabledChains() noexcept              { return disabledChains; }

    /** The group that holds this generator, if any. */
    Processor* getGroup() const noexcept                        { return owningGroup; }

    /** Joins or leaves a group. Inside a group the generator starts its voices without an
        envelope of its own (the group's voice ends them); outside one it needs an envelope
        again when requiresEnvelope() says so.
    */
    void setGroup (Processor* group) noexcept
    {
        owningGroup = group;
        envelopeRequired = group == nullptr && requiresEnvelope();
    }

    /** The texts of gain and pitch modulation values ("-6.0 dB", "12.00 st"). */
    static juce::String getGainValueText (float value);
    static juce::String getPitchValueText (float value);

protected:
    /** Adds a voice made for this generator. */
    void addModulatorSynthVoice (ModulatorSynthVoice* voice);

    /** Adds the sound. */
    void addModulatorSynthSound (ModulatorSynthSound* sound);

    /** Empties the voice lists, forgets the last started voice and deletes every voice, under
        the AudioLock. Only for a subclass that rebuilds its voices while none renders.
    */
    void deleteAllVoices();

    /** The modulation chains: subclasses declare theirs before finaliseModChains(). */
    ModulatorChainList modChains;

    std::unique_ptr<SoundCollectorBase> soundCollector;

    KobuEventBuffer eventBuffer;
    juce::AudioBuffer<float> internalBuffer { 2, 0 };
    juce::AudioBuffer<float> workBuffers[2] { { 1, 0 }, { 1, 0 } };

    ModulatorChain* gainChain = nullptr;
    ModulatorChain* pitchChain = nullptr;

    std::unique_ptr<MidiProcessorChain> midiProcessorChain;
    std::unique_ptr<EffectProcessorChain> effectChain;

    juce::BigInteger disabledChains;

    SynthStack<ModulatorSynthVoice*> activeVoices;
    SynthStack<ModulatorSynthSound*> soundsToBeStarted;
    SynthStack<ModulatorSynthVoice*> pendingRemoveVoices;

    /** The end of every block once the voices are rendered: the master effects, the mix into
        the output and the level meters.
    */
    void finishRenderBlock (juce::AudioBuffer<float>& outputAudio, int numSamples);

    /** Applies the gain and balance through the routing matrix (adds into the output). */
    void mixIntoOutput (juce::AudioBuffer<float>& internalView, juce::AudioBuffer<float>& outputAudio, int numSamples) noexcept;

    /** A view of the first samples of the internal buffer (no copy). */
    juce::AudioBuffer<float> getInternalView (int numSamples) noexcept;

    /** Takes the main controller's AudioLock while the generator is attached to the live tree
        (and nothing while it is not). It does not take the IteratorLock. On the audio thread,
        which holds the AudioLock for the whole block, it re-enters without waiting.
    */
    struct ScopedAudioLock
    {
        explicit ScopedAudioLock (Processor& p);

        LockHelpers::ScopedLock lock;
    };

private:
    void renderVoicesBeforeEvent (const KobuEvent& e, int position);
    void renderVoiceUpTo (ModulatorSynthVoice* voice, int position, bool& first);

    /** Called as the voice at index i of the active voices renders: starts loading what the
        voices after it read, in steps that never wait for a line (the base's members of the
        fourth, the members of the third, the buffers the second reads from, and the first
        samples and envelope states of the next one).
    */
    void prefetchVoicesAfter (int i) const noexcept;

    /** Called as the voice at index i of the active voices is checked before a block (whether
        it may render across the events): starts loading the members of the voices after it,
        in two steps that never wait for a line.
    */
    void prefetchVoicesToCheckAfter (int i) const noexcept;

    /** In a block whose voices render across events, renders a voice that an event is about
        to change (kill, reset, release) up to the event first.
    */
    void renderVoiceBeforeChange (ModulatorSynthVoice* voice);

    void handleVolumeFade (const KobuEvent& e);
    void handlePitchFade (const KobuEvent& e);
    void startPendingVoices (const KobuEvent& e);
    void applyVoiceStartData (ModulatorSynthVoice* voice, const VoiceStartData& data);
    void setUpVoice (ModulatorSynthVoice* voice, const KobuEvent& e);
    void addTransportEvents (int numSamples);
    void removePendingVoiceStarts (uint16_t eventId) noexcept;
    void expandMonophonicGain (float* values, int startSample, int numSamples) noexcept;
    void writeKillFadeFactor();

    ModulatorSynthVoice* lastStartedVoice = nullptr;
    bool chainsFinalised = false;
    bool envelopeRequired = true;
    juce::uint32 iconColour = 0;
    std::atomic<int> clockGridExponent { clockGridOff };
    int lastGridIndex = 0;

    std::atomic<int> voiceLimit { -1 };
    std::atomic<int> effectiveVoiceLimit { -1 };

    bool pitchScratchUsed = false;

    /** What a block whose voices render across events keeps of each voice, by voice index,
        so that an event finds the voices it concerns without reading every voice.
    */
    struct DeferredVoice
    {
        int note = -1;
        uint16_t eventId = 0;
        bool tracked = false;   // active at the block's start or started in it
        bool steady = false;    // may wait for the block's end (canRenderAcrossEvents())
    };

    std::array<DeferredVoice, stackCapacity> deferredVoices {};

    std::atomic<bool> voicesAcrossEvents { true };
    bool deferringVoices = false;
    bool anySteadyVoice = false;
    int deferredPosition = 0;
    bool killRetriggeredNotes = true;

    // One bit per MIDI channel (1 to 16) whose sustain pedal is down; audio thread only.
    juce::uint32 sustainedChannels = 0;
    int currentVoiceIndex = -1;
    float lastMonophonicGainValue = 1.0f;

    std::atomic<double> timerIntervals[4] {};
    std::atomic<double> nextTimerTimes[4] {};
    std::atomic<const void*> timerSlotHolders[4] {};
    std::atomic<bool> timersActive { false };

    Processor* owningGroup = nullptr;
    float midiActivity = 0.0f;
    bool transportPlaying = false;

    std::atomic<float> gain { 0.25f };
    std::atomic<float> balance { 0.0f };
    std::atomic<float> leftBalanceGain { 1.0f };
    std::atomic<float> rightBalanceGain { 1.0f };
    std::atomic<float> killFadeTime { 20.0f };
    std::atomic<bool> softBypassed { false };

    SynthStack<VoiceStartData> pendingVoiceStarts;
    SynthStack<uint16_t> dueEventIds;

    JUCE_DECLARE_NON_COPYABLE (ModulatorSynth)
};

} // namespace kobu
