// The sample-map fuzz target run over a corpus of damaged sample maps and monolith metadata:
// missing, negative and huge offsets and lengths, parts that do not exist, unusable rates,
// layer trees, odd microphone trees, broken XML and random mutations. Each is read into sounds
// and loaded into a sampler, and must be handled without a crash (and, in the sanitizer builds,
// without a memory error); what each gives is asserted. Every file lives in the test's
// temporary home.

#include "fuzz/SampleMapFuzzer.h"

#include "frontend/controller/MainController.h"
#include "modules/sampler/ModulatorSampler.h"
#include "modules/sampler/SampleMap.h"
#include "resources/handlers/FrontendHandler.h"
#include "support/MessageLoop.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <juce_data_structures/juce_data_structures.h>

#include <cmath>
#include <functional>
#include <limits>


namespace kobu::test
{

class SampleMapFuzzTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        monolithFile = folder.getChildFile ("Fuzz.ch1");
        ASSERT_TRUE (fuzz::writeFuzzMonolithFile (monolithFile));

        // The sampler finds the maps' monolith in the sample folder, inside the test's home.
        const auto sampleFolderCopy = fuzz::getFuzzMonolithFileInSampleFolder (mc);
        ASSERT_TRUE (sampleFolderCopy.getFullPathName().startsWith (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName()));
        ASSERT_TRUE (fuzz::writeFuzzMonolithFile (sampleFolderCopy));
    }

    void TearDown() override
    {
        runMessageLoopFor (50);
    }

    fuzz::SampleMapOutcome run (const juce::String& text)
    {
        const auto utf8 = text.toStdString();
        return checked (fuzz::runSampleMapInput (reinterpret_cast<const std::uint8_t*> (utf8.data()), utf8.size(), monolithFile, &mc));
    }

    fuzz::SampleMapOutcome run (const juce::MemoryBlock& bytes)
    {
        return checked (fuzz::runSampleMapInput (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize(), monolithFile, &mc));
    }

    static fuzz::SampleMapOutcome checked (const fuzz::SampleMapOutcome& o)
    {
        EXPECT_TRUE (o.keepsTheRules()) << "parsed " << o.parsed << ", " << o.numSampleTrees << " sample trees, "
                                        << o.numLoadedSounds << " sounds loaded, " << o.numRestoredSounds << " restored";
        return o;
    }

    /** A monolith map of two samples, the second one with two microphones. */
    static juce::ValueTree validMap()
    {
        auto map = juce::ValueTree::fromXml (R"(
            <samplemap ID="Fuzz" SaveMode="2" RRGroupAmount="2" MicPositions="A;B;" CrossfadeGamma="1.5">
              <sample FileName="C3.wav" Root="60" LoKey="55" HiKey="64" LoVel="0" HiVel="127" RRGroup="1"
                      MonolithOffset="0" MonolithLength="4000" SampleRate="44100" LoopEnabled="1"
                      LoopStart="100" LoopEnd="3000" LoopXFade="500" SampleStart="10" SampleEnd="3900"
                      ReleaseStart="2000" Normalized="1" Volume="-6" Pan="30" Pitch="12"/>
              <sample Root="72" LoKey="65" HiKey="80" MonolithOffset="4000" MonolithLength="4192" SampleRate="48000">
                <file FileName="C4_a.wav"/>
                <file FileName="C4_b.wav"/>
              </sample>
            </samplemap>)");
        EXPECT_TRUE (map.isValid());
        return map;
    }

    MainController mc;
    TemporaryFolder folder;
    juce::File monolithFile;
};

// The corpus only means something when its undamaged map does load: from the monolith in the
// sample folder, one sound per sample.
TEST_F (SampleMapFuzzTest, TheUndamagedMapLoadsIntoASamplerFromItsMonolith)
{
    ModulatorSampler sampler (&mc, "Check", 4);
    sampler.getSampleMap()->loadFromTree (validMap());

    EXPECT_NE (sampler.getSampleMap()->getMonolith(), nullptr);
    ASSERT_EQ (sampler.getNumSamplerSounds(), 2);
    EXPECT_EQ (sampler.getSamplerSound (1)->getNumMultiMicSamples(), 2);
    EXPECT_EQ (sampler.getNumMicPositions(), 2);
    EXPECT_EQ (sampler.getRRGroupAmount(), 1);
}

TEST_F (SampleMapFuzzTest, DamagedSampleMapsAreHandled)
{
    // What the monolith metadata must make of a damaged map: read it, refuse it, or either
    // (offsets and lengths beyond the file show only when the samples are read).
    enum Metadata { read, refused, either };

    struct Damage
    {
        const char* name;
        std::function<void (juce::ValueTree&)> apply;
        Metadata metadata = read;
        bool fromMonolith = true;   // the sampler takes its samples from the monolith
        int numSounds = 2;
    };

    const Damage damages[] = {
        { "valid", [] (juce::ValueTree&) {} },
        { "no offset", [] (juce::ValueTree& m) { m.getChild (0).removeProperty ("MonolithOffset", nullptr); }, refused },
        { "negative offset", [] (juce::ValueTree& m) { m.getChild (0).setProperty ("MonolithOffset", -5000, nullptr); }, refused },
        { "negative length", [] (juce::ValueTree& m) { m.getChild (1).setProperty ("MonolithLength", -1, nullptr); }, refused },
        { "offset beyond the file", [] (juce::ValueTree& m) { m.getChild (0).setProperty ("MonolithOffset", (juce::int64) 1 << 40, nullptr); }, either },
        { "huge length", [] (juce::ValueTree& m) { m.getChild (0).setProperty ("MonolithLength", std::numeric_limits<juce::int64>::max(), nullptr); }, either },
        { "split part beyond the files", [] (juce::ValueTree& m) { m.setProperty ("MonolithSplitAmount", 1, nullptr);
                                                                    m.getChild (0).setProperty ("MonolithSplitIndex", 2147483647, nullptr); }, refused },
        { "huge split amount", [] (juce::ValueTree& m) { m.setProperty ("MonolithSplitAmount", 2147483647, nullptr); }, either },
        { "unusable rates", [] (juce::ValueTree& m) { m.getChild (0).setProperty ("SampleRate", std::nan (""), nullptr);
                                                       m.getChild (1).setProperty ("SampleRate", -48000.0, nullptr); } },
        { "layers first", [] (juce::ValueTree& m) { m.addChild (juce::ValueTree ("Layers"), 0, nullptr); } },
        { "not a sample", [] (juce::ValueTree& m) { m.appendChild (juce::ValueTree ("garbage"), nullptr); } },
        { "absurd ranges", [] (juce::ValueTree& m)
            {
                auto s = m.getChild (0);
                for (auto id : { "SampleStart", "SampleEnd", "LoopStart", "LoopEnd", "LoopXFade", "ReleaseStart", "SampleStartMod" })
                    s.setProperty (id, -2147483647 - 1, nullptr);
                s.setProperty ("HiKey", 100000, nullptr);
                s.setProperty ("LoVel", -100000, nullptr);
                s.setProperty ("Volume", 2147483647, nullptr);
                s.setProperty ("RRGroup", "not a number", nullptr);
            } },
        { "loop beyond the end", [] (juce::ValueTree& m) { m.getChild (0).setProperty ("LoopEnd", 2147483647, nullptr);
                                                            m.getChild (0).setProperty ("LoopXFade", 2147483647, nullptr); } },
        { "nested microphones", [] (juce::ValueTree& m) { m.getChild (1).getChild (0).appendChild (juce::ValueTree ("file"), nullptr); } },
        { "many microphones", [] (juce::ValueTree& m) { for (int i = 0; i < 40; ++i) m.getChild (1).appendChild (juce::ValueTree ("file"), nullptr); } },
        { "absolute file names", [] (juce::ValueTree& m) { m.getChild (0).setProperty ("FileName", "/dev/zero", nullptr);
                                                            m.setProperty ("SaveMode", 0, nullptr); }, read, false },
        { "single files", [] (juce::ValueTree& m) { m.setProperty ("SaveMode", 1, nullptr); }, read, false },
        { "no samples", [] (juce::ValueTree& m) { m.removeAllChildren (nullptr); }, read, true, 0 },
        { "another root type", [] (juce::ValueTree& m)
            {
                juce::ValueTree renamed ("map");
                renamed.copyPropertiesAndChildrenFrom (m, nullptr);
                m = renamed;
            } },
    };

    // Every sample of a damaged map stays in the sampler (a sample it cannot play is kept, so
    // that nothing of the map is lost), and the sampler's state restores it.
    for (const auto& d : damages)
    {
        SCOPED_TRACE (d.name);
        auto map = validMap();
        d.apply (map);

        juce::MemoryOutputStream binary;
        map.writeToStream (binary);

        for (const auto& outcome : { run (map.toXmlString()), run (binary.getMemoryBlock()) })
        {
            ASSERT_TRUE (outcome.parsed);
            EXPECT_EQ (outcome.numSampleTrees, d.numSounds);

            if (d.metadata != either)
            {
                EXPECT_EQ (outcome.hasMonolith, d.metadata == read);
            }

            EXPECT_EQ (outcome.numLoadedSounds, d.numSounds);
            EXPECT_EQ (outcome.loadedFromMonolith, d.fromMonolith);
            EXPECT_EQ (outcome.numRestoredSounds, d.numSounds);
        }
    }
}

TEST_F (SampleMapFuzzTest, BrokenTextAndMutatedBytesAreHandled)
{
    const auto text = validMap().toXmlString();

    // A text cut before its first sample gives no sound; the harness's parser reads a text
    // cut inside its end tag as the whole map.
    for (int cut : { 0, 1, 10, text.length() / 2 })
        EXPECT_LE (run (text.substring (0, cut)).numLoadedSounds, 0) << cut;

    EXPECT_EQ (run (text.substring (0, text.length() - 3)).numRestoredSounds, 2);

    run (juce::String ("<samplemap><sample MonolithOffset=\"1\" MonolithLength=\"1\"><sample/></sample></samplemap>"));

    juce::MemoryOutputStream binary;
    validMap().writeToStream (binary);
    const auto original = binary.getMemoryBlock();

    juce::Random random (4711);
    int numParsed = 0, numWithSounds = 0;

    for (int round = 0; round < 200; ++round)
    {
        for (const auto* source : { &original, (const juce::MemoryBlock*) nullptr })
        {
            juce::MemoryBlock bytes;

            if (source != nullptr)
                bytes = *source;
            else
                bytes.append (text.toRawUTF8(), text.getNumBytesAsUTF8());

            for (int i = 0; i < 1 + random.nextInt (8); ++i)
                bytes[(size_t) random.nextInt ((int) bytes.getSize())] = (char) random.nextInt (256);

            const auto outcome = run (bytes);
            numParsed += outcome.parsed ? 1 : 0;
            numWithSounds += outcome.numLoadedSounds > 0 ? 1 : 0;
        }
    }

    // The mutations reach the sampler, not only the parsers.
    EXPECT_GT (numParsed, 100);
    EXPECT_GT (numWithSounds, 50);
}

} // namespace kobu::test
