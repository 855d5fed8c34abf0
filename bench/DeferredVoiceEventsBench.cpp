// The events a compiled host keeps while a network change holds its network, on the audio
// thread: BM_DeferredEventsControllerFlood keeps one value of every controller, aftertouch and
// pitch bend of the 16 channels (4,112 different controllers, as a controller surface's full
// dump sends them) and forgets them again; BM_DeferredEventsOneControllerMoving keeps 4,112
// values of one controller between two NoteOffs (a wheel moved through the change). Both must
// stay linear in the number of events; "allocations" must stay 0.

#include "networks/hosts/DeferredVoiceEvents.h"
#include "support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace deferred_events_bench
{

using kobu::KobuEvent;

std::vector<KobuEvent> makeEveryController()
{
    std::vector<KobuEvent> events;

    for (uint8_t channel = 1; channel <= 16; ++channel)
    {
        for (int number = 0; number < 128; ++number)
        {
            events.emplace_back (KobuEvent::Type::Controller, channel, (uint8_t) number, 64);
            events.emplace_back (KobuEvent::Type::Aftertouch, channel, (uint8_t) number, 64);
        }

        events.emplace_back (KobuEvent::Type::PitchBend, channel, 0, 64);
    }

    return events;
}

void BM_DeferredEventsControllerFlood (benchmark::State& state)
{
    const auto events = makeEveryController();
    auto deferred = std::make_unique<brel::Types::DeferredVoiceEvents>();
    int allocations = 0;
    bool allKept = true;

    for (auto _ : state)
    {
        kobu::test::ScopedAllocationCounter counter;

        for (const auto& e : events)
            allKept = deferred->keepForNetwork (e) && allKept;

        deferred->clear();
        allocations += counter.getCount();
    }

    state.counters["allocations"] = allocations;
    state.counters["allKept"] = allKept ? 1 : 0;
    state.SetItemsProcessed ((int64_t) state.iterations() * (int64_t) events.size());
}

BENCHMARK (BM_DeferredEventsControllerFlood);

void BM_DeferredEventsOneControllerMoving (benchmark::State& state)
{
    const auto numValues = (int) makeEveryController().size();
    auto deferred = std::make_unique<brel::Types::DeferredVoiceEvents>();
    int allocations = 0;

    for (auto _ : state)
    {
        kobu::test::ScopedAllocationCounter counter;

        deferred->keepForNetwork (KobuEvent (KobuEvent::Type::NoteOff, 1, 60, 0));

        for (int i = 0; i < numValues; ++i)
            deferred->keepForNetwork (KobuEvent (KobuEvent::Type::Controller, 1, 1, (uint8_t) (i & 127)));

        deferred->keepForNetwork (KobuEvent (KobuEvent::Type::NoteOff, 1, 61, 0));
        deferred->clear();
        allocations += counter.getCount();
    }

    state.counters["allocations"] = allocations;
    state.SetItemsProcessed ((int64_t) state.iterations() * (int64_t) (numValues + 2));
}

BENCHMARK (BM_DeferredEventsOneControllerMoving);

} // namespace deferred_events_bench
