// A filter turned on the audio thread while the message thread delivers the filter graph's
// events: the last change of every burst of changes reaches the graph, whenever it falls.
// Run under ThreadSanitizer in the stress leg.

#include "complexdata/FilterDataObject.h"
#include "support/SanitizerBuild.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace kobu
{

namespace filterdata_stress
{
    /** A filter whose gain the audio thread turns (b0 = gain). */
    struct TurnedFilter : public FilterDataObject::Broadcaster
    {
        bool fillCoefficientData (FilterDataObject::CoefficientData& d) const override
        {
            d.coefficients = juce::IIRCoefficients ((double) gain.load(), 0.0, 0.0, 1.0, 0.0, 0.0);
            d.numStages = 1;
            return true;
        }

        std::atomic<float> gain { 0.0f };
    };

    /** Reads the curve on every display event, as the filter graph does. */
    struct GraphReader : public ComplexDataUIUpdaterBase::EventListener
    {
        explicit GraphReader (FilterDataObject& d) : data (d) {}

        void onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var) override
        {
            if (type == ComplexDataUIUpdaterBase::EventType::DisplayIndex)
                shownGain.store (data.getCoefficients (0).coefficients.coefficients[0]);
        }

        FilterDataObject& data;
        std::atomic<float> shownGain { -1.0f };
    };
} // namespace filterdata_stress

TEST (FilterDataObjectStress, TheLastChangeOfEveryBurstReachesTheGraph)
{
    using namespace filterdata_stress;

    PooledUIUpdater updater;
    FilterDataObject::Ptr data (new FilterDataObject());
    data->setGlobalUIUpdater (&updater);

    GraphReader graph (*data);
    data->addEventListener (&graph);

    TurnedFilter filter;
    filter.attachToData (data.get());

    constexpr int changesPerBurst = 16;
    const int numBursts = test::isThreadSanitizerBuild() ? 300 : 3000;

    std::atomic<bool> audioDone { false };
    std::atomic<int> lostBurst { -1 };

    std::thread audio ([&]
    {
        for (int burst = 0; burst < numBursts; ++burst)
        {
            for (int i = 1; i <= changesPerBurst; ++i)
            {
                filter.gain.store ((float) (burst * changesPerBurst + i));
                filter.sendCoefficientUpdateMessage (data.get());
            }

            // Waits for the graph to show the last change (the message thread keeps ticking).
            const auto last = (float) ((burst + 1) * changesPerBurst);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);

            while (graph.shownGain.load() != last)
            {
                if (std::chrono::steady_clock::now() > deadline)
                {
                    lostBurst = burst;
                    audioDone = true;
                    return;
                }

                std::this_thread::yield();
            }
        }

        audioDone = true;
    });

    while (! audioDone.load())
        updater.timerCallback();

    audio.join();

    EXPECT_LT (lostBurst.load(), 0) << "burst " << lostBurst.load() << ": the graph still shows gain "
                                    << graph.shownGain.load() << " ten seconds after the last change";

    data->removeEventListener (&graph);
    filter.detachFromData (data.get());
}

} // namespace kobu
