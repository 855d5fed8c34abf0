// The synth group: its attributes and state, the rules for its children, and its voices
// rendered through the real synth base: unison gains, pans and detune, force mono, FM of one
// child by another, the end of a group voice, and the child lists that clearing and full
// unison slots must leave sound.

#include "SynthTestHelpers.h"

#include "core/effects/EffectProcessorChain.h"
#include "core/synth/ModulatorSynthGroup.h"
#include "core/synth/ModulatorSynthGroupVoice.h"
#include "core/synth/SynthGroupConstrainer.h"
#include "core/synth/SynthGroupFXConstrainer.h"
#include "modules/effects/PolyFilterEffect.h"
#include "modules/effects/SimpleReverbEffect.h"
#include "modules/generators/SineSynth.h"
#include "modules/modulators/ConstantModulator.h"
#include "modules/modulators/ControlModulator.h"
#include "modules/modulators/SimpleEnvelope.h"
#include "support/MessageLoop.h"
#include "update/PresetHandler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace kobu::test
{

namespace synthGroupTests
{
    /** A voice that plays one constant value on the left and another on the right. */
    class StereoDcVoice : public TestDcVoice
    {
    public:
        using TestDcVoice::TestDcVoice;

        void calculateBlock (int startSample, int numSamples) override
        {
            TestDcVoice::calculateBlock (startSample, numSamples);
            juce::FloatVectorOperations::fill (voiceBuffer.getWritePointer (1, startSample), rightValue, numSamples);
        }

        float rightValue = 0.0f;
    };

    /** A constant-value generator whose voices play the given values left and right, and
        whose every note starts as many sounds as it has.
    */
    class StereoDcSynth : public ModulatorSynth
    {
    public:
        StereoDcSynth (MainController* mc, const juce::String& id, int numVoices, float left, float right, int numSounds = 1)
            : ModulatorSynth (mc, id, numVoices)
        {
            finaliseModChains();

            for (int i = 0; i < numVoices; ++i)
            {
                auto* v = new StereoDcVoice (this, 2);
                v->value = left;
                v->rightValue = right;
                addModulatorSynthVoice (v);
            }

            for (int i = 0; i < numSounds; ++i)
                addModulatorSynthSound (new SimpleSound());
        }

        juce::Identifier getType() const override                   { return "StereoDcSynth"; }
        juce::String getDescription() const override                { return "a two-value test generator"; }

        StereoDcVoice* voice (int index) const                      { return static_cast<StereoDcVoice*> (getVoiceAt (index)); }
    };

    /** A voice that plays 1.0 until it has rendered a given number of samples, and then ends
        by itself inside its span, as a sample that reaches its end does.
    */
    class OneShotDcVoice : public TestDcVoice
    {
    public:
        using TestDcVoice::TestDcVoice;

        void calculateBlock (int startSample, int numSamples) override
        {
            TestDcVoice::calculateBlock (startSample, numSamples);

            if (voiceUptime >= length)
                resetVoice();
        }

        double length = 0.0;
    };

    class OneShotDcSynth : public ModulatorSynth
    {
    public:
        OneShotDcSynth (MainController* mc, const juce::String& id, int numVoices, double length)
            : ModulatorSynth (mc, id, numVoices)
        {
            finaliseModChains();

            for (int i = 0; i < numVoices; ++i)
            {
                auto* v = new OneShotDcVoice (this, 2);
                v->length = length;
                addModulatorSynthVoice (v);
            }

            addModulatorSynthSound (new SimpleSound());
        }

        juce::Identifier getType() const override                   { return "OneShotDcSynth"; }
        juce::String getDescription() const override                { return "a test generator that ends by itself"; }
    };

    /** Answers at once and counts the messages shown. */
    struct CountingDialogs : public PresetHandler::DialogHandler
    {
        CountingDialogs()  { PresetHandler::setDialogHandler (this); }
        ~CountingDialogs() override { PresetHandler::setDialogHandler (nullptr); }

        void showMessage (const juce::String& title, const juce::String&, int) override   { titles.add (title); }
        void askYesNo (const juce::String&, const juce::String&, int, PresetHandler::Answer onAnswer) override { onAnswer (true); }
        void chooseDirectory (const juce::String&, const juce::File&, PresetHandler::ChosenFolder onChosen) override { onChosen ({}); }

        juce::StringArray titles;
    };
} // namespace synthGroupTests

using namespace synthGroupTests;

class ModulatorSynthGroupTest : public SynthTest
{
protected:
    void SetUp() override
    {
        SynthTest::SetUp();
        group = makeGroup (64);
    }

    void TearDown() override
    {
        group.reset();
        dispatchPendingMessages();
        SynthTest::TearDown();
    }

    /** A prepared group with a default envelope that opens and closes at once. */
    std::unique_ptr<ModulatorSynthGroup> makeGroup (int numVoices)
    {
        auto g = std::make_unique<ModulatorSynthGroup> (&mc, "Group", numVoices);
        g->addDefaultEnvelope();
        prepare (*g, sampleRate, blockSize);
        setDefaultEnvelope (*g, 0.0f, 0.0f);
        return g;
    }

    /** Prepares a child with an envelope that opens and closes at once, and adds it. */
    template <typename T>
    T* addChild (T* child)
    {
        child->addDefaultEnvelope();
        child->setAttribute (ModulatorSynth::Gain, 1.0f, dispatch::dontDispatch);
        prepare (*child, sampleRate, blockSize);
        setDefaultEnvelope (*child, 0.0f, 0.0f);
        group->getHandler()->add (child, nullptr);
        return child;
    }

    StereoDcSynth* addDcChild (float left, float right, int numSounds = 1)
    {
        return addChild (new StereoDcSynth (&mc, "Dc" + juce::String (group->getNumChildSynths()), 64, left, right, numSounds));
    }

    SineSynth* addSineChild()
    {
        return addChild (new SineSynth (&mc, "Sine" + juce::String (group->getNumChildSynths()), 64));
    }

    void set (int attribute, float value)
    {
        group->setAttribute (attribute, value, dispatch::dontDispatch);
    }

    /** FM with child 1 as the carrier and child 2 as the modulator. */
    void useFirstChildAsCarrierAndSecondAsModulator()
    {
        set (ModulatorSynthGroup::EnableFM, 1.0f);
        set (ModulatorSynthGroup::CarrierIndex, 1.0f);
        set (ModulatorSynthGroup::ModulatorIndex, 2.0f);
    }

    /** Plays note 69 and renders a second; returns both channels after the first block. */
    std::vector<std::vector<float>> playNote (int numBlocks = 8)
    {
        std::vector<std::vector<float>> channels (2);

        for (int b = 0; b < numBlocks; ++b)
        {
            auto out = render (*group, b == 0 ? std::vector<KobuEvent> { noteOn (69, 0, 1) } : std::vector<KobuEvent>());

            if (b == 0)
                continue;

            for (int c = 0; c < 2; ++c)
                channels[(size_t) c].insert (channels[(size_t) c].end(), out.getReadPointer (c), out.getReadPointer (c) + out.getNumSamples());
        }

        return channels;
    }

    std::unique_ptr<ModulatorSynthGroup> group;
};

//==============================================================================
TEST_F (ModulatorSynthGroupTest, UnisonAmountSetsTheVoiceLimitAndSwitchesTheDetuneAndSpreadChains)
{
    group = makeGroup (256);

    struct Case { float amount; int expectedAmount; int expectedLimit; bool chainsBypassed; };

    const Case cases[] = {
        { 0.9f, 1, 256, true },
        { 4.0f, 4, 64, false },
        { 16.0f, 16, 16, false },
        { 200.0f, 200, 2, false },   // 256 / 200 = 1, raised to the smallest limit
        { 1.0f, 1, 256, true },
    };

    for (const auto& c : cases)
    {
        set (ModulatorSynthGroup::UnisonoVoiceAmount, c.amount);

        EXPECT_EQ (group->getUnisonoVoiceAmount(), c.expectedAmount) << c.amount;
        EXPECT_EQ ((int) group->getAttribute (ModulatorSynth::VoiceLimit), c.expectedLimit) << c.amount;
        EXPECT_EQ (group->getDetuneChain()->isBypassed(), c.chainsBypassed) << c.amount;
        EXPECT_EQ (group->getSpreadChain()->isBypassed(), c.chainsBypassed) << c.amount;
    }
}

TEST_F (ModulatorSynthGroupTest, FmIsReadyOnlyForTwoDifferentExistingChildren)
{
    addSineChild();
    addSineChild();

    struct Case { bool enabled; int carrier; int modulator; bool ready; };

    const Case cases[] = {
        { true, 1, 2, true },
        { true, 2, 1, true },
        { true, 1, 1, false },
        { true, 1, 3, false },
        { true, -1, 2, false },
        { false, 1, 2, false },
    };

    for (const auto& c : cases)
    {
        set (ModulatorSynthGroup::EnableFM, c.enabled ? 1.0f : 0.0f);
        set (ModulatorSynthGroup::CarrierIndex, (float) c.carrier);
        set (ModulatorSynthGroup::ModulatorIndex, (float) c.modulator);

        EXPECT_EQ (group->isFmReady(), c.ready) << c.enabled << " " << c.carrier << " " << c.modulator;
    }
}

TEST_F (ModulatorSynthGroupTest, ChildrenFollowTheInternalChainsAndMoveUpWhenOneIsRemoved)
{
    auto* first = addDcChild (1.0f, 1.0f);
    auto* second = addDcChild (0.5f, 0.5f);

    EXPECT_EQ (group->getNumChildProcessors(), 8);
    EXPECT_EQ (group->getNumInternalChains(), 6);
    EXPECT_EQ (group->getChildProcessor (4), group->getDetuneChain());
    EXPECT_EQ (group->getChildProcessor (5), group->getSpreadChain());
    EXPECT_EQ (group->getChildProcessor (6), first);
    EXPECT_EQ (group->getChildProcessor (7), second);
    EXPECT_EQ (first->getGroup(), group.get());

    // The detune and spread controls show their chains' modulation; the others none.
    EXPECT_NE (group->getModulationQueryFunction (ModulatorSynthGroup::UnisonoDetune), nullptr);
    EXPECT_NE (group->getModulationQueryFunction (ModulatorSynthGroup::UnisonoSpread), nullptr);
    EXPECT_EQ (group->getModulationQueryFunction (ModulatorSynthGroup::ForceMono), nullptr);

    useFirstChildAsCarrierAndSecondAsModulator();
    ASSERT_TRUE (group->isFmReady());

    group->getHandler()->remove (first);

    EXPECT_EQ (group->getChildProcessor (6), second);
    EXPECT_EQ (group->getNumChildProcessors(), 7);
    EXPECT_FALSE (group->isFmReady()) << "the modulator index names no child any more";

    // Without FM the carrier index chooses the only child that plays: child 1 is now the
    // second one.
    set (ModulatorSynthGroup::EnableFM, 0.0f);
    const auto out = playNote (2);
    EXPECT_NEAR (out[0][100], 0.5f, 1.0e-5f);
}

TEST_F (ModulatorSynthGroupTest, AChildLosesItsEffectsThatDoNotWorkPerVoiceWithOneMessage)
{
    CountingDialogs dialogs;

    auto* child = new StereoDcSynth (&mc, "Child", 64, 1.0f, 1.0f);
    auto* fx = child->getEffectChain()->getHandler();
    fx->add (new SimpleReverbEffect (&mc, "Reverb"), nullptr);
    fx->add (new PolyFilterEffect (&mc, "Filter", 64), nullptr);
    fx->add (new SimpleReverbEffect (&mc, "Reverb2"), nullptr);
    ASSERT_EQ (fx->getNumProcessors(), 3);

    addChild (child);

    ASSERT_EQ (fx->getNumProcessors(), 1);
    EXPECT_EQ (fx->getProcessor (0)->getId(), "Filter");

    ASSERT_TRUE (runMessageLoopUntil ("the message", [&] { return dialogs.titles.size() > 0; }));
    dispatchPendingMessages();
    EXPECT_EQ (dialogs.titles, juce::StringArray ("Removed non-polyphonic FX"));

    // From now on the child's effect chain offers polyphonic effects only.
    auto* constrainer = child->getEffectChain()->getFactoryType()->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    for (const auto* type : { "PolyphonicFilter", "PolyshapeFX", "PolyScriptFX", "HardcodedPolyphonicFX", "StereoFX" })
        EXPECT_TRUE (constrainer->allowType (type)) << type;

    for (const auto* type : { "SimpleReverb", "Delay", "Convolution" })
        EXPECT_FALSE (constrainer->allowType (type)) << type;
}

TEST_F (ModulatorSynthGroupTest, EachBlockClearsTheBuffersOfTheChildrenToo)
{
    auto* child = addDcChild (0.5f, -0.5f);

    // What the child rendered on its own before it joined the group.
    child->getInternalBuffer().setSample (0, 3, 0.25f);
    ASSERT_FALSE (child->getInternalBuffer().hasBeenCleared());

    render (*group, {});
    EXPECT_TRUE (child->getInternalBuffer().hasBeenCleared());
    EXPECT_EQ (child->getInternalBuffer().getSample (0, 3), 0.0f);
}

TEST_F (ModulatorSynthGroupTest, ANinthChildIsRefusedAndContainersAreNotOffered)
{
    for (int i = 0; i < 8; ++i)
        addDcChild (1.0f, 1.0f);

    std::unique_ptr<StereoDcSynth> ninth (new StereoDcSynth (&mc, "Ninth", 8, 1.0f, 1.0f));
    group->getHandler()->add (ninth.get(), nullptr);

    EXPECT_EQ (group->getNumChildSynths(), 8);
    EXPECT_EQ (ninth->getGroup(), nullptr);

    SynthGroupConstrainer constrainer;

    for (const auto* type : { "SynthChain", "GlobalModulatorContainer", "SynthGroup", "MacroModulationSource" })
        EXPECT_FALSE (constrainer.allowType (type)) << type;

    EXPECT_TRUE (constrainer.allowType ("SineSynth"));
}

TEST_F (ModulatorSynthGroupTest, StateKeepsTheSevenAttributesButNeverForceMono)
{
    // A fresh group kills second voices although the reported default is off.
    EXPECT_EQ (group->getDefaultValue (ModulatorSynthGroup::KillSecondVoices), 0.0f);
    EXPECT_EQ (group->getAttribute (ModulatorSynthGroup::KillSecondVoices), 1.0f);

    set (ModulatorSynthGroup::UnisonoVoiceAmount, 3.0f);
    set (ModulatorSynthGroup::UnisonoDetune, 0.25f);
    set (ModulatorSynthGroup::UnisonoSpread, 0.5f);
    set (ModulatorSynthGroup::ForceMono, 1.0f);

    const auto saved = group->storeAsValueTree();

    EXPECT_FALSE (saved.hasProperty ("ForceMono"));

    for (const auto* id : { "EnableFM", "CarrierIndex", "ModulatorIndex", "UnisonoVoiceAmount", "UnisonoDetune",
                            "UnisonoSpread", "KillSecondVoices" })
        EXPECT_TRUE (saved.hasProperty (id)) << id;

    auto other = makeGroup (64);
    other->restoreFromValueTree (saved);

    EXPECT_EQ (other->getUnisonoVoiceAmount(), 3);
    EXPECT_FLOAT_EQ (other->getUnisonoSpread(), 0.5f);
    EXPECT_NEAR (other->getUnisonoDetune(), 0.25, 1.0e-6);
    EXPECT_FALSE (other->isForcedMono()) << "force mono is not part of the state";

    // Missing properties count as 0: one voice, no spread, no second-voice kill; the current
    // force-mono setting stays.
    auto bare = saved.createCopy();

    for (const auto* id : { "UnisonoVoiceAmount", "UnisonoSpread", "KillSecondVoices" })
        bare.removeProperty (id, nullptr);

    group->restoreFromValueTree (bare);

    EXPECT_EQ (group->getUnisonoVoiceAmount(), 1);
    EXPECT_EQ (group->getUnisonoSpread(), 0.0f);
    EXPECT_EQ (group->getAttribute (ModulatorSynthGroup::KillSecondVoices), 0.0f);
    EXPECT_TRUE (group->isForcedMono());
}

TEST_F (ModulatorSynthGroupTest, KillingSecondVoicesKeepsTheTwoLatestVoicesOfAKey)
{
    // The same key pressed again and again without a release: with "KillSecondVoices" the
    // voice that is played again goes on beside the new one, and only the voices that started
    // before it fade out; without it every voice of the key that is played again fades out,
    // as in any sound generator.
    struct Case
    {
        const char* name;
        float killSecondVoices;
        int numPresses;
        int numVoicesPlayingOn;
    };

    const Case cases[] = {
        { "second press", 1.0f, 2, 2 },
        { "third press", 1.0f, 3, 2 },
        { "fourth press", 1.0f, 4, 2 },
        { "second press, normal retrigger", 0.0f, 2, 1 },
        { "third press, normal retrigger", 0.0f, 3, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        group = makeGroup (64);
        addDcChild (0.5f, 0.5f);
        set (ModulatorSynthGroup::KillSecondVoices, c.killSecondVoices);

        for (int i = 0; i < c.numPresses; ++i)
            render (*group, { noteOn (60, 0, (uint16_t) (i + 1)) });

        int playingOn = 0;

        for (int i = 0; i < group->getNumVoices(); ++i)
            if (auto* v = group->getVoiceAt (i); v->isActive() && ! v->isKilled())
                ++playingOn;

        EXPECT_EQ (playingOn, c.numVoicesPlayingOn);
    }
}

//==============================================================================
TEST (ModulatorSynthGroupVoiceTest, UnisonFactorsSpreadTheVoicesFromLeftToRight)
{
    using V = ModulatorSynthGroupVoice;

    const float s2 = std::sqrt (2.0f);

    struct Case { int u; int amount; double detune; float spread; float detuneFactor, gainFactor, left, right; };

    const Case cases[] = {
        { 0, 1, 12.0, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f },
        { 0, 2, 12.0, 1.0f, 0.5f, 1.0f / s2, s2, 0.0f },             // an octave down, fully left
        { 1, 2, 12.0, 1.0f, 2.0f, 1.0f / s2, 0.0f, s2 },             // an octave up, fully right
        { 3, 2, 12.0, 1.0f, 2.0f, 1.0f / s2, 0.0f, s2 },             // u mod amount
        { 1, 3, 12.0, 1.0f, 1.0f, 1.0f / std::sqrt (3.0f), 1.0f, 1.0f },   // the middle: no detune, no pan
        { 0, 2, 12.0, 0.5f, 0.5f, 1.0f / s2, s2 * std::cos (juce::MathConstants<float>::pi / 8.0f),
                                              s2 * std::sin (juce::MathConstants<float>::pi / 8.0f) },
        { 0, 2, 12.0, 0.0f, 0.5f, 1.0f / s2, 1.0f, 1.0f },            // no spread
    };

    for (const auto& c : cases)
    {
        const auto f = V::calculateUnisonFactors (c.u, c.amount, c.detune, c.spread, 1.0f, 1.0f);
        const auto where = "u " + std::to_string (c.u) + " of " + std::to_string (c.amount) + ", spread " + std::to_string (c.spread);

        EXPECT_NEAR (f.detuneFactor, c.detuneFactor, 1.0e-5f) << where;
        EXPECT_NEAR (f.gainFactor, c.gainFactor, 1.0e-5f) << where;
        EXPECT_NEAR (f.leftGain, c.left, 1.0e-5f) << where;
        EXPECT_NEAR (f.rightGain, c.right, 1.0e-5f) << where;
    }
}

//==============================================================================
TEST_F (ModulatorSynthGroupTest, UnisonMixesEachIndexAtItsGainAndPan)
{
    addDcChild (1.0f, 1.0f);

    struct Case { int amount; float spread; float left; float right; };

    const float s2 = std::sqrt (2.0f);

    const Case cases[] = {
        { 1, 1.0f, 1.0f, 1.0f },
        { 2, 1.0f, 1.0f, 1.0f },                                          // each index on its side at 1/sqrt 2 * sqrt 2
        { 3, 1.0f, (s2 + 1.0f) / std::sqrt (3.0f), (s2 + 1.0f) / std::sqrt (3.0f) },
        { 4, 0.0f, 2.0f, 2.0f },                                          // four at 1/2, centred
    };

    for (const auto& c : cases)
    {
        set (ModulatorSynthGroup::UnisonoVoiceAmount, (float) c.amount);
        set (ModulatorSynthGroup::UnisonoSpread, c.spread);

        const auto out = playNote (2);
        EXPECT_NEAR (out[0][200], c.left, 1.0e-4f) << c.amount;
        EXPECT_NEAR (out[1][200], c.right, 1.0e-4f) << c.amount;
        EXPECT_EQ (group->getNumActiveVoices(), c.amount);

        render (*group, { noteOff (69, 0, 1) });
        render (*group);
        EXPECT_EQ (group->getNumActiveVoices(), 0) << "the group voice ends with its child voices";
    }
}

TEST_F (ModulatorSynthGroupTest, UnisonStartsEachChildVoiceUpTo440SamplesAfterItsEvent)
{
    auto* child = addDcChild (1.0f, 1.0f);

    for (const int amount : { 1, 4 })
    {
        SCOPED_TRACE (amount);
        set (ModulatorSynthGroup::UnisonoVoiceAmount, (float) amount);

        int started = 0, late = 0, tooLate = 0;

        // Ten notes of four voices each: that none of forty random offsets is above 0 would
        // happen once in 441^40.
        for (int note = 0; note < 10; ++note)
        {
            render (*group, { noteOn (69, 0, 1) });

            for (int i = 0; i < child->getNumVoices(); ++i)
            {
                auto* v = child->getVoiceAt (i);

                if (v == nullptr || ! v->isActive())
                    continue;

                const int offset = v->getCurrentEvent().getStartOffset();
                ++started;
                late += offset > 0 ? 1 : 0;
                tooLate += offset > 440 ? 1 : 0;
            }

            render (*group, { noteOff (69, 0, 1) });
            render (*group);
        }

        EXPECT_EQ (started, 10 * amount);
        EXPECT_EQ (tooLate, 0);

        if (amount == 1)
            EXPECT_EQ (late, 0) << "one voice starts where its event says";
        else
            EXPECT_GT (late, 0) << "unison voices start at random offsets";
    }
}

TEST_F (ModulatorSynthGroupTest, TheNotesGainAndDetuneReachEveryChildVoice)
{
    auto* child = addDcChild (1.0f, 1.0f);

    struct Case { int gainDb, coarse, fine; float gain; double pitch; };

    // Below -99 dB a note starts its child voices silent; without detune the factor is 1.
    const Case cases[] = { { 0, 0, 0, 1.0f, 1.0 },
                           { -6, 0, 0, 0.5011872f, 1.0 },
                           { -100, 0, 0, 0.0f, 1.0 },
                           { 0, 12, 0, 1.0f, 2.0 },
                           { 0, -1, 50, 1.0f, 0.9715319 } };

    for (const auto& c : cases)
    {
        auto on = noteOn (69, 0, 1);
        on.setGain (c.gainDb);
        on.setCoarseDetune (c.coarse);
        on.setFineDetune (c.fine);
        render (*group, { on });

        int started = 0;

        for (int i = 0; i < child->getNumVoices(); ++i)
        {
            auto* v = child->getVoiceAt (i);

            if (v == nullptr || ! v->isActive())
                continue;

            ++started;
            EXPECT_NEAR (v->getEventGain(), c.gain, 1.0e-5f) << c.gainDb << " dB";
            EXPECT_NEAR (v->getEventPitchFactor(), c.pitch, 1.0e-6) << c.coarse << " st " << c.fine << " ct";
        }

        EXPECT_EQ (started, 1) << c.gainDb << " dB";

        render (*group, { noteOff (69, 0, 1) });
        render (*group);
    }
}

TEST_F (ModulatorSynthGroupTest, AChildsMonophonicGainReachesItsVoicesOnlyWhileItIsInTheGroup)
{
    // A controller at 64 of 127 scales the child's gain: a monophonic value that the child on
    // its own applies after its voices, and that its voices carry inside a group.
    auto* child = addChild (new TestDcSynth (&mc, "Dc", 64));
    auto* controller = new ControlModulator (&mc, "Controller", Modulation::Gain);
    child->getGainChain()->getHandler()->add (controller, nullptr);
    controller->setAttribute (ControlModulator::SmoothTime, 0.0f, dispatch::dontDispatch);
    controller->setAttribute (ControlModulator::DefaultValue, 64.0f, dispatch::dontDispatch);
    prepare (*group, sampleRate, blockSize);

    const float expected = 64.0f / 127.0f;

    ASSERT_TRUE (child->getGainRecord()->partOfGroup);
    EXPECT_FALSE (group->getGainRecord()->partOfGroup) << "only the children's chains are marked";

    // The controller's output glides to its value: the end of a long note shows it.
    const auto out = playNote (40);
    EXPECT_NEAR (out[0].back(), expected, 1.0e-3f);
    EXPECT_NEAR (out[1].back(), expected, 1.0e-3f);

    render (*group, { noteOff (69, 0, 1) });
    render (*group);

    // Taken out of the group, the child applies the same gain once, after its voices.
    group->getHandler()->remove (child, false);
    std::unique_ptr<ModulatorSynth> alone (child);
    EXPECT_FALSE (alone->getGainRecord()->partOfGroup);

    prepare (*alone, sampleRate, blockSize);
    render (*alone, { noteOn (69, 0, 1) });
    const auto single = render (*alone);
    EXPECT_NEAR (single.getSample (0, 200), expected, 1.0e-3f);
    EXPECT_NEAR (single.getSample (1, 200), expected, 1.0e-3f);
}

TEST_F (ModulatorSynthGroupTest, UnisonDetuneMovesTheLeftVoiceAnOctaveDownAndTheRightOneUp)
{
    addSineChild();

    set (ModulatorSynthGroup::UnisonoVoiceAmount, 2.0f);
    set (ModulatorSynthGroup::UnisonoDetune, 12.0f);
    set (ModulatorSynthGroup::UnisonoSpread, 1.0f);

    const auto out = playNote (12);
    const int n = (int) out[0].size();

    EXPECT_NEAR (measureFrequency (out[0].data(), n, sampleRate), 220.0, 1.0);
    EXPECT_NEAR (measureFrequency (out[1].data(), n, sampleRate), 880.0, 2.0);
    EXPECT_NEAR (peakOf (out[0], 0, out[0].size()), 1.0f, 0.01f);
    EXPECT_NEAR (peakOf (out[1], 0, out[1].size()), 1.0f, 0.01f);
}

TEST_F (ModulatorSynthGroupTest, ForceMonoMixesBothChannelsOfAChildVoiceIntoEach)
{
    addDcChild (1.0f, 0.0f);

    for (const bool mono : { false, true })
    {
        set (ModulatorSynthGroup::ForceMono, mono ? 1.0f : 0.0f);

        const auto out = playNote (2);
        EXPECT_NEAR (out[0][10], mono ? 0.5f : 1.0f, 1.0e-5f) << mono;
        EXPECT_NEAR (out[1][10], mono ? 0.5f : 0.0f, 1.0e-5f) << mono;

        render (*group, { noteOff (69, 0, 1) });
        render (*group);
    }
}

TEST_F (ModulatorSynthGroupTest, TheModulatorDrivesTheCarriersPitchSampleBySample)
{
    auto* carrier = addSineChild();
    auto* modulator = addDcChild (0.0f, 0.0f);

    useFirstChildAsCarrierAndSecondAsModulator();
    ASSERT_TRUE (group->isFmReady());

    // A constant modulator signal m scales the carrier's frequency by 1 + m.
    struct Case { float value; float gain; double frequency; };

    const Case cases[] = {
        { 0.0f, 1.0f, 440.0 },   // a silent modulator leaves the carrier at its own pitch
        { 1.0f, 1.0f, 880.0 },
        { 1.0f, 0.5f, 660.0 },
    };

    for (const auto& c : cases)
    {
        for (int i = 0; i < modulator->getNumVoices(); ++i)
            modulator->voice (i)->value = c.value;

        modulator->setAttribute (ModulatorSynth::Gain, c.gain, dispatch::dontDispatch);

        const auto out = playNote (12);
        EXPECT_NEAR (measureFrequency (out[0].data(), (int) out[0].size(), sampleRate), c.frequency, 2.0) << c.value << " " << c.gain;

        // Only the carrier sounds: the modulator's constant is not in the output.
        EXPECT_NEAR (peakOf (out[0], 0, out[0].size()), carrier->getGain(), 0.01f);

        render (*group, { noteOff (69, 0, 1) });
        render (*group);
        EXPECT_EQ (group->getNumActiveVoices(), 0);
    }
}

TEST_F (ModulatorSynthGroupTest, InFmTheGroupsPitchValuesTakeThePlaceOfTheCarriersOwnPitchModulation)
{
    // The carrier's pitch chain holds an envelope that glides it up towards an octave. Without
    // per-sample pitch values of the group the glide is heard; once the group's pitch chain
    // computes values of its own (a slow envelope that moves the pitch by less than a cent
    // while the note is measured), those drive the carrier in place of its own, and it stays
    // at its note.
    auto* carrier = addSineChild();
    addDcChild (0.0f, 0.0f);
    useFirstChildAsCarrierAndSecondAsModulator();

    auto addPitchEnvelope = [this] (ModulatorSynth& owner, const char* name, float attackMs, float intensity)
    {
        auto* e = new SimpleEnvelope (&mc, name, 64, Modulation::Pitch);
        owner.getPitchChain()->getHandler()->add (e, nullptr);
        e->setAttribute (SimpleEnvelope::Attack, attackMs, dispatch::dontDispatch);
        e->setIntensity (intensity);
        e->setBipolar (false);
        prepare (owner, sampleRate, blockSize);
    };

    addPitchEnvelope (*carrier, "Glide", 200.0f, 1.0f);
    ASSERT_TRUE (group->isFmReady());

    struct Case { const char* name; bool groupHasPitchValues; double lowest, highest; };

    const Case cases[] = {
        { "the carrier's own glide", false, 480.0, 880.0 },
        { "the group's pitch values", true, 438.0, 442.0 },
    };

    for (const auto& c : cases)
    {
        if (c.groupHasPitchValues)
            addPitchEnvelope (*group, "Drift", 5000.0f, 0.01f);

        const auto out = playNote (12);
        const auto f = measureFrequency (out[0].data(), (int) out[0].size(), sampleRate);
        EXPECT_GT (f, c.lowest) << c.name;
        EXPECT_LT (f, c.highest) << c.name;

        render (*group, { noteOff (69, 0, 1) });
        render (*group);
        render (*group);
    }
}

TEST_F (ModulatorSynthGroupTest, WhenTheModulatorsVoiceEndsTheCarrierPlaysOnAtItsOwnPitchAndTheNoteStillEnds)
{
    // A modulator whose note ends before the carrier's (its envelope ran out, or it was
    // stolen) leaves the carrier sounding unmodulated: cutting it off would click, and a
    // carrier that no span renders would hold the group voice open for good.
    auto* carrier = addSineChild();
    auto* modulator = addDcChild (1.0f, 1.0f);

    useFirstChildAsCarrierAndSecondAsModulator();
    ASSERT_TRUE (group->isFmReady());

    render (*group, { noteOn (69, 0, 1) });
    const auto modulated = renderSamples (*group, 4096);
    EXPECT_NEAR (measureFrequency (modulated.data(), (int) modulated.size(), sampleRate), 880.0, 2.0);

    for (int i = 0; i < modulator->getNumVoices(); ++i)
        if (modulator->voice (i)->isActive())
            modulator->voice (i)->resetVoice();

    render (*group);
    const auto alone = renderSamples (*group, 4096);
    EXPECT_NEAR (measureFrequency (alone.data(), (int) alone.size(), sampleRate), 440.0, 2.0);
    EXPECT_NEAR (peakOf (alone, 0, alone.size()), carrier->getGain(), 0.01f);

    render (*group, { noteOff (69, 0, 1) });
    render (*group);
    EXPECT_EQ (group->getNumActiveVoices(), 0);
    EXPECT_EQ (carrier->getNumActiveVoices(), 0);
}

TEST_F (ModulatorSynthGroupTest, ANoteThatFindsNoFreeChildVoiceLeavesTheSoundingNotesPlaying)
{
    // The child has two voices and a limit of eight, so nothing is stolen: a third note finds
    // no free voice. It plays without that child's voice (the refusal is counted); the two
    // notes that sound go on, rather than every voice of the group being cut off at once.
    auto* child = addChild (new StereoDcSynth (&mc, "Two", 2, 0.5f, 0.5f));
    child->setAttribute (ModulatorSynth::VoiceLimit, 8.0f, dispatch::dontDispatch);

    render (*group, { noteOn (60, 0, 1) });
    render (*group, { noteOn (62, 0, 2) });
    const auto before = render (*group);
    ASSERT_NEAR (before.getSample (0, 100), 1.0f, 1.0e-5f);

    render (*group, { noteOn (64, 0, 3) });
    const auto after = render (*group);

    EXPECT_NEAR (after.getSample (0, 100), 1.0f, 1.0e-5f);
    EXPECT_EQ (group->getNumRefusedChildVoices(), 1);
    EXPECT_EQ (group->getNumActiveVoices(), 2);
}

TEST_F (ModulatorSynthGroupTest, AGroupVoiceWhoseChildrenStartNothingEndsAfterOneSpan)
{
    auto* child = addDcChild (1.0f, 1.0f);
    child->setBypassed (true, dispatch::dontDispatch);

    render (*group, { noteOn (60, 0, 1) });

    EXPECT_FALSE (group->getVoiceAt (0)->isActive());
    EXPECT_EQ (group->getNumActiveVoices(), 0);
}

TEST_F (ModulatorSynthGroupTest, TheSpanInWhichTheLastChildVoiceEndsStillTakesTheGroupsGain)
{
    // The group's voices at half gain (a constant at intensity 0.5 in its gain chain), and a
    // child whose voice ends by itself in the middle of a block. That block still carries the
    // child's last samples: they go out at the group's gain too, not at full level.
    const int numBlocks = 4;
    addChild (new OneShotDcSynth (&mc, "OneShot", 64, (numBlocks + 0.5) * blockSize));

    auto* constant = new ConstantModulator (&mc, "Half", 64, Modulation::Gain);
    constant->setIntensity (0.5f);
    group->getGainChain()->getHandler()->add (constant, nullptr);
    prepare (*group, sampleRate, blockSize);

    render (*group, { noteOn (69, 0, 1) });

    for (int b = 1; b < numBlocks; ++b)
    {
        const auto out = render (*group);
        ASSERT_EQ (group->getNumActiveVoices(), 1) << "block " << b;
        ASSERT_NEAR (out.getSample (0, 100), 0.5f, 1.0e-5f) << "block " << b;
    }

    const auto ending = render (*group);
    EXPECT_EQ (group->getNumActiveVoices(), 0) << "the group voice ends with its child voice";

    for (int c = 0; c < 2; ++c)
        EXPECT_NEAR (ending.getMagnitude (c, 0, blockSize), 0.5f, 1.0e-5f) << "channel " << c;
}

// The group's envelope closes at once, the child's rings on for two seconds: the group voice
// ends first and must take the child voices it started with it. A child voice left behind
// stays busy for good (nothing renders it any more), and once all of them are taken the
// group plays no note at all.
TEST_F (ModulatorSynthGroupTest, ChildVoicesThatOutlastTheGroupsEnvelopeEndWithTheGroupVoice)
{
    auto* child = addDcChild (1.0f, 1.0f);
    setDefaultEnvelope (*child, 0.0f, 2000.0f);

    for (int amount : { 1, 3 })
    {
        set (ModulatorSynthGroup::UnisonoVoiceAmount, (float) amount);

        // More notes than the child has voices.
        for (int n = 0; n < child->getNumVoices() + 8; ++n)
        {
            const auto id = (uint16_t) (n + 1);
            const auto out = render (*group, { noteOn (60 + n % 12, 0, id) });
            ASSERT_GT (out.getMagnitude (0, 0, blockSize), 0.5f) << "unison " << amount << ", note " << n << " is silent";

            render (*group, { noteOff (60 + n % 12, 0, id) });
            render (*group);

            ASSERT_EQ (group->getNumActiveVoices(), 0) << "unison " << amount << ", note " << n;

            for (int i = 0; i < child->getNumVoices(); ++i)
                ASSERT_FALSE (child->voice (i)->isActive()) << "unison " << amount << ", note " << n << ": child voice " << i
                                                            << " outlives the group voice that started it";
        }
    }
}

TEST_F (ModulatorSynthGroupTest, ClearingLeavesNoVoiceHoldingAChild)
{
    addDcChild (1.0f, 1.0f);
    addSineChild();
    set (ModulatorSynthGroup::UnisonoVoiceAmount, 4.0f);

    render (*group, { noteOn (60, 0, 1), noteOn (64, 8, 2), noteOn (67, 16, 3) });
    ASSERT_EQ (group->getNumActiveVoices(), 3 * 4 * 2);

    group->getHandler()->clear();

    EXPECT_EQ (group->getNumChildSynths(), 0);
    EXPECT_EQ (group->getNumActiveVoices(), 0);

    for (int i = 0; i < group->getNumVoices(); ++i)
        EXPECT_EQ (static_cast<ModulatorSynthGroupVoice*> (group->getVoiceAt (i))->getNumChildren(), 0);

    // The voices render on without a child (the sanitized builds see any deleted one).
    const auto out = render (*group, { noteOff (60, 0, 1) });
    EXPECT_EQ (out.getMagnitude (0, out.getNumSamples()), 0.0f);

    // A new child plays again.
    addDcChild (0.5f, 0.5f);
    const auto after = playNote (2);
    EXPECT_GT (after[0][10], 0.0f);
}

TEST_F (ModulatorSynthGroupTest, AFullUnisonSlotStartsNoFurtherChildVoice)
{
    // A child that starts ten sounds per note: a slot holds eight.
    addDcChild (0.1f, 0.1f, 10);

    const auto out = playNote (2);

    EXPECT_EQ (group->getNumActiveVoices(), ModulatorSynthGroupVoice::slotCapacity);
    EXPECT_EQ (group->getNumRefusedChildVoices(), 2);
    EXPECT_NEAR (out[0][10], 0.8f, 1.0e-5f);
}

TEST_F (ModulatorSynthGroupTest, TheFmBufferFollowsTheLargestPreparedBlock)
{
    auto* voice = static_cast<ModulatorSynthGroupVoice*> (group->getVoiceAt (0));
    EXPECT_EQ (voice->getFmBufferSize(), ModulatorSynthGroupVoice::minFmBufferSize);

    prepare (*group, 48000.0, 8192);
    EXPECT_EQ (voice->getFmBufferSize(), 8192);

    auto* carrier = addSineChild();
    addDcChild (1.0f, 1.0f);
    useFirstChildAsCarrierAndSecondAsModulator();

    // One span of the whole 8192-sample block: the carrier sounds to its end.
    const auto out = render (*group, { noteOn (69, 0, 1) });
    EXPECT_NEAR (out.getMagnitude (0, 6000, 2192), carrier->getGain(), 0.01f);
}

} // namespace kobu::test
