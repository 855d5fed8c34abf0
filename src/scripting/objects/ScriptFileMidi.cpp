// MIDI files: their metadata, loading a track as an event list and writing one.

#include "scripting/objects/ScriptFile.h"

#include "core/midi/KobuMidiSequence.h"
#include "core/modules/Processor.h"
#include "resources/pools/ScriptObjectConversion.h"
#include "scripting/objects/ScriptingMessageHolder.h"

namespace kobu::ScriptingObjects
{

// MIDI files

namespace
{
    /** The file as a sequence, or null when it is no MIDI file. */
    KobuMidiSequence::Ptr readMidiSequence (const juce::File& file)
    {
        // False for a folder as well as for a missing file, so neither gets as far as the parser.
        if (! file.existsAsFile())
            return nullptr;

        juce::FileInputStream input (file);
        juce::MidiFile midi;

        if (! input.openedOk() || ! midi.readFrom (input))
            return nullptr;

        KobuMidiSequence::Ptr seq (new KobuMidiSequence());
        seq->loadFromMidiFile (midi);
        return seq;
    }

    // Goes through the value tree form of the signature; writeMidiFile reads its metadata the
    // other way round, from object to tree to signature.
    juce::var timeSignatureToObject (const KobuMidiSequence::TimeSignature& signature)
    {
        juce::var object (new juce::DynamicObject());
        valueTreeToScriptObject (object, signature.storeAsValueTree());
        return object;
    }
} // namespace

juce::var ScriptFile::loadMidiMetadata (const juce::File& file)
{
    auto seq = readMidiSequence (file);
    return seq != nullptr ? timeSignatureToObject (seq->signature) : juce::var();
}

juce::var ScriptFile::loadAsMidiFile (int trackIndex) const
{
    // Only a ".mid" file, the extension as written.
    if (f.getFileExtension() != ".mid")
        return {};

    auto seq = readMidiSequence (f);

    if (seq == nullptr)
        return {};

    // The sequence's own format and the format asked of getEventList below are both ticks, so the
    // timestamps that reach the script are ticks.
    seq->timestampFormat = KobuMidiSequence::Ticks;

    // An index outside the tracks, such as -1 or the track count itself, is no error: the sequence
    // keeps its current track.
    if (juce::isPositiveAndBelow (trackIndex, seq->getNumTracks()))
        seq->setCurrentTrackIndex (trackIndex);

    juce::Array<juce::var> events;

    for (const auto& e : seq->getEventList (KobuMidiSequence::Ticks, 44100.0, 120.0))
    {
        // Each event gets a holder of its own, which the var in the array then owns by reference
        // count.
        auto* holder = new ScriptingMessageHolder (getScriptProcessor());
        holder->setMessage (e);
        events.add (juce::var (holder));
    }

    auto* o = new juce::DynamicObject();
    juce::var result (o);
    o->setProperty ("TimeSignature", timeSignatureToObject (seq->signature));
    o->setProperty ("Events", juce::var (events));
    return result;
}

bool ScriptFile::writeMidiFile (const juce::var& eventList, const juce::var& metadata) const
{
    auto* list = eventList.getArray();

    if (list == nullptr || f.isDirectory())
        return false;

    juce::Array<KobuEvent> events;
    int lastTick = 0;

    // Elements that are no message holders are skipped without failing the call. The latest tick
    // is a maximum, so the list needs no order.
    for (const auto& element : *list)
    {
        if (auto* holder = ScriptingMessageHolder::fromVar (element))
        {
            events.add (holder->getMessage());
            lastTick = juce::jmax (lastTick, holder->getMessage().getTimestamp());
        }
    }

    KobuMidiSequence::TimeSignature signature;

    if (metadata.isObject())
        signature.restoreFromValueTree (scriptObjectToValueTree (metadata, "TimeSignature"));

    // Without a bar count the events decide it: whole bars of the signature up to the latest
    // event (a quarter is 960 ticks).
    if (signature.numBars <= 0.0)
    {
        // In quarters: 4/4 gives 4, 6/8 gives 4.0 * 6 / 8 = 3. The leading 4.0 keeps the division
        // from being done in integers.
        const double quartersPerBar = 4.0 * signature.nominator / signature.denominator;
        // In 4/4 a bar is 3840 ticks: a last event at 3840 gives one bar, one at 3841 gives two.
        signature.numBars = events.isEmpty() ? 0.0 : std::ceil ((double) lastTick / (KobuMidiSequence::ticksPerQuarter * quartersPerBar));
    }

    KobuMidiSequence::Ptr seq (new KobuMidiSequence());
    seq->timestampFormat = KobuMidiSequence::Ticks;
    seq->appendEmptyTrack();
    seq->setSignatureWithFixedLength (signature);
    seq->loadFromEventList (events, KobuMidiSequence::Ticks, signature.bpm, 44100.0);

    // The sequence goes to a temporary file first, so a failed write leaves an existing target as
    // it was.
    const auto temp = seq->writeTemporaryMidiFile();

    if (! temp.existsAsFile())
        return false;

    const bool moved = temp.moveFileTo (f);

    // A temporary file that could not be moved would otherwise stay behind.
    if (! moved)
        temp.deleteFile();

    return moved;
}

} // namespace kobu::ScriptingObjects
