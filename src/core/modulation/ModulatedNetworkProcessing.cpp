/*
 * Feeds modulation values into the root node's parameters while a network renders, and helps cut a
 * block's event list into slices. processNetwork() gives process() a callback that finds the
 * parameter for an index and sends it the value scaled by mapToRange().
 */
#include "core/modulation/ModulatedNetworkProcessing.h"

#include "nodegraph/Parameter.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/network/DynamicParameterModulationProperties.h"
#include "update/IntervalSteps.h"

#include <cmath>

namespace kobu
{

double ModulatedNetworkProcessing::mapToRange (double v, const TargetRange& range) noexcept
{
    if (range.passThrough)
        return v;

    const double span = range.end - range.start;

    // Computes v to the power 1 / skew; the guard avoids the logarithm of zero or less, which
    // yields the start. From 0 to 100 with skew 0.5, 0.5 gives 25. The interval is not applied
    // here.
    if (range.skew != 1.0)
        return range.start + span * (v > 0.0 && range.skew > 0.0 ? std::exp (std::log (v) / range.skew) : 0.0);

    auto value = range.start + v * span;

    if (range.interval != 0.0)
        value = kobu::IntervalSteps::truncateToStep (value, range.interval);

    return value;
}

void ModulatedNetworkProcessing::processNetwork (ModulatorChain::ExtraModulatorRuntimeTargetSource& source,
                                                 vantra::DspNetwork& network, vantra::ProcessData& data, int startSample) noexcept
{
    auto* root = network.getRootNode();

    if (root == nullptr)
        return;

    network.takeHandedValues();

    process (source, network.getModulationProperties().getProperties(), *root, data, startSample, [root] (int index, double v)
    {
        auto* p = root->getParameter (index);
        auto* target = p != nullptr ? p->getDynamicParameter() : nullptr;

        // An index without a parameter or dynamic parameter is dropped.
        if (target == nullptr)
            return;

        const auto r = target->getRange();
        TargetRange range;
        range.start = r.range.start;
        range.end = r.range.end;
        range.interval = r.range.interval;
        range.skew = r.range.skew;
        range.passThrough = r.isUnitRange;

        target->call (mapToRange (v, range));
    });
}

bool ModulatedNetworkProcessing::canProcessNetwork (const vantra::DspNetwork& network, int numSamples) noexcept
{
    return canProcess (network.getModulationProperties().getProperties(), numSamples, network.getCurrentSpecs().blockSize);
}

// Returns a half-open index range and needs events sorted by timestamp, because the scan stops at
// the first one past the slice. Timestamps 0, 64, 100 and 128 with offset 64 and length 64 give {
// 1, 3 }.
std::pair<int, int> ModulatedNetworkProcessing::findSliceEvents (const KobuEvent* events, int numEvents, int offset, int length) noexcept
{
    int first = 0, end = 0;

    for (; end < numEvents; ++end)
    {
        const int timestamp = events[end].getTimestamp();

        if (timestamp >= offset + length)
            break;

        if (timestamp < offset)
            ++first;
    }

    return { std::min (first, end), end };
}

// Changes the events in place, so the opposite delta restores them. A delta of -64 turns timestamp
// 100 into 36.
void ModulatedNetworkProcessing::shiftTimestamps (KobuEvent* events, int numEvents, int delta) noexcept
{
    for (int i = 0; i < numEvents; ++i)
        events[i].addToTimestamp (delta);
}

} // namespace kobu
