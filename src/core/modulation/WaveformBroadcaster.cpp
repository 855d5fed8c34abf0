/*
 * Carries wave tables from a module to its displays and to the ring buffers that show it. A change
 * sets one atomic flag; the timer callback clears it, asks the module for each table and passes
 * the pointer on without copying the values. Ring buffers take another way: their property object
 * pulls table 0 itself when the buffer is read or drawn.
 */
#include "core/modulation/WaveformBroadcaster.h"

#include "update/FloatSanitizers.h"

namespace kobu
{

WaveformBroadcaster::DisplayListener::~DisplayListener()
{
    masterReference.clear();
}

//==============================================================================
WaveformBroadcaster::Updater::Updater (WaveformBroadcaster& owner)
    : broadcaster (owner)
{
}

void WaveformBroadcaster::Updater::timerCallback()
{
    // The flag is cleared before the tables are read, so a change that arrives during the loop
    // sets it again and is served at the next tick.
    if (! needsUpdate.exchange (false))
        return;

    // The count is asked again after every table: a module may change it meanwhile.
    for (int t = 0; t < broadcaster.getNumWaveformDisplays(); ++t)
    {
        const float* values = nullptr;
        int numValues = 0;
        float gain = 1.0f;
        broadcaster.getWaveformTableValues (t, &values, numValues, gain);

        // A copy: a display may unregister itself while it redraws.
        auto listeners = broadcaster.displayListeners;

        // Each weak entry is resolved just before its call, so a display deleted by an earlier
        // callback reads null. One that only unregistered is still in the copy and gets this
        // table.
        for (auto& weak : listeners)
            if (auto* l = weak.get(); l != nullptr && l->getWaveIndex() == t)
                l->setWaveData (values, numValues, gain);
    }
}

void WaveformBroadcaster::Updater::onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var)
{
    if (type != ComplexDataUIUpdaterBase::EventType::DisplayIndex)
        needsUpdate.store (true);
}

//==============================================================================
WaveformBroadcaster::BroadcasterPropertyObject::BroadcasterPropertyObject (SimpleRingBuffer* buffer, WaveformBroadcaster* source)
    : PropertyObject (buffer), broadcaster (source)
{
}

bool WaveformBroadcaster::BroadcasterPropertyObject::validateInt (const juce::Identifier& id, int& value) const
{
    // A request for 512 samples comes back as 128; other properties pass unchanged.
    if (id == juce::Identifier ("BufferLength"))
        value = numDisplayValues;
    else if (id == juce::Identifier ("NumChannels"))
        value = 1;

    return true;
}

void WaveformBroadcaster::BroadcasterPropertyObject::transformReadBuffer (juce::AudioSampleBuffer& b)
{
    auto* source = broadcaster.get();

    if (source == nullptr)
        return;

    const float* values = nullptr;
    int numValues = 0;
    float gain = 1.0f;
    source->getWaveformTableValues (0, &values, numValues, gain);

    // With another number of values the buffer keeps its content. The gain is not applied to the
    // copy.
    if (values != nullptr && numValues == numDisplayValues && b.getNumChannels() > 0 && b.getNumSamples() >= numDisplayValues)
    {
        b.copyFrom (0, 0, values, numDisplayValues);
        b.setNotClear();
    }
}

juce::Path WaveformBroadcaster::BroadcasterPropertyObject::createPath (juce::Range<int>, juce::Range<float>,
                                                                      juce::Rectangle<float> targetBounds, double startValue) const
{
    juce::Path p;
    auto* source = broadcaster.get();

    if (source == nullptr)
        return p;

    const float* values = nullptr;
    int numValues = 0;
    float gain = 1.0f;
    source->getWaveformTableValues (0, &values, numValues, gain);

    // A point takes three floats in a juce::Path, a marker and two coordinates; the extra three
    // points are the sub-path starts below.
    p.preallocateSpace (3 * (numValues + 3));

    // The first two points only widen the bounds, so that 0 ... -1 is always included.
    p.startNewSubPath (0.0f, 0.0f);
    p.startNewSubPath (0.0f, -1.0f);
    p.startNewSubPath (0.0f, -FloatSanitizers::sanitizeFloatNumber ((float) startValue));

    if (values != nullptr)
        for (int i = 0; i < numValues; ++i)
            p.lineTo ((float) i, -FloatSanitizers::sanitizeFloatNumber (values[i]));

    const auto pathBounds = p.getBounds();

    // With fewer than two values the width is 0 and scaling would divide by it, so the path stays
    // unscaled. For 128 values the width is 127: a target 254 wide doubles x.
    if (pathBounds.getWidth() > 0.0f && pathBounds.getHeight() > 0.0f
        && targetBounds.getWidth() > 0.0f && targetBounds.getHeight() > 0.0f)
    {
        p.applyTransform (juce::AffineTransform::translation (-pathBounds.getX(), -pathBounds.getY())
                              .scaled (targetBounds.getWidth() / pathBounds.getWidth(),
                                       targetBounds.getHeight() / pathBounds.getHeight())
                              .translated (targetBounds.getX(), targetBounds.getY()));
    }

    return p;
}

//==============================================================================
WaveformBroadcaster::WaveformBroadcaster()
    : updater (*this)
{
    updater.startTimer (Updater::intervalMilliseconds);
}

WaveformBroadcaster::~WaveformBroadcaster()
{
    // Members are destroyed in reverse order of declaration, so displayListeners goes before
    // updater; the timer must not tick after this point.
    updater.stopTimer();
    masterReference.clear();
}

void WaveformBroadcaster::suspendStateChanged (bool shouldBeSuspended)
{
    // A change marked while suspended stays in needsUpdate and is delivered at the first tick
    // after the resume.
    updater.suspendTimer (shouldBeSuspended);
}

void WaveformBroadcaster::addWaveformListener (DisplayListener* l)
{
    // With the dead entries gone, a null display matches nothing below and is not added.
    // Registering delivers no data, so a new display hears nothing until the next change.
    displayListeners.removeIf ([] (const auto& w) { return w.get() == nullptr; });

    for (auto& w : displayListeners)
        if (w.get() == l)
            return;

    if (l != nullptr)
        displayListeners.add (l);
}

void WaveformBroadcaster::removeWaveformListener (DisplayListener* l)
{
    displayListeners.removeIf ([l] (const auto& w) { return w.get() == nullptr || w.get() == l; });
}

void WaveformBroadcaster::connectToComplexData (ComplexDataUIBase* data, bool shouldConnect)
{
    if (data == nullptr)
        return;

    if (! shouldConnect)
    {
        data->removeEventListener (&updater);
        return;
    }

    data->addEventListener (&updater);

    if (auto* ringBuffer = dynamic_cast<SimpleRingBuffer*> (data))
        ringBuffer->setPropertyObject (new BroadcasterPropertyObject (ringBuffer, this));
}

} // namespace kobu
