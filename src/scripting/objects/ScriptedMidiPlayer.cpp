// The MIDI player object: its construction and script methods, its record and playback
// helpers, what it hears from its player, the transport, tracks and undo, and its
// callbacks. Sequences and MIDI files are in ScriptedMidiPlayerSequences.cpp and
// ScriptedMidiPlayerFiles.cpp.

#include "scripting/objects/ScriptedMidiPlayer.h"

#include "core/modules/ProcessorHelpers.h"
#include "frontend/controller/MainController.h"
#include "frontend/controller/MasterClock.h"
#include "scripting/components/ScriptPanel.h"
#include "scripting/objects/ScriptedMidiPlayerHelpers.h"
#include "scripting/objects/ScriptingMidiProcessor.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

#include <cmath>

namespace kobu::ScriptingObjects
{

namespace
{
    using V = const juce::var&;

    // The registered functions capture nothing and get their object as an argument. The cast is
    // unchecked, so these functions may only be registered on a ScriptedMidiPlayer, as its
    // constructor does.
    ScriptedMidiPlayer& playerOf (ApiClass* o) noexcept    { return static_cast<ScriptedMidiPlayer&> (*o); }
    // The script result of each registered method whose C++ counterpart returns void. It is the
    // same whether or not the player still exists, so a script can't tell the two cases apart by
    // it.
    juce::var noPlayerAnswer()                                        { return juce::var::undefined(); }

    // setPlaybackCallback compares its second argument with these numbers. The two asynchronous
    // ones have the same effect there.
    constexpr int syncNotification = 911;
    constexpr int asyncNotification = 912;
    constexpr int asyncHiPriorityNotification = 913;

    // For a var that holds no object getObject() is null, and the cast of null is null again.
    // Undefined, numbers and strings therefore count as not callable without a separate check.
    bool isCallable (const juce::var& f)
    {
        return dynamic_cast<WeakCallbackHolder::CallableObject*> (f.getObject()) != nullptr;
    }
} // namespace

//==============================================================================
ScriptedMidiPlayer::ScriptEventRecordProcessor::ScriptEventRecordProcessor (ScriptedMidiPlayer& owner, const juce::var& function)
    : callback (owner.getScriptProcessor(), &owner, function, 1),
      holder (new ScriptingMessageHolder (owner.getScriptProcessor())),
      argument (holder.get()),
      player (owner.getPlayer())
{
    callback.holdFunctionStrongly();
    callback.registerAsCallbackSource (&owner, "onRecordEvent");

    // The player's list drops duplicates itself.
    if (auto* p = static_cast<MidiPlayer*> (player.get()))
        p->addEventRecordProcessor (this);
}

ScriptedMidiPlayer::ScriptEventRecordProcessor::~ScriptEventRecordProcessor()
{
    // Once this returns the audio thread is out of the list (it reads it under its lock).
    if (auto* p = static_cast<MidiPlayer*> (player.get()))
        p->removeEventRecordProcessor (this);

    // Released only after the removal above, because processRecordEvent hands this value to the
    // script for as long as the player still lists this object.
    argument = juce::var();
}

// Lets the script edit an event while it is being recorded: the event is copied into the holder,
// the script changes the holder, and the result is written back through the reference. An event
// the script leaves alone comes back as it went in.
void ScriptedMidiPlayer::ScriptEventRecordProcessor::processRecordEvent (KobuEvent& e)
{
    // The holder and its value were made with the callback: nothing is allocated here.
    holder->setMessage (e);
    // The argument wraps the holder itself, so edits by the script land in the object that the
    // next line reads. The call has to be synchronous: a queued one would run after the event had
    // already been read back.
    callback.callSync (&argument, 1);
    e = holder->getMessage();
}

//==============================================================================
ScriptedMidiPlayer::PlaybackUpdater::PlaybackUpdater (ScriptedMidiPlayer& owner, const juce::var& function, bool isSynchronous)
    : PooledUIUpdater::SimpleTimer (owner.getPlayer() != nullptr ? owner.getPlayer()->getMainController()->getGlobalUIUpdater() : nullptr,
                                    false),
      synchronous (isSynchronous),
      callback (owner.getScriptProcessor(), &owner, function, 2),
      player (owner.getPlayer())
{
    callback.holdFunctionStrongly();
    callback.registerAsCallbackSource (&owner, "onPlaybackChange");

    // From here on playbackChanged may be called, so the callback is complete before the player
    // learns of this object.
    if (auto* p = static_cast<MidiPlayer*> (player.get()))
        p->addPlaybackListener (this);

    // Started once it is whole: made on the script thread, it may be ticked by the message
    // thread as soon as its start request is applied there (a start from the base class's
    // constructor let the message thread call it while its members were still being made).
    if (! synchronous)
        start();
}

// The listener goes first, so that no further change is reported to this object, and then the
// timer is stopped. The weak reference makes the first step a no-op when the player was deleted
// earlier.
ScriptedMidiPlayer::PlaybackUpdater::~PlaybackUpdater()
{
    if (auto* p = static_cast<MidiPlayer*> (player.get()))
        p->removePlaybackListener (this);

    stop();
}

// Stores the newest change and either reports it at once or leaves it to timerCallback. In the
// asynchronous mode only the last change before a tick is reported: a start at timestamp 0
// followed by a stop at 128 gives one call, with 128 and the stop state.
void ScriptedMidiPlayer::PlaybackUpdater::playbackChanged (int timestamp, MidiPlayer::PlayState newState)
{
    pendingTimestamp.store (timestamp);
    pendingState.store ((int) newState);

    if (synchronous)
    {
        // Runs on the thread that reported the change and finishes before playbackChanged returns,
        // so the script function takes up that thread's time. The values come straight from the
        // parameters and not from the pending members.
        juce::var args[2] = { timestamp, (int) newState };
        callback.callSync (args, 2);
    }
    else
    {
        // Set after both values, so that a tick which finds the flag set also finds values at
        // least as new as this change.
        dirty.store (true);
    }
}

void ScriptedMidiPlayer::PlaybackUpdater::timerCallback()
{
    // The flag is cleared before the values are read. A change that comes in afterwards sets it
    // again and is reported by the next tick; clearing it after the read could swallow that
    // change.
    if (! dirty.exchange (false))
        return;

    juce::var args[2] = { pendingTimestamp.load(), pendingState.load() };
    callback.call (args, 2);
}

//==============================================================================
ScriptedMidiPlayer::ScriptedMidiPlayer (ProcessorWithScriptingContent* processor, MidiPlayer* p)
    : ConstScriptingObject (processor, 0),
      player (p),
      sequenceCallback (processor, this, juce::var(), 1)
{
    if (p != nullptr)
        p->registerSequenceListener (this);

    // The digit in each registration's name is the number of script arguments. The functions
    // convert these from var to the C++ type, so the methods themselves see plain numbers and
    // bools, while lists, areas, files and callbacks are passed on as var.
    registerMethod0 ("getPlaybackPosition", [] (ApiClass* o) { return juce::var (playerOf (o).getPlaybackPosition()); });
    registerMethod1 ("setPlaybackPosition", [] (ApiClass* o, V v) { playerOf (o).setPlaybackPosition ((double) v); return noPlayerAnswer(); });
    registerMethod1 ("getNoteRectangleList", [] (ApiClass* o, V area) { return playerOf (o).getNoteRectangleList (area); });
    registerMethod1 ("connectToPanel", [] (ApiClass* o, V panel) { playerOf (o).connectToPanel (panel); return noPlayerAnswer(); });
    registerMethod1 ("setRepaintOnPositionChange", [] (ApiClass* o, V v) { playerOf (o).setRepaintOnPositionChange ((bool) v); return noPlayerAnswer(); });
    // The getters and the setter without an index pass -1 to the method that takes one, here and
    // for the time signature below.
    registerMethod0 ("getEventList", [] (ApiClass* o) { return playerOf (o).getEventListFromSequence (-1); });
    registerMethod1 ("getEventListFromSequence", [] (ApiClass* o, V i) { return playerOf (o).getEventListFromSequence ((int) i); });
    // This variant looks up the index itself instead of passing -1: it reads the player's current
    // sequence attribute, a float, and converts it, so 2.0 becomes 2. Without a player it passes
    // 0.
    registerMethod1 ("flushMessageList", [] (ApiClass* o, V list)
    {
        auto& self = playerOf (o);
        auto* p = self.getPlayer();
        self.flushMessageListToSequence (list, p != nullptr ? (int) p->getAttribute (MidiPlayer::CurrentSequence) : 0);
        return noPlayerAnswer();
    });
    registerMethod2 ("flushMessageListToSequence", [] (ApiClass* o, V list, V i) { playerOf (o).flushMessageListToSequence (list, (int) i); return noPlayerAnswer(); });
    registerMethod0 ("reset", [] (ApiClass* o) { playerOf (o).reset(); return noPlayerAnswer(); });
    registerMethod0 ("undo", [] (ApiClass* o) { playerOf (o).undo(); return noPlayerAnswer(); });
    registerMethod0 ("redo", [] (ApiClass* o) { playerOf (o).redo(); return noPlayerAnswer(); });
    registerMethod1 ("play", [] (ApiClass* o, V t) { return juce::var (playerOf (o).play ((int) t)); });
    registerMethod2 ("convertEventListToNoteRectangles", [] (ApiClass* o, V list, V area) { return playerOf (o).convertEventListToNoteRectangles (list, area); });
    registerMethod1 ("stop", [] (ApiClass* o, V t) { return juce::var (playerOf (o).stop ((int) t)); });
    registerMethod1 ("record", [] (ApiClass* o, V t) { return juce::var (playerOf (o).record ((int) t)); });
    registerMethod3 ("setFile", [] (ApiClass* o, V f, V clear, V select) { return juce::var (playerOf (o).setFile (f, (bool) clear, (bool) select)); });
    registerMethod2 ("saveAsMidiFile", [] (ApiClass* o, V f, V track) { return juce::var (playerOf (o).saveAsMidiFile (f, (int) track)); });
    registerMethod0 ("getMidiFileList", [] (ApiClass* o) { return playerOf (o).getMidiFileList(); });
    registerMethod1 ("setTrack", [] (ApiClass* o, V i) { playerOf (o).setTrack ((int) i); return noPlayerAnswer(); });
    registerMethod1 ("setSequence", [] (ApiClass* o, V i) { playerOf (o).setSequence ((int) i); return noPlayerAnswer(); });
    registerMethod0 ("isEmpty", [] (ApiClass* o) { return juce::var (playerOf (o).isEmpty()); });
    registerMethod3 ("create", [] (ApiClass* o, V n, V d, V bars) { playerOf (o).create ((int) n, (int) d, (int) bars); return noPlayerAnswer(); });
    registerMethod0 ("getNumTracks", [] (ApiClass* o) { return juce::var (playerOf (o).getNumTracks()); });
    registerMethod0 ("getNumSequences", [] (ApiClass* o) { return juce::var (playerOf (o).getNumSequences()); });
    registerMethod0 ("getPlayState", [] (ApiClass* o) { return juce::var (playerOf (o).getPlayState()); });
    registerMethod0 ("getTimeSignature", [] (ApiClass* o) { return playerOf (o).getTimeSignatureFromSequence (-1); });
    registerMethod1 ("setTimeSignature", [] (ApiClass* o, V s) { return juce::var (playerOf (o).setTimeSignatureToSequence (-1, s)); });
    registerMethod1 ("getTimeSignatureFromSequence", [] (ApiClass* o, V i) { return playerOf (o).getTimeSignatureFromSequence ((int) i); });
    registerMethod2 ("setTimeSignatureToSequence", [] (ApiClass* o, V i, V s) { return juce::var (playerOf (o).setTimeSignatureToSequence ((int) i, s)); });
    registerMethod1 ("setSyncToMasterClock", [] (ApiClass* o, V v) { playerOf (o).setSyncToMasterClock ((bool) v); return noPlayerAnswer(); });
    registerMethod1 ("setUseTimestampInTicks", [] (ApiClass* o, V v) { playerOf (o).setUseTimestampInTicks ((bool) v); return noPlayerAnswer(); });
    // A constant of the sequence format, so the object isn't used and the answer doesn't depend on
    // a player.
    registerMethod0 ("getTicksPerQuarter", [] (ApiClass*) { return juce::var ((int) Seq::ticksPerQuarter); });
    registerMethod0 ("getLastPlayedNotePosition", [] (ApiClass* o) { return juce::var (playerOf (o).getLastPlayedNotePosition()); });
    registerMethod1 ("setAutomationHandlerConsumesControllerEvents", [] (ApiClass* o, V v) { playerOf (o).setAutomationHandlerConsumesControllerEvents ((bool) v); return noPlayerAnswer(); });
    registerMethod1 ("setSequenceCallback", [] (ApiClass* o, V f) { playerOf (o).setSequenceCallback (f); return noPlayerAnswer(); });
    registerMethod0 ("asMidiProcessor", [] (ApiClass* o) { return playerOf (o).asMidiProcessor(); });
    registerMethod1 ("setGlobalPlaybackRatio", [] (ApiClass* o, V r) { playerOf (o).setGlobalPlaybackRatio ((double) r); return noPlayerAnswer(); });
    registerMethod2 ("setPlaybackCallback", [] (ApiClass* o, V f, V mode) { playerOf (o).setPlaybackCallback (f, mode); return noPlayerAnswer(); });
    registerMethod1 ("setRecordEventCallback", [] (ApiClass* o, V f) { playerOf (o).setRecordEventCallback (f); return noPlayerAnswer(); });
    registerMethod1 ("setUseGlobalUndoManager", [] (ApiClass* o, V v) { playerOf (o).setUseGlobalUndoManager ((bool) v); return noPlayerAnswer(); });
    registerMethod1 ("connectToMetronome", [] (ApiClass* o, V id) { playerOf (o).connectToMetronome (id); return noPlayerAnswer(); });
    registerMethod1 ("isSequenceEmpty", [] (ApiClass* o, V i) { return juce::var (playerOf (o).isSequenceEmpty ((int) i)); });
    registerMethod0 ("clearAllSequences", [] (ApiClass* o) { playerOf (o).clearAllSequences(); return noPlayerAnswer(); });
}

// Listening ends before the members go, so no sequence change arrives while they are being
// cleared. The record processor and the playback updater take themselves off the player in their
// own destructors, which makes their reset more than a release of memory.
ScriptedMidiPlayer::~ScriptedMidiPlayer()
{
    if (auto* p = getPlayer())
        p->unregisterSequenceListener (this);

    connectedPanel = nullptr;
    recordProcessor.reset();
    playbackUpdater.reset();
    sequenceCallback.clear();
    stopTimer();
}

juce::Identifier ScriptedMidiPlayer::getObjectName() const
{
    static const juce::Identifier name ("MidiPlayer");
    return name;
}

// The playback position with two decimals, for example "0.33" for a third of the sequence, and an
// empty text without a current sequence.
juce::String ScriptedMidiPlayer::getValueText() const
{
    auto* p = getPlayer();

    if (p == nullptr || p->getCurrentSequence() == nullptr)
        return {};

    return juce::String (getPlaybackPosition(), 2);
}

// The reference is to the base class; the static cast holds because the constructor fills it from
// a MidiPlayer pointer. The result is null once the player is deleted, so callers fetch it anew on
// each call and test it instead of keeping the pointer.
MidiPlayer* ScriptedMidiPlayer::getPlayer() const noexcept
{
    return static_cast<MidiPlayer*> (player.get());
}

double ScriptedMidiPlayer::getSampleRate() const
{
    auto* p = getPlayer();
    // The answer is above zero in every case, so it can be used as a divisor. A missing player and
    // one with a rate of 0 both give 44100.
    return p != nullptr && p->getSampleRate() > 0.0 ? p->getSampleRate() : 44100.0;
}

double ScriptedMidiPlayer::getTempo() const
{
    auto* p = getPlayer();
    const auto bpm = p != nullptr ? p->getMainController()->getCurrentBpm() : 0.0;
    // Same rule as for the sample rate: no player, a tempo of 0 or a negative one all give 120.
    return bpm > 0.0 ? bpm : 120.0;
}

//==============================================================================
void ScriptedMidiPlayer::sequenceLoaded (KobuMidiSequence::Ptr)
{
    callSequenceCallback();
}

void ScriptedMidiPlayer::sequencesCleared()
{
    callSequenceCallback();
    repaintConnectedPanel();
}

void ScriptedMidiPlayer::callSequenceCallback()
{
    // Sequence changes arrive from construction on, whether or not a script has set a function, so
    // a missing function is an ordinary case here and not an error.
    if (! sequenceCallback.isValid() || sequenceCallback.getEngine() == nullptr)
        return;

    // The script function gets this object as its only argument. The var counts as a reference to
    // it for the length of this method.
    const juce::var self (this);
    sequenceCallback.call (&self, 1);
}

void ScriptedMidiPlayer::repaintConnectedPanel()
{
    // The panel sorts out the thread itself: a paint job at once on the script, loading and
    // message threads, the pending-repaint queue elsewhere.
    if (auto* panel = dynamic_cast<ScriptingApi::Content::ScriptPanel*> (connectedPanel.get()))
        panel->repaint();
}

void ScriptedMidiPlayer::timerCallback()
{
    if (! repaintOnPositionChange)
        return;

    const auto position = getPlaybackPosition();

    // An exact comparison is enough: while the position stands still the same value comes back,
    // and the panel isn't painted again on every tick.
    if (position == lastPosition)
        return;

    lastPosition = position;
    repaintConnectedPanel();
}

//==============================================================================
double ScriptedMidiPlayer::getPlaybackPosition() const
{
    auto* p = getPlayer();

    if (p == nullptr || p->getCurrentSequence() == nullptr)
        return 0.0;

    const auto position = p->getPlaybackSource().getPlaybackPosition();

    // A position that is not a number or lies below zero is reported as the start, so neither
    // reaches the wrapping below.
    if (std::isnan (position) || position < 0.0)
        return 0.0;

    // Keeps the part within the current pass of a looping sequence: 2.75 becomes 0.75. A position
    // of exactly 1.0 becomes 0.0, so the end is reported as the start.
    return position - std::floor (position);
}

void ScriptedMidiPlayer::setPlaybackPosition (double newPosition)
{
    auto* p = getPlayer();

    // NaN has to be refused here, because both comparisons in jlimit are false for it and it would
    // pass through to the attribute unchanged.
    if (p == nullptr || p->getCurrentSequence() == nullptr || std::isnan (newPosition))
        return;

    // Limited, not wrapped as in getPlaybackPosition: 1.25 becomes 1.0 and -0.5 becomes 0.0.
    p->setAttribute (MidiPlayer::CurrentPosition, (float) juce::jlimit (0.0, 1.0, newPosition), dispatch::dispatchAsync);
}

bool ScriptedMidiPlayer::play (int timestamp)
{
    auto* p = getPlayer();

    if (p == nullptr)
        return false;

    // A synced player is started by the master clock, so a script's call gets through only if the
    // player is free-running or already recording. In the other cases nothing happens and the
    // answer is false.
    if (! p->syncToMasterClock.load() || p->getPlayState() == MidiPlayer::Record)
        return p->play (timestamp);

    return false;
}

bool ScriptedMidiPlayer::stop (int timestamp)
{
    auto* p = getPlayer();

    if (p == nullptr)
        return false;

    if (! p->syncToMasterClock.load())
        return p->stop (timestamp);

    // While synced, a script can't stop the player with this call; it only withdraws a recording
    // that record() has armed for the next start.
    p->recordOnNextPlaybackStart.store (false);
    return false;
}

bool ScriptedMidiPlayer::record (int timestamp)
{
    if (auto* p = getPlayer())
    {
        // Recording starts at once if the player is free-running or already moving. A synced
        // player at rest has to wait for the clock, so the wish is only noted in a flag, which
        // stop() can take back.
        if (! p->syncToMasterClock.load() || p->getPlayState() != MidiPlayer::Stop)
            p->record (timestamp);
        else
            p->recordOnNextPlaybackStart.store (true);
    }

    return false;
}

int ScriptedMidiPlayer::getPlayState() const
{
    auto* p = getPlayer();
    return p != nullptr ? (int) p->getPlayState() : 0;
}

void ScriptedMidiPlayer::setSyncToMasterClock (bool shouldSync)
{
    auto* p = getPlayer();

    if (p == nullptr)
        return;

    auto* mc = p->getMainController();

    // The player starts on the clock's first grid line: without the grid it would never start.
    if (shouldSync && ! mc->getMasterClock().gridEnabled)
        return;

    // The beat listener is added or removed only on a real change, so repeated calls with the same
    // value neither register the player twice nor remove it twice.
    if (p->syncToMasterClock.load() != shouldSync)
    {
        p->syncToMasterClock.store (shouldSync);

        if (shouldSync)
            mc->addBeatListener (p);
        else
            mc->removeBeatListener (p);
    }

    // Runs even if the setting stays the same. It calls the player directly because this class's
    // own stop() leaves a synced player running.
    p->stop (0);
}

// Gives -1 while the player is stopped, and 0 if it runs but there is no sequence, no valid last
// event or no length. Otherwise the result is the event's time as a fraction of the sequence
// length.
double ScriptedMidiPlayer::getLastPlayedNotePosition() const
{
    auto* p = getPlayer();

    if (p == nullptr || p->getPlayState() == MidiPlayer::Stop)
        return -1.0;

    auto seq = p->getCurrentSequence();

    if (seq == nullptr)
        return 0.0;

    const auto track = seq->getTrackCopy (seq->getCurrentTrackIndex());
    const auto index = seq->getLastPlayedIndex();
    // Converted from quarters to ticks to match the event timestamps. An event one quarter into a
    // sequence of four quarters gives 0.25.
    const auto length = seq->getLengthInQuarters() * Seq::ticksPerQuarter;

    // The index is read separately from the track copy, so it is checked against that copy; this
    // also rejects a negative index. The length test prevents a division by zero.
    if (! juce::isPositiveAndBelow (index, track.getNumEvents()) || length <= 0.0)
        return 0.0;

    return track.getEventPointer (index)->message.getTimeStamp() / length;
}

void ScriptedMidiPlayer::setTrack (int oneBasedIndex)
{
    if (auto* p = getPlayer())
        p->setAttribute (MidiPlayer::CurrentTrack, (float) oneBasedIndex, dispatch::dispatchAsync);
}

void ScriptedMidiPlayer::setSequence (int oneBasedIndex)
{
    if (auto* p = getPlayer())
        p->setAttribute (MidiPlayer::CurrentSequence, (float) oneBasedIndex, dispatch::dispatchAsync);
}

bool ScriptedMidiPlayer::isEmpty() const
{
    auto* p = getPlayer();
    // Asks whether there is a current sequence, not whether it has events: a sequence without a
    // single note gives false here. isSequenceEmpty() looks at the events.
    return p == nullptr || p->getCurrentSequence() == nullptr;
}

int ScriptedMidiPlayer::getNumTracks() const
{
    auto* p = getPlayer();
    auto seq = p != nullptr ? p->getCurrentSequence() : nullptr;
    return seq != nullptr ? seq->getNumTracks() : 0;
}

int ScriptedMidiPlayer::getNumSequences() const
{
    auto* p = getPlayer();
    return p != nullptr ? p->getNumSequences() : 0;
}

bool ScriptedMidiPlayer::isSequenceEmpty (int oneBasedIndex) const
{
    auto* p = getPlayer();
    // The index is checked before the lookup, so one that names no sequence ends up as null and is
    // reported as empty.
    auto seq = p != nullptr && namesASequence (oneBasedIndex) ? p->getSequence (oneBasedIndex) : nullptr;

    if (seq == nullptr || seq->getCurrentTrackIndex() >= seq->getNumTracks())
        return true;

    // Only the sequence's current track counts. With events in track 2 and none in the current
    // track 1 the answer is true.
    return seq->getTrackCopy (seq->getCurrentTrackIndex()).getNumEvents() == 0;
}

void ScriptedMidiPlayer::clearAllSequences()
{
    if (auto* p = getPlayer())
        p->clearSequences (true);
}

void ScriptedMidiPlayer::undo()
{
    auto* p = getPlayer();

    // Without a current sequence or an undo manager the call does nothing. redo() has the same
    // conditions.
    if (p != nullptr && p->getCurrentSequence() != nullptr)
        if (auto* um = p->getUndoManager())
            um->undo();
}

void ScriptedMidiPlayer::redo()
{
    auto* p = getPlayer();

    if (p != nullptr && p->getCurrentSequence() != nullptr)
        if (auto* um = p->getUndoManager())
            um->redo();
}

void ScriptedMidiPlayer::setUseGlobalUndoManager (bool shouldUseGlobalUndoManager)
{
    if (auto* p = getPlayer())
        p->setUndoManager (shouldUseGlobalUndoManager ? p->getMainController()->getControlUndoManager() : nullptr);
}

void ScriptedMidiPlayer::setAutomationHandlerConsumesControllerEvents (bool shouldConsume)
{
    if (auto* p = getPlayer())
        p->automationHandlerConsumesControllerEvents.store (shouldConsume);
}

void ScriptedMidiPlayer::setGlobalPlaybackRatio (double ratio)
{
    auto* sp = getScriptProcessor();

    // The ratio belongs to the main controller and not to this player, so the call works even if
    // the player is gone.
    if (auto* mc = ProcessorWithScriptingContent::getMainControllerOf (sp))
        mc->setGlobalPlaybackRatio (ratio);
}

juce::var ScriptedMidiPlayer::asMidiProcessor() const
{
    auto* p = getPlayer();
    // Each call makes a new script object around the same player.
    return p != nullptr ? juce::var (new ScriptingMidiProcessor (getScriptProcessor(), p)) : juce::var::undefined();
}

void ScriptedMidiPlayer::connectToMetronome (const juce::var& metronomeId)
{
    auto* p = getPlayer();

    if (p == nullptr || ! metronomeId.isString())
        return;

    auto* m = ProcessorHelpers::getFirstProcessorWithId (p->getMainController()->getMainSynthChain(), metronomeId.toString());

    // An ID that finds no module, or one of another type, leaves everything as it was. The type is
    // checked before the state is touched, since the property written below is meant for a
    // metronome only.
    if (m == nullptr || m->getType() != juce::Identifier ("MidiMetronome"))
        return;

    // The metronome follows the player named in its state; restoring it connects the two and
    // tells its interface, the other values stay as they are.
    auto state = m->storeAsValueTree();
    state.setProperty ("PlayerID", p->getId(), nullptr);
    m->restoreFromValueTree (state);
}

//==============================================================================
void ScriptedMidiPlayer::setSequenceCallback (const juce::var& function)
{
    // A value that is not callable leaves the present callback in place, unlike in
    // setPlaybackCallback, where it removes the old one.
    if (! isCallable (function))
        return;

    sequenceCallback = WeakCallbackHolder (getScriptProcessor(), this, function, 1);
    sequenceCallback.holdFunctionStrongly();
    sequenceCallback.registerAsCallbackSource (this, "onMidiSequenceUpdate");
    // Called once right away, so the script can set itself up from the present sequence without
    // waiting for the next load or clear.
    callSequenceCallback();
}

void ScriptedMidiPlayer::setPlaybackCallback (const juce::var& function, const juce::var& notificationType)
{
    // The old updater leaves the player's listeners first: a non-callable value removes it.
    playbackUpdater.reset();

    if (! isCallable (function) || getPlayer() == nullptr)
        return;

    // The starting point is the plain truth value, which settles it for a bool: true is
    // synchronous, false is not.
    bool synchronous = (bool) notificationType;

    // The named modes need this step because each of them is non-zero and so counts as true: 912
    // would be taken as synchronous without it. Any other number keeps its truth value, so 1 is
    // synchronous and 0 is not.
    if (notificationType.isInt() || notificationType.isInt64() || notificationType.isDouble())
    {
        const auto mode = (int) notificationType;

        if (mode == syncNotification)
            synchronous = true;
        else if (mode == asyncNotification || mode == asyncHiPriorityNotification)
            synchronous = false;
    }

    playbackUpdater = std::make_unique<PlaybackUpdater> (*this, function, synchronous);
}

void ScriptedMidiPlayer::setRecordEventCallback (const juce::var& function)
{
    // As in setSequenceCallback, a value that is not callable keeps the present function.
    if (! isCallable (function) || getPlayer() == nullptr)
        return;

    // A function that is not realtime-safe is accepted too; it runs on the audio thread all
    // the same.
    recordProcessor.reset();
    // The old processor was destroyed on the line before because the assignment alone would build
    // the new one first, and for a moment both would be in the player's list and handle the same
    // event.
    recordProcessor = std::make_unique<ScriptEventRecordProcessor> (*this, function);
}

void ScriptedMidiPlayer::connectToPanel (const juce::var& panel)
{
    // Anything but a panel is ignored, so the panel connected before stays connected.
    if (auto* p = dynamic_cast<ScriptingApi::Content::ScriptPanel*> (panel.getObject()))
        connectedPanel = p;
}

void ScriptedMidiPlayer::setRepaintOnPositionChange (bool shouldRepaint)
{
    // Repeating the present setting leaves the timer untouched.
    if (shouldRepaint == repaintOnPositionChange)
        return;

    // Set before the timer starts, since timerCallback returns at once while the flag is false.
    repaintOnPositionChange = shouldRepaint;

    // A suspended timer keeps the request for its resume.
    if (shouldRepaint)
        startTimer (repaintIntervalMilliseconds);
    else
        stopTimer();
}

} // namespace kobu::ScriptingObjects
