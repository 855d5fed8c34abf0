/*
 * Holds MIDI tracks on a timeline of fixed ticks per quarter, converts them to and from MIDI
 * files, event lists and stored value trees, and hands their events to playback one at a time.
 * Writers that replace the track list prepare the new tracks first, then swap them in under the
 * write lock and let the old ones go after it; `writerLock` keeps such writers apart. Methods
 * ending in WhileLocked expect the caller to hold the lock already. The current track and the last
 * played event are atomics, so moving the playback position needs only the read lock.
 */
#include "core/midi/KobuMidiSequence.h"

#include "complexdata/ComplexDataBase64.h"
#include "identifiers/SharedIdentifiers.h"
#include "resources/zstd/ZCompressor.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace kobu
{

namespace MidiSequenceHelpers
{
    // These names are part of the stored form: renaming one makes states written earlier
    // unreadable.
    static const juce::Identifier MidiFile ("MidiFile");
    static const juce::Identifier TimeSignature ("TimeSignature");
    static const juce::Identifier ID ("ID");
    static const juce::Identifier Data ("Data");

    /** Stored "Data" is never larger than what its text holds; this only bounds the claim. */
    static constexpr juce::uint64 maxStoredMidiDataSize = 512u * 1024u * 1024u;

    /** The most that a stored frame may claim to expand to; a larger claim is not expanded. */
    static constexpr juce::uint64 maxExpandedMidiDataSize = 64u * 1024u * 1024u;

    /** A time as a timestamp value: truncated and clamped to 0..0x3FFFFFFF (NaN gives 0). */
    static int toTimestampValue (double time) noexcept
    {
        // Written as a negated comparison so that NaN, for which every comparison is false, also
        // lands here.
        if (! (time > 0.0))
            return 0;

        // Tested before the cast, because converting a double that does not fit an int is
        // undefined.
        if (time >= (double) KobuEvent::maxTimestampValue)
            return KobuEvent::maxTimestampValue;

        return (int) time;
    }

    /** A double property of a tree, or the default when it is missing. */
    static double readDouble (const juce::ValueTree& v, const juce::Identifier& id, double defaultValue)
    {
        return v.hasProperty (id) ? (double) v.getProperty (id) : defaultValue;
    }

    /** The data bytes of a meta event of the type, or null when the message is another
        message or too short for the length it declares or for the bytes its reader needs.
    */
    static const juce::uint8* getMetaEventPayload (const juce::MidiMessage& m, int metaType, int numBytesNeeded) noexcept
    {
        const auto* data = m.getRawData();
        const int size = m.getRawDataSize();

        // The shortest meta event has three bytes: 0xff, its type and a length.
        if (data == nullptr || size < 3 || data[0] != 0xff || data[1] != metaType)
            return nullptr;

        const auto length = juce::MidiMessage::readVariableLengthValue (data + 2, size - 2);

        if (! length.isValid())
            return nullptr;

        // The length itself may take several bytes. In FF 51 03 07 A1 20 it takes one, so the
        // payload starts at byte 3.
        const int payloadStart = 2 + length.bytesUsed;

        // The declared length must cover what the reader needs and must not reach past the
        // message, so callers can index the payload without further checks.
        if (length.value < numBytesNeeded || length.value > size - payloadStart)
            return nullptr;

        return data + payloadStart;
    }

    static bool isMetaEvent (const juce::MidiMessage& m) noexcept
    {
        return m.getRawDataSize() > 0 && m.getRawData()[0] == 0xff;
    }

    static bool isEndOfTrack (const juce::MidiMessage& m) noexcept
    {
        return m.getRawDataSize() >= 2 && m.getRawData()[0] == 0xff && m.getRawData()[1] == 0x2f;
    }

    static bool isSysEx (const juce::MidiMessage& m) noexcept
    {
        return m.getRawDataSize() > 0 && m.getRawData()[0] == 0xf0;
    }

    /** A nominator or denominator that no length can be worked out with reads as 4. */
    static double sanitiseSignatureValue (double value) noexcept
    {
        // Both values end up as divisors or factors in bar calculations, where 0, a negative
        // number, NaN or infinity would spoil every length derived from them.
        return (std::isfinite (value) && value > 0.0) ? value : 4.0;
    }
}

//==============================================================================
juce::ValueTree KobuMidiSequence::TimeSignature::storeAsValueTree() const
{
    juce::ValueTree v (MidiSequenceHelpers::TimeSignature);
    v.setProperty (TimeSignatureIds::NumBars, numBars, nullptr);
    v.setProperty (TimeSignatureIds::Nominator, nominator, nullptr);
    v.setProperty (TimeSignatureIds::Denominator, denominator, nullptr);
    v.setProperty (TimeSignatureIds::LoopStart, normalisedLoopStart, nullptr);
    v.setProperty (TimeSignatureIds::LoopEnd, normalisedLoopEnd, nullptr);
    v.setProperty (TimeSignatureIds::Tempo, bpm, nullptr);
    return v;
}

void KobuMidiSequence::TimeSignature::restoreFromValueTree (const juce::ValueTree& v)
{
    using namespace MidiSequenceHelpers;

    // A missing property falls back to its default, so an empty tree gives 0 bars of 4/4 at 120
    // BPM with the loop over the whole length.
    numBars = readDouble (v, TimeSignatureIds::NumBars, 0.0);
    nominator = sanitiseSignatureValue (readDouble (v, TimeSignatureIds::Nominator, 4.0));
    denominator = sanitiseSignatureValue (readDouble (v, TimeSignatureIds::Denominator, 4.0));

    normalisedLoopStart = readDouble (v, TimeSignatureIds::LoopStart, 0.0);

    if (normalisedLoopStart > normalisedLoopEnd)
        normalisedLoopEnd = normalisedLoopStart;

    normalisedLoopEnd = readDouble (v, TimeSignatureIds::LoopEnd, 1.0);

    // A loop start behind the loop end is pulled back to it: 0.8 and 0.5 become 0.5 and 0.5.
    if (normalisedLoopStart > normalisedLoopEnd)
        normalisedLoopStart = normalisedLoopEnd;

    bpm = readDouble (v, TimeSignatureIds::Tempo, 120.0);
}

bool KobuMidiSequence::TimeSignature::operator== (const TimeSignature& other) const noexcept
{
    return numBars == other.numBars && nominator == other.nominator && denominator == other.denominator
        && bpm == other.bpm && normalisedLoopStart == other.normalisedLoopStart
        && normalisedLoopEnd == other.normalisedLoopEnd;
}

//==============================================================================
KobuMidiSequence::KobuMidiSequence() = default;

KobuMidiSequence::~KobuMidiSequence()
{
    masterReference.clear();
}

double KobuMidiSequence::getSamplesPerQuarter (double sampleRate, double bpm) noexcept
{
    // A tempo of 0 counts as half a second per quarter, the same as 120 BPM, and avoids the
    // division. At 44100 Hz that is 22050 samples.
    return (bpm == 0.0 ? 0.5 : 60.0 / bpm) * sampleRate;
}

KobuMidiSequence::TimestampFormat KobuMidiSequence::getEffectiveFormat (int format) const noexcept
{
    // Any other number, such as a "use the default" value, selects the sequence's own format.
    if (format == Samples || format == Ticks)
        return (TimestampFormat) format;

    return timestampFormat;
}

juce::MidiMessageSequence* KobuMidiSequence::getTrack (const TrackList& list, int index) noexcept
{
    return juce::isPositiveAndBelow (index, (int) list.size()) ? list[(size_t) index].get() : nullptr;
}

const juce::MidiMessageSequence* KobuMidiSequence::getCurrentTrackWhileLocked() const noexcept
{
    // The pointer is only good while the caller holds the lock, since a writer may swap the track
    // out afterwards. An index outside the list gives null.
    return getTrack (tracks, currentTrackIndex.load (std::memory_order_relaxed));
}

int KobuMidiSequence::getFirstIndexAtOrAfter (const juce::MidiMessageSequence& track, double tick) noexcept
{
    // Tracks are kept in time order, so the first event at or after a time is found by bisection.
    auto* first = track.begin();
    // With events at ticks 0, 480, 480 and 960, tick 480 gives index 1, the first of the equal
    // ones, and tick 1000 gives 4, the number of events. Callers must therefore allow for an index
    // past the end.
    auto* found = std::lower_bound (first, track.end(), tick, [] (const juce::MidiMessageSequence::MidiEventHolder* h, double t)
    {
        return h->message.getTimeStamp() < t;
    });

    return (int) (found - first);
}

//==============================================================================
double KobuMidiSequence::getLengthInQuarters() const noexcept
{
    ReadWriteSpinLock::ScopedReadLock sl (lock);
    return getLengthInQuartersWhileLocked();
}

double KobuMidiSequence::getLengthInQuartersWhileLocked() const noexcept
{
    if (artificialLengthInQuarters != -1.0)
        return artificialLengthInQuarters;

    if (signature.numBars != 0.0)
        return signature.getNumQuarters();

    if (auto* first = getTrack (tracks, 0))
        if (first->getNumEvents() > 0)
            return first->getEndTime() / ticksPerQuarter;

    return 0.0;
}

double KobuMidiSequence::getLengthInTicks() const noexcept
{
    ReadWriteSpinLock::ScopedReadLock sl (lock);
    return getLengthInTicksWhileLocked();
}

// Follows the same priority as the length in quarters, but its last resort is the latest end among
// all tracks.
double KobuMidiSequence::getLengthInTicksWhileLocked() const noexcept
{
    if (artificialLengthInQuarters != -1.0)
        return artificialLengthInQuarters * ticksPerQuarter;

    if (signature.numBars != 0.0)
        return signature.getNumQuarters() * ticksPerQuarter;

    double lastTick = 0.0;

    for (auto& t : tracks)
        if (t->getNumEvents() > 0)
            lastTick = juce::jmax (lastTick, t->getEndTime());

    return lastTick;
}

int KobuMidiSequence::getNumTracks() const noexcept
{
    ReadWriteSpinLock::ScopedReadLock sl (lock);
    return (int) tracks.size();
}

juce::MidiMessageSequence KobuMidiSequence::getTrackCopy (int index) const
{
    // The copy is made under the lock, so the caller owns a track that later changes do not touch.
    ReadWriteSpinLock::ScopedReadLock sl (lock);

    if (auto* t = getTrack (tracks, index))
        return *t;

    return {};
}

void KobuMidiSequence::setCurrentTrackIndex (int index) noexcept
{
    // A read lock suffices because the track list stays as it is; only atomics are written.
    ReadWriteSpinLock::ScopedReadLock sl (lock);
    setCurrentTrackIndexWhileLocked (index);
}

void KobuMidiSequence::setCurrentTrackIndexWhileLocked (int index) noexcept
{
    const int numTracks = (int) tracks.size();

    // The unsigned comparison refuses negative indexes as well, as -1 turns into the largest
    // value. Choosing the current track again leaves the playback position alone.
    if ((unsigned int) index >= (unsigned int) numTracks || index == currentTrackIndex.load (std::memory_order_relaxed))
        return;

    const int lastPlayed = lastPlayedIndex.load (std::memory_order_relaxed);
    double lastTime = 0.0;

    // Event indexes mean nothing in another track, so the position is carried over as a time: the
    // time of the last played event is read here, before the index changes, and looked up in the
    // new track below. If nothing was played yet, the mark stays at -1.
    if (lastPlayed != -1)
        if (auto* oldTrack = getCurrentTrackWhileLocked())
            if (auto* e = oldTrack->getEventPointer (lastPlayed))
                lastTime = e->message.getTimeStamp();

    currentTrackIndex.store (juce::jlimit (0, numTracks - 1, index), std::memory_order_relaxed);

    if (lastPlayed != -1)
        if (auto* newTrack = getCurrentTrackWhileLocked())
            lastPlayedIndex.store (getFirstIndexAtOrAfter (*newTrack, lastTime), std::memory_order_relaxed);
}

void KobuMidiSequence::setPlaybackPositionInTicks (double tick) noexcept
{
    ReadWriteSpinLock::ScopedReadLock sl (lock);
    setPlaybackPositionInTicksWhileLocked (tick);
}

void KobuMidiSequence::setPlaybackPositionInTicksWhileLocked (double tick) noexcept
{
    // Playback continues at the last played index plus one, so the mark goes one before the event
    // to be played next. With events at 0 and 480, tick 480 stores 0 and event 1 follows; tick 0
    // stores -1.
    if (auto* track = getCurrentTrackWhileLocked())
        lastPlayedIndex.store (getFirstIndexAtOrAfter (*track, tick) - 1, std::memory_order_relaxed);
}

//==============================================================================
void KobuMidiSequence::fixLengthToTimeSignature() noexcept
{
    ReadWriteSpinLock::ScopedWriteLock sl (lock);

    // Freezes the length the signature gives now, so that later edits of the events no longer
    // change it.
    artificialLengthInQuarters = signature.getNumQuarters();
    // The bars are worked out again from the quarters so that both describe the same length: 12
    // quarters in 6/8 are 12 * 8 * 0.25 / 6 = 4 bars.
    signature.numBars = artificialLengthInQuarters * signature.denominator * 0.25 / signature.nominator;
    numTrackChanges.fetch_add (1);
}

void KobuMidiSequence::setSignatureWithFixedLength (const TimeSignature& newSignature) noexcept
{
    ReadWriteSpinLock::ScopedWriteLock sl (lock);

    // Signature and fixed length change under one write lock, so no reader sees the new signature
    // with the old length.
    signature = newSignature;
    artificialLengthInQuarters = signature.getNumQuarters();
    signature.numBars = artificialLengthInQuarters * signature.denominator * 0.25 / signature.nominator;
    numTrackChanges.fetch_add (1);
}

void KobuMidiSequence::setFixedLengthInQuarters (double numQuarters) noexcept
{
    ReadWriteSpinLock::ScopedWriteLock sl (lock);
    artificialLengthInQuarters = numQuarters;
    // Bars may be fractional: 3 quarters in 4/4 are 0.75 bars.
    signature.numBars = numQuarters * signature.denominator * 0.25 / signature.nominator;
    numTrackChanges.fetch_add (1);
}

void KobuMidiSequence::appendEmptyTrack()
{
    const juce::ScopedLock writers (writerLock);
    auto newTrack = std::make_unique<juce::MidiMessageSequence>();

    // The list grows before the lock is taken, so that the audio thread never waits for
    // an allocation.
    TrackList newList;
    // The list can be read without the spin lock here because `writerLock` keeps other list
    // writers out. Room for one more entry is reserved so that push_back() below does not allocate
    // under the lock.
    newList.reserve (tracks.size() + 1);
    newList.resize (tracks.size());

    {
        ReadWriteSpinLock::ScopedWriteLock sl (lock);

        for (size_t i = 0; i < tracks.size(); ++i)
            newList[i] = std::move (tracks[i]);

        newList.push_back (std::move (newTrack));
        // After the swap `newList` holds the old list with its emptied pointers, and it is freed
        // outside the lock.
        tracks.swap (newList);
        // The new track becomes the current one, with nothing played in it yet.
        currentTrackIndex.store ((int) tracks.size() - 1, std::memory_order_relaxed);
        lastPlayedIndex.store (-1, std::memory_order_relaxed);
        numTrackChanges.fetch_add (1);
    }
}

void KobuMidiSequence::removeAllTracksButCurrent()
{
    const juce::ScopedLock writers (writerLock);
    // Declared outside the locked scope, so the removed tracks are destroyed after the lock is
    // released.
    TrackList removed;

    {
        ReadWriteSpinLock::ScopedWriteLock sl (lock);
        const auto current = (size_t) juce::jmax (0, currentTrackIndex.load (std::memory_order_relaxed));

        if (current < tracks.size())
        {
            for (size_t i = 0; i < tracks.size(); ++i)
                if (i != current)
                    removed.push_back (std::move (tracks[i]));

            // The kept track is moved out before clear(), which would destroy it with the rest. It
            // ends up as the only entry, at index 0.
            auto kept = std::move (tracks[current]);
            tracks.clear();
            tracks.push_back (std::move (kept));
        }

        currentTrackIndex.store (0, std::memory_order_relaxed);
        lastPlayedIndex.store (-1, std::memory_order_relaxed);
        numTrackChanges.fetch_add (1);
    }
}

juce::RectangleList<float> KobuMidiSequence::getNoteRectangles (juce::Rectangle<float> size) const
{
    juce::RectangleList<float> list;
    // Called before the lock is taken below, as it takes the read lock itself.
    const auto length = getLengthInTicks();

    if (length <= 0.0)
        return list;

    {
        ReadWriteSpinLock::ScopedReadLock sl (lock);

        if (auto* track = getTrack (tracks, currentTrackIndex.load (std::memory_order_relaxed)))
        {
            for (auto* e : *track)
            {
                // Only notes with a matched note-off have a width; everything else is left out.
                if (! e->message.isNoteOn() || e->noteOffObject == nullptr)
                    continue;

                const auto x = e->message.getTimeStamp() / length;

                // Events are in time order, so once one starts at or behind the end, the rest do
                // too.
                if (x >= 1.0)
                    break;

                const auto w = e->noteOffObject->message.getTimeStamp() / length - x;
                // High notes lie on top: note 127 gives 0, and note 60 gives 67 / 128. Each note
                // is 1 / 128 high.
                const auto y = (127.0f - (float) e->message.getNoteNumber()) / 128.0f;
                list.add ({ (float) x, y, (float) w, 1.0f / 128.0f });
            }
        }
    }

    // A size without area returns the rectangles in the 0..1 range, with 1 as the full length and
    // the full note range.
    if (size.getWidth() > 0.0f && size.getHeight() > 0.0f)
    {
        juce::RectangleList<float> scaled;

        for (const auto& r : list)
            scaled.addWithoutMerging ({ r.getX() * size.getWidth(), r.getY() * size.getHeight(),
                                        r.getWidth() * size.getWidth(), r.getHeight() * size.getHeight() });

        return scaled;
    }

    return list;
}

juce::File KobuMidiSequence::writeTemporaryMidiFile() const
{
    juce::MidiFile file;
    file.setTicksPerQuarterNote ((int) ticksPerQuarter);

    {
        ReadWriteSpinLock::ScopedReadLock sl (lock);
        // Places the end of each track at the signature's length: 2 bars of 6/8 are 2 / 8 * 4 * 6
        // = 6 quarters, whatever the last event is.
        const auto endTick = signature.numBars / signature.denominator * 4.0 * signature.nominator * ticksPerQuarter;

        for (auto& t : tracks)
        {
            if (t == nullptr)
                continue;

            // The end marker goes into a copy, so the sequence's own track is left without it.
            juce::MidiMessageSequence copy (*t);
            copy.addEvent (juce::MidiMessage::endOfTrack().withTimeStamp (endTick));
            copy.updateMatchedPairs();
            file.addTrack (copy);
        }
    }

    // The id may hold anything a script or a stored state gave it: only a plain file name
    // inside the temporary folder is used.
    auto name = juce::File::createLegalFileName (id.toString()).removeCharacters ("/\\").trim();

    // Leading dots are stripped, so that names such as ".." do not survive; a name made of dots
    // alone ends up empty and is replaced below.
    while (name.startsWithChar ('.'))
        name = name.substring (1);

    if (name.isEmpty())
        name = "temp";

    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);
    auto target = folder.getNonexistentChildFile (name, ".mid", true);

    // Checks the finished path once more: a file that would not lie directly in the temporary
    // folder falls back to the plain name.
    if (target.getParentDirectory() != folder)
        target = folder.getNonexistentChildFile ("temp", ".mid", true);

    if (target.create().wasOk())
    {
        juce::FileOutputStream out (target, 16384);

        if (out.openedOk())
        {
            // The output stream opens an existing file at its end, so it is set back to the start
            // and cut there before writing.
            out.setPosition (0);
            out.truncate();
            file.writeTo (out, 1);
        }
    }

    // The file is returned whether or not it could be written; the caller has to check that it
    // exists.
    return target;
}

void KobuMidiSequence::setArtificialLengthInQuarters (double numQuarters) noexcept
{
    ReadWriteSpinLock::ScopedWriteLock sl (lock);
    // Passing -1.0 removes the fixed length, and the signature or the events decide again.
    artificialLengthInQuarters = numQuarters;
    numTrackChanges.fetch_add (1);
}

double KobuMidiSequence::getArtificialLengthInQuarters() const noexcept
{
    ReadWriteSpinLock::ScopedReadLock sl (lock);
    return artificialLengthInQuarters;
}

//==============================================================================
juce::Array<KobuEvent> KobuMidiSequence::getEventList (int format, double sampleRate, double bpm, int trackIndex) const
{
    using namespace MidiSequenceHelpers;

    juce::Array<KobuEvent> list;

    const bool inSamples = getEffectiveFormat (format) == Samples;
    const double samplesPerQuarter = getSamplesPerQuarter (sampleRate, bpm);

    const auto setTime = [inSamples, samplesPerQuarter] (KobuEvent& e, double tick)
    {
        // At 120 BPM and 44100 Hz, tick 480 of a 960-tick quarter becomes 480 * 22050 / 960 =
        // 11025 samples. Both formats are truncated and clamped by toTimestampValue().
        e.setTimestamp (toTimestampValue (inSamples ? tick * samplesPerQuarter / ticksPerQuarter : tick));
    };

    {
        ReadWriteSpinLock::ScopedReadLock sl (lock);

        // A negative index means the current track.
        auto* track = trackIndex < 0 ? getCurrentTrackWhileLocked() : getTrack (tracks, trackIndex);

        if (track == nullptr)
            return list;

        list.ensureStorageAllocated (track->getNumEvents());

        // Times are limited to one tick before the end, so that a note-off on the end itself still
        // falls inside the length: with 3840 ticks it moves to 3839.
        const double lastTick = getLengthInTicksWhileLocked() - 1.0;
        uint16_t eventId = 0;

        for (auto* holder : *track)
        {
            const auto& m = holder->message;

            // Note-ons bring their note-offs along, and both get the same id so that they can be
            // paired later. Note-offs met on their own are skipped, as are note-ons without an
            // end.
            if (m.isNoteOn() && holder->noteOffObject != nullptr)
            {
                KobuEvent on (m), off (holder->noteOffObject->message);
                on.setEventId (eventId);
                off.setEventId (eventId);
                ++eventId;

                const auto onTick = juce::jmin (m.getTimeStamp(), lastTick);
                const auto offTick = juce::jmin (holder->noteOffObject->message.getTimeStamp(), lastTick);

                // A note that starts behind the last tick has both ends clamped to it and would
                // have no duration, so it is left out. Its id stays used, and ids may therefore
                // have gaps.
                if (onTick == offTick)
                    continue;

                setTime (on, onTick);
                setTime (off, offTick);
                list.add (on);
                list.add (off);
            }
            else if (m.isController() || m.isPitchWheel())
            {
                KobuEvent e (m);
                setTime (e, juce::jmin (m.getTimeStamp(), lastTick));
                list.add (e);
            }
        }
    }

    // Stable: a short note whose ends round to the same tick keeps its note-off after its
    // note-on. Swapped, the list read back (an edit, the merge of a recording) would give the
    // note-on no end of its own, and it would sound on.
    if (list.size() > 1)
        std::stable_sort (list.begin(), list.end(), [] (const KobuEvent& a, const KobuEvent& b) { return a.getTimestamp() < b.getTimestamp(); });

    return list;
}

void KobuMidiSequence::loadFromEventList (juce::Array<KobuEvent>& events, int format, double bpm, double sampleRate, int trackIndex)
{
    const double samplesPerQuarter = getSamplesPerQuarter (sampleRate, bpm);
    // The length is read before the new track goes in, so events behind the present end are pulled
    // back to it. A length of 0, as in an empty sequence, sets no limit.
    const double length = getLengthInTicks();
    const bool inTicks = getEffectiveFormat (format) == Ticks;

    auto newTrack = std::make_unique<juce::MidiMessageSequence>();

    for (int i = 0; i < events.size(); ++i)
    {
        auto& e = events.getReference (i);

        if (e.isEmpty())
            continue;

        // The inverse of the conversion in getEventList(): 11025 samples at 22050 per quarter are
        // tick 480.
        const double tick = inTicks ? (double) e.getTimestamp()
                                    : (double) e.getTimestamp() / samplesPerQuarter * ticksPerQuarter;

        // MIDI channels count from 1, so an event without a channel goes to the first. This
        // changes the caller's array, as does the transposition below.
        if (e.getChannel() == 0)
            e.setChannel (1);

        // The first note-off with the same id takes over the transposition of its note-on;
        // otherwise the two could carry different note numbers as MIDI messages and would not be
        // matched as a pair.
        if (e.isNoteOn() && e.getTransposeAmount() != 0)
        {
            for (auto& other : events)
            {
                if (other.isNoteOff() && other.getEventId() == e.getEventId())
                {
                    other.setTransposeAmount (e.getTransposeAmount());
                    break;
                }
            }
        }

        auto m = e.toMidiMessage();
        m.setTimeStamp (length != 0.0 ? juce::jmin (tick, length) : tick);
        newTrack->addEvent (m);
    }

    // Sorting comes first because the matching looks for each note-off behind its note-on.
    newTrack->sort();
    newTrack->updateMatchedPairs();

    const juce::ScopedLock writers (writerLock);

    // A new track is appended to a copy of the list that is made before the lock, so that
    // the lock is held only to swap the track or the list in.
    TrackList newList;
    // A negative index means the current track. An index that is not in the list appends the track
    // instead of replacing one.
    const int index = trackIndex < 0 ? currentTrackIndex.load (std::memory_order_relaxed) : trackIndex;
    const bool replaces = juce::isPositiveAndBelow (index, (int) tracks.size());

    if (! replaces)
        newList.reserve (tracks.size() + 1);

    {
        ReadWriteSpinLock::ScopedWriteLock sl (lock);

        if (replaces)
        {
            // After the swap `newTrack` owns the old track and keeps it alive until the method
            // returns.
            std::swap (tracks[(size_t) index], newTrack);
        }
        else
        {
            for (auto& t : tracks)
                newList.push_back (std::move (t));

            newList.push_back (std::move (newTrack));
            tracks.swap (newList);
        }

        numTrackChanges.fetch_add (1);
    }

    // The old track goes here, after the lock is released, on the writer's thread.
}

void KobuMidiSequence::loadFromMidiFile (const juce::MidiFile& file)
{
    using namespace MidiSequenceHelpers;
    using Holder = juce::MidiMessageSequence::MidiEventHolder;

    const juce::ScopedLock writers (writerLock);

    // The tempo and the time signature: the last event of each kind that holds its values.
    {
        juce::MidiMessageSequence tempoEvents;
        file.findAllTempoEvents (tempoEvents);

        // Searches from the back, so a valid last event decides and earlier ones are ignored.
        // Without a usable tempo event the tempo stays as it was.
        for (int i = tempoEvents.getNumEvents(); --i >= 0;)
        {
            if (auto* d = getMetaEventPayload (tempoEvents.getEventPointer (i)->message, 0x51, 3))
            {
                // Three bytes, highest first, give the microseconds per quarter: 07 A1 20 is
                // 500000, thus 0.5 seconds and 120 BPM.
                const auto microseconds = ((unsigned int) d[0] << 16) | ((unsigned int) d[1] << 8) | (unsigned int) d[2];
                const auto seconds = (double) microseconds / 1000000.0;
                // A length near zero skips the division and gives a number that the limit below
                // turns into 1000 BPM.
                const auto newBpm = seconds > 0.0001 ? 60.0 / seconds : 600000.0;
                signature.bpm = juce::jlimit (1.0, 1000.0, newBpm);
                break;
            }
        }
    }

    {
        juce::MidiMessageSequence signatureEvents;
        file.findAllTimeSigEvents (signatureEvents);

        // A file without a usable signature event is taken as 4/4.
        double newNominator = 4.0, newDenominator = 4.0;

        for (int i = signatureEvents.getNumEvents(); --i >= 0;)
        {
            if (auto* d = getMetaEventPayload (signatureEvents.getEventPointer (i)->message, 0x58, 2))
            {
                // A bar of no beats has no length: such a signature counts as 4/4.
                if (d[0] != 0)
                {
                    newNominator = (double) d[0];
                    // The file stores the denominator as a power of two, so 3 means 8. The mask
                    // keeps the exponent within 0..31.
                    newDenominator = std::exp2 ((double) (d[1] & 31));
                }

                break;
            }
        }

        signature.nominator = newNominator;
        signature.denominator = newDenominator;
    }

    const auto timeFormat = file.getTimeFormat();
    // Scales file ticks to the sequence's own: 480 per quarter on a 960-tick timeline doubles
    // every time. A negative format is an SMPTE division, whose times are taken over unchanged;
    // the states written by storeAsValueTree() depend on that.
    const double factor = timeFormat > 0 ? ticksPerQuarter / (double) timeFormat : 1.0;

    // Rounds up to whole quarters before converting to bars: tick 3841 at 960 per quarter counts
    // as 5 quarters, or 1.25 bars in 4/4. It reads the signature, which must therefore be set
    // before this is called.
    const auto barsForTick = [this] (double tick)
    {
        return std::ceil (tick / ticksPerQuarter) * signature.denominator * 0.25 / signature.nominator;
    };

    TrackList newTracks;

    for (int t = 0; t < file.getNumTracks(); ++t)
    {
        const auto* source = file.getTrack (t);

        if (source == nullptr)
            continue;

        // The copy keeps every event but the system-exclusive and meta events, with its
        // note-off links; an end-of-track sets the number of bars on its way out.
        auto copy = std::make_unique<juce::MidiMessageSequence>();
        // Maps each source event to its copy, since the note-off links have to point to events of
        // the new track and not into the file.
        std::unordered_map<const Holder*, Holder*> copies;
        copies.reserve ((size_t) source->getNumEvents());

        for (auto* holder : *source)
        {
            const auto& m = holder->message;

            if (isSysEx (m))
                continue;

            if (isMetaEvent (m))
            {
                // Each track's end marker overwrites the number of bars, so the last one read
                // decides.
                if (isEndOfTrack (m))
                    signature.numBars = barsForTick (m.getTimeStamp() * factor);

                continue;
            }

            juce::MidiMessage scaled (m);

            if (factor != 1.0)
                scaled.setTimeStamp (m.getTimeStamp() * factor);

            copies[holder] = copy->addEvent (scaled);
        }

        // A second pass, because a note-off follows its note-on and has no copy yet when the
        // note-on is copied.
        for (auto* holder : *source)
        {
            if (holder->noteOffObject == nullptr)
                continue;

            const auto on = copies.find (holder);
            const auto off = copies.find (holder->noteOffObject);

            // A link is only set when both ends were copied.
            if (on != copies.end() && off != copies.end())
                on->second->noteOffObject = off->second;
        }

        // Tracks left without events, such as one that held only tempo and signature, are dropped,
        // so track numbers can differ from those of the file.
        if (copy->getNumEvents() > 0)
            newTracks.push_back (std::move (copy));
    }

    // When no bar count is known, the latest event end among the new tracks gives the length.
    if (signature.numBars == 0.0)
    {
        double lastTick = 0.0;

        for (auto& t : newTracks)
            lastTick = juce::jmax (lastTick, t->getEndTime());

        signature.numBars = barsForTick (lastTick);
    }

    {
        ReadWriteSpinLock::ScopedWriteLock sl (lock);
        tracks.swap (newTracks);
        numTrackChanges.fetch_add (1);
    }

    // The old tracks (now in newTracks) go here, after the lock is released.
}

juce::Result KobuMidiSequence::loadFromMidiData (const void* data, size_t numBytes)
{
    juce::MidiFile file;

    // Null or empty data, and data the reader does not accept, give a failed result and leave the
    // sequence unchanged.
    if (data != nullptr && numBytes > 0)
    {
        // JUCE's reader checks every length against the bytes it has.
        juce::MemoryInputStream input (data, numBytes, false);

        if (file.readFrom (input))
        {
            loadFromMidiFile (file);
            return juce::Result::ok();
        }
    }

    return juce::Result::fail ("The data is not a MIDI file");
}

juce::MidiFile KobuMidiSequence::createMidiFile() const
{
    juce::MidiFile file;
    ReadWriteSpinLock::ScopedReadLock sl (lock);

    // No time division is set here, unlike in writeTemporaryMidiFile(). storeAsValueTree() relies
    // on this form.
    for (auto& t : tracks)
        file.addTrack (*t);

    return file;
}

//==============================================================================
juce::MidiMessageSequence::MidiEventHolder* KobuMidiSequence::getNextEvent (double rangeStart, double rangeEnd) noexcept
{
    ReadWriteSpinLock::ScopedReadLock sl (lock);
    return getNextEventWhileLocked (rangeStart, rangeEnd);
}

// Returns the next event of the current track that falls in the range and marks it as played, or
// null. Each call gives one event, so a caller repeats it until null to empty a range. The pointer
// leads into the track and lives only as long as that track.
juce::MidiMessageSequence::MidiEventHolder* KobuMidiSequence::getNextEventWhileLocked (double rangeStart, double rangeEnd) noexcept
{
    auto* track = getTrack (tracks, currentTrackIndex.load (std::memory_order_relaxed));

    if (track == nullptr)
        return nullptr;

    const int numEvents = track->getNumEvents();
    int next = lastPlayedIndex.load (std::memory_order_relaxed) + 1;

    // Behind the last event playback starts over with the first one.
    if (next >= numEvents)
    {
        lastPlayedIndex.store (-1, std::memory_order_relaxed);
        next = 0;
    }

    const auto played = [this, track] (int index)
    {
        lastPlayedIndex.store (index, std::memory_order_relaxed);
        return track->getEventPointer (index);
    };

    const auto timeOf = [track] (int index) { return track->getEventPointer (index)->message.getTimeStamp(); };

    const double length = getLengthInTicksWhileLocked();
    const double loopEndTick = length * signature.normalisedLoopEnd;

    // The range includes its start but not its end, so a loop end exactly at rangeEnd is left to
    // the following range.
    if (rangeStart <= loopEndTick && loopEndTick < rangeEnd)
    {
        // The loop end lies in the range: the range goes on from the loop start.
        const double loopStartTick = length * signature.normalisedLoopStart;
        // The part of the range behind the loop end, moved to the loop start: with a loop from 0
        // to 3840, the range 3800..3900 plays 3800 to 3840 and then 0 to 60.
        const double wrapEnd = juce::jmax (rangeEnd - loopEndTick + loopStartTick, loopStartTick);

        if (next < numEvents)
        {
            const double t = timeOf (next);

            // The next event counts if it lies before the loop end or in the wrapped part.
            if ((rangeStart <= t && t < juce::jmax (loopEndTick, rangeStart)) || (loopStartTick <= t && t < wrapEnd))
                return played (next);

            // The next event still belongs to the loop but lies in neither part, so nothing is due
            // and the position stays.
            if (t < loopEndTick)
                return nullptr;
        }

        // The next event lies at or behind the loop end, so the search goes back to the loop
        // start.
        int index = getFirstIndexAtOrAfter (*track, loopStartTick);

        // Note-offs at the start of the loop are passed over, since no note that began inside the
        // loop can end before its first note-on.
        while (index < numEvents && track->getEventPointer (index)->message.isNoteOff())
            ++index;

        if (index >= numEvents)
            return nullptr;

        const double t = timeOf (index);

        if (loopStartTick <= t && t < wrapEnd)
            return played (index);

        return nullptr;
    }

    if (next < numEvents)
    {
        const double t = timeOf (next);

        // Nothing is marked as played when the event is outside the range, so it is considered
        // again on the next call.
        if (rangeStart <= t && t < rangeEnd)
            return played (next);
    }

    return nullptr;
}

//==============================================================================
juce::ValueTree KobuMidiSequence::storeAsValueTree() const
{
    using namespace MidiSequenceHelpers;

    juce::ValueTree v (MidiFile);
    v.setProperty (ID, id.toString(), nullptr);
    v.addChild (signature.storeAsValueTree(), -1, nullptr);

    // The header keeps JUCE's default time division 0xE728 while every time is a tick of the
    // 960-tick timeline, as stored states have always been written and as restoreFromValueTree()
    // reads them. A reader outside the system takes 0xE728 for an SMPTE division (25 frames of
    // 40 subframes a second) and so reads every tick as a millisecond.
    juce::MemoryOutputStream midiData;
    createMidiFile().writeTo (midiData, 1);

    zstd::ZCompressor<zstd::NoDictionaryProvider<void>> compressor;
    juce::MemoryBlock frame;

    // The data is compressed before it is turned into text; if compression fails, the tree is
    // returned without it.
    if (compressor.compress (midiData.getMemoryBlock(), frame).wasOk())
        v.setProperty (Data, frame.toBase64Encoding(), nullptr);

    return v;
}

void KobuMidiSequence::restoreFromValueTree (const juce::ValueTree& v)
{
    using namespace MidiSequenceHelpers;

    const auto idText = v.getProperty (ID).toString();

    // An identifier must not be empty, so a tree without an id keeps the present one.
    if (idText.isNotEmpty())
        id = juce::Identifier (idText);

    // The text is checked before JUCE's decoder sizes a block from it.
    juce::MemoryBlock block;

    // Refused text leaves the tracks and the signature as they are; only the id may have changed
    // by then.
    if (! ComplexDataBase64::decode (v.getProperty (Data).toString(), block, maxStoredMidiDataSize))
        return;

    try
    {
        // The frame header's content size is checked before a block is sized from it.
        if (zstd::Helpers::getDecompressedSize (block.getData(), block.getSize()) <= maxExpandedMidiDataSize)
        {
            // Replaces the compressed block by its content, so the MIDI reader below works on
            // `block` in either case.
            zstd::ZCompressor<zstd::NoDictionaryProvider<void>> compressor;
            block = compressor.expandBlock (block);
        }
    }
    catch (const juce::String&)
    {
        // Not a frame: the block is read as it was decoded.
    }

    juce::MemoryInputStream input (block, false);
    juce::MidiFile file;
    file.readFrom (input);
    loadFromMidiFile (file);

    const auto signatureTree = v.getChildWithName (MidiSequenceHelpers::TimeSignature);

    if (signatureTree.isValid())
    {
        // Applied after the MIDI data because loading sets tempo, signature and bars from the
        // file; the stored signature has the last word. Fixing the length then makes its bars the
        // length of the sequence, whatever the events say.
        signature.restoreFromValueTree (signatureTree);
        fixLengthToTimeSignature();
    }
}

} // namespace kobu
