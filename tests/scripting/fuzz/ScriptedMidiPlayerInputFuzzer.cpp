// The fuzz target of what reaches a "MidiPlayer" object from outside: MIDI files that a script
// saves into or loads, and event lists that a script builds from message holders.
//
// runScriptedMidiPlayerInput() takes the first byte as switches and a track index, then:
// - writes the bytes after it as the MIDI file at a target and saves the player's track into
//   it ("saveAsMidiFile"): a file that does not read as MIDI must stay byte for byte; one that
//   does is rewritten and must read back with the saved track at the index. Then it loads the
//   target into the player ("setFile"): the player gains a sequence exactly when the file reads
//   as MIDI with a track, and keeps its sequences otherwise.
// - reads the same bytes as a list of events (six bytes each: type, channel, number, value and
//   a 16-bit time) and writes it to the current sequence ("flushMessageListToSequence"), in
//   ticks or samples: the list read back has its times inside the sequence, each note's two
//   events share an id, and the note rectangles of the list stay inside the unit square.
// A non-zero result is a broken rule (the libFuzzer binary stops on it); AddressSanitizer stops
// a read or write outside a buffer. The test run calls it over a corpus
// (ScriptedMidiPlayerInputFuzzTest.cpp); compiled with KOBU_SCRIPTED_MIDI_PLAYER_FUZZER, this
// file also provides the entry point of a libFuzzer binary.

#include "core/midi/MidiPlayer.h"
#include "frontend/controller/MainController.h"
#include "scripting/objects/ScriptedMidiPlayer.h"
#include "scripting/objects/ScriptingMessageHolder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>

namespace kobu::fuzz
{

namespace ScriptedMidiPlayerFuzzing
{
    /** A folder of this process's own (made atomically), for the target file. */
    juce::File getFolder()
    {
        static const juce::File folder = []
        {
            auto pattern = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                               .getChildFile ("kobu-midi-player-fuzz-XXXXXX").getFullPathName().toStdString();
            const auto* made = mkdtemp (pattern.data());
            return made != nullptr ? juce::File (juce::String (made)) : juce::File();
        }();

        return folder;
    }

    bool readsAsMidi (const juce::File& f, juce::MidiFile& result)
    {
        juce::FileInputStream in (f);
        result.clear();
        return in.openedOk() && result.readFrom (in, true) && result.getNumTracks() > 0;
    }

    juce::var makeEventList (const std::uint8_t* data, std::size_t size)
    {
        juce::Array<juce::var> list;

        for (std::size_t i = 0; i + 6 <= size && list.size() < 512; i += 6)
        {
            const auto* d = data + i;
            KobuEvent e ((KobuEvent::Type) (d[0] % 14), (uint8_t) (d[1] % 17), (uint8_t) d[2], (uint8_t) d[3]);
            e.setTimestamp ((int) (d[4] | (d[5] << 8)) * 3);
            e.setEventId ((uint16_t) (i / 12));

            auto* h = new ScriptingObjects::ScriptingMessageHolder (nullptr);
            h->setMessage (e);
            list.add (juce::var (h));
        }

        return juce::var (list);
    }
}

int runScriptedMidiPlayerInput (MainController& mc, const std::uint8_t* data, std::size_t size)
{
    using namespace ScriptedMidiPlayerFuzzing;

    if (size == 0)
        return 0;

    const auto switches = data[0];
    data++;
    size--;

    MidiPlayer player (&mc, "Player");
    const juce::ReferenceCountedObjectPtr<ScriptingObjects::ScriptedMidiPlayer> object (new ScriptingObjects::ScriptedMidiPlayer (nullptr, &player));
    object->create (4, 4, 1);

    // 1. The bytes as a MIDI file at the target.
    const auto target = getFolder().getChildFile ("target.mid");

    target.deleteFile();

    if (size > 0 && ! target.replaceWithData (data, size))
        return 0;

    juce::MidiFile before;
    const auto existed = target.existsAsFile();
    const auto wasMidi = readsAsMidi (target, before);
    const auto trackIndex = (int) (switches & 7);
    const auto saved = object->saveAsMidiFile (target.getFullPathName(), trackIndex);

    juce::MemoryBlock now;
    target.loadFileAsData (now);

    if (existed && ! wasMidi && (saved || now != juce::MemoryBlock (data, size)))
        return 1;

    juce::MidiFile after;

    if (saved && (! readsAsMidi (target, after) || after.getNumTracks() <= trackIndex))
        return 2;

    const auto numBefore = player.getNumSequences();
    object->setFile (target.getFullPathName(), false, true);
    juce::MidiFile loaded;
    const auto loads = readsAsMidi (target, loaded);

    if (player.getNumSequences() != numBefore + (loads ? 1 : 0))
        return 3;

    // 2. The bytes as an event list for the current sequence.
    object->setUseTimestampInTicks ((switches & 8) != 0);
    const auto list = makeEventList (data, size);
    object->flushMessageListToSequence (list, -1);

    auto seq = player.getCurrentSequence();

    if (seq == nullptr)
        return 4;

    const auto length = seq->getLengthInTicks();
    const auto limit = (switches & 8) != 0 ? length : length / 960.0 * 22050.0 + 1.0;
    std::map<int, int> notesById;

    const auto readBack = object->getEventListFromSequence (-1);

    if (auto* events = readBack.getArray())
    {
        for (const auto& v : *events)
        {
            auto* h = ScriptingObjects::ScriptingMessageHolder::fromVar (v);

            if (h == nullptr)
                return 5;

            const auto& e = h->getMessage();

            if (e.getTimestamp() < 0 || (double) e.getTimestamp() > limit)
                return 6;

            if (e.isNoteOn())
                ++notesById[e.getEventId()];
            else if (e.isNoteOff())
                --notesById[e.getEventId()];
        }
    }

    for (const auto& [id, balance] : notesById)
        if (balance != 0)
            return 7;

    const auto noteRectangles = object->convertEventListToNoteRectangles (list, juce::var());

    if (auto* rectangles = noteRectangles.getArray())
    {
        for (const auto& r : *rectangles)
        {
            const auto x = (double) r[0], y = (double) r[1], w = (double) r[2], h = (double) r[3];

            if (! (x >= 0.0 && x < 1.0 && y >= 0.0 && y <= 1.0 && w >= 0.0 && h > 0.0))
                return 8;
        }
    }

    player.clearSequences (false);
    return 0;
}

} // namespace kobu::fuzz

#if KOBU_SCRIPTED_MIDI_PLAYER_FUZZER
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static kobu::MainController mc;

    // A broken rule is a finding as much as a crash.
    if (kobu::fuzz::runScriptedMidiPlayerInput (mc, data, size) != 0)
        __builtin_trap();

    return 0;
}
#endif
