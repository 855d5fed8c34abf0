#pragma once

#include "core/midi/MidiCommandOffset.h"
#include "core/midi/KobuMidiSequence.h"
#include "core/midi/MidiPlaybackSource.h"
#include "core/midi/MidiProcessor.h"
#include "update/TempoListener.h"
#include "update/LockfreeQueue.h"
#include "update/ReadWriteSpinLock.h"
#include "resources/pools/PoolReference.h"
#include "update/PooledUIUpdater.h"

#include <atomic>

namespace kobu
{

class MidiProcessorChain;

/** "MidiPlayer": a MIDI processor that plays MIDI sequences into the event stream of its
    sound generator, in time with the host tempo, looping a range of the current sequence.

    It keeps a list of sequences (KobuMidiSequence) and plays the selected track of the
    current one. Once per block processWholeBuffer() adds the events that fall into the block;
    while it records, processKobuEvent() collects the events that pass it, and a pooled UI
    timer (the overdub updater) merges what is complete into the track on the message thread
    as one edit (applyEventListEdit(), one undo step of the active undo manager). The
    sequences are stored inside the module state as compressed MIDI files.

    Threads: the block, the tempo-listener calls and, through them, play(), record() and
    stop() run on the audio thread; everything else on the message or the script thread. The
    audio thread reads the sequence list and each sequence under the read side of their spin
    locks, held for the whole block, and never owns a reference: a sequence that leaves the
    list is released on the thread that removed it. The three listener lists are replaced
    whole (copy, then swap under their lock), so that the audio thread never walks a list
    that is being changed.

    The audio thread never waits for the message thread. Recording: what meets a merge or a
    list change on the way waits in the player for the next event or block. Playback: a block
    that meets the sequence list or the current sequence being changed (an edit, a flush of
    the recording, a load) plays nothing for the moment and leaves the place where it was;
    the next block plays both blocks' stretch, the late events at its start, so the player
    keeps time and no note is lost (the note-offs of the notes sounding were scheduled when
    they started). A transport change that meets the sequence list changed resets the
    sequence's place in the next block, and a position that cannot be worked out at once is
    worked out there. Playback listeners that meet their list changed are told in order once
    it is free (at the next change, block or updater tick), on the thread that finds it free.

    @code
    auto* player = new MidiPlayer (mc, "Player");
    KobuMidiSequence::Ptr seq = new KobuMidiSequence();
    seq->loadFromMidiFile (file);
    player->addSequence (seq, true);
    player->play (0);
    @endcode
*/
class MidiPlayer : public MidiProcessor,
                   public TempoListener
{
public:
    enum Attributes
    {
        CurrentPosition = 0,
        CurrentSequence,
        CurrentTrack,
        LoopEnabled,
        LoopStart,
        LoopEnd,
        PlaybackSpeed,
        numAttributes
    };

    enum PlayState
    {
        Stop = 0,
        Play,
        Record
    };

    /** The places of the recording lists; each holds at most maxNumRecorded entries. */
    static constexpr int recordListSize = 256;
    static constexpr int maxNumRecorded = 255;

    //==============================================================================
    /** Told of every transport change, on the thread that made it (which may be the audio
        thread): keep it cheap.
    */
    class PlaybackListener
    {
    public:
        virtual ~PlaybackListener()                                 { masterReference.clear(); }
        virtual void playbackChanged (int timestamp, PlayState newState) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (PlaybackListener)
    };

    /** Told of sequence changes on the message thread (clearing with notification is told on
        the calling thread).
    */
    class SequenceListener
    {
    public:
        virtual ~SequenceListener()                                 { masterReference.clear(); }
        virtual void sequenceLoaded (KobuMidiSequence::Ptr newSequence) = 0;
        virtual void sequencesCleared() = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (SequenceListener)
    };

    /** Sees every event before it is recorded (audio thread). It may change the event, and
        keeps it out of the recording by setting its ignored flag (not for note-offs).
    */
    class EventRecordProcessor
    {
    public:
        virtual ~EventRecordProcessor()                             { masterReference.clear(); }
        virtual void processRecordEvent (KobuEvent& e) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (EventRecordProcessor)
    };

    //==============================================================================
    /** One edit of the selected track of a sequence: the new event list with the list and
        the time signature from before, for undo. Performed by the player's undo manager when
        it has one.
    */
    class EditAction : public juce::UndoableAction
    {
    public:
        EditAction (MidiPlayer& player, const juce::Array<KobuEvent>& newEvents, double sampleRate, double bpm,
                    int sequenceIndex, KobuMidiSequence::TimestampFormat format);

        bool perform() override                                     { return apply (newEvents); }
        bool undo() override                                        { return apply (oldEvents); }

    private:
        friend class MidiPlayer;

        bool apply (const juce::Array<KobuEvent>& events);

        KobuMidiSequence::TimeSignature oldSignature;
        juce::WeakReference<MidiProcessor> player;
        juce::Array<KobuEvent> newEvents, oldEvents;
        double sampleRate, bpm;
        int sequenceIndex;
        KobuMidiSequence::TimestampFormat timestampFormat;

        // The track of the sequence the edit changes (from 0), taken when it is made.
        int trackIndex = -1;
    };

    //==============================================================================
    MidiPlayer (MainController* mc, const juce::String& id);
    ~MidiPlayer() override;

    //==============================================================================
    juce::Identifier getType() const override                   { return "MidiPlayer"; }
    juce::String getName() const override                       { return "MIDI Player"; }
    juce::String getDescription() const override                { return "A player for MIDI sequences."; }

    juce::ValueTree storeAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    float getAttribute (int index) const override;
    void setInternalAttribute (int index, float value) override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void setOwnerSynth (Processor* ownerSynth) override;

    bool isProcessingWholeBuffer() const override               { return true; }
    void processWholeBuffer (KobuEventBuffer& buffer, int numSamples) KOBU_NONBLOCKING override;
    void processKobuEvent (KobuEvent& e) KOBU_NONBLOCKING override;

    //==============================================================================
    void tempoChanged (double newTempo) override;
    void onTransportChange (bool isPlaying, double ppqPosition) override;
    void onResync (double ppqPosition) override;
    void onGridChange (int gridIndex, int timestamp, bool firstGridEventInPlayback) override;

    //==============================================================================
    /** Starts playing at the sample offset of the coming block (from the loop start, or on
        from the place while recording). False without a current sequence.
    */
    bool play (int timestamp);

    /** Stops at the sample offset; a held sustain pedal is released. False without a
        current sequence.
    */
    bool stop (int timestamp);

    /** Starts recording (overdub) at the sample offset: from the loop start when stopped,
        else at the place it plays.
    */
    void record (int timestamp);

    PlayState getPlayState() const noexcept                     { return playState.load(); }

    //==============================================================================
    /** Appends a sequence (the list keeps a reference); select makes it the current one. */
    void addSequence (KobuMidiSequence::Ptr newSequence, bool select);

    /** Loads the MIDI file of a pool reference (from its expansion's pool, else the
        project's) into a new sequence, remembers the reference and makes the sequence the
        current one. False, changing nothing, when the file does not load.
    */
    bool appendSequenceFromPool (const PoolHelpers::Reference& reference);

    /** Releases every sequence (on the calling thread) and forgets the file references. */
    void clearSequences (bool notify);

    /** A sequence by 1-based index (-1: the current one), or null. Not for the audio thread. */
    KobuMidiSequence::Ptr getSequence (int oneBasedIndex) const;
    KobuMidiSequence::Ptr getCurrentSequence() const;
    int getNumSequences() const noexcept;

    double getLoopStart() const noexcept;
    double getLoopEnd() const noexcept;

    /** Works the place out again from the ticks since the start; while another thread
        changes the sequence list or the current sequence, the next block does it.
    */
    void updatePositionInCurrentSequence() noexcept;

    /** Asks the updater to tell the sequence listeners about the current sequence. */
    void sendSequenceUpdateMessage();

    //==============================================================================
    /** Replaces the selected track of a sequence (-1: the current one) through an EditAction.
        The edit keeps to that track: its undo and redo change it whatever track is selected
        by then. A track index (from 0) names the track instead of the selection.
    */
    void applyEventListEdit (const juce::Array<KobuEvent>& events, KobuMidiSequence::TimestampFormat format, int sequenceIndex,
                             int trackIndex = -1);

    /** Makes that undo manager (or none) the active one, which performs the edits. A player
        starts with an undo manager of its own; choosing another one, or none, deletes it and
        its history for good. Message or script thread.
    */
    void setUndoManager (juce::UndoManager* um);

    /** The active undo manager: the player's own at first; null when edits apply directly. */
    juce::UndoManager* getUndoManager() const noexcept          { return undoManager; }

    /** The player's own undo manager, until another one was chosen. */
    juce::UndoManager* getOwnUndoManager() const noexcept       { return ownUndoManager.get(); }

    //==============================================================================
    void addPlaybackListener (PlaybackListener* l);
    void removePlaybackListener (PlaybackListener* l);
    /** Appends the listener unless it is registered already (its place is kept). */
    void registerSequenceListener (SequenceListener* l);

    /** Removes every entry of the listener; null removes the entries of listeners that are gone. */
    void unregisterSequenceListener (SequenceListener* l);
    void addEventRecordProcessor (EventRecordProcessor* p);
    void removeEventRecordProcessor (EventRecordProcessor* p);

    /** The pool references of the sequences that came from files, by sequence index. */
    juce::Array<PoolHelpers::Reference>& getFileReferences() noexcept { return fileReferences; }

    /** Merges what recording collected into the current sequence, on the message thread, as
        one edit: the notes that have ended (a note held across the loop end ends at the tick
        before it) and the other events.
    */
    class OverdubUpdater : public PooledUIUpdater::SimpleTimer
    {
    public:
        explicit OverdubUpdater (MidiPlayer& p);
        void timerCallback() override;

        std::atomic<double> lastTick { -1.0 };
        std::atomic<bool> dirty { false };

        /** Stands for the timer's running state: the audio thread cannot start or stop a timer
            of the message thread without posting, which allocates, so the timer ticks all the
            time and merges only while this is set.
        */
        std::atomic<bool> active { true };

    private:
        MidiPlayer& player;
    };

    OverdubUpdater& getOverdubUpdater() noexcept                { return overdubUpdater; }

    //==============================================================================
    /** The player's playback as the metronome effect follows it, read on the audio thread:
        the play state, the position and the current sequence's time signature and length.
    */
    class PlaybackSource : public MidiPlaybackSource
    {
    public:
        explicit PlaybackSource (MidiPlayer& p) noexcept : player (p) {}

        PlayState getPlayState() const noexcept override;
        double getPlaybackPosition() const noexcept override;
        SequenceInfo getCurrentSequenceInfo() const noexcept override;

        MidiPlayer& getPlayer() const noexcept                  { return player; }

    private:
        /** What the last call found, for a call that meets the sequence list or the sequence
            being changed, read and written whole from any thread without waiting.

            Two copies: a writer fills the one that is not the latest and then makes it the
            latest, so a reader never meets a copy half-written unless a whole other writing
            went by while it read, and then it reads the new latest. One thread writes at a
            time; another that finds it writing leaves its own reading out (the next call
            that finds the list free writes again).
        */
        class LastReading
        {
        public:
            void write (const SequenceInfo& info) noexcept;
            SequenceInfo read() const noexcept;

        private:
            struct Copy
            {
                std::atomic<juce::uint32> version { 0 };    // odd while it is being written
                std::atomic<bool> hasSequence { false };
                std::atomic<double> numerator { 4.0 }, denominator { 4.0 }, lengthInQuarters { 0.0 };
            };

            Copy copies[2];
            std::atomic<int> latest { 0 };
            std::atomic<bool> writing { false };
        };

        MidiPlayer& player;
        mutable LastReading lastReading;
    };

    PlaybackSource& getPlaybackSource() noexcept                { return playbackSource; }

    //==============================================================================
    /** Settings of the script layer. */
    std::atomic<bool> syncToMasterClock { false };
    std::atomic<bool> recordOnNextPlaybackStart { false };
    std::atomic<bool> automationHandlerConsumesControllerEvents { false };

    double getTicksPerSample() const noexcept                   { return ticksPerSample.load(); }
    double getPlaybackPositionInTicks() const noexcept          { return ticksSinceStart.load(); }

    /** The number of recorded notes and other events that wait for the overdub updater. */
    int getNumPendingNotes() const noexcept;
    int getNumOverdubEvents() const noexcept;

    /** What recording collected and has not merged yet: the other events, then each note
        that has its note-off (times in ticks). Message thread.
    */
    juce::Array<KobuEvent> getRecordedEvents() const;

    /** Forgets what recording collected, the notes still held included, and what waits for
        the recording lists (the audio thread drops that itself, without waiting).
    */
    void clearRecordedEvents() noexcept;

    /** Tells the console, once, how many recorded events found the recording lists (or the
        backlog) full since the last report, if any. Message thread; the overdub updater calls
        it on every tick.
    */
    void reportLostRecordedEvents();

private:
    /** Tells the console that the number of recorded events were lost, and why. */
    void reportLostRecordedEvents (int numLost, const juce::String& reason);

    //==============================================================================
    class Updater : private PooledUIUpdater::SimpleTimer
    {
    public:
        explicit Updater (MidiPlayer& p);
        void timerCallback() override;

        /** Sets the sequence to tell the listeners about (null: they are told of a clearing). */
        void setPending (KobuMidiSequence::Ptr seq);

        /** Forgets a pending message (and releases its sequence). */
        void cancel();

    private:
        MidiPlayer& player;
        juce::SpinLock pendingLock;
        KobuMidiSequence::Ptr pendingSequence;
        std::atomic<bool> dirty { false };
    };

    struct PendingNote
    {
        KobuEvent noteOn, noteOff;
    };

    struct PlaybackChange
    {
        int timestamp = 0;
        PlayState state = Stop;
    };

    //==============================================================================
    double getHostBpm() const noexcept;
    double getSamplesPerQuarter() const noexcept;
    double getSpeedRatio() const noexcept;

    /** The current sequence for the holder of the list's read lock, or null. */
    KobuMidiSequence* getCurrentSequenceWhileLocked() const noexcept;

    /** Tells the playback listeners. Never called while the sequence list's lock is held: a
        listener may add or clear sequences, which waits for every reader of the list.
    */
    void sendPlaybackChange (int timestamp, PlayState newState) noexcept;

    /** Tells the playback listeners the changes that wait, in order, unless another thread
        (or an outer call on this one) is telling them or their list is being changed.
    */
    void tellPendingPlaybackChanges() noexcept;
    void sendOtherChange() noexcept;

    /** Works the place out for a caller that holds the read sides of the sequence list's lock
        and of the sequence's own lock.
    */
    void updatePositionWhileLocked (KobuMidiSequence& seq) noexcept;

    /** Stops playing (false without a current sequence). The sequence's place is reset at once
        when the caller holds the list and passes the sequence, else by the next block. The
        caller tells the playback listeners once it has let the list's lock go.
    */
    bool stopPlayback (bool hasSequence, KobuMidiSequence* seq, int timestamp) noexcept;

    /** A block that met the sequence list or the current sequence being changed: its stretch
        is played by the next block.
    */
    void postponeBlock (int numSamples) noexcept;
    void setLoopPoint (bool isStart, float value) noexcept;
    void findOwnerChain();

    void recordEvent (const KobuEvent& e) noexcept;

    /** The current sequence's length in quarters for a recorded event's time, -1 without a
        current sequence. It never waits: while another thread changes the sequence list or
        the sequence, the length that the last block (or event) read stands in.
    */
    double getLengthForRecording() noexcept;

    /** Moves the events that wait in the record backlog into the recording lists, when the
        write side of their lock is free at once; before them, the notes held across a loop
        end that met the lists locked are marked for ending. The recording (audio) thread only.
    */
    void flushRecordBacklog() noexcept;

    /** Gives the events of the backlog that have not met the record processors to them, when
        no other thread changes the processor list; those they ignore leave the backlog.
    */
    void processRecordBacklog() noexcept;

    /** The loop-end step of a recording block: the notes held across the loop end end at the
        tick. Without waiting: while the message thread holds the lists, the tick waits for
        the next flush of the backlog, which marks them before it adds anything.
    */
    void endNotesHeldAcrossLoopEnd (double loopEndTick) noexcept;
    void endNotesHeldAcrossLoopEndWhileLocked (double loopEndTick, bool backlogHoldsNoteOn) noexcept;
    void dropRecordBacklogIfCleared() noexcept;
    void addRecordedEventWhileLocked (const KobuEvent& r) noexcept;
    void mergeRecordedEvents();

    template <typename ListType, typename ElementType>
    void changeList (ListType& list, ReadWriteSpinLock& listLock, ElementType* element, bool add);

    //==============================================================================
    mutable ReadWriteSpinLock sequenceListLock;
    juce::CriticalSection sequenceWriterLock;
    juce::ReferenceCountedArray<KobuMidiSequence> sequences;
    std::atomic<int> currentSequenceIndex { -1 };
    std::atomic<int> currentTrackIndex { 0 };

    std::atomic<PlayState> playState { Stop };
    std::atomic<double> currentPosition { -1.0 };
    std::atomic<double> ticksSinceStart { 0.0 };
    MidiCommandOffset commandOffset;
    std::atomic<double> ticksPerSample { 0.04 };
    std::atomic<double> playbackSpeed { 1.0 };
    std::atomic<bool> loopEnabled { true };

    std::unique_ptr<juce::UndoManager> ownUndoManager { std::make_unique<juce::UndoManager>() };
    juce::UndoManager* undoManager = ownUndoManager.get();
    juce::Array<PoolHelpers::Reference> fileReferences;

    // The last value of controller 64 played, by channel & 15, and the channels whose pedal
    // stop() released, for the next block to send.
    std::atomic<uint8_t> sustainPedalState[16] {};
    std::atomic<bool> anySustainPedalDown { false };
    std::atomic<juce::uint32> pedalReleaseMask { 0 };

    juce::CriticalSection listenerWriterLock;
    ReadWriteSpinLock playbackListenerLock, recordProcessorLock, listenerLock;
    juce::Array<juce::WeakReference<PlaybackListener>> playbackListeners;
    juce::Array<juce::WeakReference<SequenceListener>> sequenceListeners;
    juce::Array<juce::WeakReference<EventRecordProcessor>> recordEventProcessors;

    // The transport changes that wait for the playback listeners, and whether a thread is
    // telling them now.
    LockfreeQueue<PlaybackChange> pendingPlaybackChanges { 256 };
    std::atomic<bool> tellingPlaybackListeners { false };

    // A reset of the sequence's place, and a new position, that the next block makes because
    // the sequence list or the sequence was being changed when they were asked for.
    std::atomic<bool> playbackResetPending { false }, positionUpdatePending { false };

    // The samples of the blocks, since the last one played, that met the sequence list or the
    // sequence being changed: the next block plays their stretch too, up to the bound (about
    // 85 ms at 48 kHz) beyond which the oldest is skipped.
    // A play, record or stop asks the next block to drop them (only the audio thread changes
    // the count).
    static constexpr int maxPostponedSamples = 4096;
    std::atomic<int> numPostponedSamples { 0 };
    std::atomic<bool> postponedSamplesDropPending { false };

    // The ticks moved on by a stretch let go unplayed: without the loop, the next block stops
    // where they lead past the loop end, rather than finding the place again inside the loop.
    std::atomic<bool> postponedStretchSkipped { false };

    // The sequence the last block played and its count of track changes: a block that finds
    // the count moved (an edit, a merge of the recording, a load) finds its place in the new
    // track. The audio thread only.
    const KobuMidiSequence* lastPlayedSequence = nullptr;
    juce::uint32 lastPlayedTrackChanges = 0;

    /** Counts the calls of one kind that other threads make: how many are under way and how
        many have begun, so that the audio thread can tell whether one came between its
        reading and a later check (a call counts itself in before it stores anything).
    */
    struct CallCounter
    {
        struct Reading
        {
            juce::uint32 numBegun;
            bool anyUnderWay;
        };

        /** Counts a call in for its lifetime (or does nothing, without a counter). */
        struct Scope
        {
            explicit Scope (CallCounter* c) noexcept : counter (c)
            {
                if (counter != nullptr)
                {
                    counter->numUnderWay.fetch_add (1);
                    counter->numBegun.fetch_add (1);
                }
            }

            ~Scope()
            {
                if (counter != nullptr)
                    counter->numUnderWay.fetch_sub (1);
            }

            CallCounter* counter;
            JUCE_DECLARE_NON_COPYABLE (Scope)
        };

        Reading read() const noexcept
        {
            const auto begun = numBegun.load();
            return { begun, numUnderWay.load() != 0 };
        }

        /** True when a call was under way at the reading, is now, or began since. */
        bool cameSince (const Reading& r) const noexcept
        {
            return r.anyUnderWay || numUnderWay.load() != 0 || numBegun.load() != r.numBegun;
        }

        std::atomic<int> numUnderWay { 0 };
        std::atomic<juce::uint32> numBegun { 0 };
    };

    // The play, record and stop calls: a block of the stopped player takes its place back only
    // when none came between its reading of the state and its store (they set the place
    // before the state).
    CallCounter transportCommands;

    // Those of them that set the place (a restart, a start from the stop, a stop): a block
    // moves the place on only when none came while it ran, since one may set the very values
    // the block started from.
    CallCounter placeChanges;

    mutable ReadWriteSpinLock overdubLock;
    PendingNote pendingNotes[recordListSize];
    int numPendingNotes = 0;
    KobuEvent overdubEvents[recordListSize];
    int numOverdubEvents = 0;

    // Recorded events that met the lists locked by the message thread (a merge, a copy), or
    // the record processors' list being changed: they wait here, in their order, for the next
    // try. The first numProcessedInRecordBacklog of them have met the record processors, the
    // others still wait for them. Only the recording thread touches them.
    KobuEvent recordBacklog[recordListSize];
    int numInRecordBacklog = 0, numProcessedInRecordBacklog = 0;
    std::atomic<bool> recordBacklogCleared { false };

    // The tick at which the notes held across a loop end end, while it waits for the lists
    // that the message thread held at the loop end (-1: none waits).
    std::atomic<double> heldNotesLoopEndTick { -1.0 };

    // Whether a note-on waited in the backlog at that loop end (it is held across it too), and
    // whether anything did (the tick waits until all of it has met the record processors).
    bool loopEndMetBackloggedNoteOn = false;
    bool loopEndMetBacklog = false;

    // The current sequence's length in quarters as the last block or recorded event read it
    // (-1: no current sequence), for an event recorded while the sequence list is changed.
    std::atomic<double> lengthInQuartersForRecording { -1.0 };

    // Recorded events that found a list or the backlog full, for the next report.
    std::atomic<int> numRecordedEventsLost { 0 };

    MidiProcessorChain* ownerChain = nullptr;

    Updater updater;
    OverdubUpdater overdubUpdater;
    PlaybackSource playbackSource { *this };

    // Lets a test hold the locks that the message thread takes (a merge, a list change).
    friend struct MidiPlayerTestAccess;

    JUCE_DECLARE_NON_COPYABLE (MidiPlayer)
};

} // namespace kobu
