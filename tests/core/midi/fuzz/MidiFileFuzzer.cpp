// The fuzz target of MIDI files and stored "MidiFile" trees.
//
// runMidiFileInput() reads the bytes as a Standard MIDI File into a sequence that already
// holds a track, then uses the sequence the way the player and the editors do (event lists,
// playback, storing and restoring). The same bytes are then handed to the restore of a stored
// sequence three ways: compressed as the "Data" of a tree, as the Base64 payload of "Data"
// without compression, and as the text of the tree's XML. The test run calls it over a corpus
// of damaged files (MidiFileFuzzTest.cpp); compiled with KOBU_MIDI_FILE_FUZZER, this file also
// provides the entry point of a libFuzzer binary.

#include "core/midi/KobuMidiSequence.h"
#include "resources/zstd/ZCompressor.h"

#include <cstddef>
#include <cstdint>

namespace kobu::fuzz
{

namespace MidiFileFuzzing
{
    KobuMidiSequence::Ptr makeSequenceWithATrack()
    {
        juce::MidiMessageSequence track;
        track.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0.0);
        track.addEvent (juce::MidiMessage::noteOff (1, 60), 960.0);
        track.updateMatchedPairs();

        juce::MidiFile file;
        file.setTicksPerQuarterNote (960);
        file.addTrack (track);

        KobuMidiSequence::Ptr seq = new KobuMidiSequence();
        seq->loadFromMidiFile (file);
        return seq;
    }

    /** What the player and the editors do with a sequence. */
    void useSequence (KobuMidiSequence& seq)
    {
        for (int t = 0; t < juce::jmin (4, seq.getNumTracks()); ++t)
        {
            seq.setCurrentTrackIndex (t);
            auto list = seq.getEventList (KobuMidiSequence::Samples, 44100.0, 120.0);
            seq.getEventList (KobuMidiSequence::Ticks, 44100.0, 0.0);

            const auto length = seq.getLengthInTicks();
            double position = 0.0;

            for (int block = 0; block < 32 && std::isfinite (length) && length > 0.0; ++block)
            {
                const auto end = position + length / 8.0;

                for (int i = 0; i < 64 && seq.getNextEvent (position, end) != nullptr; ++i)
                {
                }

                position = std::fmod (end, length);
            }

            seq.loadFromEventList (list, KobuMidiSequence::Samples, 120.0, 44100.0);
        }

        KobuMidiSequence::Ptr copy = new KobuMidiSequence();
        copy->restoreFromValueTree (seq.storeAsValueTree());
    }

    void restoreTree (const juce::ValueTree& tree)
    {
        auto seq = makeSequenceWithATrack();
        seq->restoreFromValueTree (tree);
        useSequence (*seq);
    }
}

/** Runs one input; always returns 0 (a crash or a sanitizer report is the failure). */
int runMidiFileInput (const std::uint8_t* data, std::size_t size)
{
    using namespace MidiFileFuzzing;

    size = juce::jmin (size, (std::size_t) 65536);

    {
        auto seq = makeSequenceWithATrack();
        const auto before = seq->getNumTracks();

        if (seq->loadFromMidiData (data, size).failed() && seq->getNumTracks() != before)
            __builtin_trap();    // a failed read must leave the sequence as it was

        useSequence (*seq);
    }

    juce::MemoryBlock bytes (data, size);

    juce::ValueTree compressed ("MidiFile");
    juce::MemoryBlock frame;
    zstd::ZCompressor<zstd::NoDictionaryProvider<void>> compressor;

    if (compressor.compress (bytes, frame).wasOk())
    {
        compressed.setProperty ("Data", frame.toBase64Encoding(), nullptr);
        restoreTree (compressed);
    }

    juce::ValueTree plain ("MidiFile");
    plain.setProperty ("Data", bytes.toBase64Encoding(), nullptr);
    juce::ValueTree signature ("TimeSignature");
    signature.setProperty ("NumBars", (double) (size % 7) - 1.0, nullptr);
    signature.setProperty ("Nominator", (double) (size % 5), nullptr);
    plain.addChild (signature, -1, nullptr);
    restoreTree (plain);

    const auto text = juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()),
                                              juce::CharPointer_UTF8::isValidString (static_cast<const char*> (bytes.getData()), (int) size) ? (int) size : 0);

    if (auto xml = juce::parseXML (text))
        restoreTree (juce::ValueTree::fromXml (*xml));

    return 0;
}

} // namespace kobu::fuzz

#if defined (KOBU_MIDI_FILE_FUZZER)
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return kobu::fuzz::runMidiFileInput (data, size);
}
#endif
