// Monolith metadata read from a sample map: ids, records, skipped layer trees and the failures
// that make a monolith unusable.

#include "SamplerTestHelpers.h"

#include "modules/sampler/MonolithInfoLoader.h"
#include "streaming/codec/MavoTestHelpers.h"

namespace kobu::test
{

using namespace sampler;

// Builds a two-sample map and matching encoded channel files on disk, then loads them through the
// fixture's own pool. A test adjusts or damages the map first, calls load(), and checks the
// returned info, the pool entry and the overlay message. Some tests also build sounds on top of
// the info to check that they find the right records.
class MonolithInfoLoaderTest : public SamplerSoundFixture
{
protected:
    // The default of 8000 samples is exactly what the two records of makeMap() cover: 0 to 3000
    // and 3000 to 8000. A map with longer records needs a larger numSamples. The write is checked
    // with EXPECT because gtest's ASSERT macros can't be used in a function that returns a value.
    juce::File writeChannelFile (const juce::String& name, int numSamples = 8000)
    {
        const auto bytes = mavo::test::encode (mavo::test::makeSignal ("noise", 1, numSamples));
        auto file = sampleFolder.getChildFile (name);
        EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        return file;
    }

    static juce::ValueTree makeMonolithSample (const juce::String& name, juce::int64 offset, juce::int64 length)
    {
        juce::ValueTree sample ("sample");
        sample.setProperty ("FileName", name, nullptr);
        sample.setProperty ("MonolithOffset", offset, nullptr);
        sample.setProperty ("MonolithLength", length, nullptr);
        sample.setProperty ("SampleRate", 48000.0, nullptr);
        return sample;
    }

    // The two records lie back to back, the second starting at 3000 where the first ends. A
    // ValueTree is a shared handle, so a test that edits map.getChild (1) changes the map itself.
    static juce::ValueTree makeMap (const juce::String& id)
    {
        juce::ValueTree map ("samplemap");
        map.setProperty ("ID", id, nullptr);
        map.setProperty ("SaveMode", 2, nullptr);
        map.appendChild (makeMonolithSample ("C3.wav", 0, 3000), nullptr);
        map.appendChild (makeMonolithSample ("D3.wav", 3000, 5000), nullptr);
        return map;
    }

    // Loads into the pool that the tests query afterwards with getMonolith(). On failure the
    // result is null, so tests assert on it before using it.
    MavoMonolithInfo::Ptr load (const juce::ValueTree& map, const juce::Array<juce::File>& files)
    {
        return MonolithInfoLoader::createFromSampleMap (getPool(), map, files);
    }
};

TEST_F (MonolithInfoLoaderTest, RecordsEverySampleAndJoinsThePool)
{
    auto map = makeMap ("Piano/Soft");
    // A split amount and index of zero must still load from a single file.
    map.setProperty ("MonolithSplitAmount", 0, nullptr);
    map.getChild (1).setProperty ("MonolithSplitIndex", 0, nullptr);
    // Only the second sample loses its rate, so the first shows that a stated 48000 is kept while
    // the second shows the fallback.
    map.getChild (1).removeProperty ("SampleRate", nullptr);

    auto info = load (map, { writeChannelFile ("Piano_Soft.ch1") });

    ASSERT_NE (info, nullptr);
    EXPECT_EQ (info->getId(), "Piano/Soft");
    ASSERT_EQ (info->getNumSamples(), 2);
    EXPECT_EQ (info->getSampleInfo (0)->sampleRate, 48000.0);
    EXPECT_EQ (info->getSampleInfo (1)->offset, 3000);
    EXPECT_EQ (info->getSampleInfo (1)->length, 5000);
    EXPECT_EQ (info->getSampleInfo (1)->sampleRate, 44100.0) << "a record without a rate plays at 44.1 kHz";
    ASSERT_NE (info->getReader (0), nullptr);
    // The id keeps its slash in getId(), but the pool is asked for the name with an underscore, as
    // in the channel file.
    EXPECT_EQ (getPool().getMonolith ("Piano_Soft"), info);

    // Sounds of the map read their data through it.
    auto sound = makeSound (juce::ValueTree ("sample").setProperty ("FileName", "D3.wav", nullptr), {}, info);
    // The stray sample is named D3.wav like one in the map, so a matching name alone doesn't give
    // it a record. It still gets its one microphone entry, which is marked as missing.
    ASSERT_EQ (sound->getNumMultiMicSamples(), 1);
    EXPECT_TRUE (micOf (sound).isMissing()) << "a sample outside the map has no record";

    auto inMap = makeSound (map.getChild (1), {}, info);
    EXPECT_FALSE (micOf (inMap).isMissing());
    micOf (inMap).setPreloadSize (4096, true);
    // The end is the length of the sample's own record, 5000, not the 8000 samples of the whole
    // file.
    EXPECT_EQ ((int) inMap->getSampleProperty ("SampleEnd"), 5000);
}

// Each record keeps the names the map gives its sample, one per microphone position, and the
// monolith its channel count: the number of positions of the first sample.
TEST_F (MonolithInfoLoaderTest, RecordsKeepTheNamesOfEachPositionAndTheChannelCount)
{
    // One position: the sample's own name.
    auto info = load (makeMap ("Piano/Soft"), { writeChannelFile ("Piano_Soft.ch1") });
    ASSERT_NE (info, nullptr);
    EXPECT_EQ (info->getNumChannels(), 1);
    EXPECT_EQ (info->getSampleInfo (0)->fileNames, juce::StringArray ({ "C3.wav" }));
    EXPECT_EQ (info->getFileName (1, 0), "D3.wav");
    // Indices out of range give an empty name: here position 1 of a monolith with one position,
    // then sample 2 where only 0 and 1 exist.
    EXPECT_EQ (info->getFileName (1, 1), "");
    EXPECT_EQ (info->getFileName (2, 0), "");

    // Two positions: the name of each position's child; a missing child gives an empty name.
    auto twoMics = makeMap ("Room");
    // The tree is passed by value but shares its data with the caller's, so the appended children
    // show up in twoMics and the return value can be ignored.
    const auto withMics = [] (juce::ValueTree sample, juce::StringArray names)
    {
        for (const auto& n : names)
            sample.appendChild (juce::ValueTree ("file").setProperty ("FileName", n, nullptr), nullptr);

        return sample;
    };

    withMics (twoMics.getChild (0), { "C3_close.wav", "C3_room.wav" });
    // One name fewer than the first sample has. The record is filled up to two entries, so a
    // name's index always matches its position.
    withMics (twoMics.getChild (1), { "D3_close.wav" });

    // One channel file for each microphone position.
    info = load (twoMics, { writeChannelFile ("Room.ch1"), writeChannelFile ("Room.ch2") });
    ASSERT_NE (info, nullptr) << mc.getCurrentOverlayMessage();
    EXPECT_EQ (info->getNumChannels(), 2);
    EXPECT_EQ (info->getSampleInfo (0)->fileNames, juce::StringArray ({ "C3_close.wav", "C3_room.wav" }));
    EXPECT_EQ (info->getSampleInfo (1)->fileNames, juce::StringArray ({ "D3_close.wav", "" }));

    // The sounds of the monolith go by the recorded names.
    auto sound = makeSound (twoMics.getChild (0), {}, info);
    ASSERT_EQ (sound->getNumMultiMicSamples(), 2);
    EXPECT_EQ (sound->getReferenceToSound (1)->getFileName (true), "C3_room.wav");

    // A map without samples: one channel, no records.
    auto empty = makeMap ("Empty");
    // Removes both samples but keeps the map's id. With no first sample to count positions on, the
    // channel count falls back to one.
    empty.removeAllChildren (nullptr);
    info = load (empty, { writeChannelFile ("Empty.ch1") });
    ASSERT_NE (info, nullptr);
    EXPECT_EQ (info->getNumChannels(), 1);
    EXPECT_EQ (info->getNumSamples(), 0);
}

TEST_F (MonolithInfoLoaderTest, ALayersTreeIsNotASample)
{
    auto map = makeMap ("Layered");
    juce::ValueTree layers ("Layers");
    layers.appendChild (juce::ValueTree ("Layer"), nullptr);
    // Inserted in front, the layer tree moves the samples to child indices 1 and 2, while their
    // records stay at 0 and 1.
    map.addChild (layers, 0, nullptr);

    auto info = load (map, { writeChannelFile ("Layered.ch1") });

    ASSERT_NE (info, nullptr) << mc.getCurrentOverlayMessage();
    ASSERT_EQ (info->getNumSamples(), 2);
    // Record 0 is C3.wav with its length of 3000, so the layer tree took up no record.
    EXPECT_EQ (info->getSampleInfo (0)->length, 3000);

    // The samples behind the layer tree find their own records.
    auto second = makeSound (map.getChild (2), {}, info);
    // Child 2 of the map is D3.wav, whose record is number 1. Using the child index directly would
    // ask for a record 2 that doesn't exist.
    micOf (second).setPreloadSize (4096, true);
    EXPECT_EQ ((int) second->getSampleProperty ("SampleEnd"), 5000);
}

TEST_F (MonolithInfoLoaderTest, DamagedMapsAndFilesMakeTheMonolithUnusable)
{
    // One way to break a load: damage edits a fresh map, emptyFile selects a channel file without
    // content, and message is the expected end of the overlay text.
    struct Case
    {
        const char* name;
        std::function<void (juce::ValueTree&)> damage;
        bool emptyFile;
        const char* message;
    };

    // Damage to a single sample is enough to reject the whole map. The cases vary which sample is
    // hit, so the message must name the right one.
    const Case cases[] = {
        { "no offset", [] (juce::ValueTree& m) { m.getChild (1).removeProperty ("MonolithOffset", nullptr); }, false,
          "Error at loading sample D3.wav: \nhas no monolith metadata (probably an export error)" },
        { "no length", [] (juce::ValueTree& m) { m.getChild (0).removeProperty ("MonolithLength", nullptr); }, false,
          "Error at loading sample C3.wav: \nhas no monolith metadata (probably an export error)" },
        { "negative offset", [] (juce::ValueTree& m) { m.getChild (0).setProperty ("MonolithOffset", -100, nullptr); }, false,
          "Error at loading sample C3.wav: \nhas no monolith metadata (probably an export error)" },
        { "part beyond the split", [] (juce::ValueTree& m) { m.setProperty ("MonolithSplitAmount", 1, nullptr);
                                                               // A split amount of 1 has no part with index 1, so
                                                               // D3.wav is rejected although its offset and length
                                                               // are intact.
                                                               m.getChild (1).setProperty ("MonolithSplitIndex", 1, nullptr); }, false,
          "Error at loading sample D3.wav: \nhas no monolith metadata (probably an export error)" },
        { "empty file", [] (juce::ValueTree&) {}, true, "File is corrupt" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Built anew on each pass, so damage from one case can't leak into the next. The id and
        // file name stay the same, and the file is overwritten each time.
        auto map = makeMap ("Broken");
        c.damage (map);

        auto file = sampleFolder.getChildFile ("Broken.ch1");

        if (c.emptyFile)
            ASSERT_TRUE (file.replaceWithText (""));
        else
            writeChannelFile ("Broken.ch1");

        EXPECT_EQ (load (map, { file }), nullptr);
        EXPECT_EQ (mc.getCurrentOverlayState(), OverlayMessageBroadcaster::CustomErrorMessage);
        // Only the end is compared, which leaves the text before it open. The check after the loop
        // compares a complete message, including the file path.
        EXPECT_TRUE (mc.getCurrentOverlayMessage().endsWith (c.message)) << mc.getCurrentOverlayMessage();
        EXPECT_EQ (getPool().getMonolith ("Broken"), nullptr) << "the pool keeps no half-built monolith";
    }

    // This file is never written, unlike the empty one above, which exists without content. Both
    // are reported as corrupt.
    EXPECT_EQ (load (makeMap ("Gone"), { sampleFolder.getChildFile ("Gone.ch1") }), nullptr);
    EXPECT_EQ (mc.getCurrentOverlayMessage(),
               "Error at loading sample " + sampleFolder.getChildFile ("Gone.ch1").getFullPathName() + ": File is corrupt");
}

} // namespace kobu::test
