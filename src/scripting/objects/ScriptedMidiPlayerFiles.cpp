// MIDI files: loading one into the player, saving a sequence as one, and the list of the
// pool's MIDI files.

#include "scripting/objects/ScriptedMidiPlayer.h"

#include "resources/handlers/FileHandlerBase.h"
#include "resources/pools/PoolReference.h"
#include "resources/pools/SharedPool.h"
#include "scripting/objects/ScriptFile.h"
#include "scripting/objects/ScriptedMidiPlayerHelpers.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"
#include "update/FileReplacement.h"

namespace kobu::ScriptingObjects
{

namespace
{
    /** A file argument: a script file's full path, a text, or an empty name. */
    juce::String fileNameOf (const juce::var& file)
    {
        if (auto* f = ScriptFile::fromVar (file))
            return f->getFile().getFullPathName();

        return file.isString() ? file.toString() : juce::String();
    }

    /** Reads a MIDI file from disk (a damaged one gives false and an empty file). */
    bool readMidiFile (const juce::File& f, juce::MidiFile& result)
    {
        juce::FileInputStream in (f);

        if (! in.openedOk())
            return false;

        result.clear();
        return result.readFrom (in, true) && result.getNumTracks() > 0;
    }

    /** False for a file on disk that does not read as a whole MIDI file: the pool keeps what
        it could read of a cut file, and neither loading nor rewriting may build on that.
    */
    bool fileOfReferenceReadsCleanly (const PoolHelpers::Reference& ref)
    {
        const auto f = ref.getFile();

        if (ref.isEmbeddedReference() || ! f.existsAsFile())
            return true;

        juce::MidiFile m;
        return readMidiFile (f, m);
    }

    /** Writes the file beside the target and replaces the target only after a good write, so
        that a failed write leaves the old file as it was.
    */
    bool writeMidiFileSafely (const juce::MidiFile& file, const juce::File& target)
    {
        if (! target.getParentDirectory().createDirectory().wasOk())
            return false;

        FileReplacement temp (target, FileReplacement::productOptions());

        if (temp.begin().failed())
            return false;

        {
            juce::FileOutputStream out (temp.getTemporary(), 16384);

            if (! out.openedOk() || ! file.writeTo (out))
                return false;

            out.flush();

            if (out.getStatus().failed())
                return false;
        }

        return temp.commit().wasOk();
    }

    /** A filler track before the saved one in a new file: the tempo meta event FF 51 03 00 03 C0. */
    juce::MidiMessageSequence makeTempoFiller()
    {
        juce::MidiMessageSequence s;
        s.addEvent (juce::MidiMessage::tempoMetaEvent (960), 0.0);
        return s;
    }
} // namespace

bool ScriptedMidiPlayer::setFile (const juce::var& file, bool clearExisting, bool selectNewSequence)
{
    auto* p = getPlayer();

    if (p == nullptr)
        return false;

    const auto name = fileNameOf (file);

    if (name.isEmpty())
    {
        if (clearExisting)
            p->clearSequences (false);

        if (selectNewSequence)
            p->updatePositionInCurrentSequence();

        return true;
    }

    auto* mc = p->getMainController();
    const PoolHelpers::Reference ref (mc, name, FileHandlerBase::MidiFiles);

    // The file is read (and checked) before anything is cleared: one that does not load
    // leaves the player's sequences as they were.
    bool loads = false;

    auto* collection = ref.isValid() && fileOfReferenceReadsCleanly (ref) ? getCollectionFor (mc, ref.getReferenceString()) : nullptr;

    if (collection != nullptr)
    {
        auto entry = collection->getMidiFilePool().loadFromReference (ref, CacheWeak);
        auto* holder = entry.getData();
        loads = holder != nullptr && holder->getData().getNumTracks() > 0;

        if (loads)
        {
            if (clearExisting)
                p->clearSequences (false);

            // The entry is still held, so the player reads the same data.
            p->appendSequenceFromPool (ref);
        }
    }

    if (loads && selectNewSequence)
        p->setAttribute (MidiPlayer::CurrentSequence, (float) p->getNumSequences(), dispatch::dispatchAsync);

    return ref.isValid();
}

bool ScriptedMidiPlayer::saveAsMidiFile (const juce::var& file, int trackIndex)
{
    auto* p = getPlayer();
    const auto name = fileNameOf (file);

    if (p == nullptr || name.isEmpty() || trackIndex < 0)
        return false;

    auto seq = p->getCurrentSequence();

    if (seq == nullptr)
        return false;

    auto sourceTrack = (int) p->getAttribute (MidiPlayer::CurrentTrack) - 1;

    if (! juce::isPositiveAndBelow (sourceTrack, seq->getNumTracks()))
        sourceTrack = seq->getCurrentTrackIndex();

    if (! juce::isPositiveAndBelow (sourceTrack, seq->getNumTracks()))
        return false;

    const auto lengthInTicks = seq->getLengthInTicks();
    const auto signatureEvent = juce::MidiMessage::timeSignatureMetaEvent (juce::jmax (1, (int) seq->signature.nominator),
                                                                            juce::jmax (1, (int) seq->signature.denominator));

    // The track, with a time signature after whatever is at tick 0 and an end of track at the
    // sequence's end (addEvent keeps the order of equal times).
    auto track = seq->getTrackCopy (sourceTrack);
    track.addEvent (signatureEvent, 0.0);
    track.addEvent (juce::MidiMessage::endOfTrack().withTimeStamp (lengthInTicks));
    track.updateMatchedPairs();

    auto* mc = p->getMainController();
    const PoolHelpers::Reference ref (mc, name, FileHandlerBase::MidiFiles);
    const auto target = ref.getFile();

    if (ref.getMode() == PoolHelpers::Reference::Invalid || target == juce::File())
        return false;

    auto* collection = getCollectionFor (mc, ref.getReferenceString());
    auto* pool = collection != nullptr ? &collection->getMidiFilePool() : nullptr;

    const auto reload = [pool, &ref] (bool wholeFolder)
    {
        if (pool == nullptr)
            return;

        if (wholeFolder)
            pool->loadAllFilesFromProjectFolder();

        pool->loadFromReference (ref, ReloadWeak);
    };

    juce::MidiFile result;

    if (! target.existsAsFile())
    {
        result.setTicksPerQuarterNote ((int) Seq::ticksPerQuarter);

        for (int i = 0; i < trackIndex; ++i)
            result.addTrack (makeTempoFiller());

        result.addTrack (track);

        if (! writeMidiFileSafely (result, target))
            return false;

        reload (false);
        return true;
    }

    // The existing file is read whole, with every size checked, or not at all: a damaged
    // file is left as it is.
    juce::MidiFile existing;

    if (! readMidiFile (target, existing))
        return false;

    if (existing.getNumTracks() > trackIndex)
    {
        result.setTicksPerQuarterNote ((int) Seq::ticksPerQuarter);

        for (int i = 0; i < existing.getNumTracks(); ++i)
            result.addTrack (i == trackIndex ? track : *existing.getTrack (i));

        if (! writeMidiFileSafely (result, target))
            return false;

        reload (true);
        return true;
    }

    // The new track's ticks follow the existing file's time format.
    const auto division = existing.getTimeFormat();

    if (division > 0 && division != (short) Seq::ticksPerQuarter)
    {
        const auto factor = (double) division / Seq::ticksPerQuarter;

        for (auto* e : track)
            e->message.setTimeStamp (e->message.getTimeStamp() * factor);
    }

    const auto fillerEnd = division > 0 ? lengthInTicks * (double) division / Seq::ticksPerQuarter : lengthInTicks;

    while (existing.getNumTracks() < trackIndex)
    {
        juce::MidiMessageSequence filler;
        filler.addEvent (juce::MidiMessage::pitchWheel (1, 8192), 0.0);
        filler.addEvent (signatureEvent, 0.0);
        filler.addEvent (juce::MidiMessage::endOfTrack().withTimeStamp (fillerEnd));
        existing.addTrack (filler);
    }

    existing.addTrack (track);

    if (! writeMidiFileSafely (existing, target))
        return false;

    reload (false);
    return true;
}

juce::var ScriptedMidiPlayer::getMidiFileList() const
{
    juce::Array<juce::var> list;
    auto* sp = getScriptProcessor();
    auto* mc = ProcessorWithScriptingContent::getMainControllerOf (sp);
    auto* project = mc != nullptr ? mc->getSampleManager().getProjectHandler() : nullptr;

    if (auto* collection = project != nullptr ? project->getPoolCollection() : nullptr)
    {
        juce::StringArray seen;

        for (const auto& r : collection->getMidiFilePool().collectAllReferences())
        {
            const auto& text = r.getReferenceString();

            if (text.isNotEmpty() && ! seen.contains (text))
            {
                seen.add (text);
                list.add (text);
            }
        }
    }

    return juce::var (list);
}

} // namespace kobu::ScriptingObjects
