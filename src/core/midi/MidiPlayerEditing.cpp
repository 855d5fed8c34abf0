#include "core/midi/MidiPlayer.h"

#include "core/midi/MidiPlayerHelpers.h"
#include "frontend/controller/MainController.h"

#include <algorithm>
#include <cmath>
#include <vector>

/*  What changes the events of the player's sequences: recording, the merge of what was recorded,
    and the undoable edits of an event list.
*/

namespace kobu
{

//==============================================================================
MidiPlayer::EditAction::EditAction (MidiPlayer& p, const juce::Array<KobuEvent>& events, double rate, double tempo,
                                    int index, KobuMidiSequence::TimestampFormat format)
    : player (&p), newEvents (events), sampleRate (rate), bpm (tempo), sequenceIndex (index), timestampFormat (format)
{
}

bool MidiPlayer::EditAction::apply (const juce::Array<KobuEvent>& events)
{
    auto* p = static_cast<MidiPlayer*> (player.get());

    if (p == nullptr)
        return false;

    auto seq = p->getSequence (sequenceIndex);

    if (seq == nullptr)
        return false;

    auto copy = events;
    seq->loadFromEventList (copy, timestampFormat, bpm, sampleRate, trackIndex);
    seq->setSignatureWithFixedLength (oldSignature);

    if (sequenceIndex == p->currentSequenceIndex.load() + 1)
    {
        // While it plays, the next block finds its place in the new track itself: from here
        // the place would change under the block that plays it, which then repeats or drops
        // its notes.
        if (p->getPlayState() == Stop)
            p->updatePositionInCurrentSequence();

        p->sendSequenceUpdateMessage();
    }

    return true;
}

//==============================================================================
void MidiPlayer::recordEvent (const KobuEvent& e) noexcept
{
    const auto lengthInQuarters = getLengthForRecording();

    if (lengthInQuarters < 0.0)
        return;

    const auto position = currentPosition.load();
    const auto base = lengthInQuarters * (std::isnan (position) ? 0.0 : MidiPlayerHelpers::fractionalPart (position))
                        * KobuMidiSequence::ticksPerQuarter;

    auto r = e;
    r.setChannel (currentTrackIndex.load() + 1);
    r.setTimestamp (MidiPlayerHelpers::toTimestampValue (base + (double) e.getTimestamp() * KobuMidiSequence::ticksPerQuarter / getSamplesPerQuarter()));

    // The audio thread never waits for the message thread: every event joins the backlog,
    // which gives it to the record processors and moves it to the lists as soon as neither
    // the processor list is being changed nor a merge holds the lists (now, with the next
    // event or with the next block). A full backlog keeps its oldest events, as the lists
    // do, and counts the one it loses.
    dropRecordBacklogIfCleared();

    if (numInRecordBacklog < recordListSize)
        recordBacklog[numInRecordBacklog++] = r;
    else
        numRecordedEventsLost.fetch_add (1, std::memory_order_relaxed);

    flushRecordBacklog();
}

double MidiPlayer::getLengthForRecording() noexcept
{
    ReadWriteSpinLock::ScopedReadUnlessWritingLock listLock (sequenceListLock);

    if (listLock.isLocked())
    {
        auto* seq = getCurrentSequenceWhileLocked();

        if (seq == nullptr)
        {
            lengthInQuartersForRecording.store (-1.0);
            return -1.0;
        }

        ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (seq->getLock());

        if (sl.isLocked())
        {
            const auto length = seq->getLengthInQuartersWhileLocked();
            lengthInQuartersForRecording.store (length);
            return length;
        }
    }

    return lengthInQuartersForRecording.load();
}

void MidiPlayer::dropRecordBacklogIfCleared() noexcept
{
    if (recordBacklogCleared.exchange (false))
    {
        numInRecordBacklog = 0;
        numProcessedInRecordBacklog = 0;
        heldNotesLoopEndTick.store (-1.0);
        loopEndMetBackloggedNoteOn = false;
        loopEndMetBacklog = false;
    }
}

void MidiPlayer::processRecordBacklog() noexcept
{
    if (numProcessedInRecordBacklog == numInRecordBacklog)
        return;

    ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (recordProcessorLock);

    if (! sl.isLocked())
        return;

    int numKept = numProcessedInRecordBacklog;

    for (int i = numProcessedInRecordBacklog; i < numInRecordBacklog; ++i)
    {
        auto r = recordBacklog[i];

        for (auto& p : recordEventProcessors)
            if (auto* processor = p.get())
                processor->processRecordEvent (r);

        if (r.isNoteOff())
        {
            // A note-off always ends its note, whatever the record processors said.
            r.ignoreEvent (false);
        }
        else if (r.isIgnored())
        {
            continue;
        }

        recordBacklog[numKept++] = r;
    }

    numInRecordBacklog = numProcessedInRecordBacklog = numKept;
}

void MidiPlayer::flushRecordBacklog() noexcept
{
    dropRecordBacklogIfCleared();

    const auto loopEndTick = heldNotesLoopEndTick.load();

    if (numInRecordBacklog == 0 && loopEndTick == -1.0)
        return;

    processRecordBacklog();

    ReadWriteSpinLock::ScopedTryWriteLock sl (overdubLock);

    if (! sl.isLocked())
        return;

    // A loop end that met the lists held sees them as they were at the loop end: nothing
    // recorded since has reached them. One that met a note-on in the backlog waits until that
    // note goes to the lists with this flush (everything in the backlog has met the record
    // processors).
    if (loopEndTick != -1.0 && (! loopEndMetBacklog || numProcessedInRecordBacklog == numInRecordBacklog))
        endNotesHeldAcrossLoopEndWhileLocked (loopEndTick, loopEndMetBackloggedNoteOn);

    // Only what has met the record processors goes; what waits for them keeps its order.
    for (int i = 0; i < numProcessedInRecordBacklog; ++i)
        addRecordedEventWhileLocked (recordBacklog[i]);

    // What arrives after the last recording block (a play from Record keeps the merges
    // running) asks for a merge of its own.
    if (numProcessedInRecordBacklog > 0)
        overdubUpdater.dirty.store (true);

    std::copy (recordBacklog + numProcessedInRecordBacklog, recordBacklog + numInRecordBacklog, recordBacklog);
    numInRecordBacklog -= numProcessedInRecordBacklog;
    numProcessedInRecordBacklog = 0;
}

void MidiPlayer::endNotesHeldAcrossLoopEnd (double loopEndTick) noexcept
{
    // A note struck before the loop end may still wait in the backlog (it met the lists held,
    // or the record processors' list being changed): it is held across the loop end as well.
    // So may the release of a note that is in the lists: that note ends where it was released.
    // Only what came before the loop end is in the backlog now. The mark waits for the flush
    // that moves it to the lists, under the same lock, so that no merge takes the mark before
    // the note is there to end, or ends a note whose release is still on the way.
    const auto backlogHoldsNoteOn = std::any_of (recordBacklog, recordBacklog + numInRecordBacklog,
                                                 [] (const KobuEvent& e) { return e.isNoteOn(); });

    if (numInRecordBacklog == 0)
    {
        ReadWriteSpinLock::ScopedReadUnlessWritingLock ol (overdubLock);

        if (ol.isLocked())
        {
            endNotesHeldAcrossLoopEndWhileLocked (loopEndTick, false);
            return;
        }
    }

    loopEndMetBackloggedNoteOn = backlogHoldsNoteOn;
    loopEndMetBacklog = numInRecordBacklog > 0;
    heldNotesLoopEndTick.store (loopEndTick);
}

void MidiPlayer::endNotesHeldAcrossLoopEndWhileLocked (double loopEndTick, bool backlogHoldsNoteOn) noexcept
{
    heldNotesLoopEndTick.store (-1.0);
    loopEndMetBackloggedNoteOn = false;
    loopEndMetBacklog = false;

    if (numPendingNotes > 0 || backlogHoldsNoteOn)
    {
        overdubUpdater.lastTick.store (loopEndTick);
        overdubUpdater.dirty.store (true);
    }
}

void MidiPlayer::addRecordedEventWhileLocked (const KobuEvent& r) noexcept
{
    if (r.isNoteOff())
    {
        for (int i = 0; i < numPendingNotes; ++i)
        {
            if (pendingNotes[i].noteOn.getEventId() == r.getEventId())
            {
                // A note held while another track is selected ends on the channel it started
                // on: the track pairs a note-off with a note-on of its own channel, and a
                // note-on left without one would sound on whenever it is played.
                pendingNotes[i].noteOff = r;
                pendingNotes[i].noteOff.setChannel (pendingNotes[i].noteOn.getChannel());
                break;
            }
        }

        return;
    }

    if (r.isNoteOn())
    {
        for (int i = 0; i < numPendingNotes; ++i)
            if (pendingNotes[i].noteOn == r && pendingNotes[i].noteOff.isEmpty())
                return;

        if (numPendingNotes < maxNumRecorded)
            pendingNotes[numPendingNotes++] = { r, KobuEvent() };
        else
            numRecordedEventsLost.fetch_add (1, std::memory_order_relaxed);

        return;
    }

    if (numOverdubEvents < maxNumRecorded)
        overdubEvents[numOverdubEvents++] = r;
    else
        numRecordedEventsLost.fetch_add (1, std::memory_order_relaxed);
}

void MidiPlayer::reportLostRecordedEvents()
{
    // Called at every tick of the overdub timer: the message is only made when events were lost.
    const auto numLost = numRecordedEventsLost.exchange (0, std::memory_order_relaxed);

    if (numLost <= 0)
        return;

    reportLostRecordedEvents (numLost,
                              "between two merges the recording keeps " + juce::String (maxNumRecorded) + " notes and "
                                  + juce::String (maxNumRecorded) + " other events");
}

void MidiPlayer::reportLostRecordedEvents (int numLost, const juce::String& reason)
{
    if (numLost <= 0)
        return;

    if (auto* mc = getMainController())
        mc->getConsoleHandler().addConsoleMessage ("MIDI player " + getId() + ": " + juce::String (numLost)
                                                       + (numLost == 1 ? " recorded event was" : " recorded events were")
                                                       + " lost: " + reason,
                                                   MainController::CodeHandler::Error, this);
}

int MidiPlayer::getNumPendingNotes() const noexcept
{
    ReadWriteSpinLock::ScopedReadLock sl (overdubLock);
    return numPendingNotes;
}

int MidiPlayer::getNumOverdubEvents() const noexcept
{
    ReadWriteSpinLock::ScopedReadLock sl (overdubLock);
    return numOverdubEvents;
}

juce::Array<KobuEvent> MidiPlayer::getRecordedEvents() const
{
    juce::Array<KobuEvent> list;
    list.ensureStorageAllocated (recordListSize * 3);

    ReadWriteSpinLock::ScopedReadLock sl (overdubLock);

    for (int i = 0; i < numOverdubEvents; ++i)
        list.add (overdubEvents[i]);

    for (int i = 0; i < numPendingNotes; ++i)
    {
        if (pendingNotes[i].noteOff.isEmpty())
            continue;

        list.add (pendingNotes[i].noteOn);
        list.add (pendingNotes[i].noteOff);
    }

    return list;
}

void MidiPlayer::clearRecordedEvents() noexcept
{
    ReadWriteSpinLock::ScopedWriteLock sl (overdubLock);
    numOverdubEvents = 0;
    numPendingNotes = 0;

    // The backlog belongs to the recording thread: it drops what waits there before it next
    // adds or moves anything, so that nothing recorded before the clear arrives after it.
    recordBacklogCleared.store (true);
}

void MidiPlayer::mergeRecordedEvents()
{
    // Taken before the lists are read: a block that sets it again meanwhile gets its own merge.
    overdubUpdater.dirty.store (false);
    const auto lastTick = overdubUpdater.lastTick.exchange (-1.0);

    // The sequence and its track are read once: the merge changes the track it read, even
    // when another is selected meanwhile.
    const auto sequenceIndex = (int) getAttribute (CurrentSequence);
    auto seq = getSequence (sequenceIndex);

    if (seq == nullptr)
    {
        // Nothing to merge into (the sequence went while the recording ran, and no new one is
        // made behind the user's back): what was collected is dropped, and the console says so.
        int numDropped = 0;

        {
            ReadWriteSpinLock::ScopedWriteLock sl (overdubLock);
            numDropped = numPendingNotes + numOverdubEvents;
            numPendingNotes = 0;
            numOverdubEvents = 0;
        }

        reportLostRecordedEvents (numDropped, "the player has no current sequence to merge them into");
        return;
    }

    // What the recording side collected, copied out under the lock; the sequence is read and
    // edited after it, so that the audio thread never waits for an edit.
    std::vector<KobuEvent> newEvents;
    newEvents.reserve ((size_t) (recordListSize * 3));

    {
        ReadWriteSpinLock::ScopedWriteLock sl (overdubLock);

        if (numPendingNotes == 0 && numOverdubEvents == 0)
            return;

        for (int i = 0; i < numOverdubEvents; ++i)
            newEvents.push_back (overdubEvents[i]);

        numOverdubEvents = 0;

        if (lastTick != -1.0)
        {
            const auto lt = MidiPlayerHelpers::toTimestampValue (lastTick);

            for (int i = 0; i < numPendingNotes; ++i)
            {
                auto& note = pendingNotes[i];

                if (! note.noteOff.isEmpty())
                    continue;

                if (lastTick - (double) note.noteOn.getTimestamp() < 192.0)
                {
                    // Struck just before the loop wraps: it belongs to the start of the loop.
                    note.noteOn.setTimestamp (0);
                    continue;
                }

                KobuEvent off (KobuEvent::Type::NoteOff, (uint8_t) note.noteOn.getChannel(), (uint8_t) note.noteOn.getNoteNumber(), 0);
                off.setEventId (note.noteOn.getEventId());
                off.setTransposeAmount (note.noteOn.getTransposeAmount());
                off.setTimestamp (lt);
                note.noteOff = off;
            }
        }

        for (int i = 0; i < numPendingNotes;)
        {
            auto& note = pendingNotes[i];

            if (note.noteOff.isEmpty())
            {
                ++i;
                continue;
            }

            newEvents.push_back (note.noteOn);
            newEvents.push_back (note.noteOff);
            note = pendingNotes[--numPendingNotes];
        }
    }

    if (newEvents.empty())
        return;

    const auto trackIndex = seq->getCurrentTrackIndex();
    auto list = seq->getEventList (KobuMidiSequence::Ticks, 44100.0, 120.0, trackIndex);

    for (const auto& e : newEvents)
        list.add (e);

    seq = nullptr;
    applyEventListEdit (list, KobuMidiSequence::Ticks, sequenceIndex, trackIndex);
}

void MidiPlayer::applyEventListEdit (const juce::Array<KobuEvent>& events, KobuMidiSequence::TimestampFormat format, int sequenceIndex,
                                     int trackIndex)
{
    // Before the first preparation there is no rate; times in samples are then read at 44.1 kHz.
    const auto rate = getSampleRate() > 0.0 ? getSampleRate() : 44100.0;
    auto action = std::make_unique<EditAction> (*this, events, rate, getHostBpm(), sequenceIndex, format);

    if (action->sequenceIndex == -1)
        action->sequenceIndex = (int) getAttribute (CurrentSequence);

    if (auto seq = getSequence (action->sequenceIndex))
    {
        action->trackIndex = trackIndex < 0 ? seq->getCurrentTrackIndex() : trackIndex;
        action->oldEvents = seq->getEventList (format, action->sampleRate, action->bpm, action->trackIndex);
        action->oldSignature = seq->signature;
    }

    // Each edit is a step of its own: an undo takes back this edit and nothing before it.
    if (undoManager != nullptr)
    {
        undoManager->beginNewTransaction();
        undoManager->perform (action.release());
    }
    else
    {
        action->perform();
    }
}

void MidiPlayer::setUndoManager (juce::UndoManager* um)
{
    undoManager = um;

    if (um != ownUndoManager.get())
        ownUndoManager.reset();
}

} // namespace kobu
