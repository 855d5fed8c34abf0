/*
 * Times a scope of audio code and queues a warning when it took more than its share of the audio
 * block. The constructor reads the clock; the destructor adds the elapsed time to the location's
 * statistics, compares it with the limit and builds the record. The clock, the statistics and the
 * pending location are statics, so all loggers in the process share them. The pending location
 * lets one warning through at a time: a slow inner scope claims it, and the scopes around it then
 * find it taken and stay silent.
 */
#include "frontend/controller/DebugLogger.h"

#include "core/modules/Processor.h"
#include "core/synth/ModulatorSynth.h"
#include "frontend/controller/MainController.h"

#include <iterator>

/*  The performance warnings of the logger: the limits and statistics of each location, the
    clock, and the scope that times a piece of audio code.
*/

namespace kobu
{

//==============================================================================
double DebugLogger::getLocationFactor (int location) noexcept
{
    // Entry 0 belongs to location 1, hence the index shift below. Each value is the share of a
    // block's duration the location may use before the level factor is applied.
    static constexpr double factors[] =
    {
        0.7, 0.5, 0.0, 0.0, 0.0, 0.15, 0.04, 0.2, 0.1, 0.1,
        0.0, 0.0, 0.0, 0.0, 0.0, 0.0,  0.0,  0.3, 0.1, 0.1,
        0.15, 0.0, 0.05, 0.04, 0.0, 0.0, 0.05, 0.0, 0.04, 0.02
    };

    if (location >= 1 && location <= (int) std::size (factors))
        return factors[location - 1];

    return 0.0;
}

double DebugLogger::getLevelFactor (int level) noexcept
{
    switch (level)
    {
        case 0:  return 3.0;
        case 1:  return 2.0;
        default: return 1.0;
    }
}

DebugLogger::LocationStatistics& DebugLogger::getStatistics (int location) noexcept
{
    // The extra element makes numLocations itself a valid index, so the clamp below can't leave
    // the array; locations out of range share the first or last entry.
    static LocationStatistics statistics[(int) Location::numLocations + 1];
    return statistics[juce::jlimit (0, (int) Location::numLocations, location)];
}

static double getHighResolutionMilliseconds() noexcept
{
    return juce::Time::getMillisecondCounterHiRes();
}

static std::atomic<DebugLogger::Clock>& getDebugLoggerClock() noexcept
{
    static std::atomic<DebugLogger::Clock> clock { &getHighResolutionMilliseconds };
    return clock;
}

void DebugLogger::setClock (Clock newClock) noexcept
{
    getDebugLoggerClock().store (newClock != nullptr ? newClock : &getHighResolutionMilliseconds);
}

double DebugLogger::getMillisecondsNow() noexcept
{
    return getDebugLoggerClock().load()();
}

std::atomic<int>& DebugLogger::getPendingWarningLocation() noexcept
{
    static std::atomic<int> pendingWarningLocation { 0 };
    return pendingWarningLocation;
}

//==============================================================================
static DebugLogger* getActiveLoggerOf (Processor* p) noexcept
{
    if (p == nullptr)
        return nullptr;

    auto* mc = p->getMainController();

    if (mc == nullptr || ! mc->getDebugLogger().isLogging())
        return nullptr;

    return &mc->getDebugLogger();
}

DebugLogger::ScopedPerformanceWarning::ScopedPerformanceWarning (Processor* p, Location l) noexcept
    : location ((int) l)
{
    if (getActiveLoggerOf (p) != nullptr)
        startTime = getMillisecondsNow();

    // Modules create their weak-reference master when they are built, so this copy does not
    // allocate.
    processorReference = p;

    // Entering the location that holds the pending warning again frees it, so its next slow run
    // can be reported; other locations leave it as it is.
    auto& pending = getPendingWarningLocation();
    int expected = location;
    pending.compare_exchange_strong (expected, 0);
}

DebugLogger::ScopedPerformanceWarning::~ScopedPerformanceWarning() noexcept
{
    auto* p = processorReference.get();

    if (p == nullptr || startTime == 0.0)
        return;

    // Looked up again because logging may have stopped while the scope ran.
    auto* logger = getActiveLoggerOf (p);

    if (logger == nullptr)
        return;

    const double elapsed = getMillisecondsNow() - startTime;

    auto& statistics = getStatistics (location);
    statistics.totalMilliseconds.store (statistics.totalMilliseconds.load() + elapsed);
    const auto numCalls = statistics.numCalls.fetch_add (1) + 1;

    // The call is already counted by now; only the comparison needs a valid block, and this guards
    // its divisions.
    if (p->getSampleRate() <= 0.0 || p->getLargestBlockSize() <= 0)
        return;

    const double blockDuration = p->getLargestBlockSize() * 1000.0 / p->getSampleRate();
    const double limit = getLocationFactor (location) * getLevelFactor (logger->getWarningLevel());

    // With 480 samples at 48000 Hz a block lasts 10 ms: location 1 may take 7 ms at level 2 (0.7 *
    // 1.0) and 21 ms at level 0 (0.7 * 3.0).
    if (elapsed <= blockDuration * limit)
        return;

    auto& pending = getPendingWarningLocation();
    int expected = 0;

    if (! pending.compare_exchange_strong (expected, location))
        return;

    if (! logger->isLogging())
        return;

    PerformanceWarning w;
    logger->fillBase (w, p, location, {});

    if (auto* synth = p->getMainController()->getMainSynth())
        w.numVoices = synth->getNumActiveVoices();

    w.peak = (float) (elapsed * 100.0 / blockDuration);
    // The mean over all calls so far, as a percentage of the current block: 12 ms in 3 calls with
    // a 10 ms block gives 40. The peak above is this call's share alone, and the limit below stays
    // a fraction.
    w.average = (float) (statistics.totalMilliseconds.load() / juce::jmax (1, numCalls) / blockDuration * 100.0);
    w.limit = (float) limit;
    logger->pendingWarnings.add (w, logger->mayAllocateOnThisThread());
}


} // namespace kobu
