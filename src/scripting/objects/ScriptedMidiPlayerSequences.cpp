// Sequences: their event lists, note rectangles and time signatures, a new empty sequence
// and the return to the player's state before any sequence.

#include "scripting/objects/ScriptedMidiPlayer.h"

#include "resources/pools/PoolReference.h"
#include "scripting/graphics/ScriptRectangle.h"
#include "scripting/objects/ScriptedMidiPlayerHelpers.h"

#include <cmath>

namespace kobu::ScriptingObjects
{

namespace
{
    /** The exported time signature as a script object, its properties in tree order. */
    juce::var signatureToObject (const Seq::TimeSignature& signature)
    {
        const auto tree = signature.storeAsValueTree();
        // The var returned below takes the reference count of this object, so no delete is needed.
        auto* o = new juce::DynamicObject();

        for (int i = 0; i < tree.getNumProperties(); ++i)
        {
            const auto name = tree.getPropertyName (i);
            o->setProperty (name, tree.getProperty (name));
        }

        return juce::var (o);
    }
} // namespace

// Elements that are not message holders are skipped without notice, so the result can be shorter
// than the list. A value that is not an array gives no events.
juce::Array<KobuEvent> ScriptedMidiPlayer::collectEvents (const juce::var& eventList) const
{
    juce::Array<KobuEvent> events;

    if (auto* list = eventList.getArray())
        for (const auto& element : *list)
            if (auto* h = ScriptingMessageHolder::fromVar (element))
                events.add (h->getMessage());

    return events;
}

// Each event gets a new holder of its own, so a list from one call shares no holders with a list
// from another.
juce::var ScriptedMidiPlayer::wrapEvents (const juce::Array<KobuEvent>& events) const
{
    juce::Array<juce::var> list;
    list.ensureStorageAllocated (events.size());

    for (const auto& e : events)
    {
        auto* h = new ScriptingMessageHolder (getScriptProcessor());
        h->setMessage (e);
        list.add (juce::var (h));
    }

    return juce::var (list);
}

// A missing module, an index of 0 or below -1 and an unknown sequence all give an empty array, so
// a script can loop over the result unchecked.
juce::var ScriptedMidiPlayer::getEventListFromSequence (int oneBasedIndex) const
{
    auto* p = getPlayer();
    auto seq = p != nullptr && namesASequence (oneBasedIndex) ? p->getSequence (oneBasedIndex) : nullptr;

    if (seq == nullptr)
        return juce::var (juce::Array<juce::var>());

    // The unit is stored in the sequence itself and stays there after the call:
    // convertEventListToNoteRectangles and reset later read it from the current sequence. It must
    // be set before getEventList, whose format argument here names no unit of its own.
    seq->timestampFormat = useTimestampInTicks ? Seq::Ticks : Seq::Samples;
    return wrapEvents (seq->getEventList (Seq::numTimestampFormats, getSampleRate(), getTempo()));
}

// An empty array is a valid edit and goes on to the player with no events, while a value that is
// not an array changes nothing.
void ScriptedMidiPlayer::flushMessageListToSequence (const juce::var& eventList, int oneBasedIndex)
{
    auto* p = getPlayer();

    if (p == nullptr || ! eventList.isArray() || ! namesASequence (oneBasedIndex))
        return;

    const auto events = collectEvents (eventList);
    auto seq = p->getSequence (oneBasedIndex);

    if (seq == nullptr)
        return;

    seq->timestampFormat = useTimestampInTicks ? Seq::Ticks : Seq::Samples;
    p->applyEventListEdit (events, seq->timestampFormat, oneBasedIndex);
}

// Positions are fractions of the sequence length, scaled to the area's size; the area's own x and
// y are not added. With a length of 3840 ticks and an area of 800 x 256, note 60 from tick 960 to
// 1920 gives x = 0.25 * 800 = 200, y = 67 / 128 * 256 = 134, w = 200 and h = 2.
juce::var ScriptedMidiPlayer::createNoteRectangles (const KobuMidiSequence& sequence, juce::Rectangle<int> area)
{
    juce::Array<juce::var> result;
    const auto length = sequence.getLengthInTicks();

    if (length <= 0.0)
        return juce::var (result);

    // If either side is 0 or less, neither axis is scaled and the rectangles stay in the range of
    // fractions, with a height of 1/128.
    const bool scaled = area.getWidth() > 0 && area.getHeight() > 0;
    const auto sx = scaled ? (double) area.getWidth() : 1.0;
    const auto sy = scaled ? (double) area.getHeight() : 1.0;
    const auto track = sequence.getTrackCopy (sequence.getCurrentTrackIndex());

    for (int i = 0; i < track.getNumEvents(); ++i)
    {
        auto* holder = track.getEventPointer (i);
        const auto& m = holder->message;

        // The width comes from the matching note-off, so a note-on without one is left out.
        if (! m.isNoteOn() || holder->noteOffObject == nullptr)
            continue;

        const auto x = m.getTimeStamp() / length;

        // The events are in time order, so the first note that starts at or after the end finishes
        // the loop.
        if (x >= 1.0)
            break;

        // The width is not clipped: a note-off beyond the sequence length gives a rectangle that
        // passes the right edge.
        const auto w = holder->noteOffObject->message.getTimeStamp() / length - x;
        // Note 127 is the top row at 0, and note 0 starts at 127/128 so that its row ends exactly
        // at the bottom.
        const auto y = (127.0 - m.getNoteNumber()) / 128.0;

        result.add (juce::var (juce::Array<juce::var> { x * sx, y * sy, w * sx, sy / 128.0 }));
    }

    return juce::var (result);
}

juce::var ScriptedMidiPlayer::getNoteRectangleList (const juce::var& targetArea) const
{
    auto* p = getPlayer();
    auto seq = p != nullptr ? p->getCurrentSequence() : nullptr;

    if (seq == nullptr)
        return juce::var (juce::Array<juce::var>());

    return createNoteRectangles (*seq, getIntRectangleFromVar (targetArea));
}

juce::var ScriptedMidiPlayer::convertEventListToNoteRectangles (const juce::var& eventList, const juce::var& targetArea) const
{
    if (! eventList.isArray())
        return juce::var::undefined();

    // The list is loaded into a temporary sequence, so the player's own sequences are not edited.
    Seq::Ptr temp = new Seq();
    auto* p = getPlayer();
    auto current = p != nullptr ? p->getCurrentSequence() : nullptr;

    // Without a current sequence the list is read in this object's own unit.
    temp->timestampFormat = current != nullptr ? current->timestampFormat
                                               : (useTimestampInTicks ? Seq::Ticks : Seq::Samples);
    temp->appendEmptyTrack();

    auto events = collectEvents (eventList);
    temp->loadFromEventList (events, Seq::numTimestampFormats, 120.0, 44100.0);
    return createNoteRectangles (*temp, getIntRectangleFromVar (targetArea));
}

juce::var ScriptedMidiPlayer::getTimeSignatureFromSequence (int oneBasedIndex) const
{
    auto* p = getPlayer();
    auto seq = p != nullptr && namesASequence (oneBasedIndex) ? p->getSequence (oneBasedIndex) : nullptr;

    if (seq == nullptr)
        return juce::var::undefined();

    return signatureToObject (seq->signature);
}

bool ScriptedMidiPlayer::setTimeSignatureToSequence (int oneBasedIndex, const juce::var& signature)
{
    auto* p = getPlayer();
    auto seq = p != nullptr && namesASequence (oneBasedIndex) ? p->getSequence (oneBasedIndex) : nullptr;

    // A missing property gives the fallback, but an infinite or NaN one gives 0, whatever the
    // fallback is.
    const auto read = [&signature] (const char* name, double fallback)
    {
        const auto v = signature.getProperty (name, fallback);
        const auto d = (double) v;
        return std::isfinite (d) ? d : 0.0;
    };

    const auto nominator = read ("Nominator", 0.0);
    const auto denominator = read ("Denominator", 0.0);
    const auto numBars = read ("NumBars", 0.0);

    // Missing or non-finite values have become 0 by now, so this check rejects them too, before
    // the sequence is touched.
    if (seq == nullptr || nominator <= 0.0 || denominator <= 0.0 || numBars <= 0.0)
        return false;

    Seq::TimeSignature s;
    s.nominator = nominator;
    s.denominator = denominator;
    s.numBars = numBars;
    s.bpm = 120.0;
    s.normalisedLoopStart = read ("LoopStart", 0.0);
    // The loop end never lies before the start: a start of 0.5 with an end of 0.2 gives 0.5 for
    // both.
    s.normalisedLoopEnd = juce::jmax (read ("LoopEnd", 1.0), s.normalisedLoopStart);

    // The length becomes numBars / denominator * 4 * nominator quarters.
    seq->setSignatureWithFixedLength (s);
    return true;
}

// The length follows from the three values: 6, 8 and 2 bars make 2 / 8 * 4 * 6 = 6 quarters, which
// is 5760 ticks.
void ScriptedMidiPlayer::create (int nominator, int denominator, int numBars)
{
    auto* p = getPlayer();

    // A value of 0 or below would give a length of no or infinite quarters.
    if (p == nullptr || nominator <= 0 || denominator <= 0 || numBars <= 0)
        return;

    Seq::Ptr seq = new Seq();
    Seq::TimeSignature s;
    s.nominator = nominator;
    s.denominator = denominator;
    s.numBars = numBars;
    s.bpm = 120.0;
    seq->setSignatureWithFixedLength (s);
    seq->appendEmptyTrack();
    p->addSequence (seq, true);
}

// Puts the events of the selected sequence's MIDI file back into that sequence, through the same
// player edit that flushMessageListToSequence uses. Without a valid file reference, or when the
// file gives no tracks, nothing changes.
void ScriptedMidiPlayer::reset()
{
    auto* p = getPlayer();
    auto current = p != nullptr ? p->getCurrentSequence() : nullptr;

    if (current == nullptr)
        return;

    // The attribute counts from one and the reference list from zero. A value of 0 becomes -1,
    // fails the range check and leaves an invalid reference, which ends the method.
    const auto index = (int) p->getAttribute (MidiPlayer::CurrentSequence) - 1;
    const auto& references = p->getFileReferences();
    const auto ref = juce::isPositiveAndBelow (index, references.size()) ? references[index] : PoolHelpers::Reference();

    if (! ref.isValid())
        return;

    auto* collection = getCollectionFor (p->getMainController(), ref.getReferenceString());

    if (collection == nullptr)
        return;

    // The holder pointer comes from this entry, so the entry has to stay in scope until the file's
    // data has been read below.
    auto entry = collection->getMidiFilePool().loadFromReference (ref, CacheWeak);
    auto* holder = entry.getData();

    if (holder == nullptr || holder->getData().getNumTracks() == 0)
        return;

    Seq::Ptr fromFile = new Seq();
    fromFile->loadFromMidiFile (holder->getData());

    // The events are converted in the unit the edit reads them in.
    const auto unit = current->timestampFormat;
    p->applyEventListEdit (fromFile->getEventList (unit, getSampleRate(), getTempo()), unit, -1);
}

} // namespace kobu::ScriptingObjects
