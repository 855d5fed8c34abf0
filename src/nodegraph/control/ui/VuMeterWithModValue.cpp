/*
 * Each timer tick moves a newly flagged value from the watched object to the meter's peak.
 */
#include "nodegraph/control/ui/VuMeterWithModValue.h"

#include <atomic>

namespace vantra
{

VuMeterWithModValue::VuMeterWithModValue (int meterType, kobu::PooledUIUpdater* updater)
    : kobu::VuMeter (meterType),
      kobu::PooledUIUpdater::SimpleTimer (updater, false)
{
}

VuMeterWithModValue::~VuMeterWithModValue()
{
    stop();
}

void VuMeterWithModValue::timerCallback()
{
    if (watched == nullptr)
        return;

    // Cleared before the value is read, so a change flagged in between stays pending for the next
    // tick.
    std::atomic_ref<int> changed (watched->changed);

    if (changed.exchange (0, std::memory_order_acquire) == 0)
        return;

    const float v = std::atomic_ref<float> (watched->value).load (std::memory_order_relaxed);
    setPeak (v, 0.0f);
}

} // namespace vantra
