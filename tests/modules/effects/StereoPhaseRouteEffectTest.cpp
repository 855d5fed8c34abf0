// The stereo effect's pan and width, the phaser's corners, feedback and mix, and the routing
// effect's sends; the stereo and routing effects also as a generator's effect chain builds them.

#include "EffectModuleTestHelpers.h"
#include "../../core/synth/SynthTestHelpers.h"

#include "modules/effects/PhaseFX.h"
#include "modules/effects/RouteEffect.h"
#include "modules/effects/StereoEffect.h"

namespace kobu::test
{

//==============================================================================
class StereoEffectTest : public BuiltInEffectTest
{
protected:
    static constexpr double sampleRate = 44100.0;
    static constexpr int blockSize = 64;

    void SetUp() override
    {
        // Prepared here for blocks of 64 with no modulator in the pan chain. A test that adds a
        // modulator or renders longer blocks has to call prepareToPlay again.
        stereo = create<StereoEffect> ("StereoFX");
        stereo->prepareToPlay (sampleRate, blockSize);
    }

    void set (int index, float value)               { stereo->setAttribute (index, value, dispatch::dontDispatch); }

    /** A voice block of constant 1 in both channels after the pan stage. */
    juce::AudioBuffer<float> panVoice()
    {
        // With 1 in both channels, each sample that comes back is the gain its channel was given,
        // so the tests can compare it directly with the pan law.
        juce::AudioBuffer<float> b (2, blockSize);
        fillBuffer (b, 1.0f);
        stereo->startVoice (0, KobuEvent (KobuEvent::Type::NoteOn, 1, 60, 100));
        // The chain's values for the block are computed before renderVoice uses them. Swapping the
        // two calls would pan the voice with values from an earlier block.
        stereo->renderModulationSpan (0, blockSize);
        stereo->renderVoice (0, b, 0, blockSize);
        return b;
    }

    // Puts a modulator with a fixed value into chain 0, the pan chain. The raw pointer is handed
    // to the chain's handler and is not deleted here.
    void addPanModulator (float value)
    {
        auto* m = new TestTimeVariant (&mc, "Pan", Modulation::Pan);
        m->value = value;
        stereo->getModulationChains()[0].getChain()->getHandler()->add (m, nullptr);
        // SetUp prepared the effect before this modulator existed, so the preparation is repeated
        // with the modulator in place.
        stereo->prepareToPlay (sampleRate, blockSize);
    }

    std::unique_ptr<StereoEffect> stereo;
};

TEST_F (StereoEffectTest, WithoutAModulatorTheVoiceIsNotPanned)
{
    // Hard left would give about 1.4142 and 0 if the pan were applied. Exact equality with 1
    // therefore shows that the pan stage left the voice alone, not that the pan was centred.
    set (StereoEffect::Pan, -100.0f);
    const auto b = panVoice();

    EXPECT_EQ (b.getSample (0, 10), 1.0f);
    EXPECT_EQ (b.getSample (1, 10), 1.0f);
}

TEST_F (StereoEffectTest, ThePanLawFollowsPanTimesTheModulation)
{
    addPanModulator (1.0f);

    struct Case { float pan; float left; float right; };
    const Case cases[] = { { 50.0f, 0.5412f, 1.3066f }, { 100.0f, 0.0f, 1.4142f }, { -100.0f, 1.4142f, 0.0f }, { 0.0f, 1.0f, 1.0f } };

    for (const auto& c : cases)
    {
        set (StereoEffect::Pan, c.pan);
        const auto b = panVoice();
        // One effect serves all four cases, so the last sample of the block is compared: it lies
        // furthest from the change of pan made before the block.
        EXPECT_NEAR (b.getSample (0, blockSize - 1), c.left, 1.0e-4f) << c.pan;
        EXPECT_NEAR (b.getSample (1, blockSize - 1), c.right, 1.0e-4f) << c.pan;
    }
}

TEST_F (StereoEffectTest, AWholeSpanIsPannedAsItsPiecesOf64Are)
{
    // A pan modulation that moves over the block takes the per-sample path. The effect pans a
    // voice's span in one call; the pieces of 64 that the voice-effect base hands out must
    // give the same samples, wherever the span starts (two effects in step, as the chain's
    // values carry from one block into the next).
    struct RampModulator : public TestTimeVariant
    {
        // Modulation is a virtual base, so the most derived class has to construct it. The
        // initialiser TestTimeVariant gives it is ignored here, which is why the mode appears
        // twice.
        explicit RampModulator (MainController* mcToUse)
            : Modulation (Modulation::Pan), TestTimeVariant (mcToUse, "Pan", Modulation::Pan)
        {
        }

        void calculateBlock (int startIndex, int numValues) override
        {
            // The ramp climbs from 0 to 0.98 in steps of 0.02 and restarts after 50 values. It
            // depends on the absolute index, so index 64 holds 14 / 50 = 0.28 whether the values
            // are computed in one call or in several.
            for (int i = 0; i < numValues; ++i)
                getComputedValues()[startIndex + i] = (float) ((startIndex + i) % 50) / 50.0f;
        }
    };

    constexpr int spanBlockSize = 512;
    auto other = create<StereoEffect> ("StereoFX");

    // Each effect gets a modulator of its own and the same calls in the same order. The new
    // preparation is needed because the spans reach 512 samples and SetUp prepared only for 64.
    for (auto* e : { stereo.get(), other.get() })
    {
        e->getModulationChains()[0].getChain()->getHandler()->add (new RampModulator (&mc), nullptr);
        e->prepareToPlay (sampleRate, spanBlockSize);
        e->setAttribute (StereoEffect::Pan, 80.0f, dispatch::dontDispatch);
        e->startVoice (0, KobuEvent (KobuEvent::Type::NoteOn, 1, 60, 100));
    }

    struct Span { int start; int length; };
    // The spans cover a full block of eight pieces, an offset start with an uneven end (300 is
    // four pieces of 64 and one of 44), exactly one piece away from the block's start, and a
    // single sample.
    const Span spans[] = { { 0, spanBlockSize }, { 37, 300 }, { 5, 64 }, { 100, 1 } };

    for (const auto& span : spans)
    {
        SCOPED_TRACE (juce::String (span.start) + " + " + juce::String (span.length));

        juce::AudioBuffer<float> whole (2, spanBlockSize), pieces (2, spanBlockSize);
        fillBuffer (whole, 1.0f);
        fillBuffer (pieces, 1.0f);

        // Both effects compute the modulation of the full block even when the span is shorter, so
        // their chains stay in step from one span to the next.
        stereo->renderModulationSpan (0, spanBlockSize);
        stereo->renderVoice (0, whole, span.start, span.length);
        other->renderModulationSpan (0, spanBlockSize);
        // The qualified name switches off virtual dispatch: this runs the base class's
        // renderVoice, which splits the span, where the line for the other buffer runs the
        // effect's own.
        other->VoiceEffectProcessor::renderVoice (0, pieces, span.start, span.length);

        for (int c = 0; c < 2; ++c)
        {
            // The loop runs over the whole block, not just the span, so a sample changed outside
            // the span by one path alone fails as well.
            for (int i = 0; i < spanBlockSize; ++i)
            {
                ASSERT_EQ (whole.getSample (c, i), pieces.getSample (c, i)) << "channel " << c << ", sample " << i;
            }
        }

        // Without this check the comparison would also pass if both paths applied one constant
        // pan. Only the spans of 512 and 300 samples get here.
        if (span.length > 64)
        {
            EXPECT_NE (whole.getSample (0, span.start + 10), whole.getSample (0, span.start + 60)) << "the pan moves";
        }
    }
}

// Width scales half the difference of the channels around their mean. For 0.8 and 0.2 the mean is
// 0.5 and the side 0.3: width 200 doubles the side and gives 0.5 + 0.6 = 1.1 and 0.5 - 0.6 = -0.1,
// while width 0 leaves the mean in both.
TEST_F (StereoEffectTest, WidthScalesTheSideSignal)
{
    struct Case { float width; float left; float right; };
    const Case cases[] = { { 100.0f, 0.8f, 0.2f }, { 0.0f, 0.5f, 0.5f }, { 200.0f, 1.1f, -0.1f } };

    for (const auto& c : cases)
    {
        set (StereoEffect::Width, c.width);
        juce::AudioBuffer<float> b (2, 16);

        for (int i = 0; i < 16; ++i)
        {
            b.setSample (0, i, 0.8f);
            b.setSample (1, i, 0.2f);
        }

        // Width is applied by renderNextBlock, on the summed signal. No voice is started here, so
        // the pan stage has no part in the result.
        stereo->renderNextBlock (b, 0, 16);
        EXPECT_FLOAT_EQ (b.getSample (0, 7), c.left) << c.width;
        EXPECT_FLOAT_EQ (b.getSample (1, 7), c.right) << c.width;
    }

    EXPECT_EQ (stereo->getDescription(), "A polyphonic stereo panner.");
    const auto& converter = stereo->getModulationChains()[0].getChain()->getTextConverter();
    // The assertion ends the test before an empty converter could be called.
    ASSERT_TRUE (converter != nullptr);
    EXPECT_EQ (converter (-0.5f), "50 L");
}

//==============================================================================
class PhaseFXTest : public BuiltInEffectTest
{
protected:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 256;

    // The settings go in before prepareToPlay, so the phaser is prepared with its corners,
    // feedback and mix already known.
    std::unique_ptr<PhaseFX> makePhaser (float f1, float f2, float feedback, float mix)
    {
        auto p = create<PhaseFX> ("PhaseFX", "Phaser" + juce::String (++count));

        // The casts make the first element a pair of int and float, the type the braced elements
        // after it take on.
        for (auto [index, value] : { std::pair { (int) PhaseFX::Frequency1, f1 }, { (int) PhaseFX::Frequency2, f2 },
                                     { (int) PhaseFX::Feedback, feedback }, { (int) PhaseFX::Mix, mix } })
            p->setAttribute (index, value, dispatch::dontDispatch);

        p->prepareToPlay (sampleRate, blockSize);
        return p;
    }

    // Numbers the phasers, so that two made in one test have different names.
    int count = 0;
};

TEST_F (PhaseFXTest, CornersInEitherOrderSoundAlike)
{
    auto noise = makeSine (4096, 0.5f, 700.0, sampleRate, 0.7f);
    auto a = noise, b = noise;

    auto up = makePhaser (400.0f, 1600.0f, 0.5f, 1.0f);
    // The same two corners the other way round. The outputs are compared for exact equality, so
    // the order must not reach the arithmetic at all.
    auto down = makePhaser (1600.0f, 400.0f, 0.5f, 1.0f);
    renderInBlocks (*up, a, blockSize);
    renderInBlocks (*down, b, blockSize);

    for (int i = 0; i < noise.getNumSamples(); ++i)
        ASSERT_EQ (a.getSample (0, i), b.getSample (0, i)) << i;

    // Two phasers that passed their input through would also be equal, so the output must differ
    // from the input too. Sample 3000 is at 62.5 ms, after the 50 ms glide, which lasts 2400
    // samples at 48 kHz.
    EXPECT_GT (std::abs (a.getSample (0, 3000) - noise.getSample (0, 3000)), 1.0e-3f);
    EXPECT_TRUE (allFinite (a));
}

TEST_F (PhaseFXTest, FeedbackOneIsUsedAsNinetyNineHundredthsAndMixZeroPasses)
{
    auto input = makeSine (2048, 0.5f, 300.0, sampleRate);

    // Feedback is left at 0.7 on purpose: with Mix at 0 a cascade that is still running must not
    // be heard.
    auto dry = makePhaser (400.0f, 1600.0f, 0.7f, 0.0f);
    auto passed = input;
    renderInBlocks (*dry, passed, blockSize);

    for (int i = 0; i < input.getNumSamples(); ++i)
        ASSERT_FLOAT_EQ (passed.getSample (0, i), input.getSample (0, i)) << i;

    // Past the 50 ms glide the effect's cascade with Feedback 1 is one with feedback 0.99.
    PhaseFX::Phaser reference;
    reference.setSampleRate (sampleRate);
    // With both ends at 800 Hz the range holds a single frequency, so one coefficient, fetched
    // once, serves the whole comparison.
    reference.setRange (800.0f, 800.0f);
    reference.setFeedback (0.99f);

    auto full2 = makePhaser (800.0f, 800.0f, 1.0f, 1.0f);
    // 4096 samples are about 85 ms at 48 kHz, longer than the 2400 samples of the glide.
    juce::AudioBuffer<float> warm (2, 4096);
    warm.clear();
    renderInBlocks (*full2, warm, blockSize);   // the cascade settles

    auto check = input;
    renderInBlocks (*full2, check, blockSize);

    // The warm-up left silence in the cascade's state, so both start from rest.
    const float c = reference.getCoefficient (0.0f);
    float maxDifference = 0.0f;

    for (int i = 0; i < input.getNumSamples(); ++i)
    {
        const float x = input.getSample (0, i);
        // At Mix 1 the input is still part of the output: the effect gives the cascade's output
        // plus the dry sample, so the reference has to add x as well.
        const float y = reference.processSample (x, c) + x;
        maxDifference = juce::jmax (maxDifference, std::abs (y - check.getSample (0, i)));
    }

    EXPECT_LT (maxDifference, 1.0e-4f);
}

// A preset restored before playback: its frequencies are there from the first sample, where a
// glide from 0 Hz would sweep. The frequencies of a new phaser that nobody set glide up.
TEST_F (PhaseFXTest, FrequenciesRestoredBeforeThePreparationAreThereFromTheStart)
{
    auto source = makePhaser (800.0f, 800.0f, 0.0f, 1.0f);
    // The source phaser renders nothing; it only supplies a value tree with both corners at 800
    // Hz.
    const auto preset = source->storeAsValueTree();

    auto restored = create<PhaseFX> ("PhaseFX", "Restored");
    // The order is the point of the test: the preset is restored before the first prepareToPlay,
    // so the preparation finds the frequencies already set.
    restored->restoreFromValueTree (preset);
    restored->prepareToPlay (sampleRate, blockSize);

    PhaseFX::Phaser reference;
    reference.setSampleRate (sampleRate);
    reference.setRange (800.0f, 800.0f);
    reference.setFeedback (0.0f);
    const float c = reference.getCoefficient (0.0f);

    auto input = makeSine (blockSize, 0.5f, 300.0, sampleRate);
    auto output = input;
    renderInBlocks (*restored, output, blockSize);

    // The comparison starts at sample 0. The 256 samples last about 5.3 ms, well inside the 50 ms
    // a glide would take, so a sweep would show up here.
    for (int i = 0; i < blockSize; ++i)
    {
        const float x = input.getSample (0, i);
        ASSERT_NEAR (output.getSample (0, i), reference.processSample (x, c) + x, 1.0e-5f) << i;
    }

    // Never set: the first block runs at the first step of the glide, far below 800 Hz.
    auto fresh = create<PhaseFX> ("PhaseFX", "Fresh");
    // Only the feedback is set, to match the reference. The two frequencies stay untouched, which
    // is the case being tested.
    fresh->setAttribute (PhaseFX::Feedback, 0.0f, dispatch::dontDispatch);
    fresh->prepareToPlay (sampleRate, blockSize);
    auto glide = input;
    renderInBlocks (*fresh, glide, blockSize);

    PhaseFX::Phaser low;
    low.setSampleRate (sampleRate);
    low.setRange (400.0f, 1600.0f);
    low.setFeedback (0.0f);
    float difference = 0.0f;

    for (int i = 0; i < blockSize; ++i)
    {
        const float x = input.getSample (0, i);
        difference = juce::jmax (difference, std::abs (glide.getSample (0, i) - (low.processSample (x, low.getCoefficient (0.0f)) + x)));
    }

    // The fresh phaser must not sound like a cascade that already stands in its range of 400 to
    // 1600 Hz. One clearly different sample is enough.
    EXPECT_GT (difference, 1.0e-3f);
}

//==============================================================================
class RouteEffectTest : public BuiltInEffectTest
{
protected:
    void SetUp() override
    {
        route = create<RouteEffect> ("RouteFX");
        // Six channels on both sides let the tests address channels 0 to 5, more than a stereo
        // matrix would have.
        route->getMatrix().setNumSourceChannels (6);
        route->getMatrix().setNumDestinationChannels (6);
        route->prepareToPlay (44100.0, 64);
    }

    /** Six channels, channel c holding c + 1 in every sample. */
    static juce::AudioBuffer<float> makeChannels (int numChannels = 6)
    {
        juce::AudioBuffer<float> b (numChannels, 32);

        for (int c = 0; c < numChannels; ++c)
            juce::FloatVectorOperations::fill (b.getWritePointer (c), (float) (c + 1), 32);

        return b;
    }

    // Edits one send through the matrix's saved form: export, change the property named after the
    // source (Send0 to Send5), restore. The other sends come back as they were exported, so calls
    // add up. A target of -1 removes the send.
    void send (int source, int target)
    {
        auto v = route->getMatrix().exportAsValueTree();
        v.setProperty ("Send" + juce::String (source), target, nullptr);
        route->getMatrix().restoreFromValueTree (v);
    }

    std::unique_ptr<RouteEffect> route;
};

// Sends run in place, so a later source carries on what an earlier one added. With 0 to 2 and 2 to
// 4, channel 2 becomes 3 + 1 = 4 first, and channel 4 then gets 5 + 4 = 9. With 4 to 2 and 2 to 0,
// source 2 goes first: channel 0 becomes 1 + 3 = 4, and only then does channel 2 become 3 + 5 = 8.
TEST_F (RouteEffectTest, SendsAddInAscendingSourceOrder)
{
    struct Case { std::vector<std::pair<int, int>> sends; std::vector<float> expected; };

    const Case cases[] = {
        { {}, { 1, 2, 3, 4, 5, 6 } },
        { { { 0, 2 }, { 2, 4 } }, { 1, 2, 4, 4, 9, 6 } },     // channel 4 gets 2 plus 0
        { { { 2, 4 }, { 0, 2 } }, { 1, 2, 4, 4, 9, 6 } },     // the same sends set in another order
        { { { 4, 2 }, { 2, 0 } }, { 4, 2, 8, 4, 5, 6 } },     // 2 -> 0 runs first: no channel 4 in 0
        { { { 1, 6 } }, { 1, 2, 3, 4, 5, 6 } },               // beyond the destination channels
    };

    for (const auto& c : cases)
    {
        // All cases share one effect, so the sends of the case before are removed first.
        for (int s = 0; s < 6; ++s)
            send (s, -1);

        for (auto [source, target] : c.sends)
            send (source, target);

        auto b = makeChannels();
        route->renderWholeBuffer (b);

        for (int ch = 0; ch < 6; ++ch)
            EXPECT_EQ (b.getSample (ch, 31), c.expected[(size_t) ch]) << ch;
    }
}

TEST_F (RouteEffectTest, ATargetBeyondTheBuffersChannelsIsSkipped)
{
    // Channel 5 is valid for the matrix, which has six destinations, but not for the buffer of
    // four. The target has to be checked against the buffer while rendering, and the four channels
    // keep 1 to 4.
    send (0, 5);
    auto b = makeChannels (4);
    route->renderWholeBuffer (b);

    for (int ch = 0; ch < 4; ++ch)
        EXPECT_EQ (b.getSample (ch, 0), (float) (ch + 1));

    EXPECT_EQ (route->getDescription(), "A signal chain tool that allows to duplicate and send the signal to other channels to build AUX signal paths.");
}

//==============================================================================
class EffectInAGeneratorTest : public SynthTest {};

TEST_F (EffectInAGeneratorTest, SendsRunInTheGeneratorsEffectChainEvenWhenFlaggedBypassed)
{
    auto synth = makeDcSynth (4, 2);
    auto* chain = synth->getEffectChain();
    auto* factory = chain->getFactoryType();
    // The effect comes from the chain's own factory by its type name, so the test also fails if a
    // generator's effect chain does not offer it.
    auto* route = dynamic_cast<RouteEffect*> (factory->createProcessor (factory->getProcessorTypeIndex ("RouteFX"), "Route"));
    ASSERT_NE (route, nullptr);
    chain->getHandler()->add (route, nullptr);
    prepare (*synth, sampleRate, blockSize);

    auto v = route->getMatrix().exportAsValueTree();
    // Sends the left channel into the right.
    v.setProperty ("Send0", 1, nullptr);
    route->getMatrix().restoreFromValueTree (v);

    struct Case { bool bypassed; };

    for (const auto& c : { Case { false }, Case { true } })
    {
        // The flag is changed on the same running synth, and the expected output is the same for
        // both values: bypassing does not stop the sends.
        route->setBypassed (c.bypassed, dispatch::dontDispatch);

        // A note held across both blocks; the second block is read.
        render (*synth, { noteOn (60, 0, 1) });
        auto out = render (*synth);

        EXPECT_FLOAT_EQ (out.getSample (0, 100), 1.0f) << c.bypassed;
        // The right channel holds its own 1 plus the 1 from the left.
        EXPECT_FLOAT_EQ (out.getSample (1, 100), 2.0f) << "left added into right, bypassed " << c.bypassed;

        // The note is released and one more block rendered before the next case, since a voice
        // still sounding would add its level to the next reading.
        render (*synth, { noteOff (60, 0, 1) });
        render (*synth);
    }
}

// The last case fixes the order of the two stages. Pan 100 gives 0 and 1.4142, and width 0 then
// replaces both with their mean, 0.7071. Width applied before the pan would find two equal
// channels and leave 0 and 1.4142.
TEST_F (EffectInAGeneratorTest, AStereoEffectPansEveryVoiceAndSetsTheWidthOfTheSum)
{
    struct Case { float pan, width, left, right; };

    const Case cases[] = {
        { 100.0f, 100.0f, 0.0f, 1.4142f },
        { -100.0f, 100.0f, 1.4142f, 0.0f },
        { 50.0f, 100.0f, 0.5412f, 1.3066f },
        { 100.0f, 0.0f, 0.7071f, 0.7071f },     // the sum made mono after the pan
    };

    for (const auto& c : cases)
    {
        // A new synth for each case, so no voice or setting carries over.
        auto synth = makeDcSynth (4, 2);
        auto* chain = synth->getEffectChain();
        auto* factory = chain->getFactoryType();
        auto* stereo = dynamic_cast<StereoEffect*> (factory->createProcessor (factory->getProcessorTypeIndex ("StereoFX"), "Stereo"));
        ASSERT_NE (stereo, nullptr);
        chain->getHandler()->add (stereo, nullptr);

        // A modulator of a constant 1 in the pan chain, made by that chain's factory.
        auto* panChain = stereo->getModulationChains()[0].getChain();
        auto* modFactory = panChain->getFactoryType();
        auto* constant = modFactory->createProcessor (modFactory->getProcessorTypeIndex ("Constant"), "One");
        ASSERT_NE (constant, nullptr);
        panChain->getHandler()->add (constant, nullptr);

        stereo->setAttribute (StereoEffect::Pan, c.pan, dispatch::dontDispatch);
        stereo->setAttribute (StereoEffect::Width, c.width, dispatch::dontDispatch);
        // Prepared last, once the effect and its modulator are both in the tree.
        prepare (*synth, sampleRate, blockSize);

        render (*synth, { noteOn (60, 0, 1) });
        const auto out = render (*synth);

        EXPECT_NEAR (out.getSample (0, 100), c.left, 1.0e-3f) << "pan " << c.pan << " width " << c.width;
        EXPECT_NEAR (out.getSample (1, 100), c.right, 1.0e-3f) << "pan " << c.pan << " width " << c.width;
    }
}

} // namespace kobu::test
