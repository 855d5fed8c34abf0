// How soon work that the audio thread hands to scripts arrives: an asynchronous broadcaster
// send on a registered audio thread, to the moment its target runs on the script thread
// ("Javascript Thread"), which the send wakes without waiting. One send per iteration, the
// next once the last has arrived; the counters are the median and the 99th percentile of the
// latencies in milliseconds ("medianMs", "p99Ms"; the goal on a loaded machine: below 2 ms
// and 10 ms). Before the wake-up the script thread found such work only at its next pass,
// up to half a second later.

#include "frontend/controller/JavascriptThreadPool.h"
#include "frontend/controller/MainController.h"
#include "scripting/api/ScriptBroadcaster.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"
#include "support/HostAudioThread.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace
{
    using Clock = std::chrono::steady_clock;

    /** A script module outside a module tree: the broadcaster's processor. */
    struct WakeUpBenchProcessor : public kobu::JavascriptProcessor,
                                  public kobu::ProcessorWithScriptingContent
    {
        explicit WakeUpBenchProcessor (kobu::MainController* mc) : JavascriptProcessor (mc), ProcessorWithScriptingContent (mc) {}
        int getOnControlCallbackIndex() const override { return 0; }
    };

    /** Notes when a delivery arrives, on the script thread. */
    struct ArrivalTarget : public kobu::ScriptingObjects::ScriptBroadcaster::TargetBase
    {
        juce::Result callSync (const juce::Array<juce::var>&) override
        {
            {
                const std::lock_guard<std::mutex> sl (lock);
                arrival = Clock::now();
                ++arrivals;
            }

            arrived.notify_all();
            return juce::Result::ok();
        }

        /** The time of the delivery after `count` earlier ones. */
        Clock::time_point waitForArrival (int count)
        {
            std::unique_lock<std::mutex> sl (lock);
            arrived.wait (sl, [this, count] { return arrivals > count; });
            return arrival;
        }

        std::mutex lock;
        std::condition_variable arrived;
        Clock::time_point arrival;
        int arrivals = 0;
    };

    double percentile (std::vector<double> values, double p)
    {
        if (values.empty())
            return 0.0;

        std::sort (values.begin(), values.end());
        const auto index = (size_t) std::min ((double) values.size() - 1.0, p * (double) (values.size() - 1) + 0.5);
        return values[index];
    }
}

void BM_ScriptThreadWakeUpAfterAnAudioThreadSend (benchmark::State& state)
{
    kobu::MainController mc;
    WakeUpBenchProcessor processor (&mc);

    using kobu::ScriptingObjects::ScriptBroadcaster;
    ScriptBroadcaster::Ptr broadcaster (new ScriptBroadcaster (&processor, juce::Array<juce::var> { "value" }));
    auto* target = new ArrivalTarget();
    broadcaster->addTarget (target);

    kobu::test::HostAudioThread audioThread;
    audioThread.call ([&] { mc.getEngineLocks().addAudioThread (juce::Thread::getCurrentThreadId()); });

    std::vector<double> latenciesMs;
    latenciesMs.reserve (4096);
    int sent = 0;

    for (auto _ : state)
    {
        Clock::time_point sendTime;

        // Every message differs from the last, so none is merged away.
        audioThread.call ([&]
        {
            sendTime = Clock::now();
            broadcaster->sendMessageInternal (juce::var (++sent), false);
        });

        const auto arrival = target->waitForArrival (sent - 1);
        latenciesMs.push_back (std::chrono::duration<double, std::milli> (arrival - sendTime).count());
    }

    audioThread.call ([&] { mc.getEngineLocks().removeAudioThread (juce::Thread::getCurrentThreadId()); });

    state.counters["medianMs"] = percentile (latenciesMs, 0.5);
    state.counters["p99Ms"] = percentile (latenciesMs, 0.99);
    state.counters["maxMs"] = percentile (latenciesMs, 1.0);

    mc.getJavascriptThreadPool().cancelAndStop();
}

BENCHMARK (BM_ScriptThreadWakeUpAfterAnAudioThreadSend)->Iterations (2000)->Unit (benchmark::kMillisecond)->UseRealTime();
