#include "core/midi/MidiPlayer.h"

#include "core/midi/MidiProcessorChain.h"
#include "core/presets/MidiControllerAutomationHandler.h"
#include "frontend/controller/MainController.h"
#include "frontend/controller/SampleManager.h"
#include "resources/expansions/Expansion.h"
#include "resources/expansions/ExpansionHandler.h"
#include "resources/handlers/FrontendHandler.h"
#include "resources/pools/PoolCollection.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kobu
{

namespace MidiPlayerHelpers
{
    static const juce::Identifier MidiFiles ("MidiFiles");
    static const juce::Identifier FileName ("FileName");

    static const juce::Identifier attributeIds[] =
    {
        "CurrentPosition", "CurrentSequence", "CurrentTrack", "LoopEnabled", "LoopStart", "LoopEnd", "PlaybackSpeed"
    };

    static double fractionalPart (double v) noexcept
    {
        return v - std::floor (v);
    }

    /** A time as a timestamp value: truncated and clamped to 0..0x3FFFFFFF (NaN gives 0). */
    static int toTimestampValue (double time) noexcept
    {
        if (! (time > 0.0))
            return 0;

        if (time >= (double) KobuEvent::maxTimestampValue)
            return KobuEvent::maxTimestampValue;

        return (int) time;
    }

    /** The shortest loop of a sequence, as a fraction: one beat of its bars. A sequence without
        bars has no beat to measure, and then the loop may be as short as nothing.
    */
    static double getMinimumLoopLength (const KobuMidiSequence& seq) noexcept
    {
        const auto numBeats = seq.signature.numBars * seq.signature.denominator;
        return numBeats > 0.0 && std::isfinite (numBeats) ? 1.0 / numBeats : 0.0;
    }
}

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
    seq->loadFromEventList (copy, timestampFormat, bpm, sampleRate);
    seq->setSignatureWithFixedLength (oldSignature);

    if (sequenceIndex == p->currentSequenceIndex.load() + 1)
    {
        p->updatePositionInCurrentSequence();
        p->sendSequenceUpdateMessage();
    }

    return true;
}

//==============================================================================
MidiPlayer::Updater::Updater (MidiPlayer& p)
    : SimpleTimer (p.getMainController() != nullptr ? p.getMainController()->getGlobalUIUpdater() : nullptr, false),
      player (p)
{
    // Started once whole: a player may be made off the message thread, which may tick it at once.
    start();
}

void MidiPlayer::Updater::setPending (KobuMidiSequence::Ptr seq)
{
    {
        const juce::SpinLock::ScopedLockType sl (pendingLock);
        std::swap (pendingSequence, seq);
    }

    dirty.store (true);
    // The sequence that was pending before is released here, outside the lock.
}

void MidiPlayer::Updater::cancel()
{
    KobuMidiSequence::Ptr seq;

    {
        const juce::SpinLock::ScopedLockType sl (pendingLock);
        std::swap (seq, pendingSequence);
        dirty.store (false);
    }
}

void MidiPlayer::Updater::timerCallback()
{
    if (! dirty.load())
        return;

    // A writer (a listener registering) holds the lock: try again at the next tick.
    ReadWriteSpinLock::ScopedTryReadLock sl (player.listenerLock);

    if (! sl.isLocked())
        return;

    KobuMidiSequence::Ptr seq;

    {
        const juce::SpinLock::ScopedLockType pl (pendingLock);
        std::swap (seq, pendingSequence);
        dirty.store (false);
    }

    for (auto& l : player.sequenceListeners)
    {
        if (auto* listener = l.get())
        {
            if (seq != nullptr)
                listener->sequenceLoaded (seq);
            else
                listener->sequencesCleared();
        }
    }
}

//==============================================================================
MidiPlayer::OverdubUpdater::OverdubUpdater (MidiPlayer& p)
    : SimpleTimer (p.getMainController() != nullptr ? p.getMainController()->getGlobalUIUpdater() : nullptr, false),
      player (p)
{
    // Started once whole: a player may be made off the message thread, which may tick it at once.
    start();
}

void MidiPlayer::OverdubUpdater::timerCallback()
{
    if (! active.load() || ! dirty.load())
        return;

    player.mergeRecordedEvents();
}

//==============================================================================
MidiPlayer::MidiPlayer (MainController* mc, const juce::String& id)
    : MidiProcessor (mc, id),
      updater (*this),
      overdubUpdater (*this)
{
    for (const auto& a : MidiPlayerHelpers::attributeIds)
        addAttributeIds ({ a });

    if (mc != nullptr)
        mc->addTempoListener (this);
}

MidiPlayer::~MidiPlayer()
{
    if (auto* mc = getMainController())
    {
        mc->removeTempoListener (this);
        mc->removeBeatListener (this);
    }

    clearSequences (false);
}

//==============================================================================
double MidiPlayer::getHostBpm() const noexcept
{
    auto* mc = getMainController();
    const auto bpm = mc != nullptr ? mc->getCurrentBpm() : 0.0;
    return bpm > 0.0 ? bpm : 120.0;
}

double MidiPlayer::getSamplesPerQuarter() const noexcept
{
    return 60.0 / getHostBpm() * getSampleRate();
}

double MidiPlayer::getSpeedRatio() const noexcept
{
    auto* mc = getMainController();
    return playbackSpeed.load() * (mc != nullptr ? mc->getGlobalPlaybackRatio() : 1.0);
}

void MidiPlayer::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    MidiProcessor::prepareToPlay (sampleRate, samplesPerBlock);
    findOwnerChain();
    tempoChanged (getHostBpm());
}

void MidiPlayer::setOwnerSynth (Processor* newOwner)
{
    MidiProcessor::setOwnerSynth (newOwner);
    findOwnerChain();
}

void MidiPlayer::findOwnerChain()
{
    ownerChain = nullptr;

    if (auto* owner = getOwnerSynth())
    {
        for (int i = 0; i < owner->getNumChildProcessors(); ++i)
        {
            if (auto* chain = dynamic_cast<MidiProcessorChain*> (owner->getChildProcessor (i)))
            {
                ownerChain = chain;
                return;
            }
        }
    }
}

void MidiPlayer::tempoChanged (double bpm)
{
    const auto samplesPerQuarter = getSampleRate() * (bpm == 0.0 ? 0.5 : 60.0 / bpm);

    if (samplesPerQuarter > 0.0)
        ticksPerSample.store (KobuMidiSequence::ticksPerQuarter / samplesPerQuarter);
}

//==============================================================================
KobuMidiSequence* MidiPlayer::getCurrentSequenceWhileLocked() const noexcept
{
    const auto index = currentSequenceIndex.load();
    return juce::isPositiveAndBelow (index, sequences.size()) ? sequences.getObjectPointerUnchecked (index) : nullptr;
}

//==============================================================================
MidiPlaybackSource::PlayState MidiPlayer::PlaybackSource::getPlayState() const noexcept
{
    switch (player.getPlayState())
    {
        case MidiPlayer::Play:      return PlayState::Play;
        case MidiPlayer::Record:    return PlayState::Record;
        case MidiPlayer::Stop:
        default:                    return PlayState::Stop;
    }
}

double MidiPlayer::PlaybackSource::getPlaybackPosition() const noexcept
{
    return player.currentPosition.load();
}

MidiPlaybackSource::SequenceInfo MidiPlayer::PlaybackSource::getCurrentSequenceInfo() const noexcept
{
    ReadWriteSpinLock::ScopedReadLock sl (player.sequenceListLock);

    if (auto* seq = player.getCurrentSequenceWhileLocked())
    {
        const auto& signature = seq->signature;
        return { true, signature.nominator, signature.denominator, signature.getNumQuarters() };
    }

    return {};
}

KobuMidiSequence::Ptr MidiPlayer::getCurrentSequence() const
{
    ReadWriteSpinLock::ScopedReadLock sl (sequenceListLock);
    return getCurrentSequenceWhileLocked();
}

KobuMidiSequence::Ptr MidiPlayer::getSequence (int oneBasedIndex) const
{
    if (oneBasedIndex == -1)
        return getCurrentSequence();

    ReadWriteSpinLock::ScopedReadLock sl (sequenceListLock);

    if ((unsigned int) (oneBasedIndex - 1) < (unsigned int) sequences.size())
        return sequences.getObjectPointerUnchecked (oneBasedIndex - 1);

    return nullptr;
}

int MidiPlayer::getNumSequences() const noexcept
{
    ReadWriteSpinLock::ScopedReadLock sl (sequenceListLock);
    return sequences.size();
}

double MidiPlayer::getLoopStart() const noexcept
{
    ReadWriteSpinLock::ScopedReadLock sl (sequenceListLock);

    if (auto* seq = getCurrentSequenceWhileLocked())
        return seq->signature.normalisedLoopStart;

    return 0.0;
}

double MidiPlayer::getLoopEnd() const noexcept
{
    ReadWriteSpinLock::ScopedReadLock sl (sequenceListLock);

    if (auto* seq = getCurrentSequenceWhileLocked())
        return seq->signature.normalisedLoopEnd;

    return 1.0;
}

void MidiPlayer::addSequence (KobuMidiSequence::Ptr newSequence, bool select)
{
    if (newSequence == nullptr)
        return;

    {
        const juce::ScopedLock writers (sequenceWriterLock);

        // The list grows before the lock, so that the lock is held only for the append.
        sequences.ensureStorageAllocated (sequences.size() + 1);

        ReadWriteSpinLock::ScopedWriteLock sl (sequenceListLock);
        sequences.add (newSequence);

        if (select)
            currentSequenceIndex.store (sequences.size() - 1);
    }

    if (select)
        sendOtherChange();

    sendSequenceUpdateMessage();
}

void MidiPlayer::clearSequences (bool notify)
{
    juce::ReferenceCountedArray<KobuMidiSequence> released;

    {
        const juce::ScopedLock writers (sequenceWriterLock);
        ReadWriteSpinLock::ScopedWriteLock sl (sequenceListLock);
        released.swapWith (sequences);
        currentSequenceIndex.store (-1);
    }

    // The audio thread holds no reference of its own: the last references go here, on this
    // thread, after the lock (a message still pending would announce a sequence that is gone).
    updater.cancel();

    // The own history holds edits of sequences that are gone.
    if (ownUndoManager != nullptr && undoManager == ownUndoManager.get())
        ownUndoManager->clearUndoHistory();

    released.clear();
    fileReferences.clear();

    if (notify)
    {
        ReadWriteSpinLock::ScopedReadLock sl (listenerLock);

        for (auto& l : sequenceListeners)
            if (auto* listener = l.get())
                listener->sequencesCleared();
    }
}

void MidiPlayer::sendSequenceUpdateMessage()
{
    updater.setPending (getCurrentSequence());
}

void MidiPlayer::updatePositionInCurrentSequence() noexcept
{
    ReadWriteSpinLock::ScopedReadLock sl (sequenceListLock);
    updatePositionWhileListLocked (getCurrentSequenceWhileLocked());
}

void MidiPlayer::updatePositionWhileListLocked (KobuMidiSequence* seq) noexcept
{
    if (seq == nullptr)
        return;

    const auto length = seq->getLengthInTicks();
    const auto loopStart = seq->signature.normalisedLoopStart;
    double newPosition = 0.0;

    if (playState.load() != Stop)
    {
        const auto loopLength = (seq->signature.normalisedLoopEnd - loopStart) * length;

        if (loopLength > 0.0)
            newPosition = (std::fmod (ticksSinceStart.load(), loopLength) + loopStart * length) / length;
    }

    currentPosition.store (newPosition);
    seq->setPlaybackPositionInTicks (length * newPosition);
}

//==============================================================================
float MidiPlayer::getAttribute (int index) const
{
    switch (index)
    {
        case CurrentPosition:
        {
            const auto p = currentPosition.load();
            return std::isnan (p) ? 0.0f : (float) juce::jlimit (0.0, 1.0, MidiPlayerHelpers::fractionalPart (juce::jmax (0.0, p)));
        }
        case CurrentSequence:   return (float) (currentSequenceIndex.load() + 1);
        case CurrentTrack:      return (float) (currentTrackIndex.load() + 1);
        case LoopEnabled:       return loopEnabled.load() ? 1.0f : 0.0f;
        case LoopStart:         return (float) getLoopStart();
        case LoopEnd:           return (float) getLoopEnd();
        case PlaybackSpeed:     return (float) playbackSpeed.load();
        default:                return 0.0f;
    }
}

void MidiPlayer::setInternalAttribute (int index, float value)
{
    switch (index)
    {
        case CurrentPosition:
        {
            const auto seq = getCurrentSequence();

            if (seq == nullptr)
                return;

            const auto p = juce::jlimit (getLoopStart(), juce::jmax (getLoopStart(), getLoopEnd()), (double) value);
            ticksSinceStart.store (p * seq->getLengthInQuarters() * KobuMidiSequence::ticksPerQuarter);
            updatePositionInCurrentSequence();
            break;
        }
        case CurrentSequence:
        {
            const auto oldStart = getLoopStart();
            const auto oldEnd = getLoopEnd();

            {
                ReadWriteSpinLock::ScopedReadLock sl (sequenceListLock);
                // Values below 1 select none (a truncation alone would take 0.5 for the first).
                const auto wanted = std::isfinite (value) && value >= 1.0f ? (int) juce::jmin (value - 1.0f, 1.0e6f) : -1;
                currentSequenceIndex.store (juce::jlimit (-1, sequences.size() - 1, wanted));
            }

            updatePositionInCurrentSequence();

            const auto newStart = getLoopStart();
            const auto newEnd = getLoopEnd();

            if (newEnd != oldEnd)
                setAttribute (LoopEnd, (float) newEnd, dispatch::dispatchSync);

            if (newStart != oldStart)
                setAttribute (LoopStart, (float) newStart, dispatch::dispatchSync);

            sendSequenceUpdateMessage();
            break;
        }
        case CurrentTrack:
        {
            const auto wanted = std::isfinite (value) ? (int) juce::jlimit (-1.0f, 1.0e6f, value - 1.0f) : 0;
            currentTrackIndex.store (juce::jmax (0, wanted));

            if (auto seq = getCurrentSequence())
                seq->setCurrentTrackIndex (currentTrackIndex.load());

            break;
        }
        case LoopEnabled:
            loopEnabled.store (value > 0.5f);
            break;
        case LoopStart:
        case LoopEnd:
            setLoopPoint (index == LoopStart, value);
            break;
        case PlaybackSpeed:
            if ((double) value != playbackSpeed.load() && ! std::isnan (value))
                playbackSpeed.store (juce::jlimit (0.01, 16.0, (double) value));
            break;
        default:
            break;
    }
}

void MidiPlayer::setLoopPoint (bool isStart, float value) noexcept
{
    const auto v = value < 0.0f || std::isnan (value) ? 0.0 : juce::jmin (1.0, (double) value);

    {
        ReadWriteSpinLock::ScopedReadLock sl (sequenceListLock);

        if (auto* seq = getCurrentSequenceWhileLocked())
        {
            auto& s = seq->signature;
            const auto minimum = MidiPlayerHelpers::getMinimumLoopLength (*seq);

            if (isStart)
            {
                s.normalisedLoopStart = juce::jmin (v, s.normalisedLoopEnd - minimum);

                if (s.normalisedLoopStart > s.normalisedLoopEnd)
                    s.normalisedLoopEnd = s.normalisedLoopStart;
            }
            else
            {
                s.normalisedLoopEnd = juce::jmax (v, s.normalisedLoopStart + minimum);

                if (s.normalisedLoopStart > s.normalisedLoopEnd)
                    s.normalisedLoopStart = s.normalisedLoopEnd;
            }
        }
    }

    updatePositionInCurrentSequence();
}

//==============================================================================
void MidiPlayer::sendOtherChange() noexcept
{
    getDispatcher().getOtherSender().sendChangeMessage ((uint8_t) CustomContentChanged, dispatch::dispatchAsync);
}

void MidiPlayer::sendPlaybackChange (int timestamp, PlayState newState) noexcept
{
    ReadWriteSpinLock::ScopedReadLock sl (playbackListenerLock);

    for (auto& l : playbackListeners)
        if (auto* listener = l.get())
            listener->playbackChanged (timestamp, newState);
}

bool MidiPlayer::play (int timestamp)
{
    sendOtherChange();

    ReadWriteSpinLock::ScopedReadLock sl (sequenceListLock);
    auto* seq = getCurrentSequenceWhileLocked();

    if (seq == nullptr)
        return false;

    if (playState.load() == Record)
    {
        playState.store (Play);
        sendPlaybackChange (timestamp, Play);
        return true;
    }

    currentPosition.store (0.0);
    seq->resetPlayback();
    playState.store (Play);
    commandOffset.store (timestamp);
    sendPlaybackChange (timestamp, Play);
    ticksSinceStart.store (0.0);
    return true;
}

void MidiPlayer::record (int timestamp)
{
    sendOtherChange();
    overdubUpdater.active.store (true);

    ReadWriteSpinLock::ScopedReadLock sl (sequenceListLock);
    auto* seq = getCurrentSequenceWhileLocked();

    if (playState.load() == Stop)
    {
        currentPosition.store (0.0);
        ticksSinceStart.store (0.0);

        if (seq != nullptr)
            seq->resetPlayback();
    }

    playState.store (Record);
    sendPlaybackChange (timestamp, Record);
    commandOffset.store (timestamp);
    updatePositionWhileListLocked (seq);
}

bool MidiPlayer::stop (int timestamp)
{
    ReadWriteSpinLock::ScopedReadLock sl (sequenceListLock);
    return stopWhileListLocked (getCurrentSequenceWhileLocked(), timestamp);
}

bool MidiPlayer::stopWhileListLocked (KobuMidiSequence* seq, int timestamp) noexcept
{
    sendOtherChange();
    overdubUpdater.active.store (false);

    if (seq == nullptr)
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

    seq->resetPlayback();
    playState.store (Stop);
    commandOffset.store (timestamp);
    currentPosition.store (-1.0);
    sendPlaybackChange (timestamp, Stop);
    return true;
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
        return;

    // Held for the whole block: a sequence that leaves the list meanwhile is released by the
    // writer once the block is done, never here.
    ReadWriteSpinLock::ScopedReadLock listLock (sequenceListLock);
    auto* seq = getCurrentSequenceWhileLocked();

    if (seq == nullptr)
        return;

    const auto loopStart = seq->signature.normalisedLoopStart;
    const auto loopEnd = seq->signature.normalisedLoopEnd;
    const auto state = playState.load();

    if (currentPosition.load() > loopEnd)
    {
        if (state == Record)
        {
            // The notes held across the loop end end at the tick before it.
            bool anyPending;

            {
                ReadWriteSpinLock::ScopedReadLock ol (overdubLock);
                anyPending = numPendingNotes > 0;
            }

            if (anyPending)
            {
                overdubUpdater.lastTick.store (seq->getLengthInQuarters() * loopEnd * KobuMidiSequence::ticksPerQuarter - 1.0);
                overdubUpdater.dirty.store (true);
            }
        }
        else if (! loopEnabled.load())
        {
            if (syncToMasterClock.load())
            {
                recordOnNextPlaybackStart.store (false);
            }
            else
            {
                stopWhileListLocked (seq, 0);
            }

            return;
        }
    }

    if (state == Stop)
    {
        seq->resetPlayback();
        commandOffset.store (0);
        currentPosition.store (-1.0);
        return;
    }

    seq->setCurrentTrackIndex (currentTrackIndex.load());

    if (currentPosition.load() < loopStart || currentPosition.load() > loopEnd)
        updatePositionWhileListLocked (seq);

    const auto ratio = getSpeedRatio();
    const auto samplesPerQuarter = getSamplesPerQuarter();
    const auto offset = commandOffset.load();
    const auto bypassed = isBypassed();
    const auto channel = currentTrackIndex.load() + 1;
    auto* mc = getMainController();

    ReadWriteSpinLock::ScopedReadLock sequenceLock (seq->getLock());

    const auto length = seq->getLengthInTicksWhileLocked();

    // Without a length there is nothing to play (a restored signature may give one that is
    // negative or not finite: that plays nothing either).
    if (! (length > 0.0) || ! std::isfinite (length))
        return;

    const auto ticksThisBlock = ratio * ticksPerSample.load() * (double) (numSamples - offset);
    const auto rangeStart = MidiPlayerHelpers::fractionalPart (currentPosition.load()) * length;
    auto rangeEnd = rangeStart + ticksThisBlock;

    if (! loopEnabled.load())
        rangeEnd = juce::jmin (rangeEnd, length);

    rangeEnd = juce::jmax (rangeEnd, rangeStart);

    const auto wrapLength = (seq->signature.normalisedLoopEnd - seq->signature.normalisedLoopStart) * length;

    const auto toTimestamp = [&] (double eventTick)
    {
        auto delta = eventTick - rangeStart;

        if (delta < 0.0)
            delta += wrapLength;

        return juce::jmin (MidiPlayerHelpers::toTimestampValue (samplesPerQuarter * (delta / ratio) / KobuMidiSequence::ticksPerQuarter) + offset,
                           KobuEvent::maxTimestampValue);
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

            if (mc != nullptr)
                mc->getEventIdHandler().registerArtificialNoteOn (on);

            buffer.addEvent (on);

            if (auto* offHolder = holder->noteOffObject)
            {
                auto off = makeEvent (offHolder->message, toTimestamp (offHolder->message.getTimeStamp()));
                off.setEventId (on.getEventId());

                if (off.getTimestamp() < numSamples)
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

    commandOffset.store (0);
    // The next block starts where this block's range ended: the place is worked out from the
    // range's own end, so that a range that just crossed the loop end is not followed by one
    // that (by rounding) crosses it again and plays the events at the loop start twice.
    const auto position = currentPosition.load();
    currentPosition.store (std::floor (position) + (rangeStart + ticksThisBlock) / length);
    ticksSinceStart.store (ticksSinceStart.load() + ticksThisBlock);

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

void MidiPlayer::recordEvent (const KobuEvent& e) noexcept
{
    double lengthInQuarters;

    {
        ReadWriteSpinLock::ScopedReadLock sl (sequenceListLock);
        auto* seq = getCurrentSequenceWhileLocked();

        if (seq == nullptr)
            return;

        lengthInQuarters = seq->getLengthInQuarters();
    }

    const auto position = currentPosition.load();
    const auto base = lengthInQuarters * (std::isnan (position) ? 0.0 : MidiPlayerHelpers::fractionalPart (position))
                        * KobuMidiSequence::ticksPerQuarter;

    auto r = e;
    r.setChannel (currentTrackIndex.load() + 1);
    r.setTimestamp (MidiPlayerHelpers::toTimestampValue (base + (double) e.getTimestamp() * KobuMidiSequence::ticksPerQuarter / getSamplesPerQuarter()));

    const auto runRecordProcessors = [this, &r]
    {
        ReadWriteSpinLock::ScopedReadLock sl (recordProcessorLock);

        for (auto& p : recordEventProcessors)
            if (auto* processor = p.get())
                processor->processRecordEvent (r);
    };

    runRecordProcessors();

    if (r.isNoteOff())
    {
        // A note-off always ends its note, whatever the record processors said.
        r.ignoreEvent (false);

        ReadWriteSpinLock::ScopedReadLock sl (overdubLock);

        for (int i = 0; i < numPendingNotes; ++i)
        {
            if (pendingNotes[i].noteOn.getEventId() == r.getEventId())
            {
                pendingNotes[i].noteOff = r;
                break;
            }
        }

        return;
    }

    if (r.isIgnored())
        return;

    ReadWriteSpinLock::ScopedWriteLock sl (overdubLock);

    if (r.isNoteOn())
    {
        for (int i = 0; i < numPendingNotes; ++i)
            if (pendingNotes[i].noteOn == r && pendingNotes[i].noteOff.isEmpty())
                return;

        if (numPendingNotes < maxNumRecorded)
            pendingNotes[numPendingNotes++] = { r, KobuEvent() };

        return;
    }

    if (numOverdubEvents < maxNumRecorded)
        overdubEvents[numOverdubEvents++] = r;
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
}

bool MidiPlayer::appendSequenceFromPool (const PoolHelpers::Reference& reference)
{
    auto* mc = getMainController();

    if (mc == nullptr || ! reference.isValid())
        return false;

    PoolCollection* collection = nullptr;

    if (auto* expansions = mc->getExpansionHandler())
        if (auto* e = expansions->getExpansionForWildcardReference (reference.getReferenceString()))
            collection = e->getPoolCollection();

    if (collection == nullptr)
        if (auto* project = mc->getSampleManager().getProjectHandler())
            collection = project->getPoolCollection();

    if (collection == nullptr)
        return false;

    auto entry = collection->getMidiFilePool().loadFromReference (reference, CacheWeak);
    auto* holder = entry.getData();

    if (holder == nullptr || holder->getData().getNumTracks() == 0)
        return false;

    const auto& file = holder->getData();

    fileReferences.add (reference);

    KobuMidiSequence::Ptr seq = new KobuMidiSequence();
    seq->loadFromMidiFile (file);
    addSequence (seq, true);
    return true;
}

void MidiPlayer::mergeRecordedEvents()
{
    // Taken before the lists are read: a block that sets it again meanwhile gets its own merge.
    overdubUpdater.dirty.store (false);
    const auto lastTick = overdubUpdater.lastTick.exchange (-1.0);

    auto seq = getCurrentSequence();

    // What the recording side collected, copied out under the lock; the sequence is read and
    // edited after it, so that the audio thread never waits for an edit.
    std::vector<KobuEvent> newEvents;
    newEvents.reserve ((size_t) (recordListSize * 3));

    {
        ReadWriteSpinLock::ScopedWriteLock sl (overdubLock);

        if (seq == nullptr)
        {
            // Nothing to merge into: what was collected is dropped.
            numPendingNotes = 0;
            numOverdubEvents = 0;
            return;
        }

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

    auto list = seq->getEventList (KobuMidiSequence::Ticks, 44100.0, 120.0);

    for (const auto& e : newEvents)
        list.add (e);

    seq = nullptr;
    applyEventListEdit (list, KobuMidiSequence::Ticks, -1);
}

void MidiPlayer::applyEventListEdit (const juce::Array<KobuEvent>& events, KobuMidiSequence::TimestampFormat format, int sequenceIndex)
{
    // Before the first preparation there is no rate; times in samples are then read at 44.1 kHz.
    const auto rate = getSampleRate() > 0.0 ? getSampleRate() : 44100.0;
    auto action = std::make_unique<EditAction> (*this, events, rate, getHostBpm(), sequenceIndex, format);

    if (action->sequenceIndex == -1)
        action->sequenceIndex = (int) getAttribute (CurrentSequence);

    if (auto seq = getSequence (action->sequenceIndex))
    {
        action->oldEvents = seq->getEventList (format, action->sampleRate, action->bpm);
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

//==============================================================================
template <typename ListType, typename ElementType>
void MidiPlayer::changeList (ListType& list, ReadWriteSpinLock& listLock, ElementType* element, bool add)
{
    const juce::ScopedLock writers (listenerWriterLock);

    // The new list is built beside the old one and swapped in, so that the lock is held only
    // for the swap and the audio thread never sees a list half-changed.
    ListType copy;
    copy.ensureStorageAllocated (list.size() + 1);

    for (auto& l : list)
        if (l.get() != nullptr && l.get() != element)
            copy.add (l);

    if (add && element != nullptr)
        copy.add (element);

    {
        ReadWriteSpinLock::ScopedWriteLock sl (listLock);
        list.swapWith (copy);
    }
}

void MidiPlayer::addPlaybackListener (PlaybackListener* l)          { changeList (playbackListeners, playbackListenerLock, l, true); }
void MidiPlayer::removePlaybackListener (PlaybackListener* l)       { changeList (playbackListeners, playbackListenerLock, l, false); }
void MidiPlayer::addSequenceListener (SequenceListener* l)          { changeList (sequenceListeners, listenerLock, l, true); }
void MidiPlayer::removeSequenceListener (SequenceListener* l)       { changeList (sequenceListeners, listenerLock, l, false); }
void MidiPlayer::addEventRecordProcessor (EventRecordProcessor* p)  { changeList (recordEventProcessors, recordProcessorLock, p, true); }
void MidiPlayer::removeEventRecordProcessor (EventRecordProcessor* p) { changeList (recordEventProcessors, recordProcessorLock, p, false); }

//==============================================================================
juce::ValueTree MidiPlayer::storeAsValueTree() const
{
    auto v = MidiProcessor::storeAsValueTree();

    v.setProperty ("CurrentSequence", (double) getAttribute (CurrentSequence), nullptr);
    v.setProperty ("CurrentTrack", (double) getAttribute (CurrentTrack), nullptr);
    v.setProperty ("LoopEnabled", (double) getAttribute (LoopEnabled), nullptr);
    v.setProperty ("PlaybackSpeed", (double) getAttribute (PlaybackSpeed), nullptr);

    // The references are taken under the lock; the compression runs after it.
    juce::ReferenceCountedArray<KobuMidiSequence> copies;

    {
        ReadWriteSpinLock::ScopedReadLock sl (sequenceListLock);
        copies.addArray (sequences);
    }

    juce::ValueTree files (MidiPlayerHelpers::MidiFiles);

    for (int i = 0; i < copies.size(); ++i)
    {
        auto child = copies[i]->storeAsValueTree();
        child.setProperty (MidiPlayerHelpers::FileName, i < fileReferences.size() ? fileReferences.getReference (i).getReferenceString() : juce::String(), nullptr);
        files.addChild (child, -1, nullptr);
    }

    v.addChild (files, -1, nullptr);
    return v;
}

void MidiPlayer::restoreFromValueTree (const juce::ValueTree& v)
{
    MidiProcessor::restoreFromValueTree (v);
    clearSequences (false);

    for (const auto& child : v.getChildWithName (MidiPlayerHelpers::MidiFiles))
    {
        KobuMidiSequence::Ptr seq = new KobuMidiSequence();
        seq->restoreFromValueTree (child);
        fileReferences.add (PoolHelpers::Reference (getMainController(), child.getProperty (MidiPlayerHelpers::FileName).toString(),
                                                    FileHandlerBase::MidiFiles));
        addSequence (seq, false);
    }

    setInternalAttribute (CurrentSequence, (float) v.getProperty ("CurrentSequence", 0.0));
    setInternalAttribute (CurrentTrack, (float) v.getProperty ("CurrentTrack", 0.0));
    setInternalAttribute (LoopEnabled, (float) v.getProperty ("LoopEnabled", 0.0));
    setInternalAttribute (PlaybackSpeed, (float) v.getProperty ("PlaybackSpeed", 1.0));
}

} // namespace kobu
