// The script master effect: the channels its "processBlock" receives in each routing, the
// network that replaces the callback, a failing callback that lets the audio pass until a good
// compile, and a bypass that passes the audio unchanged in every routing.

#include "ScriptAudioModuleTestHelpers.h"

#include "nodegraph/network/DynamicParameterModulationProperties.h"

namespace kobu::test
{

namespace
{
    const char* halvingInit = "var numChannels = -1;\nvar lengths = [];\nvar numRuns = 0;\nvar failing = false;";

    const char* halvingProcessBlock =
        "function processBlock(channels)\n{\n"
        "\tnumRuns++;\n"
        "\tif (failing) noSuchFunction();\n"
        "\tnumChannels = channels.length;\n"
        "\tlengths = [];\n"
        "\tfor (c in channels) { lengths.push(c.length); c *= 0.5; }\n"
        "}\n";

    /** A routing of the effect's matrix: the number of channels and the connected sources
        (each to the destination of its own number).
    */
    struct Routing
    {
        const char* name;
        int numChannels;
        std::vector<int> connected;
    };

    const Routing routings[] = {
        { "the default stereo pair", 2, { 0, 1 } },
        { "one channel",             2, { 0 } },
        { "four channels",           4, { 0, 1, 2, 3 } },
        { "channels 0 and 2 of 3",   3, { 0, 2 } },
    };

    void applyRouting (JavascriptMasterEffect& fx, const Routing& r)
    {
        auto& m = fx.getMatrix();
        m.setNumSourceChannels (r.numChannels);
        m.setNumDestinationChannels (r.numChannels);

        for (int c = 0; c < r.numChannels; ++c)
            m.removeConnection (c, c);

        for (auto c : r.connected)
            ASSERT_TRUE (m.addConnection (c, c));
    }

    bool isConnected (const Routing& r, int channel)
    {
        return std::find (r.connected.begin(), r.connected.end(), channel) != r.connected.end();
    }
} // namespace

class ScriptMasterEffect : public ScriptAudioModuleTest
{
protected:
    void SetUp() override
    {
        ScriptAudioModuleTest::SetUp();
        fx = addScriptFX();
        setCallback (*fx, JavascriptMasterEffect::onInit, halvingInit);
        setCallback (*fx, JavascriptMasterEffect::processBlockCallback, halvingProcessBlock);
        fx->prepareToPlay (48000.0, blockSize);
        ASSERT_TRUE (compile (*fx).r.wasOk());
    }

    /** Renders a buffer of the channels, every sample 0.25, through the effect. */
    juce::AudioBuffer<float> render (int numChannels)       { return renderThrough (*fx, numChannels, blockSize); }

    static constexpr int blockSize = 256;
    JavascriptMasterEffect* fx = nullptr;
};

TEST_F (ScriptMasterEffect, ProcessBlockGetsTheRoutedChannelsAsLongAsTheBlock)
{
    EXPECT_EQ (fx->getDescription(), "A scriptable audio effect.");

    for (const auto& r : routings)
    {
        SCOPED_TRACE (r.name);
        applyRouting (*fx, r);
        EXPECT_EQ ((int) fx->getChannelIndexes().size(), (int) r.connected.size());

        const auto b = render (r.numChannels);

        EXPECT_EQ ((int) get (*fx, "numChannels"), (int) r.connected.size());

        for (size_t i = 0; i < r.connected.size(); ++i)
            EXPECT_EQ ((int) get (*fx, "lengths[" + juce::String ((int) i) + "]"), blockSize);

        for (int c = 0; c < r.numChannels; ++c)
            EXPECT_TRUE (channelIs (b, c, isConnected (r, c) ? 0.125f : 0.25f)) << "channel " << c;
    }
}

// The stereo render runs "processBlock" over the buffer from a start sample; one that starts
// inside the buffer is noted in the debug log (the base renders from the first sample).
TEST_F (ScriptMasterEffect, AStereoRenderFromInsideTheBufferIsNotedInTheDebugLog)
{
    auto& logger = fx->getMainController()->getDebugLogger();
    logger.startLogging();

    juce::AudioBuffer<float> b (2, blockSize);
    b.clear();

    struct Case { int startSample; bool noted; };

    for (const auto& c : { Case { 0, false }, Case { 16, true } })
    {
        SCOPED_TRACE (c.startSample);
        const auto runsBefore = (int) get (*fx, "numRuns");
        const auto failuresBefore = logger.getPendingFailures().size();

        fx->applyEffect (b, c.startSample, blockSize - c.startSample);

        EXPECT_EQ ((int) get (*fx, "numRuns"), runsBefore + 1);
        const auto failures = logger.getPendingFailures();
        ASSERT_EQ (failures.size(), failuresBefore + (c.noted ? 1 : 0));

        if (c.noted)
        {
            const auto& f = failures.getReference (failures.size() - 1);
            EXPECT_EQ (f.location, (int) DebugLogger::Location::ScriptFXRendering);
            EXPECT_EQ (f.failureType, (int) DebugLogger::FailureType::Assertion);
            EXPECT_EQ (f.additionalInfo, (double) c.startSample);
        }
    }

    logger.stopLogging();
}

TEST_F (ScriptMasterEffect, AnActiveNetworkReplacesProcessBlock)
{
    for (const auto& r : { routings[0], routings[2] })
    {
        SCOPED_TRACE (r.name);
        applyRouting (*fx, r);

        // An empty network passes the audio as it is.
        ASSERT_NE (fx->getOrCreate ("empty"), nullptr);
        fx->prepareToPlay (48000.0, blockSize);
        ASSERT_TRUE (fx->getActiveNetwork()->isPrepared());

        const int runsBefore = (int) get (*fx, "numRuns");
        const auto b = render (r.numChannels);

        EXPECT_EQ ((int) get (*fx, "numRuns"), runsBefore) << "processBlock ran beside the network";

        for (int c = 0; c < r.numChannels; ++c)
            EXPECT_TRUE (channelIs (b, c, 0.25f)) << "channel " << c;

        fx->setActiveNetwork (nullptr);
        render (r.numChannels);
        EXPECT_EQ ((int) get (*fx, "numRuns"), runsBefore + 1) << "without the network processBlock runs again";
    }
}

TEST_F (ScriptMasterEffect, ANetworkWithErrorsLetsTheAudioPassAndReportsThem)
{
    const char* halvingNetwork = R"(
<Network ID="half">
  <Node ID="half" FactoryPath="container.chain">
    <Nodes>
      <Node ID="m" FactoryPath="math.mul"><Parameters><Parameter ID="Value" Value="0.5"/></Parameters></Node>
    </Nodes>
  </Node>
</Network>)";

    for (const auto& r : { routings[0], routings[2] })
    {
        SCOPED_TRACE (r.name);
        applyRouting (*fx, r);
        ASSERT_TRUE (compile (*fx).r.wasOk());

        auto* n = fx->addNetwork (juce::ValueTree::fromXml (halvingNetwork));
        ASSERT_NE (n, nullptr);
        fx->prepareToPlay (48000.0, blockSize);

        const int runs = (int) get (*fx, "numRuns");
        EXPECT_TRUE (channelIs (render (r.numChannels), 0, 0.125f)) << "the network halves";

        vantra::Error e;
        e.code = vantra::Error::ChannelCountDiffers;
        n->addError (n->getRootNode(), e);

        for (int block = 0; block < 2; ++block)
        {
            const auto b = render (r.numChannels);

            for (int c = 0; c < r.numChannels; ++c)
                EXPECT_TRUE (channelIs (b, c, 0.25f)) << "block " << block << ", channel " << c;
        }

        // The next preparation reports the errors in the module's result.
        fx->prepareToPlay (48000.0, blockSize);
        EXPECT_TRUE (fx->getLastResult().failed());
        EXPECT_TRUE (fx->getLastResult().getErrorMessage().startsWith ("Network half")) << fx->getLastResult().getErrorMessage();
        EXPECT_EQ ((int) get (*fx, "numRuns"), runs) << "processBlock ran beside the network";

        // Once the errors are gone the network processes again.
        n->clearErrors (n->getRootNode(), vantra::Error::numErrorCodes);
        EXPECT_TRUE (channelIs (render (r.numChannels), 0, 0.125f));

        fx->clearAllNetworks();
    }
}

// An extra modulation node on a slot that no root parameter holds shows its report on the node,
// through every preparation, and the network plays on (the node delivers 0 for the slot); a
// real error beside it still stops the network.
TEST_F (ScriptMasterEffect, AnUnassignedModulationSlotIsReportedWhileTheNetworkPlays)
{
    const char* network = R"(
<Network ID="slot">
  <Node ID="slot" FactoryPath="container.chain">
    <Nodes>
      <Node ID="m" FactoryPath="math.mul"><Parameters><Parameter ID="Value" Value="0.5"/></Parameters></Node>
      <Node ID="midi" FactoryPath="container.midichain">
        <Nodes>
          <Node ID="extra" FactoryPath="core.extra_mod">
            <Parameters><Parameter ID="Index" Value="2"/><Parameter ID="ProcessSignal" Value="0"/></Parameters>
          </Node>
        </Nodes>
      </Node>
    </Nodes>
  </Node>
</Network>)";

    auto* n = fx->addNetwork (juce::ValueTree::fromXml (network));
    ASSERT_NE (n, nullptr);
    auto* extra = n->getNodeWithId ("extra");
    ASSERT_NE (extra, nullptr);

    const auto reported = [n, extra] { return n->getErrorHandler().getErrorText (extra).contains ("No parameter assigned to modulation slot #3"); };

    for (int preparation = 0; preparation < 2; ++preparation)
    {
        SCOPED_TRACE (preparation);
        fx->prepareToPlay (48000.0, blockSize);
        ASSERT_TRUE (runMessageLoopUntil ("the slot report", reported)) << n->getErrorHandler().getAllErrorTexts().joinIntoString ("; ");

        EXPECT_TRUE (fx->getLastResult().wasOk()) << fx->getLastResult().getErrorMessage();

        const auto b = render (2);
        EXPECT_TRUE (channelIs (b, 0, 0.125f)) << b.getSample (0, 0);
        EXPECT_TRUE (channelIs (b, 1, 0.125f)) << b.getSample (1, 0);
    }

    vantra::Error e;
    e.code = vantra::Error::ChannelCountDiffers;
    n->addError (n->getNodeWithId ("m"), e);
    EXPECT_TRUE (channelIs (render (2), 0, 0.25f)) << "an error stops the network";
}

TEST_F (ScriptMasterEffect, AFailingProcessBlockLetsTheAudioPassUntilAGoodCompile)
{
    for (const auto& r : { routings[0], routings[2] })
    {
        SCOPED_TRACE (r.name);
        applyRouting (*fx, r);
        ASSERT_TRUE (compile (*fx).r.wasOk());

        EXPECT_TRUE (channelIs (render (r.numChannels), 0, 0.125f));

        {
            const ScriptEngineGuard::ScopedScriptRun running (fx->getEngineGuard());
            fx->getScriptEngine()->evaluate ("failing = true");
        }

        // The failing block stops before it halves; its error reaches the last result.
        EXPECT_TRUE (channelIs (render (r.numChannels), 0, 0.25f));
        EXPECT_TRUE (fx->getLastResult().failed());
        EXPECT_TRUE (fx->getLastResult().getErrorMessage().contains ("processBlock")) << fx->getLastResult().getErrorMessage();

        // From then on the callback does not run and the audio passes unchanged.
        const int runs = (int) get (*fx, "numRuns");

        for (int block = 0; block < 3; ++block)
        {
            const auto b = render (r.numChannels);

            for (int c = 0; c < r.numChannels; ++c)
                EXPECT_TRUE (channelIs (b, c, 0.25f)) << "block " << block << ", channel " << c;
        }

        EXPECT_EQ ((int) get (*fx, "numRuns"), runs);

        // A good compile clears the error: the effect halves again.
        ASSERT_TRUE (compile (*fx).r.wasOk());
        EXPECT_TRUE (fx->getLastResult().wasOk());
        EXPECT_TRUE (channelIs (render (r.numChannels), 0, 0.125f));
    }
}

TEST_F (ScriptMasterEffect, AFailedCompileLetsTheAudioPass)
{
    setCallback (*fx, JavascriptMasterEffect::processBlockCallback, "function processBlock(channels)\n{\n\tfor (c in channels { c *= 0.5; }\n}\n");
    EXPECT_FALSE (compile (*fx).r.wasOk());
    EXPECT_TRUE (channelIs (render (2), 0, 0.25f));
    EXPECT_TRUE (channelIs (render (2), 1, 0.25f));
}

TEST_F (ScriptMasterEffect, ABypassedEffectPassesTheAudioUnchangedInEveryRouting)
{
    for (const auto& r : routings)
    {
        SCOPED_TRACE (r.name);
        applyRouting (*fx, r);
        fx->setBypassed (false, dispatch::dontDispatch);
        fx->prepareToPlay (48000.0, blockSize);

        fx->setBypassed (true, dispatch::dontDispatch);

        // The stereo render fades out over its ramp; the others stop at once.
        const int rampBlocks = fx->getNumRampSteps();

        for (int block = 0; block <= rampBlocks; ++block)
            if (fx->getSoftBypassState() != MasterEffectProcessor::Bypassed)
                render (r.numChannels);

        const int runs = (int) get (*fx, "numRuns");

        for (int block = 0; block < 3; ++block)
        {
            juce::AudioBuffer<float> b (r.numChannels, blockSize);
            juce::Random random (block + 1);

            for (int c = 0; c < r.numChannels; ++c)
                for (int i = 0; i < blockSize; ++i)
                    b.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);

            juce::AudioBuffer<float> original (b);

            // As the effect chain renders it: a fully bypassed effect is not called at all.
            if (fx->getSoftBypassState() != MasterEffectProcessor::Bypassed)
                fx->renderWholeBuffer (b);

            for (int c = 0; c < r.numChannels; ++c)
                EXPECT_EQ (std::memcmp (b.getReadPointer (c), original.getReadPointer (c), sizeof (float) * blockSize), 0)
                    << "block " << block << ", channel " << c;
        }

        EXPECT_EQ ((int) get (*fx, "numRuns"), runs) << "processBlock ran while bypassed";
    }
}

TEST_F (ScriptMasterEffect, AModulationBlockSizeIsTheBlockSizeTheNetworkIsPreparedForAndRunsIn)
{
    // A root parameter that takes external modulation and drives the gain of "m", with a
    // modulation block size of 128 stored with the network.
    const char* modulatedNetwork = R"(
<Network ID="mod" ModulationBlockSize="128">
  <Node ID="mod" FactoryPath="container.chain">
    <Nodes>
      <Node ID="m" FactoryPath="math.mul"><Parameters><Parameter ID="Value" MinValue="0.0" MaxValue="1.0" Value="0.5"/></Parameters></Node>
    </Nodes>
    <Parameters>
      <Parameter ID="P" MinValue="0.0" MaxValue="1.0" Value="0.5" ExternalModulation="Gain">
        <Connections><Connection NodeId="m" ParameterId="Value"/></Connections>
      </Parameter>
    </Parameters>
  </Node>
</Network>)";

    auto* n = fx->addNetwork (juce::ValueTree::fromXml (modulatedNetwork));
    ASSERT_NE (n, nullptr);
    ASSERT_TRUE (n->getModulationProperties().getProperties().anyConnected);

    // The host's preparation lowers the network's block size to the modulation block size:
    // the network and its nodes are prepared for the slices they run in.
    constexpr int hostBlock = 512;
    fx->prepareToPlay (44100.0, hostBlock);
    EXPECT_EQ (n->getCurrentSpecs().blockSize, 128);
    EXPECT_EQ (n->getNodeWithId ("m")->getCurrentSpecs().blockSize, 128) << "a node's CPU share is measured against its slice";

    // The network's own "processBlock" takes a host block in such slices too.
    {
        std::vector<float> left ((size_t) hostBlock, 0.25f), right ((size_t) hostBlock, 0.25f);
        float* buffers[] = { left.data(), right.data() };
        const int sizes[] = { hostBlock, hostBlock };
        EXPECT_TRUE (n->processBlock (buffers, sizes, 2).wasOk());
        EXPECT_FLOAT_EQ (left.back(), 0.125f);
        EXPECT_FLOAT_EQ (right.front(), 0.125f);
    }

    // The host's blocks run in slices, in the stereo routing and in any other.
    for (const auto& r : { routings[0], routings[2] })
    {
        SCOPED_TRACE (r.name);
        applyRouting (*fx, r);

        for (const int numSamples : { hostBlock, 128, 100 })
        {
            const auto b = renderThrough (*fx, r.numChannels, numSamples);

            for (int c = 0; c < r.numChannels; ++c)
                EXPECT_TRUE (channelIs (b, c, 0.125f)) << numSamples << " samples, channel " << c << ": " << b.getSample (c, 0);
        }
    }

    applyRouting (*fx, routings[0]);

    // A change of the stored size prepares again: smaller, and back to the host's block size.
    n->getValueTree().setProperty ("ModulationBlockSize", 64, nullptr);
    EXPECT_EQ (n->getCurrentSpecs().blockSize, 64);
    n->getValueTree().setProperty ("ModulationBlockSize", 0, nullptr);
    EXPECT_EQ (n->getCurrentSpecs().blockSize, hostBlock);

    // Without modulation slices, a block longer than prepared passes unchanged.
    n->prepareToPlay (44100.0, 64);
    EXPECT_TRUE (channelIs (renderThrough (*fx, 2, hostBlock), 0, 0.25f));

    // Without a connected modulation slot the size does not count.
    n->getValueTree().setProperty ("ModulationBlockSize", 128, nullptr);
    n->getRootTree().getChildWithName ("Parameters").getChild (0).getChildWithName ("Connections").removeAllChildren (nullptr);
    fx->prepareToPlay (44100.0, hostBlock);
    EXPECT_EQ (n->getCurrentSpecs().blockSize, hostBlock);
}

TEST_F (ScriptMasterEffect, PrepareToPlayRunsWithTheAudioValues)
{
    setCallback (*fx, JavascriptMasterEffect::prepareToPlayCallback,
                 "function prepareToPlay(sampleRate, blockSize)\n{\n\tpreparedRate = sampleRate;\n\tpreparedBlock = blockSize;\n}\n");
    setCallback (*fx, JavascriptMasterEffect::onInit, juce::String (halvingInit) + "\nvar preparedRate = 0;\nvar preparedBlock = 0;");
    ASSERT_TRUE (compile (*fx).r.wasOk());

    // The compile prepares again with the stored values.
    EXPECT_EQ ((double) get (*fx, "preparedRate"), 48000.0);
    EXPECT_EQ ((int) get (*fx, "preparedBlock"), blockSize);

    fx->prepareToPlay (96000.0, 64);
    EXPECT_EQ ((double) get (*fx, "preparedRate"), 96000.0);
    EXPECT_EQ ((int) get (*fx, "preparedBlock"), 64);
}

TEST_F (ScriptMasterEffect, AnAttributeChangeTellsTheFilterDisplayThatFollowsTheEffect)
{
    auto& other = fx->getDispatcher().getOtherSender();
    const auto pending = [&other]
    {
        return other.getPendingSlots (dispatch::QueueIndex::asynchronous).isBitSet ((int) Processor::CustomContentChanged);
    };

    // Without a filter display nobody is told.
    other.flush (dispatch::dispatchAsync);
    fx->setAttribute (0, 0.5f, dispatch::dontDispatch);
    EXPECT_FALSE (pending());

    // Once a display follows the statistics, every change of an attribute tells it.
    ASSERT_NE (fx->getFilterStatistics(), nullptr);
    other.flush (dispatch::dispatchAsync);
    fx->setAttribute (0, 0.25f, dispatch::dontDispatch);
    EXPECT_TRUE (pending());
}

} // namespace kobu::test
