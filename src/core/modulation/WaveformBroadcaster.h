#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include "complexdata/ComplexDataUIBase.h"
#include "complexdata/SimpleRingBuffer.h"
#include "update/PooledUIUpdater.h"

#include <atomic>
#include <functional>

namespace kobu
{

/** A module that publishes one or more tables of its wave (an LFO's cycle, an oscillator's
    shape) for displays to draw.

    The module does not push its tables on every change: it marks them dirty with
    triggerWaveformUpdate() (from any thread, wait-free) and the broadcaster's updater, a 30 ms
    message-thread timer started with the module, reads every table at its next tick and hands
    it to the displays that show it. Any number of changes between two ticks cause one redraw.

    Displays register as DisplayListener objects and are held weakly, so a display that goes
    without unregistering is simply skipped. Table data stay owned by the module; the pointer a
    module gives out stays valid until its next change. Suspending the broadcaster pauses the
    updater. Message thread, apart from triggerWaveformUpdate().
*/
class WaveformBroadcaster
{
public:
    /** What a display of a broadcaster's table implements. */
    class DisplayListener
    {
    public:
        virtual ~DisplayListener();

        /** The table the display shows. */
        virtual int getWaveIndex() const = 0;

        /** The table's values (owned by the module, may be null), their count and gain; the
            display redraws itself.
        */
        virtual void setWaveData (const float* values, int numValues, float gain) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (DisplayListener)
    };

    /** The timer that delivers the tables after a change. Every complex-data event but a
        display-position move also marks the tables dirty.
    */
    class Updater : public SuspendableTimer,
                    public ComplexDataUIUpdaterBase::EventListener
    {
    public:
        static constexpr int intervalMilliseconds = 30;

        explicit Updater (WaveformBroadcaster& owner);

        void timerCallback() override;
        void onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var data) override;

        std::atomic<bool> needsUpdate { false };

    private:
        WaveformBroadcaster& broadcaster;
    };

    /** The property object a display buffer gets while it shows a broadcaster: the buffer
        keeps 128 values of one channel, its reads show the broadcaster's first table (when it
        has exactly 128 values) and createPath() draws that table.
    */
    class BroadcasterPropertyObject : public SimpleRingBuffer::PropertyObject
    {
    public:
        static constexpr int numDisplayValues = 128;

        /** The kind of a ring that shows a broadcaster (its display is the waveform tile). */
        static constexpr int propertyType = 1100;

        BroadcasterPropertyObject (SimpleRingBuffer* buffer, WaveformBroadcaster* source);

        int getClassIndex() const override                  { return propertyType; }

        bool validateInt (const juce::Identifier& id, int& value) const override;
        void transformReadBuffer (juce::AudioSampleBuffer& b) override;

        /** The first table drawn upwards (value v at -v), one point per value, always
            spanning 0 to -1 and starting at -startValue, scaled into the target when both
            have a size. Empty without a broadcaster. The sample and value ranges are not
            used: the table is the data.
        */
        juce::Path createPath (juce::Range<int> sampleRange, juce::Range<float> valueRange,
                               juce::Rectangle<float> targetBounds, double startValue) const override;

        WaveformBroadcaster* getBroadcaster() const noexcept { return broadcaster.get(); }

    private:
        juce::WeakReference<WaveformBroadcaster> broadcaster;
    };

    WaveformBroadcaster();
    virtual ~WaveformBroadcaster();

    /** Fills the values (owned by the module), their count and the gain of one table. */
    virtual void getWaveformTableValues (int displayIndex, const float** tableValues, int& numValues, float& normalizeValue) = 0;

    /** The number of tables. */
    virtual int getNumWaveformDisplays() const              { return 1; }

    /** Pauses the updater (a resume restarts it with its interval); nothing happens when the
        state does not change.
    */
    virtual void suspendStateChanged (bool shouldBeSuspended);

    bool isWaveformSuspended() const noexcept               { return updater.isSuspended(); }

    /** Marks the tables dirty for the next tick. Wait-free; callable from any thread. */
    void triggerWaveformUpdate() noexcept                   { updater.needsUpdate.store (true); }

    /** Adds the display unless it is registered already (dead entries are dropped first). */
    void addWaveformListener (DisplayListener* l);

    /** Removes every entry of the display (and every dead one). */
    void removeWaveformListener (DisplayListener* l);

    int getNumWaveformListeners() const noexcept            { return displayListeners.size(); }

    Updater& getWaveformUpdater() noexcept                  { return updater; }

    /** Makes a data object's events mark the tables dirty (or stops it). A display buffer
        that is connected gets a BroadcasterPropertyObject, so that it shows this
        broadcaster's first table. Nothing happens without an object.
    */
    void connectToComplexData (ComplexDataUIBase* data, bool shouldConnect);

    /** Applied to every displayed value (the identity unless a module sets one). */
    std::function<float (float)> valueMapper = [] (float v) { return v; };

    /** 1: a value between two table points is interpolated linearly; else the lower point. */
    int interpolationMode = 1;

private:
    Updater updater;
    juce::Array<juce::WeakReference<DisplayListener>> displayListeners;

    JUCE_DECLARE_WEAK_REFERENCEABLE (WaveformBroadcaster)
    JUCE_DECLARE_NON_COPYABLE (WaveformBroadcaster)
};

} // namespace kobu
