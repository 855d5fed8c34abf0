// The up/down compressor's meter measures the node's ring at each tick while another thread
// resizes the ring, as a network change does while the editor shows: the resize swaps the
// ring's samples for new ones, which the meter must not be reading then. Run under
// ThreadSanitizer in the stress leg.

#include "nodegraph/data/DynamicDisplayBuffer.h"
#include "nodegraph/data/SlotTestNode.h"
#include "nodegraph/dynamics/ui/updown_editor.h"
#include "nodegraph/dynamics/updown_comp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace vantra::dynamics_tests
{

TEST (UpDownEditorStress, TheMeterTicksBesideAResizeOfItsRing)
{
    data_tests::SlotTestNode node;
    dynamics::updown_comp compressor;
    data::dynamic::displaybuffer holder { compressor, 0 };
    holder.initialise (&node);
    kobu::PooledUIUpdater updater;

    dynamics::updown_editor editor (&holder, &updater);
    auto* ring = dynamic_cast<kobu::SimpleRingBuffer*> (holder.getCurrentData());
    ASSERT_NE (ring, nullptr);
    ring->writeConstant (0.5, 2048);

    std::atomic<bool> done { false };

    std::thread resizer ([&]
    {
        for (int round = 0; round < 400; ++round)
            ring->setRingBufferSize (1, round % 2 == 0 ? 1024 : 4096);

        done.store (true);
    });

    int ticks = 0;

    while (! done.load() || ticks < 100)
    {
        editor.timerCallback();
        ++ticks;

        const auto shown = editor.getShownGain();
        ASSERT_TRUE (shown >= 0.0f && shown <= 1.0f) << shown;
    }

    resizer.join();
}

} // namespace vantra::dynamics_tests
