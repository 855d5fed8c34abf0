// Monolith channel files: their names, the search through the sample roots, the reference
// match and readers of single samples inside them.

#include "../codec/MavoTestHelpers.h"

#include "streaming/loader/MonolithFileLocator.h"
#include "support/TemporaryFolder.h"

namespace kobu::test
{

namespace
{
    // Builds the smallest map that the locator's naming depends on: one sample with a file child
    // for each microphone position. The split property is left out when splitParts is 0, which
    // stands for an unsplit monolith.
    juce::ValueTree sampleMap (const juce::String& id, int micPositions, int splitParts)
    {
        juce::ValueTree map ("samplemap");
        map.setProperty ("ID", id, nullptr);
        map.setProperty ("SaveMode", 2, nullptr);

        if (splitParts > 0)
            map.setProperty ("MonolithSplitAmount", splitParts, nullptr);

        juce::ValueTree sample ("sample");

        for (int i = 0; i < micPositions; ++i)
            sample.appendChild (juce::ValueTree ("file"), nullptr);

        map.appendChild (sample, nullptr);
        return map;
    }

    // Runs f and turns a thrown juce::Result into its message. The text is empty when nothing is
    // thrown; exceptions of other types pass through and fail the test.
    juce::String resultText (std::function<void()> f)
    {
        try
        {
            f();
        }
        catch (const juce::Result& r)
        {
            return r.getErrorMessage();
        }

        return {};
    }
} // namespace

TEST (MonolithFileLocatorTest, ChannelFileNamesFollowMicrophonesAndParts)
{
    TemporaryFolder temp;
    // A slash in the ID becomes an underscore. With one microphone the number counts the parts;
    // with several it counts the microphones and a letter marks the part, so the second part of
    // microphone 3 is "Kit.ch3b".
    const struct { const char* id; int mics, parts; juce::StringArray expected; } cases[] = {
        { "Strings/Violin", 1, 0, { "Strings_Violin.ch1" } },
        { "Piano", 2, 0, { "Piano.ch1", "Piano.ch2" } },
        { "Piano", 1, 3, { "Piano.ch1", "Piano.ch2", "Piano.ch3" } },
        { "Kit", 3, 3, { "Kit.ch1a", "Kit.ch1b", "Kit.ch1c", "Kit.ch2a", "Kit.ch2b", "Kit.ch2c", "Kit.ch3a", "Kit.ch3b", "Kit.ch3c" } },
    };

    for (const auto& c : cases)
    {
        // The folder is shared by the cases, so Piano.ch1 and Piano.ch2 are already there when the
        // split case runs.
        for (const auto& name : c.expected)
            ASSERT_TRUE (temp.getChildFile (name).replaceWithText ("x"));

        MonolithFileLocator locator (sampleMap (c.id, c.mics, c.parts));
        // This folder is never created, so the files are found only if the search goes on to the
        // next root.
        locator.sampleRoots.add (temp.getChildFile ("empty root"));
        locator.sampleRoots.add (temp.getFolder());
        EXPECT_TRUE (locator.monolithSaveMode);

        juce::StringArray names;

        for (const auto& f : locator.getAllFiles())
            names.add (f.getFileName());

        // The comparison includes the order: all parts of one microphone come before the next
        // microphone.
        EXPECT_EQ (names, c.expected) << c.id;
    }
}

TEST (MonolithFileLocatorTest, MissingRootsAndFilesAreReported)
{
    MonolithFileLocator noRoots (sampleMap ("A", 1, 0));
    // Having no root at all is reported differently from a root that lacks the file, whose message
    // names the full path looked for.
    EXPECT_EQ (resultText ([&] { noRoots.getFile(); }), "No sample directory specified");

    TemporaryFolder temp;
    MonolithFileLocator missing (sampleMap ("A", 1, 0));
    missing.sampleRoots.add (temp.getFolder());
    EXPECT_EQ (resultText ([&] { missing.getFile(); }), temp.getChildFile ("A.ch1").getFullPathName() + " can't be found");

    missing.allowMissingFiles = true;
    // Called without resultText: a missing file must now give an empty File, and a throw would
    // fail the test.
    EXPECT_EQ (missing.getFile(), juce::File());
}

TEST (MonolithFileLocatorTest, ReferencesMatchWithSlashesOrUnderscores)
{
    MavoMonolithInfo info;
    // The stored ID keeps its slash, and a reference may spell it either way.
    info.setId ("A/B");
    EXPECT_TRUE (MonolithFileLocator::matchesReference (info, "A_B"));
    EXPECT_TRUE (MonolithFileLocator::matchesReference (info, "A/B"));
    EXPECT_FALSE (MonolithFileLocator::matchesReference (info, "A_C"));
}

TEST (MonolithFileLocatorTest, SubsectionReadersReadOneSample)
{
    TemporaryFolder temp;
    // 20000 samples fill five blocks of 4096, so the stream holds 20480 samples, the last 480 of
    // them padding.
    const auto signal = mavo::test::makeSignal ("noise", 2, 20000);
    const auto bytes = mavo::test::encode (signal);
    const auto file = temp.getChildFile ("Map.ch1");
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

    MavoMonolithInfo info;
    info.addChannelFile (file);
    // Sample rate, length and start within the channel file: this entry covers samples 5000 to
    // 7999.
    info.addSample ({ 48000.0, 3000, 5000, 0 });
    // Reaches far past the end on purpose: from 19000 only 20480 - 19000 = 1480 samples are left.
    info.addSample ({ 44100.0, 50000, 19000, 0 });
    ASSERT_TRUE (info.openReaders().wasOk());
    ASSERT_NE (info.getReader (0), nullptr);
    EXPECT_FALSE (info.getReader (0)->usesFloatingPointData);

    auto reader = MonolithFileLocator::createMonolithSubsectionReader ("Map", info, 0, 0, 100000);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 3000);
    // The rate comes from the sample's entry, not from the stream, which was encoded at 44100.
    EXPECT_EQ (reader->sampleRate, 48000.0);

    juce::AudioBuffer<float> buffer (2, 3000);
    ASSERT_TRUE (reader->read (&buffer, 0, 3000, 0, true, true));
    // The tolerance is far below one 16-bit step (about 3.05e-5), so a value that is off by a
    // single step fails. Index 2999 in the next check is source sample 5000 + 2999 = 7999.
    EXPECT_NEAR (buffer.getSample (0, 0), mavo::test::expectedMode0 (signal[0][5000]), 1.0e-7f);
    EXPECT_NEAR (buffer.getSample (1, 2999), mavo::test::expectedMode0 (signal[1][7999]), 1.0e-7f);

    // The length is cut to what the file holds, and to the maximum asked for.
    EXPECT_EQ (MonolithFileLocator::createMonolithSubsectionReader ("Map", info, 1, 0, 100000)->lengthInSamples, 20480 - 19000);
    EXPECT_EQ (MonolithFileLocator::createMonolithSubsectionReader ("Map", info, 1, 0, 10)->lengthInSamples, 10);
    // Two samples and one channel file were added, so sample index 2 and, below, channel index 1
    // are out of range and give null.
    EXPECT_EQ (MonolithFileLocator::createMonolithSubsectionReader ("Map", info, 2, 0, 10), nullptr);
    EXPECT_EQ (MonolithFileLocator::createMonolithSubsectionReader ("Map", info, 0, 1, 10), nullptr);
}

TEST (MonolithFileLocatorTest, KeyRangesKeepTheLowBytesOfTheKeyAndVelocityProperties)
{
    juce::ValueTree sample ("sample");
    // The one value that does not fit in a byte: 300 - 256 leaves 44. The others are below 256 and
    // come back unchanged.
    sample.setProperty ("LoKey", 300, nullptr);
    sample.setProperty ("HiKey", 72, nullptr);
    sample.setProperty ("LoVel", 1, nullptr);
    sample.setProperty ("HiVel", 127, nullptr);
    sample.setProperty ("Root", 60, nullptr);

    const auto r = MonolithFileLocator::getKeyRange (sample);
    EXPECT_EQ (r.loKey, 300 & 0xFF);
    EXPECT_EQ (r.hiKey, 72);
    EXPECT_EQ (r.loVel, 1);
    EXPECT_EQ (r.hiVel, 127);
    EXPECT_EQ (r.root, 60);
}

} // namespace kobu::test
