// A cable node of a compiled network that joins its global cable while another thread sends
// into the cable (the audio thread, while a script thread connects the network): once both
// are done the node holds the value that the cable holds, whichever thread came first. Runs
// again under ThreadSanitizer.

#include "nodegraph/parameter/empty.h"
#include "nodegraph/routing/CableRuntimeTarget.h"
#include "nodegraph/routing/global_cable.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace vantra::routing
{

TEST (CableRuntimeTargetStress, ANodeThatJoinsWhileValuesArriveEndsOnTheCablesValue)
{
    using Node = global_cable<hashCableId ("Depth"), parameter::empty>;
    GlobalRoutingManager::Cable cable ("Depth");

    constexpr int numRounds = 200;
    constexpr int numSends = 64;

    for (int round = 0; round < numRounds; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));

        auto node = std::make_unique<Node>();

        // Every round sends values that the cable did not hold before.
        std::thread sender ([&cable, round]
        {
            for (int i = 1; i <= numSends; ++i)
                cable.sendValue (nullptr, (double) (round * numSends + i) / (double) (numRounds * numSends));
        });

        node->handleConnectionMessage (true, cable.createConnection());
        sender.join();

        ASSERT_EQ (node->getLastValue(), cable.getValue());
        node->handleConnectionMessage (false, cable.createConnection());
    }
}

} // namespace vantra::routing
