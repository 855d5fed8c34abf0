// A master effect slot whose network has other than two channels runs on the routed channels
// of the whole buffer, outside the base's pair selection and soft bypass: it still rests on
// silence when its network says it may, and it never reports a fade-out that it does not make.

#include "../../core/effects/EffectTestHelpers.h"

#include "networks/hosts/HardcodedNetworkEffects.h"
#include "nodegraph/dll/StaticLibraryHostFactory.h"
#include "support/RunningAudio.h"

#include <gtest/gtest.h>

namespace kobu::test
{

namespace master_fx_channels
{
    /** The blocks that the networks below processed, all instances together. */
    int numNetworkBlocks = 0;

    /** A network that passes its channels on and counts its blocks. */
    template <int Channels, bool RestsOnSilence>
    struct CountingNetwork
    {
        static constexpr int NumChannels = Channels;

        static constexpr bool isSuspendedOnSilence()    { return RestsOnSilence; }

        void prepare (vantra::PrepareSpecs) {}
        void reset() noexcept {}

        template <typename PD>
        void process (PD&) noexcept                     { ++numNetworkBlocks; }

        template <typename FD>
        void processFrame (FD&) noexcept {}

        void setExternalData (const brel::ExternalData&, int) {}
        void createParameters (juce::Array<vantra::parameter::Definition>&) {}
    };

    class ChannelFactory : public vantra::dll::StaticLibraryHostFactory
    {
    public:
        ChannelFactory()
        {
            registerNode<CountingNetwork<4, true>> ("QuadRestsOnSilence");
            registerNode<CountingNetwork<4, false>> ("Quad");
            registerNode<CountingNetwork<2, false>> ("Stereo");
        }
    };

    juce::AudioBuffer<float> makeSilence (int numChannels, int numSamples)
    {
        juce::AudioBuffer<float> b (numChannels, numSamples);
        b.clear();
        return b;
    }

    juce::AudioBuffer<float> makeNoise (int numChannels, int numSamples)
    {
        juce::Random r (7);
        juce::AudioBuffer<float> b (numChannels, numSamples);

        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < numSamples; ++i)
                b.setSample (c, i, r.nextFloat() - 0.5f);

        return b;
    }
} // namespace master_fx_channels

/** Slots in the chain of a stand-in generator of four channels, prepared at 44100 Hz with
    256-sample blocks.
*/
class HardcodedMasterFXChannels : public EffectTest
{
protected:
    void SetUp() override
    {
        master_fx_channels::numNetworkBlocks = 0;
        owner->getMatrix().setNumSourceChannels (4);
    }

    /** A slot routed to the first numChannels channels, playing the network. */
    HardcodedMasterFX* addSlot (const juce::String& networkId, int numChannels)
    {
        // A host that rendered a moment ago (the case before) still counts as playing, and a
        // network chosen while it plays waits for its next block: the slots are set up once
        // the audio has stopped.
        EXPECT_TRUE (waitUntil ("the audio of the case before to stop", [this] { return ! mc.getKillStateHandler().isAudioRunning(); }));

        auto* slot = owner->add (new HardcodedMasterFX (&mc, networkId));
        slot->setNetworkFactory (std::make_unique<master_fx_channels::ChannelFactory>());
        slot->getMatrix().setNumSourceChannels (numChannels);

        for (int c = 0; c < numChannels; ++c)
            slot->getMatrix().addConnection (c, c);

        owner->prepareToPlay (44100.0, 256);
        EXPECT_TRUE (slot->setEffect (networkId, false));
        EXPECT_TRUE (slot->isNetworkRunnable());
        return slot;
    }
};

TEST_F (HardcodedMasterFXChannels, AFourChannelNetworkThatMayRestStopsAfterTheSilenceThresholdAndWakesOnSound)
{
    const struct { const char* id; bool rests; } cases[] = {
        { "QuadRestsOnSilence", true },
        { "Quad", false },              // without the flag it runs every block
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto* slot = addSlot (c.id, 4);
        ASSERT_EQ (slot->getRenderedChannels().size(), 4);
        master_fx_channels::numNetworkBlocks = 0;

        // 500 ms of 256-sample blocks at 44.1 kHz; a few blocks past it.
        const int threshold = slot->getNumSilentBlocksToWait();
        ASSERT_GT (threshold, 0);

        for (int i = 0; i < threshold + 5; ++i)
        {
            auto silence = master_fx_channels::makeSilence (4, 256);
            slot->renderWholeBuffer (silence);
        }

        if (c.rests)
        {
            EXPECT_LE (master_fx_channels::numNetworkBlocks, threshold + 1) << "the network rests once the threshold is passed";
            EXPECT_TRUE (slot->isCurrentlySuspended());
        }
        else
        {
            EXPECT_EQ (master_fx_channels::numNetworkBlocks, threshold + 5);
            EXPECT_FALSE (slot->isCurrentlySuspended());
        }

        // The first block with sound runs the network again.
        const int before = master_fx_channels::numNetworkBlocks;
        auto noise = master_fx_channels::makeNoise (4, 256);
        slot->renderWholeBuffer (noise);
        EXPECT_EQ (master_fx_channels::numNetworkBlocks, before + 1);
        EXPECT_FALSE (slot->isCurrentlySuspended());
    }
}

TEST_F (HardcodedMasterFXChannels, OnlyATwoChannelNetworkFadesOutThroughTheSoftBypass)
{
    const struct { const char* id; int numChannels; bool fades; } cases[] = {
        { "Stereo", 2, true },          // the base's pair selection and ramp
        { "Quad", 4, false },           // the whole buffer, without the ramp
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto* slot = addSlot (c.id, c.numChannels);

        // Bypassed while the host plays: the base starts its ramp towards silence.
        {
            RunningAudio audio (mc);
            slot->setBypassed (true, dispatch::dontDispatch);
        }

        ASSERT_EQ (slot->getSoftBypassState(), MasterEffectProcessor::Ramping);
        EXPECT_EQ (slot->isFadingOut(), c.fades);
    }
}

} // namespace kobu::test
