// The harmonic filters: how many bands a note gets, the crossfade between the two packs, the
// transpose, the spare bank of voices beyond the count, the mono processing and the state.

#include "EffectModuleTestHelpers.h"
#include "../../core/modulation/ModulationTestHelpers.h"
#include "../../core/synth/SynthTestHelpers.h"

#include "modules/effects/HarmonicFilter.h"
#include "modules/effects/HarmonicMonophonicFilter.h"

#include "support/LockHeldByAnotherThread.h"

namespace kobu::test
{

class HarmonicFilterTest : public BuiltInEffectTest
{
protected:
    static constexpr double sampleRate = 44100.0;
    static constexpr int blockSize = 256;

    void SetUp() override
    {
        filter = create<HarmonicFilter> ("HarmonicFilter");
        filter->prepareToPlay (sampleRate, blockSize);
    }

    void set (int index, float value)               { filter->setAttribute (index, value, dispatch::dontDispatch); }

    static KobuEvent noteOn (int number)            { return KobuEvent (KobuEvent::Type::NoteOn, 1, number, 100); }

    /** Renders the voice block by block as a sound generator's chain does. */
    void renderVoice (int voiceIndex, juce::AudioBuffer<float>& b)
    {
        for (int start = 0; start < b.getNumSamples(); start += blockSize)
        {
            const int n = juce::jmin (blockSize, b.getNumSamples() - start);
            filter->renderModulationSpan (0, n);
            float* channels[2] = { b.getWritePointer (0, start), b.getWritePointer (1, start) };
            juce::AudioBuffer<float> block (channels, 2, n);
            filter->renderVoice (voiceIndex, block, 0, n);
        }
    }

    /** The level in decibels of a sine at the frequency after the voice's filter. */
    double gainAt (int voiceIndex, double frequency)
    {
        auto b = makeSine (16384, 0.1f, frequency, sampleRate);
        renderVoice (voiceIndex, b);
        return toDecibels (b.getMagnitude (0, 8192, 8192) / 0.1);
    }

    void setPack (int pack, float gainDb)
    {
        auto* p = filter->getSliderPack (pack);

        for (int i = 0; i < p->getNumSliders(); ++i)
            p->setValue (i, gainDb, juce::dontSendNotification);
    }

    std::unique_ptr<HarmonicFilter> filter;
};

TEST_F (HarmonicFilterTest, ANoteGetsTheHarmonicsBelowFortyPercentOfTheRate)
{
    set (BaseHarmonicFilter::NumFilterBands, 5.0f);
    ASSERT_EQ (filter->getNumBands(), 16);
    EXPECT_EQ (filter->getSliderPack (0)->getNumSliders(), 16);

    struct Case { int note; int activeBands; };
    const Case cases[] = { { 69, 16 }, { 95, 9 }, { 127, 1 } };   // 440 Hz, 1975.5 Hz, 12.5 kHz

    for (const auto& c : cases)
    {
        filter->startVoice (0, noteOn (c.note));
        EXPECT_EQ (filter->getBank (0).getNumActiveBands(), c.activeBands) << c.note;
    }

    // 2000 Hz exactly, as a detuned note: round (17640 / 2000) = 9.
    auto detuned = noteOn (95);
    detuned.setCoarseDetune (0);
    detuned.setFineDetune ((int) std::round (1200.0 * std::log2 (2000.0 / 1975.533)));
    filter->startVoice (1, detuned);
    EXPECT_EQ (filter->getBank (1).getNumActiveBands(), 9);
}

// "NumFilterBands" is truncated to a whole position; one outside 1 ... 5 selects no bands: the
// packs keep their sizes, every bank keeps one band and its gain stays where it was.
TEST_F (HarmonicFilterTest, TheBandCountIsTruncatedAndNoneOutsideItsPositions)
{
    struct Case { float value; float attribute; int bands; int packSize; };
    const Case cases[] = {
        { 2.7f, 2.0f, 2, 2 },
        { 1.99f, 1.0f, 1, 1 },
        { 5.9f, 5.0f, 16, 16 },
        { 4.0f, 4.0f, 8, 8 },
        { 0.5f, 0.0f, 0, 8 },
        { 6.0f, 6.0f, 0, 8 },
        { -3.0f, -3.0f, 0, 8 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        set (BaseHarmonicFilter::NumFilterBands, c.value);
        EXPECT_EQ (filter->getAttribute (BaseHarmonicFilter::NumFilterBands), c.attribute);
        EXPECT_EQ (filter->getNumBands(), c.bands);

        for (int i = 0; i < BaseHarmonicFilter::numSliderPacks; ++i)
            EXPECT_EQ (filter->getSliderPack (i)->getNumSliders(), c.packSize) << "pack " << i;
    }

    // No bands: the bank keeps one band, and the packs no longer move its gain.
    set (BaseHarmonicFilter::NumFilterBands, 1.0f);
    setPack (0, 12.0f);
    setPack (1, 12.0f);
    filter->startVoice (0, noteOn (69));
    ASSERT_NEAR (gainAt (0, 440.0), 12.0, 0.3);

    set (BaseHarmonicFilter::NumFilterBands, 0.0f);
    setPack (0, -12.0f);
    setPack (1, -12.0f);
    filter->startVoice (0, noteOn (69));
    EXPECT_NEAR (gainAt (0, 440.0), 12.0, 0.3);
    EXPECT_EQ (filter->getBank (0).getNumBands(), 1);
}

TEST_F (HarmonicFilterTest, ANewBandCountReachesTheBanksAtTheirNextSpan)
{
    set (BaseHarmonicFilter::NumFilterBands, 5.0f);
    filter->startVoice (0, noteOn (40));
    ASSERT_EQ (filter->getBank (0).getNumActiveBands(), 16);

    set (BaseHarmonicFilter::NumFilterBands, 3.0f);
    EXPECT_EQ (filter->getSliderPack (0)->getNumSliders(), 4);

    auto b = makeSine (512, 0.1f, 100.0, sampleRate);
    renderVoice (0, b);
    EXPECT_EQ (filter->getBank (0).getNumBands(), 4);
    EXPECT_EQ (filter->getBank (0).getNumActiveBands(), 4);
    EXPECT_TRUE (allFinite (b));
}

TEST_F (HarmonicFilterTest, TheCrossfadeMixesThePacksIntoTheBandGains)
{
    setPack (0, 12.0f);
    setPack (1, -12.0f);

    struct Case { float crossfade; double expectedDb; };
    const Case cases[] = { { 0.0f, 12.0 }, { 1.0f, -12.0 }, { 0.75f, -6.0 } };

    for (const auto& c : cases)
    {
        set (BaseHarmonicFilter::Crossfade, c.crossfade);
        EXPECT_NEAR (filter->getSliderPack (2)->getValue (0), 12.0f * (1.0f - c.crossfade) - 12.0f * c.crossfade, 1.0e-4f);

        filter->startVoice (0, noteOn (69));
        EXPECT_NEAR (gainAt (0, 440.0), c.expectedDb, 0.3) << c.crossfade;
    }
}

// A controller learned to the crossfade sets it on the audio thread, which must not wait for a
// pack that another thread holds (a resize, new values): the mix comes with the next setting.
TEST_F (HarmonicFilterTest, SettingTheCrossfadeNeverWaitsForAPackThatAnotherThreadChanges)
{
    setPack (0, 12.0f);
    setPack (1, -12.0f);

    for (int heldPack = 0; heldPack < 3; ++heldPack)
    {
        SCOPED_TRACE (testing::Message() << "pack " << heldPack << " held");
        set (BaseHarmonicFilter::Crossfade, 0.0f);

        {
            LockHeldByAnotherThread held (filter->getSliderPack (heldPack)->getDataLock());
            ASSERT_TRUE (held.isHeld());
            set (BaseHarmonicFilter::Crossfade, 0.5f);
            EXPECT_TRUE (held.letGo()) << "setting the crossfade waited for the other thread's change";
        }

        EXPECT_FLOAT_EQ (filter->getCrossfadeValue(), 0.5f);

        set (BaseHarmonicFilter::Crossfade, 0.75f);
        EXPECT_NEAR (filter->getSliderPack (2)->getValue (0), -6.0f, 1.0e-4f);
    }
}

// "QFactor" has no range: a host, a script or a state without it can give 0 or less. The bells
// then stay finite (as the broad bell of a very small Q) and still give the fundamental its
// gain, where a Q of 0 turned every sample into NaN.
TEST_F (HarmonicFilterTest, AQOfZeroOrLessKeepsTheSignalFinite)
{
    struct Case { const char* what; float q; bool fromState; };
    const Case cases[] = {
        { "a Q of 0", 0.0f, false },
        { "a negative Q", -4.0f, false },
        { "a state without QFactor", 0.0f, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SetUp();
        setPack (0, 12.0f);
        setPack (1, 12.0f);

        if (c.fromState)
        {
            auto state = filter->storeAsValueTree();
            state.removeProperty ("QFactor", nullptr);
            filter->restoreFromValueTree (state);
        }
        else
        {
            set (BaseHarmonicFilter::QFactor, c.q);
        }

        EXPECT_EQ (filter->getAttribute (BaseHarmonicFilter::QFactor), c.q) << "the value stays as given";

        filter->startVoice (0, noteOn (69));
        auto b = makeSine (16384, 0.1f, 440.0, sampleRate);
        renderVoice (0, b);

        bool finite = true;

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < b.getNumSamples(); ++i)
                finite = finite && std::isfinite (b.getSample (ch, i));

        ASSERT_TRUE (finite);
        EXPECT_NEAR (toDecibels (b.getMagnitude (0, 8192, 8192) / 0.1), 12.0, 0.5);
    }
}

TEST_F (HarmonicFilterTest, TransposeTunesFromTheNextNoteOn)
{
    setPack (0, 12.0f);
    setPack (1, 12.0f);

    filter->startVoice (0, noteOn (57));   // 220 Hz
    set (BaseHarmonicFilter::SemiToneTranspose, 12.0f);
    EXPECT_NEAR (filter->getBank (0).getBaseFrequency(), 220.0, 1.0e-6);

    filter->startVoice (0, noteOn (57));
    EXPECT_NEAR (filter->getBank (0).getBaseFrequency(), 440.0, 1.0e-6);
    EXPECT_NEAR (gainAt (0, 440.0), 12.0, 0.3);
}

TEST_F (HarmonicFilterTest, VoicesBeyondTheCountUseAPreparedSpareBank)
{
    setPack (0, 12.0f);
    setPack (1, 12.0f);

    const int beyond = filter->getNumVoiceBanks() + 3;
    ASSERT_EQ (&filter->getBank (beyond), &filter->getBank (filter->getNumVoiceBanks()));
    EXPECT_DOUBLE_EQ (filter->getBank (beyond).getSampleRate(), sampleRate);

    filter->startVoice (beyond, noteOn (69));
    EXPECT_NEAR (gainAt (beyond, 440.0), 12.0, 0.3);
}

TEST_F (HarmonicFilterTest, TheRightChannelIsReplacedByTheFilteredLeft)
{
    filter->startVoice (0, noteOn (60));

    juce::AudioBuffer<float> b (2, 256);
    b.clear();
    juce::FloatVectorOperations::fill (b.getWritePointer (1), 0.5f, 256);
    renderVoice (0, b);

    EXPECT_EQ (b.getMagnitude (1, 0, 256), 0.0f);
}

TEST_F (HarmonicFilterTest, StateComesBackUnderItsStoredNames)
{
    set (BaseHarmonicFilter::NumFilterBands, 3.0f);
    set (BaseHarmonicFilter::QFactor, 20.0f);
    set (BaseHarmonicFilter::SemiToneTranspose, -5.0f);
    filter->getSliderPack (0)->setValue (2, 7.5f, juce::dontSendNotification);
    filter->getSliderPack (1)->setValue (3, -3.0f, juce::dontSendNotification);
    set (BaseHarmonicFilter::Crossfade, 0.25f);

    const auto v = filter->storeAsValueTree();
    EXPECT_TRUE (v.hasProperty ("SemitoneTranspose"));
    EXPECT_TRUE (v.hasProperty ("CrossfadeValue"));

    auto other = create<HarmonicMonophonicFilter> ("HarmonicFilterMono", "Other");
    other->restoreFromValueTree (v);

    for (int i = 0; i < BaseHarmonicFilter::numParameters; ++i)
        EXPECT_EQ (other->getAttribute (i), filter->getAttribute (i)) << i;

    EXPECT_EQ (other->getSliderPack (0)->getValue (2), 7.5f);
    EXPECT_EQ (other->getSliderPack (1)->getValue (3), -3.0f);
    EXPECT_NEAR (other->getSliderPack (2)->getValue (2), 7.5f * 0.75f + other->getSliderPack (1)->getValue (2) * 0.25f, 1.0e-4f);
}

TEST_F (HarmonicFilterTest, TheMonophonicFilterRetunesAtEveryNoteOn)
{
    auto mono = create<HarmonicMonophonicFilter> ("HarmonicFilterMono", "Mono");
    mono->prepareToPlay (sampleRate, blockSize);
    mono->setAttribute (BaseHarmonicFilter::NumFilterBands, 5.0f, dispatch::dontDispatch);

    mono->handleKobuEvent (noteOn (69));
    EXPECT_NEAR (mono->getBank().getBaseFrequency(), 440.0, 1.0e-6);
    EXPECT_EQ (mono->getBank().getNumActiveBands(), 16);

    mono->handleKobuEvent (noteOn (81));
    EXPECT_NEAR (mono->getBank().getBaseFrequency(), 880.0, 1.0e-6);
}

// The mix pack shows A * (1 - t) + B * t while a note plays: an edit of either pack shows in
// it at the next block, also when the crossfade stays where it is.
class HarmonicFilterInAGeneratorTest : public SynthTest
{
protected:
    /** A filter of the type in the generator's effect chain, prepared with it at 48 kHz. */
    BaseHarmonicFilter* addHarmonicFilter (ModulatorSynth& synth, const char* type)
    {
        auto* chain = synth.getEffectChain();
        auto* factory = chain->getFactoryType();
        auto* fx = dynamic_cast<BaseHarmonicFilter*> (factory->createProcessor (factory->getProcessorTypeIndex (type), "Harmonic"));

        if (fx != nullptr)
            chain->getHandler()->add (dynamic_cast<Processor*> (fx), nullptr);

        prepare (synth, 48000.0, 512);
        return fx;
    }
};

TEST_F (HarmonicFilterInAGeneratorTest, TheMixPackFollowsAnEditOfEitherPackWhileANotePlays)
{
    // A band count outside 1 ... 5 leaves the bands where they are, not the shown mix.
    struct Case { const char* type; int pack; float crossfade; float edited; float expected; float numFilterBands = 1.0f; };
    const Case cases[] = {
        { "HarmonicFilter", 0, 0.25f, 9.0f, 9.0f * 0.75f + 1.0f * 0.25f },
        { "HarmonicFilter", 1, 0.25f, -7.0f, 1.0f * 0.75f - 7.0f * 0.25f },
        { "HarmonicFilterMono", 0, 0.5f, 9.0f, 9.0f * 0.5f + 1.0f * 0.5f },
        { "HarmonicFilterMono", 1, 1.0f, -7.0f, -7.0f },
        { "HarmonicFilter", 0, 0.25f, 9.0f, 9.0f * 0.75f + 1.0f * 0.25f, 0.0f },
        { "HarmonicFilterMono", 1, 0.5f, -7.0f, 1.0f * 0.5f - 7.0f * 0.5f, 6.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.type << ", pack " << c.pack << ", band count " << c.numFilterBands);

        auto synth = makeDcSynth (4);
        auto* fx = addHarmonicFilter (*synth, c.type);
        ASSERT_NE (fx, nullptr);

        auto* module = dynamic_cast<Processor*> (fx);
        module->setAttribute (BaseHarmonicFilter::Crossfade, c.crossfade, dispatch::dontDispatch);
        module->setAttribute (BaseHarmonicFilter::NumFilterBands, c.numFilterBands, dispatch::dontDispatch);

        for (int p = 0; p < 2; ++p)
            fx->getSliderPack (p)->setValue (0, 1.0f, juce::dontSendNotification);

        render (*synth, { noteOn (60, 0, 1) });
        render (*synth);
        ASSERT_NEAR (fx->getSliderPack (2)->getValue (0), 1.0f, 1.0e-5f);

        fx->getSliderPack (c.pack)->setValue (0, c.edited, juce::sendNotificationSync);
        render (*synth);
        EXPECT_NEAR (fx->getSliderPack (2)->getValue (0), c.expected, 1.0e-5f);
        EXPECT_EQ (synth->getNumActiveVoices(), 1);
    }
}

// A resize or new values of a pack on the message thread hold the pack's write side: the audio
// thread renders on with the bands and the mix it has (it never waits for the pack), and the
// next block after the change takes the values up again.
TEST_F (HarmonicFilterInAGeneratorTest, RenderingNeverWaitsForAPackThatAnotherThreadChanges)
{
    struct Case { const char* type; int heldPack; };
    const Case cases[] = { { "HarmonicFilter", 0 }, { "HarmonicFilter", 1 }, { "HarmonicFilter", 2 },
                           { "HarmonicFilterMono", 0 }, { "HarmonicFilterMono", 2 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.type << ", pack " << c.heldPack << " held");

        auto synth = makeDcSynth (4);
        auto* fx = addHarmonicFilter (*synth, c.type);
        ASSERT_NE (fx, nullptr);

        auto* module = dynamic_cast<Processor*> (fx);
        module->setAttribute (BaseHarmonicFilter::Crossfade, 0.5f, dispatch::dontDispatch);

        for (int p = 0; p < 2; ++p)
            fx->getSliderPack (p)->setValue (0, 1.0f, juce::dontSendNotification);

        render (*synth, { noteOn (60, 0, 1) });
        render (*synth);
        fx->getSliderPack (0)->setValue (0, 9.0f, juce::dontSendNotification);

        LockHeldByAnotherThread held (fx->getSliderPack (c.heldPack)->getDataLock());
        ASSERT_TRUE (held.isHeld());
        render (*synth);
        EXPECT_TRUE (held.letGo()) << "the block waited for the other thread's change";

        render (*synth);
        EXPECT_NEAR (fx->getSliderPack (2)->getValue (0), 9.0f * 0.5f + 1.0f * 0.5f, 1.0e-5f);
        EXPECT_EQ (synth->getNumActiveVoices(), 1);
    }
}

// The "X-Fade Modulation" chain: while a modulator in it is on, its value is the crossfade (and
// is written back into the attribute); bypassed, the attribute's own value counts again.
TEST_F (HarmonicFilterInAGeneratorTest, AModulatedCrossfadeOverridesTheAttributeAndIsWrittenBack)
{
    for (const auto* type : { "HarmonicFilter", "HarmonicFilterMono" })
    {
        SCOPED_TRACE (type);

        auto synth = makeDcSynth (4);
        auto* chain = synth->getEffectChain();
        auto* factory = chain->getFactoryType();
        auto* fx = dynamic_cast<BaseHarmonicFilter*> (factory->createProcessor (factory->getProcessorTypeIndex (type), "Harmonic"));
        ASSERT_NE (fx, nullptr);
        auto* module = dynamic_cast<Processor*> (fx);
        chain->getHandler()->add (module, nullptr);

        auto* xfade = dynamic_cast<ModulatorChain*> (module->getChildProcessor (0));
        ASSERT_NE (xfade, nullptr);
        EXPECT_EQ (xfade->getId(), "X-Fade Modulation");

        auto* modulator = new TestTimeVariant (&mc, "Fade");
        modulator->value = 0.25f;
        xfade->getHandler()->add (modulator, nullptr);
        prepare (*synth, 48000.0, 512);

        module->setAttribute (BaseHarmonicFilter::Crossfade, 0.75f, dispatch::dontDispatch);
        fx->getSliderPack (0)->setValue (0, 8.0f, juce::dontSendNotification);
        fx->getSliderPack (1)->setValue (0, -8.0f, juce::dontSendNotification);

        render (*synth, { noteOn (60, 0, 1) });
        render (*synth);
        EXPECT_NEAR (module->getAttribute (BaseHarmonicFilter::Crossfade), 0.25f, 1.0e-5f);
        EXPECT_NEAR (fx->getSliderPack (2)->getValue (0), 8.0f * 0.75f - 8.0f * 0.25f, 1.0e-4f);

        xfade->setBypassed (true);
        module->setAttribute (BaseHarmonicFilter::Crossfade, 1.0f, dispatch::dontDispatch);
        render (*synth);
        EXPECT_NEAR (module->getAttribute (BaseHarmonicFilter::Crossfade), 1.0f, 1.0e-5f);
        EXPECT_NEAR (fx->getSliderPack (2)->getValue (0), -8.0f, 1.0e-4f);
    }
}

} // namespace kobu::test
