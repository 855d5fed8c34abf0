#pragma once

#include "core/midi/MidiPlayer.h"
#include "scripting/api/ConstScriptingObject.h"
#include "scripting/api/WeakCallbackHolder.h"
#include "scripting/objects/ScriptingMessageHolder.h"
#include "update/PooledUIUpdater.h"

#include <atomic>
#include <memory>

namespace kobu::ScriptingObjects
{

/** The script object "MidiPlayer": a handle to one MIDI player module ("Synth.getMidiPlayer",
    a MIDI processor handle's "asMidiPlayer", the builder's "MidiPlayer" kind).

    Through it a script runs the transport ("play", "stop", "record", the sync to the master
    clock), picks sequences and tracks, reads and writes the selected track as a list of
    message holders (times in samples at the player's rate and the host tempo, or in ticks of
    960 per quarter after "setUseTimestampInTicks"), draws notes as rectangles, reads and sets
    time signatures, makes empty sequences, loads MIDI files into the player and saves a track
    into a MIDI file.

    The handle keeps the module weakly: once it is gone every method does nothing and returns
    its neutral value. No method raises a script error.

    Callbacks:
    - "setSequenceCallback": told (deferred, with this object) whenever the player's current
      sequence changes or its sequences are cleared, and once when it is set.
    - "setPlaybackCallback": told (timestamp, play state) of every transport change, at once on
      the thread that made it, or deferred: the changes between two ticks of the pooled UI
      timer then give one call with the last of them.
    - "setRecordEventCallback": sees, on the audio thread, every event that the player is about
      to record, in a message holder made once; it may change the event or ignore it.

    Undo: the edits that the script flushes are one undo step each of the player's active undo
    manager, which is at first the player's own ("undo", "redo"). "setUseGlobalUndoManager"
    deletes the player's own manager with its history: true makes the main controller's undo
    manager the active one, false leaves none, and edits then apply without undo.

    A connected script panel is repainted when the sequences are cleared and, with
    "setRepaintOnPositionChange", whenever the playback position moved since the last 50 ms
    tick.

    Threads: the methods run on the thread of the calling script; the sequence and list locks
    are the player's. Transport changes may arrive on the audio thread: they touch only atomics
    there (or call the script synchronously when asked to).
*/
class ScriptedMidiPlayer : public MidiPlayer::SequenceListener,
                           public ConstScriptingObject,
                           public SuspendableTimer
{
public:
    ScriptedMidiPlayer (ProcessorWithScriptingContent* processor, MidiPlayer* player);
    ~ScriptedMidiPlayer() override;

    juce::Identifier getObjectName() const override;

    /** The playback position with two decimals; empty without a module or a sequence. */
    juce::String getValueText() const override;

    bool objectDeleted() const override                             { return getPlayer() == nullptr; }
    bool objectExists() const override                              { return getPlayer() != nullptr; }

    /** The module while it lives, else null. */
    MidiPlayer* getPlayer() const noexcept;

    //==============================================================================
    /** Sees the events the player records and hands them to the script function, on the audio
        thread.
    */
    class ScriptEventRecordProcessor : public MidiPlayer::EventRecordProcessor
    {
    public:
        ScriptEventRecordProcessor (ScriptedMidiPlayer& owner, const juce::var& function);
        ~ScriptEventRecordProcessor() override;

        void processRecordEvent (KobuEvent& e) override;

    private:
        WeakCallbackHolder callback;
        ScriptingMessageHolder::Ptr holder;
        juce::var argument;
        juce::WeakReference<MidiProcessor> player;

        JUCE_DECLARE_NON_COPYABLE (ScriptEventRecordProcessor)
    };

    /** Hands transport changes to the script function: at once, or at the next tick of the
        pooled UI timer with the values of the last change.
    */
    class PlaybackUpdater : public PooledUIUpdater::SimpleTimer,
                            public MidiPlayer::PlaybackListener
    {
    public:
        PlaybackUpdater (ScriptedMidiPlayer& owner, const juce::var& function, bool synchronous);
        ~PlaybackUpdater() override;

        void playbackChanged (int timestamp, MidiPlayer::PlayState newState) override;
        void timerCallback() override;

        bool isSynchronous() const noexcept                         { return synchronous; }

    private:
        const bool synchronous;
        WeakCallbackHolder callback;
        juce::WeakReference<MidiProcessor> player;

        // Written on the thread that changed the play state, read by the message thread.
        std::atomic<int> pendingTimestamp { 0 };
        std::atomic<int> pendingState { 0 };
        std::atomic<bool> dirty { false };

        JUCE_DECLARE_NON_COPYABLE (PlaybackUpdater)
    };

    //==============================================================================
    // The sequence listener's side (message thread, or the thread that cleared).
    void sequenceLoaded (KobuMidiSequence::Ptr newSequence) override;
    void sequencesCleared() override;

    /** The repaint poll: repaints the connected panel when the position moved. */
    void timerCallback() override;

    //==============================================================================
    // Transport and state.
    double getPlaybackPosition() const;
    void setPlaybackPosition (double newPosition);
    bool play (int timestamp);
    bool stop (int timestamp);
    bool record (int timestamp);
    int getPlayState() const;
    void setSyncToMasterClock (bool shouldSync);
    double getLastPlayedNotePosition() const;
    void setTrack (int oneBasedIndex);
    void setSequence (int oneBasedIndex);
    bool isEmpty() const;
    int getNumTracks() const;
    int getNumSequences() const;
    bool isSequenceEmpty (int oneBasedIndex) const;
    void clearAllSequences();
    void undo();
    void redo();
    void setUseGlobalUndoManager (bool shouldUseGlobalUndoManager);
    void setAutomationHandlerConsumesControllerEvents (bool shouldConsume);
    void setGlobalPlaybackRatio (double ratio);
    juce::var asMidiProcessor() const;
    void connectToMetronome (const juce::var& metronomeId);

    //==============================================================================
    // Event lists, rectangles, signatures.
    void setUseTimestampInTicks (bool shouldUseTicks) noexcept      { useTimestampInTicks = shouldUseTicks; }
    juce::var getEventListFromSequence (int oneBasedIndex) const;
    void flushMessageListToSequence (const juce::var& eventList, int oneBasedIndex);
    juce::var getNoteRectangleList (const juce::var& targetArea) const;
    juce::var convertEventListToNoteRectangles (const juce::var& eventList, const juce::var& targetArea) const;
    juce::var getTimeSignatureFromSequence (int oneBasedIndex) const;
    bool setTimeSignatureToSequence (int oneBasedIndex, const juce::var& signature);
    void create (int nominator, int denominator, int numBars);
    void reset();

    //==============================================================================
    // Files.
    bool setFile (const juce::var& file, bool clearExisting, bool selectNewSequence);
    bool saveAsMidiFile (const juce::var& file, int trackIndex);
    juce::var getMidiFileList() const;

    //==============================================================================
    // Callbacks and the panel.
    void setSequenceCallback (const juce::var& function);
    void setPlaybackCallback (const juce::var& function, const juce::var& notificationType);
    void setRecordEventCallback (const juce::var& function);
    void connectToPanel (const juce::var& panel);
    void setRepaintOnPositionChange (bool shouldRepaint);

    /** The repaint interval of "setRepaintOnPositionChange". */
    static constexpr int repaintIntervalMilliseconds = 50;

    /** The notes of a sequence's selected track as [x, y, w, h] arrays (see the method). */
    static juce::var createNoteRectangles (const KobuMidiSequence& sequence, juce::Rectangle<int> area);

private:
    double getSampleRate() const;
    double getTempo() const;
    juce::Array<KobuEvent> collectEvents (const juce::var& eventList) const;
    juce::var wrapEvents (const juce::Array<KobuEvent>& events) const;
    void callSequenceCallback();
    void repaintConnectedPanel();

    juce::WeakReference<MidiProcessor> player;
    std::unique_ptr<ScriptEventRecordProcessor> recordProcessor;
    std::unique_ptr<PlaybackUpdater> playbackUpdater;
    WeakCallbackHolder sequenceCallback;
    bool useTimestampInTicks = false;
    bool repaintOnPositionChange = false;
    double lastPosition = 0.0;
    juce::WeakReference<ConstScriptingObject> connectedPanel;

    JUCE_DECLARE_NON_COPYABLE (ScriptedMidiPlayer)
};

} // namespace kobu::ScriptingObjects
