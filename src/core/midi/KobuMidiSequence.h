#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include "update/events/KobuEvent.h"
#include "core/modules/Processor.h"
#include "update/RealtimeContext.h"
#include "update/ReadWriteSpinLock.h"

#include <atomic>
#include <memory>
#include <vector>

namespace kobu
{

/** A MIDI sequence: one or more tracks of timed MIDI messages on a timeline of 960 ticks per
    quarter note, a time signature that also carries the loop range and a tempo, and a selected
    track.

    The MIDI player plays the selected track of its current sequence and records into it;
    scripts and editors load MIDI files into sequences (loadFromMidiFile()), read the selected
    track as a list of events (getEventList()) and write edited lists back
    (loadFromEventList()). A sequence stores itself as a "MidiFile" tree that embeds the whole
    MIDI data as a compressed Standard MIDI File.

    Sequences are shared by reference count (Ptr). The tracks, the selected track, the playback
    place and the fixed length are guarded by a spin read/write lock: the audio thread reads
    during every block, and writers (the message or the script thread) build everything before
    they take the write side, which they hold only to swap their result in. So a reader waits
    at most for a swap, and nothing that the audio thread reads is freed under it.

    @code
    KobuMidiSequence::Ptr seq = new KobuMidiSequence();
    seq->loadFromMidiFile (file);
    auto notes = seq->getEventList (KobuMidiSequence::Ticks, 44100.0, 120.0);
    @endcode
*/
class KobuMidiSequence : public juce::ReferenceCountedObject,
                         public RestorableObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<KobuMidiSequence>;

    /** The ticks of a quarter note on every timeline of a sequence. */
    static constexpr double ticksPerQuarter = 960.0;

    /** The unit of event times in event lists. numTimestampFormats stands for the sequence's
        own format (its timestampFormat field).
    */
    enum TimestampFormat
    {
        Samples = 0,          ///< samples, for a given sample rate and tempo
        Ticks,                ///< ticks (960 per quarter)
        numTimestampFormats
    };

    //==============================================================================
    /** The time signature of a sequence with its loop range and the tempo read from a MIDI
        file. Stored as a "TimeSignature" tree.

        The fields are plain values: the owner of a sequence writes them on the message or the
        script thread, and the audio thread reads them.
    */
    struct TimeSignature : public RestorableObject
    {
        double numBars = 0.0;               ///< the length in bars; 0 means not set
        double nominator = 4.0;             ///< beats per bar
        double denominator = 4.0;           ///< the note value of a beat
        double bpm = 120.0;                 ///< the tempo of the file (playback follows the host)
        double normalisedLoopStart = 0.0;   ///< the loop start, a fraction of the length
        double normalisedLoopEnd = 1.0;     ///< the loop end, a fraction of the length

        /** The length that numBars gives, in quarters. */
        double getNumQuarters() const noexcept      { return numBars / denominator * 4.0 * nominator; }

        /** The "TimeSignature" tree: "NumBars", "Nominator", "Denominator", "LoopStart",
            "LoopEnd", "Tempo".
        */
        juce::ValueTree storeAsValueTree() const;
        juce::ValueTree exportAsValueTree() const override      { return storeAsValueTree(); }

        /** Reads the six properties (missing ones take their defaults; the tree's type is not
            checked). A loop start beyond the current end moves the end to it, then an end
            before the start moves the start to it. A nominator or denominator that is not a
            positive number reads as 4, so that no length becomes NaN or infinite.
        */
        void restoreFromValueTree (const juce::ValueTree& v) override;

        bool operator== (const TimeSignature& other) const noexcept;
        bool operator!= (const TimeSignature& other) const noexcept { return ! operator== (other); }
    };

    //==============================================================================
    /** An empty sequence: no tracks, the default signature, no fixed length. */
    KobuMidiSequence();
    ~KobuMidiSequence() override;

    //==============================================================================
    /** The length in quarters: the fixed length when set, else the length of numBars, else
        the time of the first track's last event. 0 without tracks.
    */
    double getLengthInQuarters() const noexcept;

    /** The length in ticks, as getLengthInQuarters() but the last event is taken over every
        track.
    */
    double getLengthInTicks() const noexcept;

    /** Selects another track (an index that is no track, or the selected one, changes
        nothing) and keeps the playback place: the next event played is the first one of the
        new track at or after the last one played.
    */
    void setCurrentTrackIndex (int index) noexcept;

    /** The same for a caller that holds the read side of getLock(). */
    void setCurrentTrackIndexWhileLocked (int index) noexcept KOBU_NONBLOCKING;
    int getCurrentTrackIndex() const noexcept                   { return currentTrackIndex.load (std::memory_order_relaxed); }

    int getNumTracks() const noexcept;

    /** A copy of a track (an empty one for an index that is no track). Not for the audio
        thread.
    */
    juce::MidiMessageSequence getTrackCopy (int index) const;

    //==============================================================================
    /** The selected track as events: the notes with a matched note-off (both with the same
        event id, counted from 0), the controllers and the pitch bends, each clamped to the
        last tick of the length; a note that ends up without length is left out. Times are in
        the format (samples at the rate and tempo, or ticks), sorted, the order of equal
        times undefined. With a track index (from 0) that track instead of the selected one.
    */
    juce::Array<KobuEvent> getEventList (int format, double sampleRate, double bpm, int trackIndex = -1) const;

    /** Replaces the selected track with the events (the tempo comes before the sample rate
        here). Empty events are skipped; an event without channel is given channel 1, and a
        note-on's transposition is copied into its note-off, both in the caller's list. Times
        are limited to the length the sequence had before. With a track index (from 0) that
        track instead of the selected one; an index past the last track appends a track.
    */
    void loadFromEventList (juce::Array<KobuEvent>& events, int format, double bpm, double sampleRate, int trackIndex = -1);

    /** Replaces every track with the tracks of the file, without system-exclusive and meta
        events, their times scaled to 960 ticks per quarter (an SMPTE division keeps them), and
        sets the tempo, the time signature and the number of bars from the file. Tempo and
        time-signature events that are too short to hold their values are skipped; a time
        signature with a nominator of 0 counts as 4/4.
    */
    void loadFromMidiFile (const juce::MidiFile& file);

    /** Reads the bytes of a Standard MIDI File (from the pool, a dropped file, a script) and
        loads it as loadFromMidiFile() does. Bytes that are not a MIDI file give an error and
        leave the sequence as it was.
    */
    juce::Result loadFromMidiData (const void* data, size_t numBytes);

    /** A format-1 MIDI file of the tracks with JUCE's default time division (0xE728) and the
        tick times unchanged. See storeAsValueTree().
    */
    juce::MidiFile createMidiFile() const;

    //==============================================================================
    /** The next event of the selected track in the tick range, wrapping at the loop end, or
        null: the player's block calls it once per event. Takes the read lock.
    */
    juce::MidiMessageSequence::MidiEventHolder* getNextEvent (double rangeStart, double rangeEnd) noexcept;

    /** The same for a caller that holds the read side of getLock() (and may then use the
        holders it got until it releases the lock).
    */
    juce::MidiMessageSequence::MidiEventHolder* getNextEventWhileLocked (double rangeStart, double rangeEnd) noexcept KOBU_NONBLOCKING;

    /** getLengthInTicks() for a caller that holds the read side of getLock(). */
    double getLengthInTicksWhileLocked() const noexcept KOBU_NONBLOCKING;

    /** getLengthInQuarters() for a caller that holds the read side of getLock(). */
    double getLengthInQuartersWhileLocked() const noexcept KOBU_NONBLOCKING;

    /** Moves the playback place: the next event played is the first one at or after the tick. */
    void setPlaybackPositionInTicks (double tick) noexcept;

    /** The same for a caller that holds the read side of getLock(). */
    void setPlaybackPositionInTicksWhileLocked (double tick) noexcept KOBU_NONBLOCKING;

    /** Forgets the playback place: the next event played is found from the start. */
    void resetPlayback() noexcept                               { lastPlayedIndex.store (-1, std::memory_order_relaxed); }

    /** The index, in the selected track, of the last event played; -1 for none. */
    int getLastPlayedIndex() const noexcept                     { return lastPlayedIndex.load (std::memory_order_relaxed); }

    /** Counts the changes of the tracks and of the length (each made under the write side of
        getLock()): a reader that finds the count moved knows that the playback place it kept
        may point into a track that was replaced.
    */
    juce::uint32 getNumTrackChanges() const noexcept            { return numTrackChanges.load(); }

    /** The lock of the tracks, the selected track, the playback place and the fixed length.
        Never take its read side twice on one thread: a writer waiting in between would wait
        for ever.
    */
    ReadWriteSpinLock& getLock() const noexcept                 { return lock; }

    //==============================================================================
    /** The length becomes fixed at the length of the time signature's bars, and numBars is
        worked out again from it. Restores and edits leave a sequence so.
    */
    void fixLengthToTimeSignature() noexcept;

    /** Replaces the time signature and fixes the length at its bars, under the write lock
        (an edit's last step, and its undo's).
    */
    void setSignatureWithFixedLength (const TimeSignature& newSignature) noexcept;

    /** Fixes the length at a number of quarters and sets numBars to match it in the current
        time signature, both under the write lock (the audio thread may be playing).
    */
    void setFixedLengthInQuarters (double numQuarters) noexcept;

    //==============================================================================
    /** Appends an empty track, selects it and restarts playback from the first event, under
        the write lock.
    */
    void appendEmptyTrack();

    /** Keeps only the selected track (which becomes track 0), under the write lock. */
    void removeAllTracksButCurrent();

    /** The notes of the selected track as rectangles: x and width the note's span as a
        fraction of the length, y (127 - number) / 128 and height 1 / 128; overlapping notes
        give disjoint pieces. Notes that start at or after the end are left out. Scaled to the
        size when both its sides are above 0. Empty for a sequence of length 0.
    */
    juce::RectangleList<float> getNoteRectangles (juce::Rectangle<float> size) const;

    /** Writes the tracks to a new Standard MIDI File (format 1, 960 ticks per quarter, each
        track closed at the end of the time signature's bars) in the temporary folder and
        returns it. The file is named after the id, made a legal file name ("temp" when
        nothing is left), and gets a number in brackets when the name is taken.
    */
    juce::File writeTemporaryMidiFile() const;

    /** Sets the fixed length in quarters (-1: not fixed). */
    void setArtificialLengthInQuarters (double numQuarters) noexcept;
    double getArtificialLengthInQuarters() const noexcept;

    //==============================================================================
    /** The "MidiFile" tree: "ID", the "TimeSignature" child and "Data", JUCE's Base64 text of
        one zstd frame (level 19, no dictionary) that holds createMidiFile().
    */
    juce::ValueTree storeAsValueTree() const;
    juce::ValueTree exportAsValueTree() const override          { return storeAsValueTree(); }

    /** Restores a "MidiFile" tree. A "Data" that does not decode changes nothing (the time
        signature is not read either); one that decodes but does not expand is read as it
        stands, and one that holds no MIDI file leaves the sequence without tracks. With a
        "TimeSignature" child, the length becomes fixed at its bars.
    */
    void restoreFromValueTree (const juce::ValueTree& v) override;

    //==============================================================================
    /** The format that a format of numTimestampFormats stands for; every sequence is made
        with Samples.
    */
    TimestampFormat timestampFormat = Samples;

    /** The time signature, the loop range and the tempo. */
    TimeSignature signature;

    /** The name that the owner gives the sequence. */
    juce::Identifier id;

private:
    /** Samples per quarter at the tempo (0.5 seconds per quarter for a tempo of 0). */
    static double getSamplesPerQuarter (double sampleRate, double bpm) noexcept;

    /** The effective format of a format argument. */
    TimestampFormat getEffectiveFormat (int format) const noexcept;

    const juce::MidiMessageSequence* getCurrentTrackWhileLocked() const noexcept;

    /** The index of the first event of the track at or after the tick (the count when none). */
    static int getFirstIndexAtOrAfter (const juce::MidiMessageSequence& track, double tick) noexcept;

    using TrackList = std::vector<std::unique_ptr<juce::MidiMessageSequence>>;

    /** The track at the index, or null. */
    static juce::MidiMessageSequence* getTrack (const TrackList& list, int index) noexcept;

    mutable ReadWriteSpinLock lock;
    juce::CriticalSection writerLock;   // one writer at a time; never taken by readers
    TrackList tracks;
    std::atomic<int> currentTrackIndex { 0 };
    std::atomic<int> lastPlayedIndex { -1 };
    std::atomic<juce::uint32> numTrackChanges { 0 };
    double artificialLengthInQuarters = -1.0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (KobuMidiSequence)
    JUCE_DECLARE_NON_COPYABLE (KobuMidiSequence)
};

} // namespace kobu
