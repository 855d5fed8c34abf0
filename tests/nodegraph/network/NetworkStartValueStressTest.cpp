// The values that the hosting module's modulation slots start from, set through the network's
// parameter handler on one thread (the audio thread of a MIDI-learned controller) while
// another thread keeps taking the write side of the holder's lock (preparations): the setter
// never waits, every value it sets reaches the slot's target or is overtaken by a later one,
// and the target ends on the last value (run under ThreadSanitizer in the stress leg).

#include "NetworkModelHelpers.h"

#include "support/MessageLoop.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace vantra
{

using namespace modeltest;

namespace
{
    /** A module that offers its modulation targets and records the values they start from. */
    struct StartValueModule : public DspNetwork::Holder
    {
        bool offersModulationTargets() const override       { return true; }

        void setModulationStartValue (int slot, const juce::NormalisableRange<double>&, double value) override
        {
            const std::scoped_lock sl (mutex);
            slots.push_back (slot);
            values.push_back (value);
        }

        double getLastValue()
        {
            const std::scoped_lock sl (mutex);
            return values.empty() ? -1.0 : values.back();
        }

        std::mutex mutex;
        std::vector<int> slots;
        std::vector<double> values;
    };
} // namespace

TEST (NetworkStartValueStress, ValuesSetBesideAWriterReachTheSlotOrAreOvertaken)
{
    NodePropertyRegistry::ScopedReference registry;
    StartValueModule module;

    auto* network = module.addNetwork (parseNetwork (R"(
<Network ID="m">
  <Node ID="m" FactoryPath="container.chain">
    <Parameters>
      <Parameter ID="Level" MinValue="0.0" MaxValue="1000.0" Value="0.0" ExternalModulation="Gain"><Connections/></Parameter>
    </Parameters>
  </Node>
</Network>)"));

    ASSERT_NE (network, nullptr);
    network->setNumChannels (2);
    network->prepareToPlay (48000.0, 128);

    constexpr int numValues = 2000;
    std::atomic<bool> stop { false }, setterDone { false };

    std::thread writer ([&]
    {
        while (! stop.load())
        {
            const kobu::ReadWriteSpinLock::ScopedWriteLock sl (module.getNetworkLock());
            std::this_thread::yield();
        }
    });

    std::thread setter ([&]
    {
        for (int i = 1; i <= numValues; ++i)
            network->getParameterHandler().setParameter (0, (float) i);

        setterDone = true;
    });

    // The waiting values go out from here, the message thread, while the setter runs.
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the setter to end", [&] { return setterDone.load(); }));
    stop = true;
    setter.join();
    writer.join();

    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the last value to reach the slot",
                                                  [&] { return module.getLastValue() == (double) numValues; }));

    const std::scoped_lock sl (module.mutex);

    for (size_t i = 0; i < module.values.size(); ++i)
    {
        EXPECT_EQ (module.slots[i], 0);
        EXPECT_TRUE (module.values[i] >= 1.0 && module.values[i] <= (double) numValues) << module.values[i];
    }
}

} // namespace vantra
