// The "SampleMap" multi-sample provider: a buffer of the controller loads a project sample map
// as items (ranges, root, group), with the map's gain, pan, range, loop and cross-fade baked
// into audio of its own, shared cache entries left untouched, and from a monolith.

#include "MultiSampleTestHelpers.h"

#include "modules/sampler/import/XYZSampleMapProvider.h"
#include "streaming/codec/MavoTestHelpers.h"

#include <cmath>

namespace kobu::test
{

using namespace sampler;

// Shared steps for the SampleMap tests: a test writes ramp files, describes samples with
// makeRampSample, and loadMap embeds the map and loads it into the fixture's buffer. Because every
// frame of the source ramp is known, the tests can tell gain, offset, loop and cross-fade from the
// resulting samples, and they compare data pointers with the controller's pool to see whether
// audio is shared or separate.
class XYZSampleMapProviderTest : public MultiSampleFixture
{
protected:
    // The sample covers keys 0 to 127 with root 60 unless the properties say otherwise, so a test
    // lists just what it is about.
    static juce::ValueTree makeRampSample (const juce::String& file, const juce::NamedValueSet& properties = {})
    {
        auto s = sampler::makeSample (file, 0, 127, 60);

        // Applied after the defaults, so that a property such as LoKey replaces the value
        // makeSample has set.
        for (const auto& p : properties)
            s.setProperty (p.name, p.value, nullptr);

        return s;
    }

    /** Embeds one map and loads it into the buffer; the map's name. */
    juce::String loadMap (const juce::ValueTree& map)
    {
        const auto names = embedSampleMaps ({ map });
        // EXPECT rather than ASSERT, since a fatal assertion returns without a value and cannot be
        // used in a function that returns a string.
        EXPECT_EQ (names.size(), 1);
        EXPECT_TRUE (buffer->fromBase64String ("{XYZ::SampleMap}" + names[0]));
        return names[0];
    }

    XYZSampleMapProvider* getProvider() const
    {
        // Gives nullptr when the buffer has no provider or one of another type, so callers assert
        // on the result before they use it.
        return dynamic_cast<XYZSampleMapProvider*> (buffer->getCurrentXYZProvider());
    }

    MultiChannelAudioBuffer::XYZPool& getCache()        { return *mc.getXYZPool(); }
};

//==============================================================================
TEST_F (XYZSampleMapProviderTest, AProjectMapFillsTheItemsFromItsSampleFiles)
{
    const auto a = addRampFile ("a.wav", 2, 1000);
    const auto b = addRampFile ("b.wav", 1, 400);

    // Property values are inclusive while the item's ranges exclude their end: velocities 10 to 90
    // become [10, 91). The keys are reversed on purpose, 70 down to 65. Pitch is in cents and
    // lowers the root, so 60 with a pitch of 50 gives 60 - 50 / 100 = 59.5.
    auto first = makeRampSample (a, { { "LoKey", 70 }, { "HiKey", 65 }, { "LoVel", 10 }, { "HiVel", 90 },
                                      { "Root", 60 }, { "Pitch", 50 }, { "RRGroup", 2 } });
    // Has no file name of its own, so the name must come from the child added below. It also
    // leaves out the velocities, which should then default to the full range [0, 128).
    auto second = makeRampSample ({}, { { "LoKey", 36 }, { "HiKey", 48 }, { "Root", 40 } });
    second.appendChild (juce::ValueTree ("file").setProperty ("FileName", b, nullptr), nullptr);   // first microphone's file

    const auto name = loadMap (makeMap ("Keys", { first, second }));

    auto* provider = getProvider();
    ASSERT_NE (provider, nullptr);
    EXPECT_EQ (provider->getId().toString(), "SampleMap");
    EXPECT_EQ (buffer->toBase64String(), "{XYZ::SampleMap}" + name);

    ASSERT_EQ (items().size(), 2);
    const auto& i0 = items().getReference (0);
    // The exclusive end would be 65 + 1 = 66, but a juce::Range cannot end before it starts, so it
    // becomes 70. Such an item matches no key, yet it stays in the list and the second sample
    // keeps index 1.
    EXPECT_EQ (i0.keyRange, juce::Range<int> (70, 70)) << "a high key below the low key gives an empty range";
    EXPECT_EQ (i0.velocityRange, juce::Range<int> (10, 91));
    EXPECT_DOUBLE_EQ (i0.rootNote, 59.5);
    EXPECT_EQ (i0.rrGroup, 2);
    EXPECT_EQ (i0.data->buffer.getNumChannels(), 2);
    EXPECT_EQ (i0.data->buffer.getNumSamples(), 1000);
    EXPECT_EQ (i0.data->sampleRate, 44100.0);
    // Compared exactly, without a tolerance: a sample with no gain, pan or fade must come through
    // bit for bit.
    EXPECT_EQ (channelOf (i0, 1), makeRamp (2, 1000)[1]);

    const auto& i1 = items().getReference (1);
    EXPECT_EQ (i1.keyRange, juce::Range<int> (36, 49));
    EXPECT_EQ (i1.velocityRange, juce::Range<int> (0, 128));
    EXPECT_DOUBLE_EQ (i1.rootNote, 40.0);
    EXPECT_EQ (i1.data->buffer.getNumSamples(), 400);

    // Both files are unchanged and serve later look-ups from the controller's cache.
    EXPECT_EQ (getCache().getNumEntries(), 2);
    // Compares pointers, not contents: the item and the pool must hold the same object.
    EXPECT_EQ (getCache().getSharedSample (a), i0.data);

    const auto* loader = dynamic_cast<XYZSampleMapProvider::FileBasedDataProvider*> (provider->getDataProvider());
    ASSERT_NE (loader, nullptr);
    EXPECT_EQ (loader->parseFileReference (a), sampleFolder.getChildFile ("a.wav"));
}

TEST_F (XYZSampleMapProviderTest, GainPanAndRangeShapeAudioOfTheItemsOwn)
{
    const auto file = addRampFile ("ramp.wav", 2, 1000);
    const auto ramp = makeRamp (2, 1000);
    const double sqrt2 = std::sqrt (2.0);
    // -6 dB as a factor: 10 ^ (-6 / 20) = about 0.501.
    const double halfVolume = std::pow (10.0, -6.0 * 0.05);
    // The pan law is (pan / 100 + 1) * pi / 4, so pan 50 gives 1.5 * pi / 4. Left is cos and right
    // is sin of that angle, both times sqrt 2 so that the centre has a gain of 1. Pan 50 therefore
    // gives about 0.541 left and 1.307 right, and with -6 dB about 0.271 and 0.655.
    const double panAngle = 1.5 * juce::MathConstants<double>::pi * 0.25;

    struct Case
    {
        const char* name;
        juce::NamedValueSet properties;
        // Factors expected on the file's samples, with volume, pan and normalisation multiplied
        // together.
        double left, right;
        int start, length;
        // Whether the item uses the pool's own entry, which holds just when the audio is the whole
        // file at unity gain.
        bool cached;
    };

    // Volume -100 counts as silence, not as the factor 0.00001 that the formula would give. A
    // missing SampleEnd means the end of the file (1000 - 300 = 700 frames), and one past the file
    // is cut to it (1000 - 900 = 100 frames).
    const Case cases[] = {
        { "untouched", {}, 1.0, 1.0, 0, 1000, true },
        { "volume -6 dB", { { "Volume", -6 } }, halfVolume, halfVolume, 0, 1000, false },
        { "volume -100 dB", { { "Volume", -100 } }, 0.0, 0.0, 0, 1000, false },
        { "pan hard left", { { "Pan", -100 } }, sqrt2, 0.0, 0, 1000, false },
        { "pan hard right", { { "Pan", 100 } }, 0.0, sqrt2, 0, 1000, false },
        { "pan 50 at -6 dB", { { "Pan", 50 }, { "Volume", -6 } }, std::cos (panAngle) * sqrt2 * halfVolume,
          std::sin (panAngle) * sqrt2 * halfVolume, 0, 1000, false },
        { "normalised", { { "NormalizedPeak", 2.0 } }, 2.0, 2.0, 0, 1000, false },
        { "range", { { "SampleStart", 100 }, { "SampleEnd", 600 } }, 1.0, 1.0, 100, 500, false },
        { "range to the end", { { "SampleStart", 300 } }, 1.0, 1.0, 300, 700, false },
        { "range past the file", { { "SampleStart", 900 }, { "SampleEnd", 5000 } }, 1.0, 1.0, 900, 100, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // Each case starts from a new buffer and without a pool entry for the file. Otherwise the
        // entry left by the "untouched" case could make later cases look cached. The registry must
        // be set before the load, as the buffer finds the provider for the reference through it.
        buffer = new MultiChannelAudioBuffer();
        buffer->setMultiSampleRegistry (mc.getMultiSampleRegistry());
        mc.getXYZPool()->removeFromPool (mc.getXYZPool()->getSharedSample (file).get());

        loadMap (makeMap (juce::String ("Gain ") + c.name, { makeRampSample (file, c.properties) }));
        ASSERT_EQ (items().size(), 1);

        const auto& item = items().getReference (0);
        ASSERT_EQ (item.data->buffer.getNumSamples(), c.length);

        // The first and last frames catch a range that is off by one at either end; the middle one
        // catches a gain that is not constant.
        for (int i : { 0, c.length / 2, c.length - 1 })
        {
            EXPECT_NEAR (item.data->buffer.getSample (0, i), ramp[0][(size_t) (c.start + i)] * c.left, 1.0e-7) << i;
            EXPECT_NEAR (item.data->buffer.getSample (1, i), ramp[1][(size_t) (c.start + i)] * c.right, 1.0e-7) << i;
        }

        // Changed audio stays out of the cache; untouched audio is shared with it.
        EXPECT_EQ (getCache().getSharedSample (file) == item.data, c.cached);
        // Needed besides the pointer comparison: that one also passes for changed audio if the
        // pool holds a separate entry, while here no entry may exist at all.
        EXPECT_EQ (getCache().getSharedSample (file) != nullptr, c.cached);
    }
}

TEST_F (XYZSampleMapProviderTest, LoopsAndCrossfadesAreBakedIntoTheLoopEnd)
{
    const auto file = addRampFile ("loop.wav", 2, 1000);
    const auto mono = addRampFile ("mono.wav", 1, 1000);
    // The one-channel file is checked against channel 0 of this signal too, so makeRamp has to
    // give channel 0 the same values for any channel count.
    const auto ramp = makeRamp (2, 1000);

    struct Case
    {
        const char* name;
        juce::String file;
        juce::NamedValueSet properties;
        // Counted from the first frame of the item's audio, not of the file: with SampleStart 100,
        // a loop from 300 to 850 becomes [200, 750).
        juce::Range<int> loop;
        int fade;            ///< the cross-fade the audio gets (after the limits)
        int start;           ///< where the audio starts in the file
    };

    // The fade is limited by the frames in front of the loop start, which it fades in, and by the
    // loop length. So 200 becomes 50 for a loop that starts at 50, 200 becomes 60 for the loop
    // [500, 560), and 400 becomes 300 for the one-channel loop that starts at 300. A loop end past
    // the range is cut to it: 950 becomes 700.
    const Case cases[] = {
        { "loop without fade", file, { { "LoopEnabled", true }, { "LoopStart", 100 }, { "LoopEnd", 800 } }, { 100, 800 }, 0, 0 },
        { "loop switched off", file, { { "LoopStart", 100 }, { "LoopEnd", 800 } }, {}, 0, 0 },
        { "fade of 100", file, { { "LoopEnabled", true }, { "LoopStart", 300 }, { "LoopEnd", 800 }, { "LoopXFade", 100 } }, { 300, 800 }, 100, 0 },
        { "fade past the file start", file, { { "LoopEnabled", true }, { "LoopStart", 50 }, { "LoopEnd", 800 }, { "LoopXFade", 200 } }, { 50, 800 }, 50, 0 },
        { "fade longer than the loop", file, { { "LoopEnabled", true }, { "LoopStart", 500 }, { "LoopEnd", 560 }, { "LoopXFade", 200 } }, { 500, 560 }, 60, 0 },
        { "loop inside a range", file, { { "SampleStart", 100 }, { "SampleEnd", 900 }, { "LoopEnabled", true }, { "LoopStart", 300 },
                                         { "LoopEnd", 850 }, { "LoopXFade", 150 } }, { 200, 750 }, 150, 100 },
        { "loop end past the range", file, { { "SampleEnd", 700 }, { "LoopEnabled", true }, { "LoopStart", 300 }, { "LoopEnd", 950 } }, { 300, 700 }, 0, 0 },
        { "one channel", mono, { { "Pan", -100 }, { "LoopEnabled", true }, { "LoopStart", 300 }, { "LoopEnd", 800 }, { "LoopXFade", 400 } }, { 300, 800 }, 300, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        loadMap (makeMap (juce::String ("Loop ") + c.name, { makeRampSample (c.file, c.properties) }));
        ASSERT_EQ (items().size(), 1);

        const auto& audio = *items().getReference (0).data;
        EXPECT_EQ (audio.loopRange, c.loop);

        for (int ch = 0; ch < audio.buffer.getNumChannels(); ++ch)
        {
            // The n frames before the loop end fade out while those before the loop start fade
            // in; every other frame is the file's.
            const auto in = [&] (int i) { return ramp[(size_t) ch][(size_t) (c.start + i)]; };

            // Walks over every frame, not just the fade, so that a fade written too early, too
            // long or past the loop end is found as well.
            for (int i = 0; i < audio.buffer.getNumSamples(); ++i)
            {
                float expected = in (i);
                // Position within the fade, negative before it. For the loop [300, 800) with a
                // fade of 100, frame 700 has k = 0 and frame 799 has k = 99.
                const int k = i - (c.loop.getEnd() - c.fade);

                if (c.fade > 0 && k >= 0 && i < c.loop.getEnd())
                {
                    const float f = (float) k / (float) c.fade;
                    // In the same example, frame 750 is half of frame 750 plus half of frame 250.
                    // Frame 799 is almost wholly frame 299, so the jump back to frame 300
                    // continues the signal without a step.
                    expected = in (i) * (1.0f - f) + in (c.loop.getStart() - c.fade + k) * f;
                }

                ASSERT_NEAR (audio.buffer.getSample (ch, i), expected, 1.0e-7f) << "channel " << ch << ", frame " << i;
            }
        }

        if (c.file == mono)
        {
            // This case also pans hard left, yet the frames above were expected without any gain,
            // so pan must not change the level of one-channel audio.
            EXPECT_EQ (audio.buffer.getNumChannels(), 1) << "one channel is processed as one channel; pan needs two";
        }
    }
}

TEST_F (XYZSampleMapProviderTest, CachedAudioIsSharedAndNeverChangedInPlace)
{
    const auto file = addRampFile ("shared.wav", 2, 500);
    const auto ramp = makeRamp (2, 500);

    // Three maps name the same file: one needs no processing, one changes the samples, and one
    // just sets a loop. The second sample of "Plain" differs in its key range alone, which belongs
    // to the item and not to the audio.
    const auto names = embedSampleMaps ({ makeMap ("Plain", { makeRampSample (file), makeRampSample (file, { { "LoKey", 60 } }) }),
                                          makeMap ("Quiet", { makeRampSample (file, { { "Volume", -100 } }) }),
                                          makeMap ("Looped", { makeRampSample (file, { { "LoopEnabled", true }, { "LoopStart", 10 },
                                                                                       { "LoopEnd", 400 } }) }) });
    ASSERT_EQ (names.size(), 3);

    // Two samples of one file that need nothing share one buffer with the cache.
    ASSERT_TRUE (buffer->fromBase64String ("{XYZ::SampleMap}" + names[0]));
    ASSERT_EQ (items().size(), 2);
    const auto plain = items().getReference (0).data;
    EXPECT_EQ (items().getReference (1).data, plain);
    EXPECT_EQ (getCache().getSharedSample (file), plain);

    // Another buffer that silences the same file, or loops it, gets audio of its own.
    MultiChannelAudioBuffer::Ptr other (new MultiChannelAudioBuffer());
    other->setMultiSampleRegistry (mc.getMultiSampleRegistry());

    for (int i : { 1, 2 })
    {
        ASSERT_TRUE (other->fromBase64String ("{XYZ::SampleMap}" + names[i]));
        ASSERT_EQ (other->getXYZItems().size(), 1);
        // A loop without a fade changes no sample, but the loop range is stored with the audio
        // data. Set on the shared object, it would also loop the items of "Plain".
        EXPECT_NE (other->getXYZItems().getReference (0).data, plain) << names[i];
    }

    // Relies on the loop above ending with "Looped", whose item is the one still in the other
    // buffer.
    EXPECT_EQ (other->getXYZItems().getReference (0).data->loopRange, juce::Range<int> (10, 400));
    EXPECT_EQ (plain->loopRange, juce::Range<int>());
    EXPECT_EQ (std::vector<float> (plain->buffer.getReadPointer (0), plain->buffer.getReadPointer (0) + 500), ramp[0]);
    EXPECT_EQ (getCache().getSharedSample (file), plain);
    // Processed audio must not be added to the pool under the file's name or any other.
    EXPECT_EQ (getCache().getNumEntries(), 1);
}

TEST_F (XYZSampleMapProviderTest, UnknownMapsAndSamplesThatCannotBeLoadedLeaveAnEmptySetThatKeepsItsName)
{
    const auto file = addRampFile ("keep.wav", 1, 100);
    // "Broken" starts with a sample that loads, so its failure shows that the samples before the
    // missing one are dropped too. "NoMonolith" is marked as a monolith map, but no monolith is
    // written for it.
    const auto names = embedSampleMaps ({ makeMap ("Good", { makeRampSample (file) }),
                                          makeMap ("Broken", { makeRampSample (file), makeRampSample ("{PROJECT_FOLDER}missing.wav") }),
                                          makeMap ("NoMonolith", { makeRampSample ("C3.wav") }, 2) });
    ASSERT_EQ (names.size(), 3);

    // No sample of a map that fails plays (nor the map before it), and the map's name stays
    // the buffer's reference, so that a stored state names it.
    for (const auto& reference : { "{XYZ::SampleMap}" + names[1], "{XYZ::SampleMap}" + names[2],
                                   juce::String ("{XYZ::SampleMap}Unknown"), juce::String ("{XYZ::SampleMap}") })
    {
        SCOPED_TRACE (reference);
        // Loading the good map before each case makes sure that the empty set below results from
        // the failure and is not left over from the previous case.
        ASSERT_TRUE (buffer->fromBase64String ("{XYZ::SampleMap}" + names[0]));
        ASSERT_EQ (items().size(), 1);

        EXPECT_FALSE (buffer->fromBase64String (reference));
        EXPECT_EQ (buffer->toBase64String(), reference);
        EXPECT_TRUE (items().isEmpty());
    }

    ASSERT_TRUE (buffer->fromBase64String ("{XYZ::SampleMap}" + names[0]));

    // The provider itself reports the sample that stopped the build, and a map it cannot find
    // leaves the list untouched.
    auto* provider = getProvider();
    ASSERT_NE (provider, nullptr);

    // Called directly, parse has two ways to fail: it returns false for a reference it cannot
    // resolve and throws a juce::String for a sample it cannot load. The buffer turns both into a
    // return value of false, as the loop above shows with "Broken".
    MultiChannelAudioBuffer::XYZItemList list;
    EXPECT_FALSE (provider->parse ("{XYZ::SampleMap}Unknown", list));
    EXPECT_FALSE (provider->parse (names[0], list)) << "no wildcard";
    EXPECT_TRUE (list.isEmpty());

    try
    {
        provider->parse ("{XYZ::SampleMap}" + names[1], list);
        ADD_FAILURE() << "a missing sample must stop the build";
    }
    catch (const juce::String& error)
    {
        EXPECT_EQ (error, "missing.wav can't be loaded not found");
    }

    // Still empty although keep.wav, the first sample of the map, can be loaded.
    EXPECT_TRUE (list.isEmpty());
}

//==============================================================================
class XYZSampleMapProviderMonolithTest : public XYZSampleMapProviderTest
{
protected:
    // Offset and length are in frames of the monolith. The name is what the sample is looked up by
    // and does not refer to a file on disk.
    static juce::ValueTree makeMonolithSample (const juce::String& name, int offset, int length, const juce::NamedValueSet& properties = {})
    {
        auto s = makeRampSample (name, properties);
        s.setProperty ("MonolithOffset", offset, nullptr);
        s.setProperty ("MonolithLength", length, nullptr);
        s.setProperty ("SampleRate", 48000.0, nullptr);
        return s;
    }

    /** A one-channel monolith of 5000 ramp frames in the sample folder. */
    mavo::test::Channels writeMonolith (const juce::String& id)
    {
        // The id has to equal the name of the map, which is how the map finds its ".ch1" file. The
        // signal is returned as it was before encoding, so exact comparisons have to pass it
        // through mavo::test::expectedMode0.
        const auto channels = makeRamp (1, 5000);
        const auto bytes = mavo::test::encode (channels, 48000.0);
        EXPECT_TRUE (sampleFolder.getChildFile (id + ".ch1").replaceWithData (bytes.getData(), bytes.getSize()));
        return channels;
    }
};

TEST_F (XYZSampleMapProviderMonolithTest, AMonolithMapReadsEachSampleFromItsPartOfTheMonolith)
{
    const auto signal = writeMonolith ("Mono");

    // C3 takes frames 0 to 2999 and D3 frames 3000 to 4999. SampleStart counts from the sample's
    // own offset, so D3 begins at monolith frame 3000 + 500 = 3500 and has 1500 - 500 = 1000
    // frames. Its loop becomes [600 - 500, 1400 - 500) = [100, 900).
    auto map = makeMap ("Mono", { makeMonolithSample ("C3.wav", 0, 3000, { { "SampleEnd", 3000 } }),
                                  makeMonolithSample ("D3.wav", 3000, 2000, { { "SampleStart", 500 }, { "SampleEnd", 1500 },
                                                                               { "LoopEnabled", true }, { "LoopStart", 600 }, { "LoopEnd", 1400 },
                                                                               { "LoKey", 62 }, { "HiKey", 64 } }) }, 2);
    const auto name = loadMap (map);

    ASSERT_EQ (items().size(), 2);
    auto* provider = getProvider();
    ASSERT_NE (provider, nullptr);
    auto* loader = dynamic_cast<XYZSampleMapProvider::MonolithDataProvider*> (provider->getDataProvider());
    ASSERT_NE (loader, nullptr);
    EXPECT_EQ (loader->parseFileReference ("C3.wav"), juce::File());

    const auto expected = [&] (int frame) { return mavo::test::expectedMode0 (signal[0][(size_t) frame]); };

    const auto& c3 = *items().getReference (0).data;
    ASSERT_EQ (c3.buffer.getNumSamples(), 3000);
    EXPECT_EQ (c3.sampleRate, 48000.0);

    // Frame 2999 is the last one before D3's part, so a length that is off by one shows here.
    for (int i : { 0, 1234, 2999 })
        EXPECT_FLOAT_EQ (c3.buffer.getSample (0, i), expected (i)) << i;

    // The second sample starts 500 frames into its record; its loop counts from there.
    const auto& d3 = items().getReference (1);
    EXPECT_EQ (d3.keyRange, juce::Range<int> (62, 65));
    ASSERT_EQ (d3.data->buffer.getNumSamples(), 1000);
    EXPECT_EQ (d3.data->loopRange, juce::Range<int> (100, 900));

    for (int i : { 0, 500, 999 })
        EXPECT_FLOAT_EQ (d3.data->buffer.getSample (0, i), expected (3500 + i)) << i;

    // The monolith stays registered with the sound pool and serves the next parse.
    EXPECT_EQ (getPool().getNumLoadedMonoliths(), 1);
    // A second buffer loads the same map; the count of monoliths must stay at 1 instead of growing
    // with each load.
    MultiChannelAudioBuffer::Ptr other (new MultiChannelAudioBuffer());
    other->setMultiSampleRegistry (mc.getMultiSampleRegistry());
    ASSERT_TRUE (other->fromBase64String ("{XYZ::SampleMap}" + name));
    EXPECT_EQ (getPool().getNumLoadedMonoliths(), 1);

    // Names that the monolith does not record are not found.
    EXPECT_FALSE (loader->loadFile ("E3.wav").ok);
    EXPECT_EQ (loader->loadFile ("E3.wav").errorText, "E3.wav not found");
    // A lookup that failed leaves the loader usable, and loadFile gives the whole recorded part of
    // the sample.
    EXPECT_EQ (loader->loadFile ("C3.wav").buffer.getNumSamples(), 3000);
}

// Both maps use the same sample name, offset and length, so audio remembered by sample name alone
// would give the second map the sound of the first.
TEST_F (XYZSampleMapProviderMonolithTest, EqualSampleNamesOfTwoMonolithsKeepTheirOwnAudio)
{
    const auto first = writeMonolith ("First");

    // The second monolith holds other audio under the same sample name.
    auto second = makeRamp (1, 5000);

    // With the sign flipped, a single frame tells which monolith the audio came from.
    for (auto& v : second[0])
        v = -v;

    const auto bytes = mavo::test::encode (second, 48000.0);
    ASSERT_TRUE (sampleFolder.getChildFile ("Second.ch1").replaceWithData (bytes.getData(), bytes.getSize()));

    const auto names = embedSampleMaps ({ makeMap ("First", { makeMonolithSample ("C3.wav", 0, 1000) }, 2),
                                          makeMap ("Second", { makeMonolithSample ("C3.wav", 0, 1000) }, 2) });
    ASSERT_EQ (names.size(), 2);

    // The order matters: "First" is loaded before "Second" into the same buffer, so anything kept
    // from it under "C3.wav" would show up as a positive sample in the second check.
    ASSERT_TRUE (buffer->fromBase64String ("{XYZ::SampleMap}" + names[0]));
    EXPECT_GT (items().getReference (0).data->buffer.getSample (0, 10), 0.0f);

    ASSERT_TRUE (buffer->fromBase64String ("{XYZ::SampleMap}" + names[1]));
    EXPECT_LT (items().getReference (0).data->buffer.getSample (0, 10), 0.0f);
}

} // namespace kobu::test
