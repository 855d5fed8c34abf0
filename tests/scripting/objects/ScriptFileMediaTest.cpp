// The File object's audio, MIDI and archive methods: audio written in every accepted shape and
// read back, failed writes that leave the old file, damaged and missing files, MIDI files with
// their time signature and bar count, and the entry count of zip files.

#include "../ScriptTestHelpers.h"

#include "update/events/KobuEvent.h"
#include "scripting/objects/ScriptFile.h"
#include "scripting/objects/ScriptingMessageHolder.h"
#include "scripting/processors/VariantBuffer.h"
#include "support/TemporaryFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <limits>

namespace kobu::test
{

using ScriptingObjects::ScriptFile;
using ScriptingObjects::ScriptingMessageHolder;

// Gives the tests a folder for their files and helpers that turn C++ values into script values. A
// test sets those as properties of root(), runs a line of script that uses them by name, and
// fetches the results with get(), so the names in the script text must match the property names.
class ScriptFileMediaTest : public ScriptTest
{
protected:
    // The path is taken relative to the test's folder. It need not lead to anything yet: the tests
    // use it for files that are still to be written and for ones that stay missing.
    juce::var file (const juce::String& path)   { return ScriptFile::create (nullptr, folder.getChildFile (path)); }

    // A script value that holds the given samples in order. The returned var keeps a reference to
    // the new buffer, so nobody has to delete it.
    static juce::var buffer (std::initializer_list<float> values)
    {
        auto* b = new juce::VariantBuffer ((int) values.size());

        if (auto* d = b->getWritePointer())
        {
            int i = 0;

            for (auto v : values)
                d[i++] = v;
        }

        return juce::var (b);
    }

    // A script value that holds one MIDI event, as writeMidiFile takes them in its list. The
    // number is narrowed to eight bits, so it has to stay within 0 to 255. The timestamp is set
    // before the event is handed to the holder, which therefore gets it with its place in time.
    static juce::var holder (KobuEvent::Type type, int number, int tick)
    {
        auto* h = new ScriptingMessageHolder (nullptr);
        KobuEvent e (type, 1, (uint8_t) number, 100);
        e.setTimestamp (tick);
        h->setMessage (e);
        return juce::var (h);
    }

    /** The samples of every channel that JUCE's reader gives for the file. */
    std::vector<std::vector<float>> readBack (const juce::String& name)
    {
        // JUCE's own reader opens the file here, not the script's load, so a mistake made alike in
        // writing and loading by the File object would still show.
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (folder.getChildFile (name)));

        // A file that no format can open gives no channels. Callers compare the channel count with
        // ASSERT before they index the result.
        if (reader == nullptr)
            return {};

        juce::AudioBuffer<float> b ((int) reader->numChannels, (int) reader->lengthInSamples);
        // This overload converts the integer samples of 16 and 24 bit files to floats, so every
        // format can be compared with the same expected values.
        reader->read (&b, 0, b.getNumSamples(), 0, true, true);

        std::vector<std::vector<float>> result;

        // Each pair of pointers copies one channel into its own vector, so the result outlives the
        // local buffer.
        for (int c = 0; c < b.getNumChannels(); ++c)
            result.emplace_back (b.getReadPointer (c), b.getReadPointer (c) + b.getNumSamples());

        return result;
    }

    // googletest builds a new fixture for each test, so files do not pass from one test to the
    // next through this member. The test of failed writes counts the files in it and relies on
    // having written just one.
    TemporaryFolder folder;
};

TEST_F (ScriptFileMediaTest, AudioInEveryShapeAndFormatComesBack)
{
    struct Case
    {
        // The extension chooses the format that is written, so changing a name changes what the
        // case covers.
        const char* name;
        const char* shape;     // the script expression of the data
        int bitDepth;
        int channels;
        // The largest error allowed per sample. One 16 bit step is 1/32768, so 1/16384 allows two
        // steps; 32 bit float has to come back exactly and gets 0.
        float tolerance;
    };

    // Both buffers hold the numbers that the cases also spell out as script arrays, and that left
    // and right repeat below: all three must be changed together. The fractions are sums of powers
    // of two, so they lose nothing in 16 bits. The channels differ in most samples, so a swap is
    // noticed.
    root()->setProperty ("b1", buffer ({ 0.5f, -0.25f, 0.0f, 1.0f }));
    root()->setProperty ("b2", buffer ({ -0.5f, 0.25f, 0.125f, -1.0f }));

    const Case cases[] = {
        { "mono16.wav",   "b1",                                          16, 1, 1.0f / 16384.0f },
        { "mono24.wav",   "[0.5, -0.25, 0.0, 1.0]",                      24, 1, 1.0e-6f },
        { "float32.wav",  "[b1, b2]",                                    32, 2, 0.0f },
        { "arrays.aiff",  "[[0.5, -0.25, 0.0, 1.0], [-0.5, 0.25, 0.125, -1.0]]", 24, 2, 1.0e-6f },
        { "mixed.flac",   "[b1, [-0.5, 0.25, 0.125, -1.0]]",             16, 2, 1.0f / 16384.0f },
        { "upper.WAV",    "b1",                                          16, 1, 1.0f / 16384.0f },
    };

    const float left[] = { 0.5f, -0.25f, 0.0f, 1.0f };
    const float right[] = { -0.5f, 0.25f, 0.125f, -1.0f };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        root()->setProperty ("f", file (c.name));
        // The shape is pasted in as source text. The third case, for example, runs
        // f.writeAudioFile([b1, b2], 44100, 32).
        run ("var ok = f.writeAudioFile(" + juce::String (c.shape) + ", 44100, " + juce::String (c.bitDepth) + ");");
        ASSERT_TRUE ((bool) get ("ok"));

        const auto back = readBack (c.name);
        ASSERT_EQ ((int) back.size(), c.channels);

        for (int ch = 0; ch < c.channels; ++ch)
        {
            ASSERT_EQ (back[(size_t) ch].size(), 4u);

            // The last sample is full scale and gets 0.0001 more room, as the bool counts as 1
            // there and as 0 elsewhere. Integer formats cannot hold +1.0: the largest 16 bit value
            // is 32767/32768, about 0.00003 too low.
            for (int i = 0; i < 4; ++i)
                EXPECT_NEAR (back[(size_t) ch][(size_t) i], (ch == 0 ? left : right)[i], c.tolerance + 1.0e-4f * (i == 3)) << ch << " " << i;
        }

        // The script reads it back: a Buffer for one channel, an array of Buffers for more.
        run ("var data = f.loadAsAudioFile(); var meta = f.loadAudioMetadata();");
        const auto data = get ("data");

        if (c.channels == 1)
        {
            auto* b = juce::VariantBuffer::fromVar (data);
            ASSERT_NE (b, nullptr);
            EXPECT_EQ (b->size(), 4);
            EXPECT_NEAR (b->getReadPointer()[1], -0.25f, c.tolerance);
        }
        else
        {
            ASSERT_TRUE (data.isArray());
            ASSERT_EQ (data.size(), 2);
            auto* r = juce::VariantBuffer::fromVar (data[1]);
            ASSERT_NE (r, nullptr);
            // The second channel holds 0.125 at this index and the first holds 0.0, so a load that
            // swaps or repeats channels fails here.
            EXPECT_NEAR (r->getReadPointer()[2], 0.125f, c.tolerance);
        }

        const auto meta = get ("meta");
        EXPECT_EQ ((double) meta["SampleRate"], 44100.0);
        EXPECT_EQ ((int) meta["NumChannels"], c.channels);
        EXPECT_EQ ((int) meta["NumSamples"], 4);
        EXPECT_EQ ((int) meta["BitDepth"], c.bitDepth);
        EXPECT_EQ (meta["File"].toString(), folder.getChildFile (c.name).getFullPathName());
        EXPECT_TRUE (meta["Metadata"].isObject());
    }

    // The value of meta is still the one from the last case, upper.WAV. A case added behind it in
    // another format would break this line.
    EXPECT_EQ (get ("meta")["Format"].toString(), "WAV file");
}

TEST_F (ScriptFileMediaTest, MetadataComesFromTheDataWhateverTheFileIsCalled)
{
    // The formats are asked in turn for the file's data, as the load does: a name without an
    // audio extension, or with another format's, still describes what the file holds.
    root()->setProperty ("b1", buffer ({ 0.5f, -0.25f, 0.0f, 1.0f }));

    struct Case { const char* written; const char* copy; const char* format; int channels; };

    const Case cases[] = {
        { "take.wav",   "take.bak",      "WAV file",  1 },
        { "take2.wav",  "take2",         "WAV file",  1 },
        { "pair.aiff",  "pair-aiff.wav", "AIFF file", 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.copy);
        root()->setProperty ("f", file (c.written));
        // The stereo case passes the same buffer for both channels, since the content does not
        // matter here, just the channel count.
        run (juce::String ("var ok = f.writeAudioFile(") + (c.channels == 1 ? "b1" : "[b1, b1]") + ", 48000, 16);");
        ASSERT_TRUE ((bool) get ("ok"));
        // The script writes under a name whose extension picks the format, and the copy is made
        // outside the script. The bytes are therefore the same, and nothing but the name can
        // mislead the load.
        ASSERT_TRUE (folder.getChildFile (c.written).copyFileTo (folder.getChildFile (c.copy)));

        root()->setProperty ("g", file (c.copy));
        run ("var meta = g.loadAudioMetadata(); var data = g.loadAsAudioFile();");

        const auto meta = get ("meta");
        ASSERT_TRUE (meta.isObject()) << juce::JSON::toString (meta);
        EXPECT_EQ (meta["Format"].toString(), c.format);
        EXPECT_EQ ((double) meta["SampleRate"], 48000.0);
        EXPECT_EQ ((int) meta["NumChannels"], c.channels);
        EXPECT_EQ ((int) meta["NumSamples"], 4);
        EXPECT_EQ (meta["File"].toString(), folder.getChildFile (c.copy).getFullPathName());
        EXPECT_FALSE (get ("data").isVoid()) << "the load reads the same file";
    }
}

TEST_F (ScriptFileMediaTest, AWriteThatCannotBeDoneLeavesTheOldFile)
{
    const auto target = folder.getChildFile ("keep.wav");
    root()->setProperty ("f", file ("keep.wav"));
    run ("var first = f.writeAudioFile([0.5, 0.5], 48000, 16);");
    ASSERT_TRUE ((bool) get ("first"));

    juce::MemoryBlock before;
    // These bytes are the measure for all the cases below, so the first write has to succeed
    // before any of them means something.
    ASSERT_TRUE (target.loadFileAsData (before));

    // The silent report names what was wrong with the data (nullptr: the data was fine).
    struct Case { const char* what; const char* call; const char* report; };

    // The channel in the report counts from zero, and the first channel sets the length: with
    // lengths 2, 2 and 1 the mismatch is at channel 2.
    const Case cases[] = {
        { "a bit depth no writer takes",        "f.writeAudioFile([0.1, 0.2], 44100, 12)", nullptr },
        { "an empty array",                     "f.writeAudioFile([], 44100, 16)", "Incompatible data" },
        { "channels of unequal length",         "f.writeAudioFile([[0.1, 0.2], [0.1]], 44100, 16)", "Size mismatch at channel 1" },
        { "the third channel shorter",          "f.writeAudioFile([[0.1, 0.2], [0.3, 0.4], [0.5]], 44100, 16)", "Size mismatch at channel 2" },
        { "a channel that is no list",          "f.writeAudioFile([[0.1, 0.2], 7], 44100, 16)", "Incompatible data" },
        { "no data at all",                     "f.writeAudioFile(5, 44100, 16)", "Incompatible data" },
        { "a rate that is no number",           "f.writeAudioFile([0.1], Math.sqrt(-1), 16)", nullptr },
        { "a negative rate",                    "f.writeAudioFile([0.1], -44100, 16)", nullptr },
    };

    // The plain pointer stays valid because the property "f" holds the object and is not replaced
    // in this test.
    auto* script = dynamic_cast<ScriptFile*> (root()->getProperty ("f").getObject());
    ASSERT_NE (script, nullptr);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The report outlives the call that set it. Where a case expects no new one, the old text
        // must still stand: the two bad rates have to leave the "Incompatible data" of the case
        // before them.
        const auto reportBefore = script->getLastSilentReport();
        EXPECT_FALSE ((bool) evaluate (c.call));
        EXPECT_EQ (script->getLastSilentReport(), c.report != nullptr ? juce::String (c.report) : reportBefore);

        juce::MemoryBlock after;
        ASSERT_TRUE (target.loadFileAsData (after));
        EXPECT_EQ (after, before);
    }

    // The search takes files directly in the folder, hidden ones included, so the single hit has
    // to be keep.wav.
    EXPECT_EQ (folder.getFolder().findChildFiles (juce::File::findFiles, false, "*").size(), 1) << "no temporary file is left";

    // A folder or an unknown extension is refused before anything is written.
    root()->setProperty ("dir", ScriptFile::create (nullptr, folder.getFolder()));
    EXPECT_FALSE ((bool) evaluate ("dir.writeAudioFile([0.1], 44100, 16)"));
    EXPECT_TRUE (folder.getFolder().isDirectory());
    EXPECT_EQ (dynamic_cast<ScriptFile*> (root()->getProperty ("dir").getObject())->getLastSilentReport(), "Can't write audio data to a directory target");

    root()->setProperty ("x", file ("sound.xyz"));
    EXPECT_FALSE ((bool) evaluate ("x.writeAudioFile([0.1], 44100, 16)"));
    EXPECT_FALSE (folder.getChildFile ("sound.xyz").exists());
    EXPECT_EQ (dynamic_cast<ScriptFile*> (root()->getProperty ("x").getObject())->getLastSilentReport(), "Can't find audio format for file extension .xyz");
}

TEST_F (ScriptFileMediaTest, ValuesThatAreNoNormalFloatsAreWrittenAsZero)
{
    root()->setProperty ("f", file ("odd.wav"));
    // The samples are a NaN, both infinities and 1.0e-40, which lies below the smallest normal
    // float of about 1.2e-38, between two ordinary values that must survive. Depth 32 matters: a
    // float file could store the odd values as they are, while an integer file could not.
    run ("var ok = f.writeAudioFile([0.5, Math.sqrt(-1), 1.0 / 0.0, -1.0 / 0.0, 1.0e-40, -0.5], 44100, 32);");
    ASSERT_TRUE ((bool) get ("ok"));

    const auto back = readBack ("odd.wav");
    ASSERT_EQ (back.size(), 1u);
    const std::vector<float> expected { 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, -0.5f };
    // The comparison is exact, and a NaN equals nothing, so one that reached the file fails the
    // test.
    EXPECT_EQ (back[0], expected);
}

TEST_F (ScriptFileMediaTest, MissingUnreadableAndDamagedAudioFiles)
{
    // The two loads answer differently to the same bad file: loadAsAudioFile raises a script error
    // that names the file, while loadAudioMetadata quietly gives undefined.
    root()->setProperty ("missing", file ("missing.wav"));
    EXPECT_TRUE (errorOf ("missing.loadAsAudioFile();").toString().contains ("missing.wav does not exist")) << errorOf ("missing.loadAsAudioFile();").toString();
    EXPECT_TRUE (evaluate ("missing.loadAudioMetadata()").isVoid());

    folder.getChildFile ("text.wav").replaceWithText ("this is no audio");
    root()->setProperty ("text", file ("text.wav"));
    EXPECT_TRUE (errorOf ("text.loadAsAudioFile();").toString().contains ("File text.wav can not be opened")) << errorOf ("text.loadAsAudioFile();").toString();
    EXPECT_TRUE (evaluate ("text.loadAudioMetadata()").isVoid());

    // A WAV header whose data chunk claims four gigabytes, with eight bytes behind it.
    juce::MemoryOutputStream wav;
    wav.write ("RIFF", 4);
    wav.writeInt (0x7fffffff);
    wav.write ("WAVEfmt ", 8);
    wav.writeInt (16);
    wav.writeShort (3);          // float
    wav.writeShort (2);
    wav.writeInt (44100);
    wav.writeInt (44100 * 8);
    // Two channels of four bytes make a frame of 8 bytes, which is also the factor in the byte
    // rate above.
    wav.writeShort (8);
    wav.writeShort (32);
    wav.write ("data", 4);
    // As an unsigned number this is 4294967280 bytes, or 536870910 frames of 8 bytes. The two
    // floats that follow make up one single frame.
    wav.writeInt ((int) 0xfffffff0);
    wav.writeFloat (0.5f);
    wav.writeFloat (0.5f);
    folder.getChildFile ("huge.wav").replaceWithData (wav.getData(), wav.getDataSize());

    root()->setProperty ("huge", file ("huge.wav"));
    // Either refused with the error or read as what is there, but never a crash or an
    // allocation of gigabytes.
    try
    {
        root()->runScriptText ("var h = huge.loadAsAudioFile();");
        const auto h = get ("h");
        ASSERT_TRUE (h.isArray());
        auto* first = juce::VariantBuffer::fromVar (h[0]);
        ASSERT_NE (first, nullptr);
        // The limit is 134217728 samples, about a quarter of what the header claims, so a buffer
        // sized from the header alone fails.
        EXPECT_LE (first->size(), 1 << 27);
    }
    catch (const RootObject::Error& e)
    {
        EXPECT_TRUE (e.toString().contains ("huge.wav can not be opened")) << e.toString();
    }

    // An AIFF header whose channel count reads as 65535 and length as negative: JUCE's reader
    // takes both (4294967295 channels); neither the metadata nor the samples come from it.
    juce::MemoryOutputStream aiff;
    aiff.write ("FORM", 4);
    // The size counts what follows it: 4 bytes for "AIFF", 8 + 18 for the COMM chunk and 8 + 8 for
    // SSND, 46 in all. The sizes agree, which leaves the channel count and the length as the odd
    // values.
    aiff.writeIntBigEndian (46);
    aiff.write ("AIFFCOMM", 8);
    aiff.writeIntBigEndian (18);
    // The sixteen bits of -1 are 0xffff, which is 65535 when read without a sign.
    aiff.writeShortBigEndian (-1);
    aiff.writeIntBigEndian (-65236);
    aiff.writeShortBigEndian (16);
    const std::uint8_t rate44100[10] = { 0x40, 0x0e, 0xac, 0x44, 0, 0, 0, 0, 0, 0 };
    aiff.write (rate44100, sizeof (rate44100));
    aiff.write ("SSND", 4);
    aiff.writeIntBigEndian (8);
    aiff.writeIntBigEndian (0);
    aiff.writeIntBigEndian (0);
    folder.getChildFile ("channels.aif").replaceWithData (aiff.getData(), aiff.getDataSize());

    root()->setProperty ("channels", file ("channels.aif"));
    EXPECT_TRUE (evaluate ("channels.loadAudioMetadata()").isVoid()) << juce::JSON::toString (evaluate ("channels.loadAudioMetadata()"));
    EXPECT_TRUE (errorOf ("channels.loadAsAudioFile();").toString().contains ("channels.aif can not be opened")) << errorOf ("channels.loadAsAudioFile();").toString();
}

TEST_F (ScriptFileMediaTest, MidiFilesKeepTheirEventsAndBars)
{
    struct Case
    {
        const char* what;
        int lastTick;
        const char* metadata;
        // The bars as read back in 4/4. Two bars are 7680 ticks, so a quarter has 960. Tick 7681
        // is one past them and rounds up to 3. In 3/4 a bar has 2880 ticks, so 7681 rounds up to 3
        // bars or 8640 ticks, which are 9 quarters and thus 9 / 4 = 2.25 bars.
        double expectedBars;
    };

    // Without a bar count, whole bars of the signature up to the latest event.
    const Case cases[] = {
        { "a last event just past two bars of 4/4",   7681, "undefined",                                    3.0 },
        { "exactly two bars",                          7680, "undefined",                                    2.0 },
        // The file holds no time-signature event: three bars of 3/4 read back as 9 quarters
        // of 4/4.
        { "3/4 without a count",                       7681, "{ Nominator: 3, Denominator: 4 }",            2.25 },
        { "a given count is kept",                     1920, "{ NumBars: 4, Nominator: 4, Denominator: 4 }", 4.0 },
    };

    int index = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Every case gets its own file, so none can read what an earlier one left. The first,
        // song0.mid, is used again after the loop.
        const auto name = "song" + juce::String (index++) + ".mid";
        root()->setProperty ("f", file (name));

        juce::Array<juce::var> events { holder (KobuEvent::Type::NoteOn, 60, 0),
                                        holder (KobuEvent::Type::NoteOff, 60, 960),
                                        holder (KobuEvent::Type::NoteOn, 62, 960),
                                        holder (KobuEvent::Type::NoteOff, 62, c.lastTick) };
        root()->setProperty ("events", juce::var (events));

        run ("var ok = f.writeMidiFile(events, " + juce::String (c.metadata) + "); var meta = f.loadMidiMetadata(); var back = f.loadAsMidiFile(0);");
        ASSERT_TRUE ((bool) get ("ok"));
        EXPECT_EQ ((double) get ("meta")["NumBars"], c.expectedBars);

        const auto back = get ("back");
        EXPECT_EQ ((double) back["TimeSignature"]["NumBars"], c.expectedBars);

        const auto list = back["Events"];
        ASSERT_TRUE (list.isArray());
        ASSERT_EQ (list.size(), 4);

        // Index 2 is the start of the second note. It shares tick 960 with the end of the first,
        // so this also checks that the two keep their order, and that ticks come back unscaled.
        auto* second = ScriptingMessageHolder::fromVar (list[2]);
        ASSERT_NE (second, nullptr);
        EXPECT_EQ (second->getMessage().getTimestamp(), 960);
        EXPECT_EQ (second->getMessage().getNoteNumber(), 62);
    }

    // Only ".mid" as written; a list that is no array writes nothing.
    folder.getChildFile ("song0.mid").copyFileTo (folder.getChildFile ("upper.MID"));
    // The copy holds the valid bytes of song0.mid, so its name is the one reason for the refusal.
    // Audio files differ: upper.WAV is accepted above.
    root()->setProperty ("upper", file ("upper.MID"));
    EXPECT_TRUE (evaluate ("upper.loadAsMidiFile(0)").isVoid());
    EXPECT_FALSE ((bool) evaluate ("f.writeMidiFile(5, undefined)"));

    // The text starts with the four letters of a real MIDI header, so a check of those alone would
    // let it through.
    folder.getChildFile ("bad.mid").replaceWithText ("MThd but not really");
    root()->setProperty ("bad", file ("bad.mid"));
    EXPECT_TRUE (evaluate ("bad.loadAsMidiFile(0)").isVoid());
    EXPECT_TRUE (evaluate ("bad.loadMidiMetadata()").isVoid());
}

TEST_F (ScriptFileMediaTest, ZipEntriesAreCounted)
{
    folder.getChildFile ("a.txt").replaceWithText ("a");
    folder.getChildFile ("b.txt").replaceWithText ("b");

    juce::ZipFile::Builder builder;
    builder.addFile (folder.getChildFile ("a.txt"), 9, "a.txt");
    // The folder in the stored path adds no entry of its own, so the expected count is 2 and not
    // 3.
    builder.addFile (folder.getChildFile ("b.txt"), 9, "sub/b.txt");

    {
        // The stream buffers what it is given. The inner scope closes it, so the whole archive is
        // on disk before the script opens it.
        juce::FileOutputStream out (folder.getChildFile ("two.zip"));
        ASSERT_TRUE (builder.writeToStream (out, nullptr));
    }

    root()->setProperty ("zip", file ("two.zip"));
    root()->setProperty ("text", file ("a.txt"));
    root()->setProperty ("missing", file ("missing.zip"));

    EXPECT_EQ ((int) evaluate ("zip.getNumZippedItems()"), 2);
    // A file that is no archive and a path with nothing there both count as 0 entries, without a
    // script error.
    EXPECT_EQ ((int) evaluate ("text.getNumZippedItems()"), 0);
    EXPECT_EQ ((int) evaluate ("missing.getNumZippedItems()"), 0);
}

} // namespace kobu::test
