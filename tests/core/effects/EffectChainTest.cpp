/*
 * Checks an effect chain that holds whole-buffer (master), per-voice and monophonic effects and
 * keeps them both by kind and in one common list. The test effects write their calls into a shared
 * log, so the order of the entries shows which list a call walked; tests clear it after their
 * setup. A second fixture drives the tail phase: a kill starts a countdown in samples, rendered
 * master blocks use it up, and -1 means that no phase is running. The last test takes the logs
 * away and counts allocations instead.
 */
#include "EffectTestHelpers.h"

#include "support/AllocationCounter.h"

namespace kobu::test
{

namespace
{
    /** A constrainer that refuses one type. */
    struct RefuseType : public FactoryType::Constrainer
    {
        bool allowType (const juce::Identifier& t) override { return t != juce::Identifier ("TestTimeVariant"); }
        juce::String getDescription() const override       { return "refuses one type"; }
    };
} // namespace

/** A chain with a whole-buffer effect W, a polyphonic effect P and a monophonic effect M,
    added in that order.
*/
class EffectChain : public EffectTest
{
protected:
    void SetUp() override
    {
        // The order of addition W, P, M differs from the order by kind P, M, W, so the log tells
        // which of the two a call followed.
        w = owner->add (new TestMasterEffect (&mc, "W", &log));
        p = owner->add (new TestVoiceEffect (&mc, "P", 8, &log));
        m = owner->add (new TestMonoEffect (&mc, "M", &log));
    }

    EffectProcessorChain& chain()       { return owner->fx(); }

    TestMasterEffect* w = nullptr;
    TestVoiceEffect* p = nullptr;
    TestMonoEffect* m = nullptr;
};

TEST_F (EffectChain, EnumeratesByKindButWorksInOrderOfAddition)
{
    EXPECT_EQ (childIds (chain()), (std::vector<std::string> { "P", "M", "W" }));
    EXPECT_EQ (chain().getChildProcessor (-1), nullptr);
    EXPECT_EQ (chain().getChildProcessor (3), nullptr);

    log.clear();
    owner->prepareToPlay (44100.0, 256);
    EXPECT_EQ (entriesEndingWith (log, ":prepare"), (std::vector<std::string> { "W:prepare", "P:prepare", "M:prepare" }));

    log.clear();
    chain().handleKobuEvent (makeEvent (KobuEvent::Type::NoteOn, 1, 60, 0));
    EXPECT_EQ (log, (std::vector<std::string> { "W:event", "P:event", "M:event" }));

    log.clear();
    juce::AudioBuffer<float> b (2, 256);
    b.clear();
    chain().renderNextBlock (b, 0, 256);
    EXPECT_EQ (log, (std::vector<std::string> { "W:span", "P:span", "M:span" }));
}

TEST_F (EffectChain, VoiceCallsReachEachKind)
{
    owner->prepareToPlay (44100.0, 256);
    log.clear();

    // Voice calls go through the kinds in turn: per-voice effects, monophonic ones, then master
    // effects. W was added first and still comes last.
    chain().startVoice (3, makeEvent (KobuEvent::Type::NoteOn, 1, 60, 0));
    chain().stopVoice (3);
    chain().resetVoice (3);

    EXPECT_EQ (log, (std::vector<std::string> { "P:start", "M:start", "W:start", "P:stop", "M:stop", "W:stop",
                                                "P:reset", "M:reset", "W:reset" }));

    // A fully bypassed master effect and a bypassed effect of the other kinds take no part.
    log.clear();
    w->setSoftBypass (true, false);
    m->setBypassed (true, dispatch::dontDispatch);
    chain().startVoice (1, makeEvent (KobuEvent::Type::NoteOn, 1, 60, 0));
    EXPECT_EQ (log, (std::vector<std::string> { "P:start" }));
}

TEST_F (EffectChain, BypassedChainOnlyComputesVoiceEffectModulation)
{
    owner->prepareToPlay (44100.0, 256);
    chain().setBypassed (true, dispatch::dontDispatch);
    log.clear();

    juce::AudioBuffer<float> b (2, 256);
    fillBuffer (b, 0.5f);
    // An offset on W would show in the buffer if W rendered. The sample that is still 0.5 at the
    // end proves that it did not.
    w->offset = 1.0f;

    chain().renderVoiceEffectModulation (0, 256);
    chain().startVoice (0, makeEvent (KobuEvent::Type::NoteOn, 1, 60, 0));
    chain().handleKobuEvent (makeEvent (KobuEvent::Type::NoteOn, 1, 60, 0));
    chain().renderVoice (0, b, 0, 256);
    chain().renderNextBlock (b, 0, 256);
    chain().stopVoice (0);
    chain().resetVoice (0);
    chain().renderMasterEffects (b);

    EXPECT_EQ (log, (std::vector<std::string> { "P:modulation" }));
    EXPECT_EQ (b.getSample (0, 0), 0.5f);
}

TEST_F (EffectChain, SiblingOfAnotherKindAppends)
{
    // A sibling of the same kind marks the place to insert before. P is no master effect, so W2
    // goes to the end of the masters (W, W2). W3 then goes before W, giving W3, W, W2. The common
    // list pays no heed to the sibling, so W3 is last there.
    auto* w2 = owner->add (new TestMasterEffect (&mc, "W2"), p);
    auto* w3 = owner->add (new TestMasterEffect (&mc, "W3"), w);

    EXPECT_EQ (chain().getMasterEffects().indexOf (w2), 2);
    EXPECT_EQ (chain().getMasterEffects().indexOf (w3), 0);
    EXPECT_EQ (chain().getAllEffects().getLast(), w3);
}

TEST_F (EffectChain, OnlyMasterEffectsMove)
{
    auto* w2 = owner->add (new TestMasterEffect (&mc, "W2"));

    auto order = [this]
    {
        std::vector<std::string> ids;

        for (auto* fx : chain().getAllEffects())
            ids.push_back (fx->getId().toStdString());

        return ids;
    };

    struct Case
    {
        const char* name;
        std::function<void()> move;
        std::vector<std::string> masters;
        std::vector<std::string> all;
    };

    // The cases run one after another on the same chain, so each starts from what the previous one
    // left; only the last changes anything. There W2 passes W among the masters, but in the common
    // list it swaps with its direct neighbour M: W, P, M, W2 becomes W, P, W2, M, and W still
    // comes before W2.
    const Case cases[] = {
        { "the last one forward changes nothing", [&] { chain().getHandler()->moveProcessor (w2, 1); }, { "W", "W2" }, { "W", "P", "M", "W2" } },
        { "a polyphonic effect stays", [&] { chain().getHandler()->moveProcessor (p, 1); }, { "W", "W2" }, { "W", "P", "M", "W2" } },
        { "null stays", [&] { chain().getHandler()->moveProcessor (nullptr, -1); }, { "W", "W2" }, { "W", "P", "M", "W2" } },
        { "back by one swaps in both lists", [&] { chain().getHandler()->moveProcessor (w2, -1); }, { "W2", "W" }, { "W", "P", "W2", "M" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.move();

        std::vector<std::string> masters;

        for (auto* fx : chain().getMasterEffects())
            masters.push_back (fx->getId().toStdString());

        EXPECT_EQ (masters, c.masters);
        EXPECT_EQ (order(), c.all);
    }
}

TEST_F (EffectChain, CustomMasterOrderRendersExactlyItsList)
{
    auto* w2 = owner->add (new TestMasterEffect (&mc, "W2", &log));
    auto* w3 = owner->add (new TestMasterEffect (&mc, "W3", &log));
    owner->prepareToPlay (44100.0, 256);

    // There are three masters, so index 7 names nothing and is dropped, which leaves 2 entries. W2
    // at index 1 is not listed and so not rendered, and W3 (2) comes before W (0).
    chain().setCustomMasterOrder ({ 2, 0, 7 });
    ASSERT_EQ (chain().getCustomMasterOrder().size(), 2);

    juce::AudioBuffer<float> b (2, 256);
    fillBuffer (b, 0.5f);
    log.clear();
    chain().renderMasterEffects (b);
    EXPECT_EQ (entriesEndingWith (log, ":apply"), (std::vector<std::string> { "W3:apply", "W:apply" }));

    // Removing an effect takes its entry out of the custom order as well. W2 does not move in to
    // fill the gap.
    chain().getHandler()->remove (w3);
    EXPECT_EQ (chain().getCustomMasterOrder().size(), 1);

    log.clear();
    chain().renderMasterEffects (b);
    EXPECT_EQ (entriesEndingWith (log, ":apply"), (std::vector<std::string> { "W:apply" }));

    chain().resetCustomOrders();
    log.clear();
    chain().renderMasterEffects (b);
    EXPECT_EQ (entriesEndingWith (log, ":apply"), (std::vector<std::string> { "W:apply", "W2:apply" }));
    juce::ignoreUnused (w2);
}

TEST_F (EffectChain, RemovedEffectLeavesEveryList)
{
    chain().setCustomVoiceOrder ({ 0 });
    RecordingChainListener listener (*chain().getHandler());
    chain().getHandler()->addListener (&listener);

    // Passing false keeps the effect alive: the test takes it over and has to delete it at the
    // end.
    chain().getHandler()->remove (p, false);

    EXPECT_EQ (childIds (chain()), (std::vector<std::string> { "M", "W" }));
    EXPECT_TRUE (chain().getCustomVoiceOrder().isEmpty());
    ASSERT_EQ (listener.records.size(), 1u);
    EXPECT_EQ (listener.records[0].type, Chain::Handler::Listener::ProcessorRemoved);
    // The listener is told while the effect is still counted: P, M and W make 3, and 2 would mean
    // that the message came after the removal.
    EXPECT_EQ (listener.records[0].numChildrenAtTheTime, 3);

    delete p;
    p = nullptr;
}

TEST_F (EffectChain, AddedEffectFollowsTheOwner)
{
    // Channel count and sample rate are set before the effect exists, so it can only have received
    // them while being added.
    owner->getMatrix().setNumSourceChannels (6);
    owner->prepareToPlay (48000.0, 128);

    auto* fx = owner->add (new TestMasterEffect (&mc, "New", nullptr, true));

    EXPECT_EQ (fx->getMatrix().getNumSourceChannels(), 6);
    EXPECT_EQ (fx->getMatrix().getNumDestinationChannels(), 6);
    EXPECT_EQ (fx->getMatrix().getModule(), owner.get());
    EXPECT_EQ (fx->getSampleRate(), 48000.0);
    EXPECT_EQ (fx->getCachedParent(), &chain());
    EXPECT_EQ (fx->getDryScratchBuffer(), &chain().getScratchBuffer());
    EXPECT_EQ (fx->getModulationChains()[0].getChain()->getColour(), fx->getColour());
}

TEST_F (EffectChain, ConstrainerReachesTheModulationChains)
{
    RefuseType refuse;
    chain().getFactoryType()->setConstrainer (&refuse, false);

    auto* fx = owner->add (new TestMasterEffect (&mc, "New", nullptr, true));
    auto* modFactory = fx->getModulationChains()[0].getChain()->getFactoryType();

    EXPECT_EQ (modFactory->getConstrainer(), &refuse);
    // The constrainer is a local of this test, while the chain belongs to the fixture and lives
    // longer. It is therefore taken off again, after the effect whose modulation chain also points
    // to it has gone.
    chain().getHandler()->remove (fx);
    chain().getFactoryType()->setConstrainer (nullptr, false);
}

TEST_F (EffectChain, ScratchBufferOnlyGrows)
{
    owner->prepareToPlay (44100.0, 512);
    EXPECT_EQ (chain().getScratchBuffer().getNumSamples(), 512);

    owner->prepareToPlay (44100.0, 128);
    EXPECT_EQ (chain().getScratchBuffer().getNumSamples(), 512);
    // The tail length follows the sample rate and not the block size: 5292 samples at 44100 Hz are
    // 0.12 s, the same time as 5760 at 48000 Hz in the tail tests.
    EXPECT_EQ (chain().getTailLength(), 5292);
}

TEST_F (EffectChain, PolyphonicEffectsAsMonophonic)
{
    // Reaches effects added from now on: P2 takes the setting over, while P, added earlier, does
    // not.
    chain().setRenderPolyphonicEffectsAsMonophonic (true);
    auto* p2 = owner->add (new TestVoiceEffect (&mc, "P2", 8, &log));
    EXPECT_TRUE (p2->isRenderingAsMonophonic());
    EXPECT_FALSE (p->isRenderingAsMonophonic());

    owner->prepareToPlay (44100.0, 256);
    juce::AudioBuffer<float> b (2, 256);
    b.clear();
    log.clear();
    chain().renderNextBlock (b, 0, 256);

    // With the setting on, renderNextBlock first computes the modulation of both per-voice
    // effects, P included, and then lets all four render in the order of addition. With it off, as
    // in the first test, no modulation entry appears.
    EXPECT_EQ (log, (std::vector<std::string> { "P:modulation", "P2:modulation", "W:span", "P:span", "M:span", "P2:span" }));
}

TEST_F (EffectChain, TailingVoiceEffectKeepsItsVoice)
{
    EXPECT_FALSE (chain().hasTailingVoiceEffects());

    p->tail = true;
    p->setTailActive (true);
    EXPECT_TRUE (chain().hasTailingVoiceEffects());

    p->setBypassed (true, dispatch::dontDispatch);
    EXPECT_FALSE (chain().hasTailingVoiceEffects());
}

TEST_F (EffectChain, DisplayOfAOneChannelBufferShowsItOnBothSides)
{
    owner->prepareToPlay (44100.0, 256);

    juce::AudioBuffer<float> mono (1, 256);
    fillBuffer (mono, -0.25f);
    // One channel has to serve both display values, and -0.25 shows as 0.25 because the sign is
    // dropped.
    chain().renderMasterEffects (mono);

    EXPECT_EQ (chain().getDisplayValue (1), 0.25f);
    EXPECT_EQ (chain().getDisplayValue (3), 0.25f);
}

//==============================================================================
/** Tails of the master effects after the generator was bypassed or its voices killed. */
class EffectChainTails : public EffectChain
{
protected:
    /** Renders blocks until the tail phase ends; returns how many it took (0: it never did). */
    int blocksUntilTailEnds (int blockSize, int limit = 1000)
    {
        juce::AudioBuffer<float> b (2, blockSize);

        for (int i = 1; i <= limit; ++i)
        {
            fillBuffer (b, 0.5f);
            chain().renderMasterEffects (b);

            // Zero does not count as the end: the block that uses up the last samples has to take
            // the countdown below it. i starts at 1, so the block that ended the phase is
            // included.
            if (chain().getTailCountdown() < 0)
                return i;
        }

        return 0;
    }
};

TEST_F (EffectChainTails, NoTailNoPhase)
{
    owner->prepareToPlay (48000.0, 512);
    // The tail flag of W is not set, so the kill finds nothing that would ring on: no countdown
    // starts and W does not fade.
    chain().killMasterEffects();

    EXPECT_EQ (chain().getTailCountdown(), -1);
    EXPECT_EQ (w->getSoftBypassState(), MasterEffectProcessor::Active);
}

TEST_F (EffectChainTails, PhaseEndsOnceTheCountdownRunsOut)
{
    struct Case
    {
        int blockSize;
        int expectedBlocks;
    };

    // 5760 samples at 48 kHz: 12 blocks of 512 (11 leave 128); exactly 90 blocks of 64 and 45
    // of 128, where the countdown lands on zero.
    const Case cases[] = { { 512, 12 }, { 64, 90 }, { 128, 45 }, { 100, 58 } };

    w->tail = true;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.blockSize);

        owner->prepareToPlay (48000.0, c.blockSize);
        ASSERT_EQ (chain().getTailLength(), 5760);

        chain().killMasterEffects();
        ASSERT_EQ (chain().getTailCountdown(), 5760);
        EXPECT_TRUE (w->isFadingOut());

        // Read after the prepare and the kill, so that only a reset during the phase or at its end
        // counts.
        const int resetsBefore = w->numTailResets;
        // With blocks of 100, 57 of them take 5700 and leave 60 samples; the 58th ends the phase.
        EXPECT_EQ (blocksUntilTailEnds (c.blockSize), c.expectedBlocks);

        // Back to its own state (fading in again), with its tail cleared.
        EXPECT_EQ (w->getSoftBypassState(), MasterEffectProcessor::Ramping);
        EXPECT_FALSE (w->isFadingOut());
        EXPECT_GT (w->numTailResets, resetsBefore);
    }
}

TEST_F (EffectChainTails, KillDuringAPhaseAndRestore)
{
    w->tail = true;
    owner->prepareToPlay (48000.0, 512);

    chain().killMasterEffects();
    // Three blocks of 512 take 1536 from 5760 and leave 4224, so the limit of 3 stops the helper
    // in the middle of the phase.
    blocksUntilTailEnds (512, 3);
    const auto countdown = chain().getTailCountdown();
    ASSERT_GT (countdown, 0);

    // A second kill must not start the countdown anew, or repeated kills could hold the phase open
    // for good.
    chain().killMasterEffects();
    EXPECT_EQ (chain().getTailCountdown(), countdown);

    chain().restoreMasterEffects();
    EXPECT_EQ (chain().getTailCountdown(), -1);
    EXPECT_EQ (w->getSoftBypassState(), MasterEffectProcessor::Ramping);
    EXPECT_FALSE (w->isFadingOut());

    // A bypassed effect stays bypassed.
    w->setBypassed (true, dispatch::dontDispatch);
    chain().restoreMasterEffects();
    EXPECT_EQ (w->getSoftBypassState(), MasterEffectProcessor::Bypassed);
}

//==============================================================================
TEST_F (EffectChain, BlockAllocatesNothing)
{
    // The call log itself allocates.
    w->log = nullptr;
    p->log = nullptr;
    m->log = nullptr;

    w->tail = true;
    w->suspendable = true;
    w->factor = 0.5f;
    // Brings modulation and metering into the measured blocks. The effect is added before
    // prepareToPlay, and all of this setup happens ahead of the counting.
    auto* lfoEffect = owner->add (new TestMasterEffect (&mc, "Modulated", nullptr, true));
    lfoEffect->getModulationChains()[0].getChain()->getHandler()->add (new TestTimeVariant (&mc, "LFO"), nullptr);
    lfoEffect->getMatrix().addMeterWatcher (0);

    owner->prepareToPlay (44100.0, 256);

    juce::AudioBuffer<float> b (2, 256), voice (2, 256);
    const auto noteOn = makeEvent (KobuEvent::Type::NoteOn, 1, 60, 0);

    auto block = [&] (float input)
    {
        fillBuffer (b, input);
        fillBuffer (voice, input);
        chain().renderVoiceEffectModulation (0, 256);
        chain().startVoice (0, noteOn);
        chain().handleKobuEvent (noteOn);
        chain().renderVoice (0, voice, 0, 256);
        chain().renderNextBlock (b, 0, 256);
        chain().stopVoice (0);
        chain().resetVoice (0);
        chain().renderMasterEffects (b);
    };

    // One block runs before the counter exists, so memory that is taken only on first use does not
    // count.
    block (0.5f);
    ScopedAllocationCounter allocations;

    // Active, a kill with crossfades and a tail phase, then silence until suspension.
    for (int i = 0; i < 10; ++i)
        block (0.5f);

    chain().killMasterEffects();

    // The tail is 5292 samples, so it is over after 21 blocks of 256 (20 leave 172). The other 19
    // cover the return to normal.
    for (int i = 0; i < 40; ++i)
        block (0.5f);

    for (int i = 0; i < 100; ++i)
        block (0.0f);

    EXPECT_EQ (allocations.getCount(), 0);
    // Without this check the count of 0 could come from a run that never reached suspension.
    EXPECT_TRUE (w->isCurrentlySuspended());
}

} // namespace kobu::test
