/*
 * Keeps a packed list of filter sources with a copy of each one's coefficients, and computes
 * magnitudes from such copies. Attaching, a coefficient change or a new sample rate only calls
 * setDisplayIndex(); the resulting event reaches onComplexDataEvent(), which pulls fresh records
 * from the sources. The list and its count are guarded by the data lock, and announcements are
 * made after releasing it, since the refresh takes its write side.
 */
#include "complexdata/FilterDataObject.h"

#include <cmath>
#include <complex>

namespace kobu
{

//==============================================================================
double FilterDataObject::CoefficientData::getMagnitude (double normalisedFrequency) const
{
    // A custom function takes precedence over the coefficients; without a context of its own it
    // receives this record.
    if (customFunction != nullptr)
        return customFunction (customContext != nullptr ? customContext : const_cast<CoefficientData*> (this), true, normalisedFrequency);

    const auto* c = coefficients.coefficients;
    // A frequency of 0.5 is half the sample rate: w is pi and z1 is -1, so the numerator becomes
    // b0 - b1 + b2.
    const double w = juce::MathConstants<double>::twoPi * normalisedFrequency;
    const std::complex<double> z1 = std::polar (1.0, -w);
    const std::complex<double> z2 = z1 * z1;

    const auto numerator = (double) c[0] + (double) c[1] * z1 + (double) c[2] * z2;
    const auto denominator = 1.0 + (double) c[3] * z1 + (double) c[4] * z2;

    const double stage = std::abs (denominator) > 0.0 ? std::abs (numerator) / std::abs (denominator) : 0.0;
    // Stages in series multiply: 0.5 with two stages gives 0.25. The empty record has 0 stages,
    // and 0 to the power 0 is 1, a flat curve.
    return std::pow (stage, (double) numStages);
}

bool FilterDataObject::CoefficientData::isOff() const noexcept
{
    if (customFunction != nullptr)
        return false;

    for (auto c : coefficients.coefficients)
        if (c != 0.0f)
            return false;

    return true;
}

//==============================================================================
FilterDataObject::Broadcaster::~Broadcaster()
{
    // Entries that still refer to this source now read null; the refresh skips them until
    // removeDeadSources() drops them.
    masterReference.clear();
}

void FilterDataObject::Broadcaster::attachToData (ComplexDataUIBase* d)
{
    auto* data = dynamic_cast<FilterDataObject*> (d);

    if (data == nullptr)
        return;

    int position = 0;

    {
        ReadWriteSpinLock::ScopedWriteLock sl (data->getDataLock());

        if (data->indexOf (this) >= 0)
            return;

        auto& entry = data->sources[(size_t) data->numFilters];
        entry.source = this;
        entry.data = {};

        // With 3 sources the new one lands in entry 3 and the count becomes 4. With 255 it lands
        // in the spare entry 255, and the count stays 255.
        data->numFilters = juce::jmin (data->numFilters, maxNumFilters - 1) + 1;
        position = data->numFilters - 1;
    }

    data->setDisplayIndex ((double) position);
}

void FilterDataObject::Broadcaster::detachFromData (ComplexDataUIBase* d)
{
    auto* data = dynamic_cast<FilterDataObject*> (d);

    if (data == nullptr)
        return;

    ReadWriteSpinLock::ScopedWriteLock sl (data->getDataLock());

    const int index = data->indexOf (this);

    if (index < 0)
        return;

    // The last entry moves into the freed place (or is the freed place) and is emptied.
    const int last = --data->numFilters;
    // Detaching does not keep the order: removing B from A, B, C, D leaves A, D, C.
    auto& found = data->sources[(size_t) index];
    auto& lastEntry = data->sources[(size_t) last];

    found.source = lastEntry.source;
    found.data = lastEntry.data;
    lastEntry.source = nullptr;
    lastEntry.data = {};

}

void FilterDataObject::Broadcaster::sendCoefficientUpdateMessage (FilterDataObject* data) noexcept
{
    if (data == nullptr)
        return;

    int position = -1;

    {
        ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (data->getDataLock());

        if (! sl.isLocked())
        {
            // Another thread holds the list, perhaps refreshing the records from a change this
            // one comes after: the message thread announces it instead, so it is not lost.
            data->deferredAnnouncement.store (this);
            // Requested after the store above, so that the pooled call finds the source.
            data->requestPooledCall();
            return;
        }

        position = data->indexOf (this);
    }

    if (position >= 0)
        data->setDisplayIndex ((double) position);
}

//==============================================================================
FilterDataObject::FilterDataObject()
{
    // First listener, so the records are fresh before any display hears of the event.
    addEventListener (this);
}

FilterDataObject::~FilterDataObject()
{
    removeEventListener (this);

    ReadWriteSpinLock::ScopedWriteLock sl (getDataLock());

    for (int i = 0; i < numFilters; ++i)
        sources[(size_t) i].source = nullptr;

    numFilters = 0;
}

// The caller holds the data lock, as the list may otherwise change during the search.
int FilterDataObject::indexOf (const Broadcaster* b) const noexcept
{
    for (int i = 0; i < numFilters; ++i)
        if (sources[(size_t) i].source.get() == b)
            return i;

    return -1;
}

int FilterDataObject::getNumFilters() const
{
    ReadWriteSpinLock::ScopedReadLock sl (getDataLock());
    return numFilters;
}

FilterDataObject::CoefficientData FilterDataObject::getCoefficients (int index) const
{
    ReadWriteSpinLock::ScopedReadLock sl (getDataLock());
    return juce::isPositiveAndBelow (index, numFilters) ? sources[(size_t) index].data : CoefficientData();
}

void FilterDataObject::setSampleRate (double newSampleRate) noexcept
{
    // The exchange lets only a real change announce itself. The rate merely serves as the event's
    // value, which the refresh ignores.
    if (sampleRate.exchange (newSampleRate) != newSampleRate)
        setDisplayIndex (newSampleRate);
}

void FilterDataObject::removeDeadSources()
{
    int numLive = 0;

    {
        ReadWriteSpinLock::ScopedWriteLock sl (getDataLock());

        for (int i = 0; i < numFilters; ++i)
        {
            auto& entry = sources[(size_t) i];

            if (entry.source.get() == nullptr)
                continue;

            // Moves live entries down over the gaps: A, dead, C becomes A, C, and the leftover
            // third entry is emptied below.
            if (numLive != i)
                sources[(size_t) numLive] = entry;

            ++numLive;
        }

        if (numLive == numFilters)
            return;

        for (int i = numLive; i < numFilters; ++i)
            sources[(size_t) i] = SourceEntry();

        numFilters = numLive;
    }

    setDisplayIndex (0.0);
}

void FilterDataObject::handlePooledRequest()
{
    // Taking the pointer also clears it, so one deferred announcement is made once.
    const auto* source = deferredAnnouncement.exchange (nullptr);

    if (source == nullptr)
        return;

    int position = -1;

    {
        ReadWriteSpinLock::ScopedReadLock sl (getDataLock());
        // The source may have detached or been destroyed since; it is then not found and nothing
        // is announced.
        position = indexOf (source);
    }

    if (position >= 0)
        setDisplayIndex ((double) position);
}

void FilterDataObject::onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var)
{
    if (type != ComplexDataUIUpdaterBase::EventType::DisplayIndex)
        return;

    // The write side: the list holds still during the walk, and displays that read the
    // records on other threads never see one half written.
    ReadWriteSpinLock::ScopedWriteLock sl (getDataLock());

    for (int i = 0; i < numFilters; ++i)
    {
        auto& entry = sources[(size_t) i];

        if (auto* source = entry.source.get())
        {
            // Starts from the stored record, so fields that a source does not fill keep their
            // values.
            CoefficientData fresh = entry.data;

            if (source->fillCoefficientData (fresh))
                entry.data = fresh;
        }
    }
}

} // namespace kobu
