/*
 * Follows a signal from a generator's effect chain through a send effect into the bus of a send
 * container, and from there through the container's own chain and routing into an output. The send
 * picks its container by a one-based index over the module tree, so most tests first set that
 * index, render the generator and then look at the bus or render the container. Gain, smoothing
 * and bypass shape the copy, while the generator's own buffer passes on unchanged. The last tests
 * cover when a connection may be made: the send defers it to the message thread if the locks
 * cannot be taken, and a later preparation looks the index up again.
 */
#include "SendTestHelpers.h"

#include "support/AllocationCounter.h"
#include "support/MessageLoop.h"

#include <thread>

namespace kobu::test
{

/** A root with two send containers, and a send effect in the chain of a stand-in generator,
    all prepared at 44100 Hz with 256-sample blocks.
*/
class Sends : public EffectTest
{
protected:
    void SetUp() override
    {
        // The send's index refers to the containers below the main chain, so the root is
        // registered before anything connects.
        mc.setMainSynthChain (&root);

        // The order of adding fixes the indexes: the first container is 1 and the second is 2. The
        // generator between them does not count.
        first = root.add (new SendContainer (&mc, "First"));
        gen = root.add (owner.release());
        second = root.add (new SendContainer (&mc, "Second"));

        send = generator().add (new SendEffect (&mc, "Send"));

        for (auto* c : { first, second })
            c->prepareToPlay (44100.0, 256);

        generator().prepareToPlay (44100.0, 256);
    }

    void TearDown() override
    {
        // The controller must let go of the root before its children are deleted, and the children
        // go before the base class tears down what they were built on.
        mc.setMainSynthChain (nullptr);
        root.children.clear();
        EffectTest::TearDown();
    }

    TestEffectOwner& generator()        { return *gen; }

    /** Sets the send to full level at once and connects it. */
    void connectAtFullLevel (int index)
    {
        // Smoothing is switched off before the gain is set, so the gain jumps instead of gliding
        // and the tests can compare exact samples.
        send->setAttribute (SendEffect::Smoothing, 0.0f, dispatch::dontDispatch);
        send->setAttribute (SendEffect::Gain, 0.0f, dispatch::dontDispatch);
        send->setAttribute (SendEffect::SendIndex, (float) index, dispatch::dontDispatch);
    }

    /** One block of the generator's signal through its chain (and so through the send). */
    void renderSend (float left, float right)
    {
        // Both channels are refilled on each call, so no block depends on what the chain did to
        // the one before.
        juce::FloatVectorOperations::fill (buffer.getWritePointer (0), left, 256);
        juce::FloatVectorOperations::fill (buffer.getWritePointer (1), right, 256);
        generator().fx().renderNextBlock (buffer, 0, 256);
        generator().fx().renderMasterEffects (buffer);
    }

    /** Renders a container into a fresh output of the given channel count (marked clear). */
    juce::AudioBuffer<float> renderContainer (SendContainer& c, int numOutputChannels = 2)
    {
        juce::AudioBuffer<float> output (numOutputChannels, 256);
        // clear() also sets the buffer's cleared flag, which lets a test see whether the container
        // wrote anything at all.
        output.clear();
        KobuEventBuffer events;
        c.renderWithModulators (output, events);
        return output;
    }

    SendTestGroup root { &mc, "Root" };
    TestEffectOwner* gen = nullptr;
    SendContainer* first = nullptr;
    SendContainer* second = nullptr;
    SendEffect* send = nullptr;
    juce::AudioBuffer<float> buffer { 2, 256 };
};

TEST_F (Sends, NewSendSendsNothing)
{
    // A new send sits at -100 dB, which counts as silence.
    EXPECT_EQ (send->getAttribute (SendEffect::Gain), -100.0f);
    EXPECT_EQ (send->getAttribute (SendEffect::Smoothing), 1.0f);

    send->setAttribute (SendEffect::SendIndex, 1.0f, dispatch::dontDispatch);
    ASSERT_EQ (send->getConnectedContainer(), first);

    renderSend (0.5f, 0.5f);

    // The bus still carries its cleared flag, so the silent send did not write to it even though
    // it is connected.
    EXPECT_TRUE (first->getBus().hasBeenCleared());
    EXPECT_EQ (buffer.getSample (0, 7), 0.5f);
}

TEST_F (Sends, GainGlidesToFullLevelInEightyMilliseconds)
{
    send->setAttribute (SendEffect::SendIndex, 1.0f, dispatch::dontDispatch);
    send->setAttribute (SendEffect::Gain, 0.0f, dispatch::dontDispatch);
    EXPECT_EQ (send->getAttribute (SendEffect::Gain), 0.0f);

    // 80 ms at 44100 Hz are 3528 samples, or 13 whole blocks of 256. Each block therefore raises
    // the gain by 1/13, and block 12 ends at 12/13.
    for (int block = 1; block <= 12; ++block)
    {
        renderSend (0.5f, 0.5f);
        EXPECT_NEAR (send->getCurrentGain(), (float) block / 13.0f, 1.0e-5f);
        // Nobody renders the container here, so the bus is cleared by hand and the last block can
        // be measured alone.
        first->getBus().clear();
    }

    renderSend (0.5f, 0.5f);
    EXPECT_EQ (send->getCurrentGain(), 1.0f);

    // The last block ramps from 12/13 to full level.
    EXPECT_NEAR (first->getBus().getSample (0, 0), 0.5f * 12.0f / 13.0f, 1.0e-5f);
    // Sample 255 lies 255/256 of the way through the last step of 1/13, just short of full level.
    EXPECT_NEAR (first->getBus().getSample (0, 255), 0.5f * (12.0f + 255.0f / 256.0f) / 13.0f, 1.0e-5f);
}

TEST_F (Sends, IndexCountsContainersInTreeOrder)
{
    // A third container inside a group that comes before the second one.
    auto* group = root.add (new SendTestGroup (&mc, "Group"));
    auto* nested = group->add (new SendContainer (&mc, "Nested"));
    // The children now read First, Group, generator, Second. Walking into the group on the way
    // makes Nested the second container and pushes Second to index 3.
    root.children.move (root.children.indexOf (group), 1);

    struct Case
    {
        int index;
        SendContainer* expected;
    };

    // Index 0, a negative index and one past the last container all disconnect the send.
    const Case cases[] = { { 1, first }, { 2, nested }, { 3, second }, { 0, nullptr }, { 4, nullptr }, { -1, nullptr } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.index);
        send->setAttribute (SendEffect::SendIndex, (float) c.index, dispatch::dontDispatch);

        EXPECT_EQ (send->getConnectedContainer(), c.expected);
        // The index is kept as it was set even when it finds no container.
        EXPECT_EQ (send->getAttribute (SendEffect::SendIndex), (float) c.index);
    }
}

TEST_F (Sends, CopyLandsOnThePairAtTheChannelOffset)
{
    struct Case
    {
        const char* name;
        int offset;
        bool monoView;
        std::vector<float> expectedBus;   // first sample of each of the four bus channels
    };

    // The offset is limited so that a pair still fits: on four channels 5 becomes 2, and the copy
    // lands on channels 2 and 3. With one connected source, just the left value is copied.
    const Case cases[] = {
        { "stereo at 0", 0, false, { 0.25f, 0.5f, 0.0f, 0.0f } },
        { "stereo at 1", 1, false, { 0.0f, 0.25f, 0.5f, 0.0f } },
        { "an offset past the end takes the last pair", 5, false, { 0.0f, 0.0f, 0.25f, 0.5f } },
        { "a negative offset takes the first pair", -1, false, { 0.25f, 0.5f, 0.0f, 0.0f } },
        { "a one-channel view reaches one channel", 2, true, { 0.0f, 0.0f, 0.25f, 0.0f } },
    };

    // The bus follows the source channel count of the container's matrix.
    first->getMatrix().setNumSourceChannels (4);
    ASSERT_EQ (first->getBus().getNumChannels(), 4);
    connectAtFullLevel (1);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        send->setAttribute (SendEffect::ChannelOffset, (float) c.offset, dispatch::dontDispatch);

        auto& m = send->getMatrix();
        // The tree replaces all connections. With Channel0 alone the send sees one channel, and
        // with Channel1 as well it sees the stereo pair.
        m.restoreFromValueTree (c.monoView ? juce::ValueTree ("RoutingMatrix").setProperty ("Channel0", 0, nullptr)
                                           : juce::ValueTree ("RoutingMatrix").setProperty ("Channel0", 0, nullptr)
                                                                               .setProperty ("Channel1", 1, nullptr));

        renderSend (0.25f, 0.5f);

        for (int ch = 0; ch < 4; ++ch)
            EXPECT_EQ (first->getBus().getSample (ch, 100), c.expectedBus[(size_t) ch]) << "bus channel " << ch;

        // The send's own output stays as it was.
        EXPECT_EQ (buffer.getSample (1, 100), 0.5f);

        // The next case expects zeros on the channels it does not reach.
        first->getBus().clear();
    }
}

TEST_F (Sends, OneChannelBusReceivesTheAverage)
{
    first->getMatrix().setNumSourceChannels (1);
    ASSERT_EQ (first->getBus().getNumChannels(), 1);
    connectAtFullLevel (1);

    renderSend (0.25f, 0.75f);

    // Both sides fold into the single channel: (0.25 + 0.75) / 2 = 0.5.
    EXPECT_EQ (first->getBus().getSample (0, 10), 0.5f);
}

TEST_F (Sends, RestoreWithoutGainMeansFullLevel)
{
    auto v = send->storeAsValueTree();
    EXPECT_EQ ((double) v.getProperty ("Gain"), -100.0);

    // A missing Gain restores to 0 dB, not to the -100 dB of a new send, and a missing Smoothing
    // restores to on.
    v.removeProperty ("Gain", nullptr);
    v.removeProperty ("Smoothing", nullptr);
    v.setProperty ("SendIndex", 2.0, nullptr);

    // This send belongs to no chain and still connects on restore, because the index is looked up
    // through the controller's main chain.
    SendEffect restored (&mc, "Restored");
    restored.restoreFromValueTree (v);

    EXPECT_EQ (restored.getAttribute (SendEffect::Gain), 0.0f);
    EXPECT_EQ (restored.getAttribute (SendEffect::Smoothing), 1.0f);
    EXPECT_EQ (restored.getConnectedContainer(), second);
}

TEST_F (Sends, SoftBypassFadesTheCopyWithinOneBlock)
{
    connectAtFullLevel (1);
    // One block at full level comes first, so the fade below starts from a settled gain of 1.
    renderSend (0.5f, 0.5f);
    first->getBus().clear();

    send->setSoftBypass (true, true);
    renderSend (0.5f, 0.5f);

    auto& bus = first->getBus();
    // The copy falls linearly from 1 to 0 over 256 samples: half of 0.5 is left at sample 128, and
    // 1/256 of it at sample 255.
    EXPECT_NEAR (bus.getSample (0, 0), 0.5f, 1.0e-6f);
    EXPECT_NEAR (bus.getSample (0, 128), 0.25f, 1.0e-6f);
    EXPECT_NEAR (bus.getSample (0, 255), 0.5f / 256.0f, 1.0e-6f);
    bus.clear();

    // Switched on again, the copy comes back from 0 within one block.
    send->setSoftBypass (false, false);
    // The ramp now runs upwards, from 0 at the first sample to half of 0.5 at sample 128.
    renderSend (0.5f, 0.5f);
    EXPECT_EQ (bus.getSample (0, 0), 0.0f);
    EXPECT_NEAR (bus.getSample (1, 128), 0.25f, 1.0e-6f);
}

TEST_F (Sends, ContainerMixesItsBusThroughItsRouting)
{
    connectAtFullLevel (1);
    renderSend (0.5f, 0.25f);

    auto& m = first->getMatrix();
    // Four destinations must exist before channels 2 and 3 can be connected. The two calls then
    // move the bus away from outputs 0 and 1.
    m.setNumDestinationChannels (4);
    ASSERT_TRUE (m.addConnection (0, 2));
    ASSERT_TRUE (m.addConnection (1, 3));

    auto output = renderContainer (*first, 4);

    EXPECT_EQ (output.getSample (0, 5), 0.0f);
    EXPECT_EQ (output.getSample (1, 5), 0.0f);
    EXPECT_EQ (output.getSample (2, 5), 0.5f);
    EXPECT_EQ (output.getSample (3, 5), 0.25f);
    // Rendering empties the bus, so the next block starts from silence.
    EXPECT_TRUE (first->getBus().hasBeenCleared());
}

TEST_F (Sends, EmptyContainerLeavesTheOutputAlone)
{
    auto output = renderContainer (*first);
    // Nothing was sent, so the container does not touch the output and its cleared flag survives.
    EXPECT_TRUE (output.hasBeenCleared());
}

TEST_F (Sends, CopyIsProcessedByTheContainersChain)
{
    auto* doubler = new TestMasterEffect (&mc, "Doubler");
    first->getEffectChain()->getHandler()->add (doubler, nullptr);
    doubler->factor = 2.0f;
    // The effect joined the chain after SetUp had prepared the container, so the container is
    // prepared again.
    first->prepareToPlay (44100.0, 256);

    connectAtFullLevel (1);
    renderSend (0.25f, 0.125f);

    auto output = renderContainer (*first);

    EXPECT_EQ (output.getSample (0, 200), 0.5f);
    EXPECT_EQ (output.getSample (1, 200), 0.25f);
    // An effect in the container's chain knows where it sits; the send itself lives in the
    // generator's chain and reports false.
    EXPECT_TRUE (doubler->isInSendContainer());
    EXPECT_FALSE (send->isInSendContainer());
}

TEST_F (Sends, PolyphonicEffectRunsOnceOverTheBus)
{
    auto* poly = new TestVoiceEffect (&mc, "Poly", 1, &log);
    first->getEffectChain()->getHandler()->add (poly, nullptr);
    poly->factor = 4.0f;
    first->prepareToPlay (44100.0, 256);

    // In a container's chain even a voice effect works on the mixed bus, so it reports monophonic
    // rendering.
    EXPECT_TRUE (poly->isRenderingAsMonophonic());
    EXPECT_FALSE (first->getEffectChain()->getFactoryType()->allowType ("StereoFX"));

    connectAtFullLevel (1);
    renderSend (0.125f, 0.125f);
    // Earlier entries are dropped, so the log below belongs to the container's render alone.
    log.clear();

    auto output = renderContainer (*first);

    EXPECT_EQ (output.getSample (1, 64), 0.5f);
    // One modulation entry and one span entry mean the effect ran once over the whole block: 0.125
    // * 4 = 0.5.
    EXPECT_EQ (log, (std::vector<std::string> { "Poly:modulation", "Poly:span" }));
}

TEST_F (Sends, BypassInAContainerFadesTheEffectAlone)
{
    auto* fx = new TestMasterEffect (&mc, "Fx");
    first->getEffectChain()->getHandler()->add (fx, nullptr);
    fx->factor = 2.0f;
    first->prepareToPlay (44100.0, 256);

    // The bypass is set after the preparation, so the rendered block is the first one of the fade.
    fx->setBypassed (true, dispatch::dontDispatch);
    connectAtFullLevel (1);
    renderSend (0.25f, 0.25f);

    // No dry signal is mixed in: the processed bus fades alone (over 17 blocks of 256 samples
    // at 44.1 kHz, linearly within each).
    auto output = renderContainer (*first);
    EXPECT_NEAR (output.getSample (0, 0), 0.5f, 1.0e-6f);
    // At sample 128 the fade has covered 128 of 4352 samples, which leaves about 0.485. With the
    // dry 0.25 mixed in it would be about 0.493, well outside the tolerance.
    EXPECT_NEAR (output.getSample (0, 128), 0.5f * (1.0f - 128.0f / (17.0f * 256.0f)), 1.0e-5f);
}

TEST_F (Sends, RenderingAllocatesNothing)
{
    connectAtFullLevel (1);
    // Smoothing is switched back on before the gain changes, so the counted blocks include a
    // glide.
    send->setAttribute (SendEffect::Smoothing, 1.0f, dispatch::dontDispatch);
    send->setAttribute (SendEffect::Gain, -6.0f, dispatch::dontDispatch);

    auto* fx = new TestMasterEffect (&mc, "Fx");
    first->getEffectChain()->getHandler()->add (fx, nullptr);
    first->prepareToPlay (44100.0, 256);

    juce::AudioBuffer<float> output (2, 256);
    KobuEventBuffer events;

    // One block runs before counting starts, which keeps anything set up by the first render out
    // of the count.
    renderSend (0.5f, 0.5f);
    ScopedAllocationCounter allocations;

    for (int i = 0; i < 40; ++i)
    {
        renderSend (0.5f, 0.5f);
        output.clear();
        first->renderWithModulators (output, events);

        // The bypass begins midway, so its fade is counted too.
        if (i == 20)
            send->setSoftBypass (true, true);
    }

    EXPECT_EQ (allocations.getCount(), 0);
}

//==============================================================================
/** A preparation that holds the audio lock while another thread holds the iterator lock and
    waits for the audio lock: walking the tree there would deadlock, so the send connects
    later on the message thread.
*/
TEST_F (Sends, ConnectionInsideTheAudioLockIsDeferred)
{
    auto& locks = mc.getEngineLocks();
    std::atomic<bool> iteratorTaken { false };
    std::thread walker;

    {
        // The audio lock is held until the end of this block, which keeps the walker waiting for
        // it.
        LockHelpers::ScopedLock audio (locks, LockHelpers::Type::AudioLock);

        walker = std::thread ([&]
        {
            LockHelpers::ScopedLock it (locks, LockHelpers::Type::IteratorLock);
            iteratorTaken = true;
            // The walker blocks here while it still holds the iterator lock.
            LockHelpers::ScopedLock au (locks, LockHelpers::Type::AudioLock);
        });

        // The send's request for the iterator lock is refused once the walker asks for the
        // audio lock, whether it does so before or after the request: no pause is needed.
        EXPECT_TRUE (waitUntil ("the walker to hold the iterator lock", [&] { return iteratorTaken.load(); }));

        EXPECT_NO_THROW (send->setAttribute (SendEffect::SendIndex, 2.0f, dispatch::dontDispatch));
        EXPECT_NO_THROW (send->prepareToPlay (44100.0, 256));
        // The index is stored at once, but the connection is still open: neither the setter nor
        // the preparation could walk the tree.
        EXPECT_EQ (send->getConnectedContainer(), nullptr);
        EXPECT_EQ (send->getAttribute (SendEffect::SendIndex), 2.0f);
    }

    // The join has to come after the block above, since the walker cannot finish before the audio
    // lock is released.
    walker.join();

    EXPECT_TRUE (runMessageLoopUntil ("the send to connect on the message thread", [&] { return send->getConnectedContainer() == second; }));
}

TEST_F (Sends, PreparationReconnectsAStoredIndex)
{
    send->setAttribute (SendEffect::SendIndex, 2.0f, dispatch::dontDispatch);
    ASSERT_EQ (send->getConnectedContainer(), second);

    // The container goes away: the send stops sending, and a later preparation finds the
    // container that now has that index.
    root.children.removeObject (second);
    // The removal deleted the container, so the fixture's pointer is reset as well.
    second = nullptr;
    EXPECT_EQ (send->getConnectedContainer(), nullptr);

    // The replacement is now the second container in the tree and takes over index 2, which the
    // send still stores.
    auto* replacement = root.add (new SendContainer (&mc, "Replacement"));
    send->prepareToPlay (44100.0, 256);

    // The connection may be made later on the message thread, so the loop runs until it appears.
    EXPECT_TRUE (runMessageLoopUntil ("the send to connect to the replacement", [&] { return send->getConnectedContainer() == replacement; }));
}

} // namespace kobu::test
