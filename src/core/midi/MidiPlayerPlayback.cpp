#include "core/midi/MidiPlayer.h"

#include "core/midi/MidiPlayerHelpers.h"
#include "core/midi/MidiProcessorChain.h"
#include "core/presets/MidiControllerAutomationHandler.h"
#include "frontend/controller/MainController.h"

#include <algorithm>
#include <cmath>

/*  The player's transport (play, record, stop, the host's clock) and the processing of a buffer. */

namespace kobu
{

//==============================================================================
void MidiPlayer::sendOtherChange() noexcept
{
    getDispatcher().getOtherSender().sendChangeMessage ((uint8_t) CustomContentChanged, dispatch::dispatchAsync);
}

void MidiPlayer::sendPlaybackChange (int timestamp, PlayState newState) noexcept
{
    // Only a listener list held through this many changes fills the queue: the oldest change
    // makes room for the newest, which tells the state the player is in.
    const PlaybackChange change { timestamp, newState };

    while (! pendingPlaybackChanges.push (change))
    {
        PlaybackChange oldest;
        pendingPlaybackChanges.pop (oldest);
    }

    // Pairs with the fence after a teller lets go: of the two, one sees the other (this
    // thread the teller gone, or the teller this change), so no change waits untold.
    std::atomic_thread_fence (std::memory_order_seq_cst);
    tellPendingPlaybackChanges();
}

void MidiPlayer::tellPendingPlaybackChanges() noexcept
{
    while (! pendingPlaybackChanges.isEmpty())
    {
        // The thread that tells them now takes this change too (a listener that changes the
        // transport while it is told ends up here, and is answered after it returns).
        if (tellingPlaybackListeners.exchange (true))
            return;

        {
            // The list is being replaced: the changes wait for the next change, block or tick.
            ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (playbackListenerLock);

            if (! sl.isLocked())
            {
                tellingPlaybackListeners.store (false);
                return;
            }

            PlaybackChange change;

            while (pendingPlaybackChanges.pop (change))
                for (auto& l : playbackListeners)
                    if (auto* listener = l.get())
                        listener->playbackChanged (change.timestamp, change.state);
        }

        tellingPlaybackListeners.store (false);
        std::atomic_thread_fence (std::memory_order_seq_cst);
    }
}

bool MidiPlayer::play (int timestamp)
{
    sendOtherChange();

    bool restarts;

    {
        const CallCounter::Scope command (&transportCommands);

        // While another thread changes the list, the current sequence is known by its index,
        // and the next block resets its place.
        ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (sequenceListLock);
        auto* seq = sl.isLocked() ? getCurrentSequenceWhileLocked() : nullptr;

        if (seq == nullptr && (sl.isLocked() || currentSequenceIndex.load() < 0))
            return false;

        // From recording the place runs on; otherwise playback starts again at the loop start.
        restarts = playState.load() != Record;
        const CallCounter::Scope placeChange (restarts ? &placeChanges : nullptr);

        if (restarts)
        {
            // Asked before the place is set: a block that finds the new place drops them.
            postponedSamplesDropPending.store (true);
            currentPosition.store (0.0);
            ticksSinceStart.store (0.0);

            if (seq != nullptr)
                seq->resetPlayback();
            else
                playbackResetPending.store (true);
        }

        playState.store (Play);

        if (restarts)
            commandOffset.set (timestamp);
    }

    // The listeners are told once the place is the new one.
    sendPlaybackChange (timestamp, Play);
    return true;
}

void MidiPlayer::record (int timestamp)
{
    const CallCounter::Scope command (&transportCommands);

    // Read once: the place is reset, and counted as changed, from the same reading, so that a
    // stop coming between two readings cannot reset a place that no block knows has moved.
    const bool fromStop = playState.load() == Stop;
    const CallCounter::Scope placeChange (fromStop ? &placeChanges : nullptr);
    sendOtherChange();
    overdubUpdater.active.store (true);

    {
        ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (sequenceListLock);

        if (fromStop)
        {
            postponedSamplesDropPending.store (true);
            currentPosition.store (0.0);
            ticksSinceStart.store (0.0);

            if (! sl.isLocked())
                playbackResetPending.store (true);
            else if (auto* seq = getCurrentSequenceWhileLocked())
                seq->resetPlayback();
        }

        playState.store (Record);
    }

    sendPlaybackChange (timestamp, Record);
    commandOffset.set (timestamp);
    updatePositionInCurrentSequence();
}

bool MidiPlayer::stop (int timestamp)
{
    bool stopped;

    {
        ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (sequenceListLock);

        if (sl.isLocked())
        {
            auto* seq = getCurrentSequenceWhileLocked();
            stopped = stopPlayback (seq != nullptr, seq, timestamp);
        }
        else
        {
            stopped = stopPlayback (currentSequenceIndex.load() >= 0, nullptr, timestamp);
        }
    }

    if (stopped)
        sendPlaybackChange (timestamp, Stop);

    return stopped;
}

bool MidiPlayer::stopPlayback (bool hasSequence, KobuMidiSequence* seq, int timestamp) noexcept
{
    const CallCounter::Scope command (&transportCommands);
    const CallCounter::Scope placeChange (hasSequence ? &placeChanges : nullptr);
    sendOtherChange();
    overdubUpdater.active.store (false);

    if (! hasSequence)
        return false;

    if (anySustainPedalDown.exchange (false))
    {
        // The releases go out at the start of the next block, from the audio thread, which
        // alone touches the block's buffers.
        juce::uint32 mask = 0;

        for (int index = 0; index < 16; ++index)
            if (sustainPedalState[index].exchange (0) != 0)
                mask |= 1u << index;

        pedalReleaseMask.fetch_or (mask);
    }

    if (seq != nullptr)
        seq->resetPlayback();
    else
        playbackResetPending.store (true);

    playState.store (Stop);
    commandOffset.set (timestamp);
    postponedSamplesDropPending.store (true);
    currentPosition.store (-1.0);
    return true;
}

void MidiPlayer::postponeBlock (int numSamples) noexcept
{
    // Only this thread changes the count; a play, record or stop asks for it to be dropped.
    const auto postponed = (postponedSamplesDropPending.exchange (false) ? 0 : numPostponedSamples.load()) + numSamples;

    if (postponed <= maxPostponedSamples)
    {
        numPostponedSamples.store (postponed);
        return;
    }

    // Held for longer: the oldest stretch is let go unplayed, so that the late notes stay
    // close to their time and one block never takes more than the buffers hold. The place
    // moves on by it (unless a command set it meanwhile) and is found again by the next block.
    numPostponedSamples.store (maxPostponedSamples);
    auto ticks = ticksSinceStart.load();

    if (ticksSinceStart.compare_exchange_strong (ticks, ticks + getSpeedRatio() * ticksPerSample.load() * (double) (postponed - maxPostponedSamples)))
        postponedStretchSkipped.store (true);

    positionUpdatePending.store (true);
}

//==============================================================================
void MidiPlayer::onTransportChange (bool isPlaying, double)
{
    if (syncToMasterClock.load() && ! isPlaying)
        stop (0);
}

void MidiPlayer::onResync (double ppqPosition)
{
    auto* mc = getMainController();
    const auto ratio = mc != nullptr ? mc->getGlobalPlaybackRatio() : 1.0;
    ticksSinceStart.store (playbackSpeed.load() * ratio * ppqPosition * KobuMidiSequence::ticksPerQuarter);
    updatePositionInCurrentSequence();
}

void MidiPlayer::onGridChange (int gridIndex, int timestamp, bool firstGridEventInPlayback)
{
    if (! syncToMasterClock.load() || ! firstGridEventInPlayback)
        return;

    if (playState.load() == Stop)
    {
        if (recordOnNextPlaybackStart.load())
            record ((int) (uint16_t) timestamp);
        else
            play ((int) (uint16_t) timestamp);
    }

    if (gridIndex != 0)
    {
        auto* mc = getMainController();
        const auto gridFactor = mc != nullptr ? (double) TempoSyncer::getTempoFactor (mc->getMasterClock().gridIndex) : 1.0;
        ticksSinceStart.store (gridFactor * gridIndex * KobuMidiSequence::ticksPerQuarter * playbackSpeed.load());
        updatePositionInCurrentSequence();
    }
}

//==============================================================================
void MidiPlayer::processWholeBuffer (KobuEventBuffer& buffer, int numSamples)
{
    using Holder = juce::MidiMessageSequence::MidiEventHolder;

    // What the last blocks recorded while the message thread held the lists (or changed the
    // record processors), and a loop end that met the lists held.
    flushRecordBacklog();

    // Transport changes that met the playback listeners' list being changed.
    tellPendingPlaybackChanges();

    if (const auto mask = pedalReleaseMask.exchange (0))
    {
        for (int index = 0; index < 16; ++index)
        {
            if ((mask & (1u << index)) != 0)
            {
                KobuEvent release (KobuEvent::Type::Controller, (uint8_t) (index == 0 ? 16 : index), 64, 0);
                release.setArtificial();
                buffer.addEvent (release);
            }
        }
    }

    if (std::isnan (currentPosition.load()))
    {
        currentPosition.store (-1.0);
        return;
    }

    if (currentSequenceIndex.load() < 0 || currentPosition.load() == -1.0)
    {
        numPostponedSamples.store (0);
        return;
    }

    // A stop at the end of the sequence is told once the list's lock is let go (this object
    // goes after the lock below).
    struct StopNotification
    {
        ~StopNotification()     { if (due) player.sendPlaybackChange (0, Stop); }

        MidiPlayer& player;
        bool due = false;
    } stopNotification { *this };

    // Held for the whole block: a sequence that leaves the list meanwhile is released by the
    // writer once the block is done, never here. While another thread changes the list, or
    // the sequence (an edit, a flush of the recording, a track added), the block's stretch
    // waits for the next block, which plays it late rather than not at all.
    ReadWriteSpinLock::ScopedReadUnlessWritingLock listLock (sequenceListLock);

    if (! listLock.isLocked())
    {
        postponeBlock (numSamples);
        return;
    }

    auto* seq = getCurrentSequenceWhileLocked();

    if (seq == nullptr)
    {
        lengthInQuartersForRecording.store (-1.0);
        numPostponedSamples.store (0);
        return;
    }

    // The loop range under the sequence's own lock too: an edit of the message thread
    // replaces the signature in place. The length is kept for the events recorded while the
    // list changes.
    ReadWriteSpinLock::ScopedReadUnlessWritingLock sequenceLock (seq->getLock());

    if (! sequenceLock.isLocked())
    {
        postponeBlock (numSamples);
        return;
    }

    const auto loopStart = seq->signature.normalisedLoopStart;
    const auto loopEnd = seq->signature.normalisedLoopEnd;
    const auto lengthInQuarters = seq->getLengthInQuartersWhileLocked();

    lengthInQuartersForRecording.store (lengthInQuarters);
    const auto commandsBefore = transportCommands.read();
    const auto state = playState.load();

    // Without the loop the player stops past the loop end (with the host's clock it stays
    // there, silent, until the host stops).
    const auto endPastTheLoop = [&]
    {
        if (syncToMasterClock.load())
            recordOnNextPlaybackStart.store (false);
        else
            stopNotification.due = stopPlayback (true, seq, 0);
    };

    if (currentPosition.load() > loopEnd)
    {
        if (state == Record)
        {
            // The notes held across the loop end end at the tick before it.
            endNotesHeldAcrossLoopEnd (lengthInQuarters * loopEnd * KobuMidiSequence::ticksPerQuarter - 1.0);
        }
        else if (! loopEnabled.load())
        {
            endPastTheLoop();
            return;
        }
    }

    if (state == Stop)
    {
        numPostponedSamples.store (0);

        // The stopped player's place (set by a position change) goes back to none. A play or
        // record sets the place before the state: one under way, or one that came since the
        // state was read, keeps what it set, and a later block takes the place back if the
        // player is still stopped then.
        if (transportCommands.cameSince (commandsBefore))
            return;

        // The command offset stays: a stop set it, and a play or record that comes now sets
        // its own.
        seq->resetPlayback();
        playbackResetPending.store (false);
        const auto positionBefore = currentPosition.exchange (-1.0);

        if (transportCommands.cameSince (commandsBefore))
        {
            auto none = -1.0;
            currentPosition.compare_exchange_strong (none, positionBefore);
        }

        return;
    }

    // A play or record that met the list changed.
    if (playbackResetPending.exchange (false))
        seq->resetPlayback();

    // A sequence that had another track selected goes on from the player's place, not from
    // the time of the last event of its old track (see setInternalAttribute()).
    const auto trackBefore = seq->getCurrentTrackIndex();
    seq->setCurrentTrackIndexWhileLocked (currentTrackIndex.load());
    const auto positionWaits = positionUpdatePending.exchange (false);

    // A stretch let go unplayed while the sequence was held may have carried the ticks past
    // the loop end: without the loop that is the end, not a wrap to the loop start. Ticks
    // that follow the host's clock count from the host's start, not from the play, and find
    // their place in the loop as every block's do.
    if (postponedStretchSkipped.exchange (false) && ! loopEnabled.load() && state != Record && ! syncToMasterClock.load())
    {
        const auto lengthInTicks = seq->getLengthInTicksWhileLocked();
        const auto unwrapped = lengthInTicks > 0.0 ? loopStart + ticksSinceStart.load() / lengthInTicks : 0.0;

        if (unwrapped > loopEnd)
        {
            currentPosition.store (unwrapped);
            endPastTheLoop();
            return;
        }
    }

    // The place the sequence kept points into a track that was replaced meanwhile.
    const auto trackChanges = seq->getNumTrackChanges();
    const auto tracksChanged = seq == lastPlayedSequence && trackChanges != lastPlayedTrackChanges;
    lastPlayedSequence = seq;
    lastPlayedTrackChanges = trackChanges;

    if (positionWaits || tracksChanged || seq->getCurrentTrackIndex() != trackBefore
        || currentPosition.load() < loopStart || currentPosition.load() > loopEnd)
        updatePositionWhileLocked (*seq);

    const auto ratio = getSpeedRatio();
    const auto samplesPerQuarter = getSamplesPerQuarter();

    // A command that sets the place while the block reads it, or after, holds (see the end).
    const auto placeChangesBefore = placeChanges.read();
    const auto offsetReading = commandOffset.read();
    const auto offset = offsetReading.offset;
    const auto bypassed = isBypassed();
    const auto channel = currentTrackIndex.load() + 1;
    auto* mc = getMainController();

    // The stretch of the blocks that met a change comes first; their events come at the start
    // of this block. A play, record or stop since they waited drops them: it asks for that
    // before it sets the place, so a block that read the new place finds it asked.
    const auto startPosition = currentPosition.load();
    const auto startTicks = ticksSinceStart.load();
    const auto postponed = postponedSamplesDropPending.exchange (false) ? 0 : numPostponedSamples.load();
    numPostponedSamples.store (0);

    const auto length = seq->getLengthInTicksWhileLocked();

    // Without a length there is nothing to play (a restored signature may give one that is
    // negative or not finite: that plays nothing either).
    if (! (length > 0.0) || ! std::isfinite (length))
        return;

    const auto ticksThisBlock = ratio * ticksPerSample.load() * (double) (postponed + numSamples - offset);
    const auto rangeStart = MidiPlayerHelpers::fractionalPart (startPosition) * length;
    auto rangeEnd = rangeStart + ticksThisBlock;

    if (! loopEnabled.load())
        rangeEnd = juce::jmin (rangeEnd, length);

    rangeEnd = juce::jmax (rangeEnd, rangeStart);

    const auto wrapLength = (loopEnd - loopStart) * length;

    const auto toTimestamp = [&] (double eventTick)
    {
        auto delta = eventTick - rangeStart;

        if (delta < 0.0)
            delta += wrapLength;

        return juce::jlimit (0, KobuEvent::maxTimestampValue,
                             MidiPlayerHelpers::toTimestampValue (samplesPerQuarter * (delta / ratio) / KobuMidiSequence::ticksPerQuarter) + offset - postponed);
    };

    const auto makeEvent = [&] (const juce::MidiMessage& m, int timestamp)
    {
        KobuEvent e (m);
        const auto wasIgnored = e.isIgnored();
        e.setTimestamp (timestamp);
        e.ignoreEvent (wasIgnored);
        e.setArtificial();
        e.setChannel (channel);
        return e;
    };

    const Holder* emitted[16] {};
    int numEmitted = 0;

    // Fetching a remembered event ends the block's events; the bound only guarantees an end
    // whatever a loop and its events look like (no block holds more events than this).
    for (int numFetched = 0; numFetched < 4 * KobuEventBuffer::bufferSize; ++numFetched)
    {
        auto* holder = seq->getNextEventWhileLocked (rangeStart, rangeEnd);

        if (holder == nullptr || std::find (emitted, emitted + numEmitted, holder) != emitted + numEmitted)
            break;

        if (numEmitted < (int) std::size (emitted))
            emitted[numEmitted++] = holder;

        const auto& m = holder->message;
        const auto timestamp = toTimestamp (m.getTimeStamp());

        if (m.isNoteOn())
        {
            if (bypassed)
                continue;

            auto on = makeEvent (m, timestamp);
            auto* offHolder = holder->noteOffObject;
            KobuEvent off;
            bool offInThisBlock = false;

            if (offHolder != nullptr)
            {
                off = makeEvent (offHolder->message, toTimestamp (offHolder->message.getTimeStamp()));
                offInThisBlock = off.getTimestamp() < numSamples;
            }

            // A note starts only where its end finds room too (in this block's buffer, or in
            // the chain's buffer of later events): a note-off lost to a full buffer would
            // leave its voice sounding. A note that finds no room is left out whole.
            const auto roomNeeded = offHolder != nullptr && offInThisBlock ? 2 : 1;

            if (buffer.getNumUsed() + roomNeeded > KobuEventBuffer::bufferSize
                || (offHolder != nullptr && ! offInThisBlock && ownerChain != nullptr && ! ownerChain->canScheduleNoteOff()))
                continue;

            if (mc != nullptr)
                mc->getEventIdHandler().registerArtificialNoteOn (on);

            buffer.addEvent (on);

            if (offHolder != nullptr)
            {
                off.setEventId (on.getEventId());

                if (offInThisBlock)
                    buffer.addEvent (off);
                else if (ownerChain != nullptr)
                    ownerChain->addEventToBuffer (off);
            }
        }
        else if (m.isController())
        {
            auto e = makeEvent (m, timestamp);

            if (e.getControllerNumber() == 64)
            {
                sustainPedalState[e.getChannel() & 15].store ((uint8_t) e.getControllerValue());
                bool anyDown = false;

                for (auto& state : sustainPedalState)
                    anyDown = anyDown || state.load() != 0;

                anySustainPedalDown.store (anyDown);
            }

            if (automationHandlerConsumesControllerEvents.load() && mc != nullptr
                && mc->getMidiControllerAutomationHandler().handleControllerMessage (e))
                continue;

            buffer.addEvent (e);
        }
        else if (m.isPitchWheel())
        {
            buffer.addEvent (makeEvent (m, timestamp));
        }
    }

    // The next block starts where this block's range ended: the place is worked out from the
    // range's own end, so that a range that just crossed the loop end is not followed by one
    // that (by rounding) crosses it again and plays the events at the loop start twice. A
    // command of another thread that set the place or the offset during the block (a play, a
    // stop, a new position) holds: the block moves on only from the values it started from.
    // A play, record or stop that set the place meanwhile may have set the very values the
    // block started from, which the exchanges cannot tell from the block's own: then the
    // block does not move on (or takes its move back), and the next block finds the
    // sequence's place from the command's.
    const auto placeChanged = [&] { return placeChanges.cameSince (placeChangesBefore); };

    if (! placeChanged())
    {
        const auto endPosition = std::floor (startPosition) + (rangeStart + ticksThisBlock) / length;
        const auto endTicks = startTicks + ticksThisBlock;

        commandOffset.clearIfUnchangedSince (offsetReading);

        auto expectedPosition = startPosition;
        const auto positionMoved = currentPosition.compare_exchange_strong (expectedPosition, endPosition);

        auto expectedTicks = startTicks;
        const auto ticksMoved = positionMoved && ticksSinceStart.compare_exchange_strong (expectedTicks, endTicks);

        if (placeChanged())
        {
            auto position = endPosition;

            if (positionMoved)
                currentPosition.compare_exchange_strong (position, startPosition);

            auto ticks = endTicks;

            if (ticksMoved)
                ticksSinceStart.compare_exchange_strong (ticks, startTicks);

            positionUpdatePending.store (true);
        }
    }
    else
    {
        positionUpdatePending.store (true);
    }

    if (state == Record)
        overdubUpdater.dirty.store (true);
}

//==============================================================================
void MidiPlayer::processKobuEvent (KobuEvent& e)
{
    if (isBypassed())
        return;

    if (e.isAllNotesOff())
    {
        if (syncToMasterClock.load())
            recordOnNextPlaybackStart.store (false);
        else
            stop (0);
    }

    // The player's own events carry the artificial flag and are never recorded.
    if (playState.load() != Record || e.isArtificial() || e.isIgnored())
        return;

    recordEvent (e);
}

} // namespace kobu
