#pragma once

#include "networks/hosts/HardcodedSwappableEffect.h"
#include "update/PooledUIUpdater.h"

#include <cmath>
#include <functional>

/*  What the parts of the hardcoded effect host share: the parameters' ranges and the data
    slots of a loaded network (HardcodedSwappableEffect.cpp and the HardcodedSwappableEffect*.cpp
    files beside it).
*/

namespace kobu
{

namespace hardcodedEffectHelpers
{
    /** The parameter's range as a normalisable range (skewed ranges without snapping). */
    inline juce::NormalisableRange<double> makeRange (const vantra::parameter::Descriptor& d)
    {
        juce::NormalisableRange<double> r;
        r.start = (double) d.min;
        r.end = (double) d.max;
        r.interval = (double) d.step;
        r.skew = d.skew > 0.0f ? (double) d.skew : 1.0;
        r.symmetricSkew = false;
        return r;
    }

    /** The normalised position of a value in a range (the inverse of setModulatedParameter). */
    inline double normalise (const HardcodedSwappableEffect::ParameterRange& p, double value)
    {
        const auto& r = p.range;

        if (r.end <= r.start)
            return 0.0;

        const double proportion = juce::jlimit (0.0, 1.0, (value - r.start) / (r.end - r.start));
        const double x = r.skew != 1.0 ? std::pow (proportion, r.skew) : proportion;
        return p.inverted ? 1.0 - x : x;
    }
} // namespace hardcodedEffectHelpers

/** One data slot of a loaded network: the host's object for it, handed to the network when
    the slot is made and again whenever the object's content changes or is replaced.
*/
class HardcodedSwappableEffect::DataWithListener : public ComplexDataUIUpdaterBase::EventListener
{
public:
    DataWithListener (ComplexDataUIBase* object, int slotIndex, vantra::OpaqueNode* networkNode)
        : data (object), index (slotIndex), node (networkNode)
    {
        if (data != nullptr)
            data->addEventListener (this);

        updateData();
    }

    ~DataWithListener() override
    {
        if (data != nullptr)
            data->removeEventListener (this);
    }

    void onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var) override
    {
        if (type == ComplexDataUIUpdaterBase::EventType::ContentChange
            || type == ComplexDataUIUpdaterBase::EventType::ContentReplaced)
            updateData();
    }

    /** Describes the object and hands it to the network's slot under the object's write lock. */
    void updateData()
    {
        if (node == nullptr || data == nullptr)
            return;

        {
            const brel::ExternalData block (data.get());
            ReadWriteSpinLock::ScopedWriteLock sl (data->getDataLock());
            node->setExternalData (&block, index);
        }

        if (auto* rb = dynamic_cast<SimpleRingBuffer*> (data.get()))
            rb->refreshPropertyObject();
    }

private:
    ComplexDataUIBase::Ptr data;
    const int index;
    vantra::OpaqueNode* const node;

    JUCE_DECLARE_NON_COPYABLE (DataWithListener)
};

//==============================================================================
/** Destroys, at the ticks of the interface updater on the message thread, the networks that
    the host's audio thread has left behind after an exchange, until none is left. The load
    that hands a network over starts it; a tick that finds the host busy with a load of its
    own (which collects them too) tries again at the next one.
*/
class HardcodedSwappableEffect::RetiredNetworkCollector : private PooledUIUpdater::SimpleTimer
{
public:
    using Collect = std::function<bool()>;

    /** The function destroys what it can and returns whether the exchange is over. */
    RetiredNetworkCollector (PooledUIUpdater* updater, Collect f)
        : SimpleTimer (updater, false), collect (std::move (f))
    {
    }

    using SimpleTimer::start;

private:
    void timerCallback() override
    {
        if (collect())
            stop();
    }

    Collect collect;

    JUCE_DECLARE_NON_COPYABLE (RetiredNetworkCollector)
};

} // namespace kobu
