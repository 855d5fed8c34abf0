#pragma once

#include "nodegraph/control/PendingValue.h"
#include "complexdata/ui/VuMeter.h"
#include "update/PooledUIUpdater.h"

namespace vantra
{

/** A level meter of a value that a node writes on the audio thread (the MIDI node's last
    value): at every tick of the pooled UI updater it takes the value when it changed and
    shows it as the meter's peak (the second level 0).

    The owner sets the watched value, then starts the timer:

    @code
    meter.setWatchedValue (&logic.lastValue);
    meter.start();
    @endcode

    The tick reads and clears the value without a lock (atomically, so that it is no data
    race): a value can show one tick late or be skipped, which the display tolerates.
*/
class VuMeterWithModValue : public kobu::VuMeter,
                            public kobu::PooledUIUpdater::SimpleTimer
{
public:
    VuMeterWithModValue (int meterType, kobu::PooledUIUpdater* updater);
    ~VuMeterWithModValue() override;

    /** The value to show (null: none); it must outlive the meter or be reset first. */
    void setWatchedValue (control::PendingValue* newValue) noexcept { watched = newValue; }

    void timerCallback() override;

private:
    control::PendingValue* watched = nullptr;

    JUCE_DECLARE_NON_COPYABLE (VuMeterWithModValue)
};

} // namespace vantra
