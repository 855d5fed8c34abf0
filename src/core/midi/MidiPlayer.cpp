#include "core/midi/MidiPlayer.h"

#include "core/midi/MidiPlayerHelpers.h"
#include "core/midi/MidiProcessorChain.h"
#include "frontend/controller/MainController.h"
#include "frontend/controller/SampleManager.h"
#include "resources/expansions/Expansion.h"
#include "resources/expansions/ExpansionHandler.h"
#include "resources/handlers/FrontendHandler.h"
#include "resources/pools/PoolCollection.h"

#include <cmath>
#include <utility>
#include <vector>

/*  The player's updaters, its sequences, attributes, listeners and state. The transport and the
    processing of a buffer are in MidiPlayerPlayback.cpp; recording and the undoable edits of
    the sequences in MidiPlayerEditing.cpp.
*/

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

namespace
{
    /** The sequence listeners of one player that the calling thread is telling right now.

        While a thread tells them it holds the read side of the list's lock, so a listener
        that registers or leaves on that same thread (a script callback run at once can make
        or drop a player object) would wait for itself for ever. Such changes are kept here
        and made once the thread has let go of the lock; changes from other threads still
        wait for the telling to end, so that no listener goes away while it is being told.
    */
    struct SequenceListenerTelling
    {
        explicit SequenceListenerTelling (MidiPlayer& p) noexcept : player (p), outer (current)
        {
            current = this;
        }

        ~SequenceListenerTelling()
        {
            current = outer;
        }

        /** Keeps the change when the calling thread is telling the player's listeners. */
        static bool defer (const MidiPlayer& p, MidiPlayer::SequenceListener* l, bool add)
        {
            for (auto* t = current; t != nullptr; t = t->outer)
            {
                if (&t->player == &p)
                {
                    t->deferred.push_back ({ add ? l : nullptr, l, add });
                    return true;
                }
            }

            return false;
        }

        /** Makes the kept changes; call it after the read side was let go. An outer telling
            of the same player on this thread still holds the lock: it takes them over (the
            add and remove calls defer them to it).
        */
        void applyDeferred()
        {
            // This telling is over: from here on the changes go to an outer one or are made.
            current = outer;

            for (const auto& c : deferred)
            {
                // One that registered and went meanwhile is not registered.
                if (! c.add)
                    player.unregisterSequenceListener (c.pointer);
                else if (auto* l = c.listener.get())
                    player.registerSequenceListener (l);
            }

            deferred.clear();
        }

        struct Change
        {
            juce::WeakReference<MidiPlayer::SequenceListener> listener;
            MidiPlayer::SequenceListener* pointer;
            bool add;
        };

        MidiPlayer& player;
        SequenceListenerTelling* const outer;
        std::vector<Change> deferred;

        static thread_local SequenceListenerTelling* current;
    };

    thread_local SequenceListenerTelling* SequenceListenerTelling::current = nullptr;
} // namespace

void MidiPlayer::Updater::timerCallback()
{
    if (! dirty.load())
        return;

    SequenceListenerTelling telling (player);

    {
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

        for (int i = 0; i < player.sequenceListeners.size(); ++i)
        {
            if (auto* listener = player.sequenceListeners.getReference (i).get())
            {
                if (seq != nullptr)
                    listener->sequenceLoaded (seq);
                else
                    listener->sequencesCleared();
            }
        }
    }

    telling.applyDeferred();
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
    // Transport changes that met the playback listeners' list changed, while no block runs.
    player.tellPendingPlaybackChanges();
    player.reportLostRecordedEvents();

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
    // Read on the audio thread: while the list is being changed, or the sequence (an edit
    // replaces its signature in place), what the last call found.
    ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (player.sequenceListLock);

    if (! sl.isLocked())
        return lastReading.read();

    SequenceInfo info;

    if (auto* seq = player.getCurrentSequenceWhileLocked())
    {
        ReadWriteSpinLock::ScopedReadUnlessWritingLock sequenceLock (seq->getLock());

        if (! sequenceLock.isLocked())
            return lastReading.read();

        const auto& signature = seq->signature;
        info = { true, signature.nominator, signature.denominator, signature.getNumQuarters() };
    }

    lastReading.write (info);
    return info;
}

void MidiPlayer::PlaybackSource::LastReading::write (const SequenceInfo& info) noexcept
{
    if (writing.exchange (true))
        return;

    const auto index = 1 - latest.load();
    auto& copy = copies[index];
    const auto version = copy.version.load();

    copy.version.store (version + 1);
    copy.hasSequence.store (info.hasSequence);
    copy.numerator.store (info.numerator);
    copy.denominator.store (info.denominator);
    copy.lengthInQuarters.store (info.lengthInQuarters);
    copy.version.store (version + 2);

    latest.store (index);
    writing.store (false);
}

MidiPlaybackSource::SequenceInfo MidiPlayer::PlaybackSource::LastReading::read() const noexcept
{
    // Read again only when a writer rewrote the copy meanwhile, having finished another.
    for (;;)
    {
        const auto& copy = copies[latest.load()];
        const auto version = copy.version.load();

        if ((version & 1) != 0)
            continue;

        const SequenceInfo info { copy.hasSequence.load(), copy.numerator.load(), copy.denominator.load(), copy.lengthInQuarters.load() };

        if (copy.version.load() == version)
            return info;
    }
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
        SequenceListenerTelling telling (*this);

        {
            ReadWriteSpinLock::ScopedReadLock sl (listenerLock);

            for (int i = 0; i < sequenceListeners.size(); ++i)
                if (auto* listener = sequenceListeners.getReference (i).get())
                    listener->sequencesCleared();
        }

        telling.applyDeferred();
    }
}

void MidiPlayer::sendSequenceUpdateMessage()
{
    updater.setPending (getCurrentSequence());
}

void MidiPlayer::updatePositionInCurrentSequence() noexcept
{
    // Called on the audio thread too (record(), the host's clock): it never waits for a
    // change of the list or of the sequence, and leaves the work to the next block then.
    ReadWriteSpinLock::ScopedReadUnlessWritingLock listLock (sequenceListLock);

    if (listLock.isLocked())
    {
        auto* seq = getCurrentSequenceWhileLocked();

        if (seq == nullptr)
            return;

        // While the player runs, its block reads and moves the sequence's place under the read
        // side: another thread sets the place only between two blocks, with the write side
        // (a block that meets it plays its stretch late), or leaves it to the next block. The
        // write side is tried first whatever the state, so that a play starting meanwhile
        // finds the place set, not being set.
        {
            ReadWriteSpinLock::ScopedTryWriteLock sequenceLock (seq->getLock());

            if (sequenceLock.isLocked())
            {
                updatePositionWhileLocked (*seq);
                return;
            }
        }

        if (playState.load() == Stop)
        {
            ReadWriteSpinLock::ScopedReadUnlessWritingLock sequenceLock (seq->getLock());

            if (sequenceLock.isLocked())
            {
                updatePositionWhileLocked (*seq);
                return;
            }
        }
    }

    positionUpdatePending.store (true);
}

void MidiPlayer::updatePositionWhileLocked (KobuMidiSequence& seq) noexcept
{
    const auto length = seq.getLengthInTicksWhileLocked();
    const auto loopStart = seq.signature.normalisedLoopStart;
    const auto loopEnd = seq.signature.normalisedLoopEnd;

    double newPosition = 0.0;

    if (playState.load() != Stop)
    {
        const auto loopLength = (loopEnd - loopStart) * length;

        if (loopLength > 0.0)
            newPosition = (std::fmod (ticksSinceStart.load(), loopLength) + loopStart * length) / length;
    }

    currentPosition.store (newPosition);
    seq.setPlaybackPositionInTicksWhileLocked (length * newPosition);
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
            {
                // The sequence keeps its place by the time of the last event the old track
                // handed out: the new track then skips its next note, or (once the old track
                // had played its last one) stays silent until the loop comes round. The place
                // follows the player's own position instead, as it does for another sequence.
                // The block that plays the sequence reads the track and its place: they change
                // between two blocks, or the next block changes them itself (a stopped player's
                // blocks leave them, so there they change beside a reader).
                ReadWriteSpinLock::ScopedTryWriteLock sequenceLock (seq->getLock());

                if (sequenceLock.isLocked())
                {
                    const auto trackBefore = seq->getCurrentTrackIndex();
                    seq->setCurrentTrackIndexWhileLocked (currentTrackIndex.load());

                    if (seq->getCurrentTrackIndex() != trackBefore)
                        updatePositionWhileLocked (*seq);
                }
                else if (playState.load() == Stop)
                {
                    const auto trackBefore = seq->getCurrentTrackIndex();
                    seq->setCurrentTrackIndex (currentTrackIndex.load());

                    if (seq->getCurrentTrackIndex() != trackBefore)
                        updatePositionInCurrentSequence();
                }
            }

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
            // The block reads the loop range under the sequence's read side.
            ReadWriteSpinLock::ScopedWriteLock sequenceLock (seq->getLock());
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
template <typename ListType, typename ElementType>
void MidiPlayer::changeList (ListType& list, ReadWriteSpinLock& listLock, ElementType* element, bool add)
{
    const juce::ScopedLock writers (listenerWriterLock);

    // The new list is built beside the old one and swapped in, so that the lock is held only
    // for the swap and the audio thread never sees a list half-changed.
    ListType copy;
    copy.ensureStorageAllocated (list.size() + 1);
    bool present = false;

    for (auto& l : list)
    {
        if (l.get() == nullptr)
            continue;

        // One registered already keeps its place, and so the order in which it is told.
        if (l.get() == element)
        {
            present = true;

            if (! add)
                continue;
        }

        copy.add (l);
    }

    if (add && element != nullptr && ! present)
        copy.add (element);

    {
        ReadWriteSpinLock::ScopedWriteLock sl (listLock);
        list.swapWith (copy);
    }
}

void MidiPlayer::addPlaybackListener (PlaybackListener* l)          { changeList (playbackListeners, playbackListenerLock, l, true); }
void MidiPlayer::removePlaybackListener (PlaybackListener* l)       { changeList (playbackListeners, playbackListenerLock, l, false); }
void MidiPlayer::registerSequenceListener (SequenceListener* l)
{
    if (! SequenceListenerTelling::defer (*this, l, true))
        changeList (sequenceListeners, listenerLock, l, true);
}

void MidiPlayer::unregisterSequenceListener (SequenceListener* l)
{
    if (! SequenceListenerTelling::defer (*this, l, false))
        changeList (sequenceListeners, listenerLock, l, false);
}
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
