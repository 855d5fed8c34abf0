// The audio path of a master effect slot: empty or holding any compiled network, once
// prepared, the whole-buffer render, blocks that start inside the buffer and attribute changes
// never touch the heap (the heap-call counter in the ordinary build, RealtimeSanitizer in its
// build).

#include "../../core/effects/EffectTestHelpers.h"

#include "update/RealtimeContext.h"
#include "networks/compiled/Factory.h"
#include "networks/hosts/HardcodedNetworkEffects.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

namespace kobu::test
{

class HardcodedMasterFXRealtime : public EffectTest {};

TEST_F (HardcodedMasterFXRealtime, SlotsRenderWithoutTheHeap)
{
    auto* slot = owner->add (new HardcodedMasterFX (&mc, "Slot"));
    owner->prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);

    juce::StringArray ids (project::Factory::getNetworkIds());
    ids.add ({});

    for (const auto& id : ids)
    {
        SCOPED_TRACE (id.isEmpty() ? std::string ("empty slot") : id.toStdString());

        slot->setEffect (id, false);
        ASSERT_EQ (slot->hasLoadedNetwork(), id.isNotEmpty());

        fillBuffer (buffer, 0.25f);
        ScopedAllocationCounter allocations;

        {
            ScopedRealtimeContext realtime;

            for (int p = 0; p < slot->getNumNetworkParameters(); ++p)
                slot->setInternalAttribute (p, slot->getAttribute (p));

            slot->renderWholeBuffer (buffer);
            slot->applyEffect (buffer, 100, 37);
            slot->resetTail();
        }

        EXPECT_EQ (allocations.getCount(), 0);
    }
}

} // namespace kobu::test
