// The signal display beyond chains and splits: the network toolbar's button that switches it,
// and the levels that branches, multi-channel containers, clone containers and modulation
// chains measure while it is on (and only then, without changing what they put out).

#include "../network/NetworkModelHelpers.h"

#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/ui/DspNetworkToolbar.h"
#include "support/MessageLoop.h"
#include "support/ReferenceImage.h"

#include <gtest/gtest.h>

#include <vector>

namespace vantra
{

using namespace modeltest;

// Named, so that the helpers meet no others of the same unity batch.
namespace containerlevels
{
    // The string is put inside the root chain unescaped, so it must be well-formed node XML.
    // Network and root chain share the id "levels", so inner nodes need other ids.
    juce::String wrapInChain (const juce::String& inner)
    {
        return "<Network ID=\"levels\"><Node ID=\"levels\" FactoryPath=\"container.chain\"><Nodes>"
               + inner + "</Nodes></Node></Network>";
    }

    // The parameter's range ends at 1, so such a node can keep or lower a peak but not raise it:
    // with 0.5, a peak of 0.8 becomes 0.4.
    juce::String mul (const juce::String& id, double value)
    {
        return "<Node ID=\"" + id + "\" FactoryPath=\"math.mul\"><Parameters><Parameter ID=\"Value\" MinValue=\"0.0\" "
               "MaxValue=\"1.0\" Value=\"" + juce::String (value) + "\"/></Parameters></Node>";
    }

    /** Two channels, peaks 0.8 and 0.6, through a network; keeps what came out. */
    struct LevelRun
    {
        explicit LevelRun (const juce::String& xml)
            : network (parseNetwork (xml.toRawUTF8()), nullptr)
        {
            network.setNumChannels (2);
            network.prepareToPlay (44100.0, 8);
        }

        // Processes in place on arrays filled anew on each call, so two calls feed the network
        // identical input and their results can be compared. The result holds 16 values, the left
        // channel's eight first.
        std::vector<float> processOnce()
        {
            // The left peak is the negative sample -0.8, so a measurement that ignored the sign
            // would give 0.6 and fail the left channel's input checks.
            float left[8]  = { 0.2f, -0.8f, 0.4f, 0.0f, 0.1f, 0.3f, -0.5f, 0.6f };
            float right[8] = { 0.6f, 0.1f, -0.3f, 0.2f, 0.0f, -0.4f, 0.5f, 0.1f };
            float* channels[] = { left, right };

            ProcessData d;
            d.channels = channels;
            d.numChannels = 2;
            d.numSamples = 8;
            // The root is used without a null check; a test with XML that might not parse has to
            // check the root first.
            network.getRootNode()->process (d);

            std::vector<float> out (left, left + 8);
            out.insert (out.end(), right, right + 8);
            return out;
        }

        // A missing node gives -1, which matches neither the 0 expected while the display is off
        // nor an expected peak, so a mistyped id fails instead of passing as silence.
        float level (const char* id, bool output, int channel)
        {
            auto* n = network.getNodeWithId (id);
            return n != nullptr ? n->getSignalLevel (output, channel) : -1.0f;
        }

        // Declared before the network so that it is constructed first and destroyed last; the
        // network's nodes exist only while this reference is held.
        NodePropertyRegistry::ScopedReference registry;
        DspNetwork network;
    };

    // One expected peak: output false asks for the level going into the node, true for the one
    // coming out. The id is a bare pointer, so it must point to a literal or other text that
    // outlives the case.
    struct Level { const char* id; bool output; int channel; float expected; };

    struct ContainerCase
    {
        const char* name;
        juce::String xml;
        std::vector<Level> levels;
    };

    // The expected numbers follow from the input peaks 0.8 (channel 0) and 0.6 (channel 1) and the
    // factors in each network. Changing the samples in processOnce or a factor means working them
    // out again.
    std::vector<ContainerCase> containerCases()
    {
        // Makes n chains c0, c1 and so on, each with one halving node m0, m1. Two in series scale
        // by 0.5 * 0.5 = 0.25, which gives 0.2 and 0.15 at the clone container's output.
        const auto clones = [] (int n)
        {
            juce::String s;

            for (int i = 0; i < n; ++i)
                s << "<Node ID=\"c" << i << "\" FactoryPath=\"container.chain\"><Nodes>" << mul ("m" + juce::String (i), 0.5) << "</Nodes></Node>";

            return s;
        };

        // Branch: index 1 selects "b", so 0.8 * 0.25 = 0.2 and 0.6 * 0.25 = 0.15, while "a" is not
        // run and stays at 0. Multi: "a" gets only the left channel, 0.8 * 0.5 = 0.4, and "b"
        // multiplies the right one by 0. Modulation chain: it starts from silence, so 0 + 0.3 =
        // 0.3, then 0.3 * 0.5 = 0.15.
        return {
            { "branch (the second child selected)",
              wrapInChain ("<Node ID=\"branch\" FactoryPath=\"container.branch\"><Parameters><Parameter ID=\"Index\" MinValue=\"0.0\" "
                           "MaxValue=\"10.0\" StepSize=\"1.0\" Value=\"1.0\"/></Parameters><Nodes>"
                           + mul ("a", 0.5) + mul ("b", 0.25) + "</Nodes></Node>"),
              { { "branch", false, 0, 0.8f }, { "branch", false, 1, 0.6f },
                { "b", true, 0, 0.2f }, { "b", true, 1, 0.15f },
                { "a", true, 0, 0.0f },
                { "branch", true, 0, 0.2f }, { "branch", true, 1, 0.15f } } },

            { "multi-channel (one channel each)",
              wrapInChain ("<Node ID=\"multi\" FactoryPath=\"container.multi\"><Nodes>" + mul ("a", 0.5) + mul ("b", 0.0) + "</Nodes></Node>"),
              { { "multi", false, 0, 0.8f }, { "multi", false, 1, 0.6f },
                { "a", true, 0, 0.4f }, { "b", true, 0, 0.0f },
                { "multi", true, 0, 0.4f }, { "multi", true, 1, 0.0f } } },

            { "clone (two serial clones)",
              wrapInChain ("<Node ID=\"clone\" FactoryPath=\"container.clone\"><Parameters>"
                           "<Parameter ID=\"NumClones\" MinValue=\"1.0\" MaxValue=\"2.0\" StepSize=\"1.0\" Value=\"2.0\"/>"
                           "<Parameter ID=\"SplitSignal\" MinValue=\"0.0\" MaxValue=\"2.0\" StepSize=\"1.0\" Value=\"0.0\"/>"
                           "</Parameters><Nodes>" + clones (2) + "</Nodes></Node>"),
              { { "clone", false, 0, 0.8f }, { "clone", false, 1, 0.6f },
                { "clone", true, 0, 0.2f }, { "clone", true, 1, 0.15f } } },

            { "modulation chain (its own signal)",
              wrapInChain ("<Node ID=\"mods\" FactoryPath=\"container.modchain\"><Nodes>"
                           "<Node ID=\"offset\" FactoryPath=\"math.add\"><Parameters><Parameter ID=\"Value\" MinValue=\"0.0\" "
                           "MaxValue=\"1.0\" Value=\"0.3\"/></Parameters></Node>"
                           + mul ("scale", 0.5) + "</Nodes></Node>"),
              // Its own output level is the audio's, which passes it unchanged.
              { { "offset", true, 0, 0.3f }, { "scale", true, 0, 0.15f }, { "mods", true, 0, 0.8f } } },
        };
    }
} // namespace containerlevels

using namespace containerlevels;

//==============================================================================
TEST (ContainerSignalLevels, TheToolbarsSignalButtonSwitchesTheNetworksDisplay)
{
    NodePropertyRegistry::ScopedReference registry;
    DspNetwork network (parseNetwork (wrapInChain (mul ("a", 0.5)).toRawUTF8()), nullptr);

    DspNetworkToolbar bar (network);
    auto& button = bar.getSignalButton();
    EXPECT_EQ (button.getComponentID(), "signal");
    EXPECT_FALSE (button.getToggleState());

    // triggerClick only posts the click; the flag and the toggle state change when the messages
    // are dispatched, so the checks have to come after that.
    button.triggerClick();
    kobu::test::dispatchPendingMessages();
    EXPECT_TRUE (network.isSignalDisplayEnabled());
    EXPECT_TRUE (button.getToggleState());

    button.triggerClick();
    kobu::test::dispatchPendingMessages();
    EXPECT_FALSE (network.isSignalDisplayEnabled());

    // Switched elsewhere, a bar made or shown again shows the flag as it is.
    network.setSignalDisplayEnabled (true);
    // The temporary bar lives until the end of the statement and has to read the flag while it is
    // being constructed, as no message is dispatched in between.
    EXPECT_TRUE (DspNetworkToolbar (network).getSignalButton().getToggleState());

    // This bar existed before the flag was set from outside, so hiding and showing it is what
    // makes it read the flag again.
    bar.setVisible (false);
    bar.setVisible (true);
    EXPECT_TRUE (button.getToggleState());

    // Down while the display is on.
    bar.setSize (120, DspNetworkToolbar::barHeight);
    EXPECT_MATCHES_REFERENCE_IMAGES (bar, "network-toolbar-signal-on");
}

TEST (ContainerSignalLevels, ContainersMeasureOnlyWhileTheDisplayIsOnAndPutOutTheSame)
{
    for (const auto& c : containerCases())
    {
        SCOPED_TRACE (c.name);
        LevelRun run (c.xml);
        // Stops here on a network that did not load, because processOnce dereferences the root.
        ASSERT_NE (run.network.getRootNode(), nullptr);

        // The first pass runs with the display off and serves both as the reference output and as
        // proof that no level is recorded.
        const auto unmeasured = run.processOnce();

        for (const auto& l : c.levels)
            EXPECT_EQ (run.level (l.id, l.output, l.channel), 0.0f) << l.id << " while the display is off";

        run.network.setSignalDisplayEnabled (true);
        const auto measured = run.processOnce();

        // A small tolerance, since products such as 0.8f * 0.25f are rounded and need not equal
        // the literal 0.2f.
        for (const auto& l : c.levels)
            EXPECT_NEAR (run.level (l.id, l.output, l.channel), l.expected, 1.0e-6f)
                << l.id << (l.output ? " out " : " in ") << l.channel;

        // Compared exactly, all 16 samples: measuring may read the signal but not alter a single
        // bit of its value.
        EXPECT_EQ (measured, unmeasured) << "measuring changed the output";
    }
}

} // namespace vantra
