#include "frontend/controller/DebugLogger.h"

#include "core/modules/Processor.h"
#include "frontend/controller/MainController.h"

namespace kobu
{

//==============================================================================
DebugLogger::DebugLogger()
{
    pendingFailures.ensureStorageAllocated (maxNumPendingFailures);
}

void DebugLogger::startLogging()
{
    numWrittenErrors.store (0, std::memory_order_relaxed);
    enabled.store (true, std::memory_order_relaxed);
}

//==============================================================================
void DebugLogger::logMessage (const juce::String& message)
{
    StringMessage m;
    m.callbackIndex = callbackIndex.load (std::memory_order_relaxed);
    m.timestamp = (juce::Time::getMillisecondCounter() - startTime) * 0.001;
    m.message = message;

    const juce::ScopedLock sl (messageLock);
    m.messageIndex = messageCounter++;

    if (pendingMessages.size() >= maxNumPendingMessages)
        pendingMessages.remove (0);

    pendingMessages.add (std::move (m));
}

juce::Array<DebugLogger::StringMessage> DebugLogger::getPendingMessages() const
{
    const juce::ScopedLock sl (messageLock);
    return pendingMessages;
}

//==============================================================================
DebugLogger::Failure DebugLogger::makeFailure (Processor* p, int location, FailureType type, const juce::String& id,
                                               double additionalInfo) noexcept
{
    Failure f;
    f.messageIndex = messageCounter.fetch_add (1, std::memory_order_relaxed);
    f.callbackIndex = callbackIndex.load (std::memory_order_relaxed);
    f.timestamp = (juce::Time::getMillisecondCounter() - startTime) * 0.001;
    f.id = id;
    f.processor = p;
    f.location = location;
    f.failureType = (int) type;
    f.additionalInfo = additionalInfo;
    return f;
}

void DebugLogger::logFailure (const Failure& f) noexcept
{
    const juce::SpinLock::ScopedTryLockType sl (failureLock);

    if (! sl.isLocked() || pendingFailures.size() >= maxNumPendingFailures)
        return;

    pendingFailures.add (f);
}

void DebugLogger::checkAssertion (Processor* p, int location, bool condition, double value) noexcept
{
    if (condition || ! isLogging())
        return;

    logFailure (makeFailure (p, location, FailureType::Assertion, {}, value));
}

void DebugLogger::checkSampleRange (Processor* p, int location, bool isLeftChannel, const float* data, int numSamples,
                                    const juce::String& id) noexcept
{
    if (data == nullptr || numSamples <= 0 || ! isLogging())
        return;

    const auto range = juce::FloatVectorOperations::findMinAndMax (data, numSamples);
    const auto lo = range.getStart(), hi = range.getEnd();

    int count = 0;
    float extreme = 0.0f;

    const auto countBeyond = [data, numSamples] (bool above)
    {
        int n = 0;

        for (int i = 0; i < numSamples; ++i)
            n += (above ? data[i] > maxSampleValue : data[i] < -maxSampleValue) ? 1 : 0;

        return n;
    };

    if (hi > maxSampleValue)
    {
        count = countBeyond (true);
        extreme = hi;

        if (lo < -maxSampleValue)
        {
            count += countBeyond (false);
            extreme = lo;
        }
    }
    else if (lo < -maxSampleValue)
    {
        count = countBeyond (false);
        extreme = lo;
    }
    else
    {
        return;
    }

    const auto type = isLeftChannel ? (count == 1 ? FailureType::ClickLeft : FailureType::BurstLeft)
                                    : (count == 1 ? FailureType::ClickRight : FailureType::BurstRight);

    logFailure (makeFailure (p, location, type, id, (double) extreme));
}

juce::Array<DebugLogger::Failure> DebugLogger::getPendingFailures() const
{
    const juce::SpinLock::ScopedLockType sl (failureLock);
    return pendingFailures;
}

//==============================================================================
double DebugLogger::getLocationFactor (int location) noexcept
{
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
    static LocationStatistics statistics[(int) Location::numLocations + 1];
    return statistics[juce::jlimit (0, (int) Location::numLocations, location)];
}

std::atomic<int>& DebugLogger::getPendingWarningLocation() noexcept
{
    static std::atomic<int> pendingWarningLocation { 0 };
    return pendingWarningLocation;
}

//==============================================================================
static bool isLoggingFor (const Processor* p) noexcept
{
    if (p == nullptr)
        return false;

    auto* mc = p->getMainController();
    return mc != nullptr && mc->getDebugLogger().isLogging();
}

DebugLogger::ScopedPerformanceWarning::ScopedPerformanceWarning (Processor* p, Location l) noexcept
    : location ((int) l)
{
    if (isLoggingFor (p))
        startTime = juce::Time::getMillisecondCounterHiRes();

    // Modules create their weak-reference master when they are built, so this copy does not
    // allocate.
    processorReference = p;

    auto& pending = getPendingWarningLocation();
    int expected = location;
    pending.compare_exchange_strong (expected, 0);
}

DebugLogger::ScopedPerformanceWarning::~ScopedPerformanceWarning() noexcept
{
    auto* p = processorReference.get();

    if (p == nullptr || startTime == 0.0 || ! isLoggingFor (p))
        return;

    const double elapsed = juce::Time::getMillisecondCounterHiRes() - startTime;

    auto& statistics = getStatistics (location);
    statistics.totalMilliseconds.store (statistics.totalMilliseconds.load() + elapsed);
    statistics.numCalls.fetch_add (1);

    if (p->getSampleRate() <= 0.0 || p->getLargestBlockSize() <= 0)
        return;

    const double blockDuration = p->getLargestBlockSize() * 1000.0 / p->getSampleRate();
    const double limit = getLocationFactor (location) * getLevelFactor (p->getMainController()->getDebugLogger().getWarningLevel());

    auto& pending = getPendingWarningLocation();
    int expected = 0;

    // The warning record itself is written by the logger's record lists, which belong to the
    // logger's own work; until then the scope only raises the pending warning.
    if (elapsed > blockDuration * limit)
        pending.compare_exchange_strong (expected, location);
}

} // namespace kobu
