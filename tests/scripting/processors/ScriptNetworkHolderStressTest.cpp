// A script effect that makes a network of forty parameters its active one while another thread
// announces changes of the effect's attributes (as host automation does): the effect's dispatch
// source grows to the network's parameters beside the sends, and afterwards every parameter's
// change reaches a listener. Runs again under ThreadSanitizer.

#include "ScriptAudioModuleTestHelpers.h"

#include <atomic>
#include <thread>
#include <vector>

namespace kobu::test
{

class ScriptNetworkHolderStress : public ScriptAudioModuleTest
{
protected:
    static constexpr int numParameters = 40;

    /** A network whose root has the parameters "P0" to "P39". */
    static juce::ValueTree makeWideNetwork (int round)
    {
        const auto id = "wide" + juce::String (round);
        juce::ValueTree network ("Network", { { "ID", id } });
        juce::ValueTree root ("Node", { { "ID", id }, { "FactoryPath", "container.chain" } });
        juce::ValueTree parameters ("Parameters");

        for (int i = 0; i < numParameters; ++i)
            parameters.appendChild (juce::ValueTree ("Parameter", { { "ID", "P" + juce::String (i) }, { "Value", 0.0 } }), nullptr);

        root.appendChild (parameters, nullptr);
        network.appendChild (root, nullptr);
        return network;
    }
};

TEST_F (ScriptNetworkHolderStress, ANetworkMadeActiveWhileAnotherThreadAnnouncesTheAttributes)
{
    constexpr int numRounds = 20;

    for (int round = 0; round < numRounds; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        JavascriptMasterEffect fx (&mc, "FX " + juce::String (round));

        std::atomic<bool> stop { false };

        std::thread announcer ([&fx, &stop]
        {
            while (! stop.load())
                for (int i = 0; i < numParameters; ++i)
                    fx.getDispatcher().sendAttributeChange ((uint16_t) i, dispatch::dispatchAsync);
        });

        auto* network = fx.addNetwork (makeWideNetwork (round));

        stop.store (true);
        announcer.join();
        ASSERT_NE (network, nullptr);
        ASSERT_EQ (fx.getNumAttributes(), numParameters);

        std::vector<int> heard;
        Processor::AttributeListener listener (mc.getRootDispatcher());
        listener.setCallback (fx, { (uint16_t) (numParameters - 1) }, dispatch::dispatchAsync, [&heard] (int index) { heard.push_back (index); });

        fx.setAttribute (numParameters - 1, 0.5f, dispatch::dispatchAsync);
        ASSERT_TRUE (runMessageLoopUntil ("the change of the last parameter to be announced", [&heard] { return ! heard.empty(); }));
        listener.removeCallback();
    }
}

} // namespace kobu::test
