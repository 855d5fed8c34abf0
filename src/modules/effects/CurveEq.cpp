/*
 * Runs a chain of biquad bands over an audio buffer in place and lets other threads change, read
 * and draw those bands meanwhile. An attribute index splits into a band and one of five
 * parameters, and a setter either writes the band under the write side of bandLock or leaves the
 * value waiting. applyWaitingValues() later moves waiting values into the filters, first those
 * kept in the bands and then the parked ones. Reads put a waiting value before the filter's own
 * target, and fall back on a separate atomic copy while another thread writes. Changes to the band
 * list take the audio lock first and bandLock second.
 */
#include "modules/effects/CurveEq.h"

#include "frontend/controller/MainController.h"
#include "update/threading/LockHelpers.h"

#include <cmath>
#include <limits>

namespace kobu
{

namespace
{
    // The header writes this number as a literal 5 in the pending and shown arrays, in maxBands
    // and in getAttributeIndex(), so all of them have to change together.
    constexpr int numBandParameters = 5;
    // NaN marks an empty slot because every ordinary number, 0 included, is a possible attribute
    // value. It never compares equal to itself, so slots are tested with std::isnan().
    constexpr float nothingPending = std::numeric_limits<float>::quiet_NaN();
    using BandFilter = MultiChannelFilter<StaticBiquadSubType>;

    int toType (float value) noexcept
    {
        // Converting a float outside the int range is undefined, so large values, infinities and
        // NaN (for which the comparison is false) become -1. In range the fraction is cut off: 4.9
        // gives 4.
        return std::abs (value) < 1.0e6f ? (int) value : -1;
    }

    double toGainFactor (float decibels) noexcept
    {
        // -100 dB and below count as silence, exactly 0.0, and so does NaN. For example, 6 dB
        // gives 10^0.3, about 1.995.
        return decibels > -100.0f ? std::pow (10.0, 0.05 * (double) decibels) : 0.0;
    }

    float toDecibels (double gainFactor) noexcept
    {
        // The logarithm needs a positive argument, so zero and negative factors read as the -100
        // dB floor, which mirrors toGainFactor(). A factor of 2.0 gives about 6.02 dB.
        return gainFactor > 0.0 ? (float) juce::jmax (-100.0, 20.0 * std::log10 (gainFactor)) : -100.0f;
    }

    /** A value that waits for the write side as the band will have it. */
    float toBandValue (int parameter, float v) noexcept
    {
        // The limits here make a read of a waiting value answer in the band's own range instead of
        // echoing the raw input. The stored waiting value itself stays unlimited.
        switch (parameter)
        {
            case ProcessorFilterStatistics::GainParameter:
                // Limited as a factor and then converted back, so that the floor applies too: -120
                // dB becomes factor 0.0 and reads as -100 dB.
                return toDecibels (juce::jlimit (-BandFilter::maxGainFactor, BandFilter::maxGainFactor, toGainFactor (v)));
            case ProcessorFilterStatistics::FrequencyParameter:  return (float) juce::jlimit (BandFilter::minFrequency, BandFilter::maxFrequency, (double) v);
            case ProcessorFilterStatistics::QParameter:          return (float) juce::jlimit (BandFilter::minQ, BandFilter::maxQ, (double) v);
            case ProcessorFilterStatistics::EnabledParameter:    return v >= 0.5f ? 1.0f : 0.0f;
            case ProcessorFilterStatistics::TypeParameter:       return (float) toType (v);
            default:                                             return 0.0f;
        }
    }
}

CurveEq::Band::Band() noexcept
{
    // Zero would be taken for a waiting value (0 dB, or type 0), so each slot has to start as NaN.
    // Relaxed order is enough, since no other thread can see the band during construction.
    for (auto& p : pending)
        p.store (nothingPending, std::memory_order_relaxed);
}

//==============================================================================
CurveEq::CurveEqFilterStats::CurveEqFilterStats (CurveEq& eq)
    : ProcessorFilterStatistics (&eq)
{
}

// Null when the owner is gone or is not a CurveEq, so each caller checks the result before using
// it.
CurveEq* CurveEq::CurveEqFilterStats::getEq() const
{
    return dynamic_cast<CurveEq*> (owner.get());
}

int CurveEq::CurveEqFilterStats::getNumFilterBands() const
{
    auto* eq = getEq();
    return eq != nullptr ? eq->getNumBands() : 0;
}

void CurveEq::CurveEqFilterStats::removeFilterBand (int index)
{
    if (auto* eq = getEq())
        eq->removeBand (index);
}

void CurveEq::CurveEqFilterStats::addFilterBand (int index, double frequency, double gainFactor)
{
    if (auto* eq = getEq())
        eq->addBand (index, frequency, gainFactor);
}

FilterDataObject::CoefficientData CurveEq::CurveEqFilterStats::getCoefficients (int bandIndex) const
{
    if (auto* eq = getEq())
    {
        // What waits goes to the bands when no block is being filtered; the curve shows it
        // either way, also before the next block or setter comes.
        if (eq->anyPending.load (std::memory_order_acquire) || eq->parkedValues.hasValues())
        {
            // The try lock lives in its own scope because the read side is taken right after it.
            // When the try fails nothing is lost: getDisplayCoefficients() works the waiting
            // values into the curve by itself.
            ReadWriteSpinLock::ScopedTryWriteLock tl (eq->bandLock);

            if (tl.isLocked())
                eq->applyWaitingValues();
        }

        ReadWriteSpinLock::ScopedReadLock sl (eq->bandLock);

        // OwnedArray's operator[] returns null for an index outside the list, so a display that
        // still asks for a removed band gets empty coefficients.
        if (auto* b = eq->bands[bandIndex])
            return eq->getDisplayCoefficients (*b, bandIndex);
    }

    return {};
}

ReadWriteSpinLock& CurveEq::CurveEqFilterStats::getLock()
{
    // A reference has to refer to something even without an equaliser. This one lock is shared by
    // all statistics objects in that state and guards no bands.
    static ReadWriteSpinLock orphanLock;
    auto* eq = getEq();
    return eq != nullptr ? eq->bandLock : orphanLock;
}

juce::String CurveEq::CurveEqFilterStats::getFilterTypeName (int bandIndex) const
{
    // Indexed by the type number, so the order has to follow the FilterType enum.
    static const juce::StringArray names { "LowPass", "High Pass", "Low Shelf", "High Shelf", "Peak", "Reso Low" };

    if (auto* eq = getEq())
    {
        ReadWriteSpinLock::ScopedReadLock sl (eq->bandLock);

        if (auto* b = eq->bands[bandIndex])
        {
            float waiting = 0.0f;
            const int typeIndex = bandIndex * numBandParameters + ProcessorFilterStatistics::TypeParameter;
            // A waiting type wins over the filter's current one, so the name agrees with what
            // getAttribute() and the curve already show.
            const int type = eq->findWaitingValue (*b, typeIndex, ProcessorFilterStatistics::TypeParameter, waiting) ? toType (waiting)
                                                                                                                     : b->filter.getType();

            // Type -1, which toType() gives for unusable values, and numbers past the list end in
            // an empty string.
            if (juce::isPositiveAndBelow (type, names.size()))
                return names[type];
        }
    }

    return {};
}

SimpleRingBuffer::Ptr CurveEq::CurveEqFilterStats::getFFTBuffer() const
{
    auto* eq = getEq();
    return eq != nullptr ? eq->getFFTBuffer() : nullptr;
}

juce::StringArray CurveEq::CurveEqFilterStats::getFilterModes() const
{
    return { "Low Pass", "High Pass", "Low Shelf", "High Shelf", "Peak" };
}

//==============================================================================
CurveEq::CurveEq (MainController* mc, const juce::String& id)
    : BuiltInEffect<MasterEffectProcessor> (mc, id),
      ProcessorWithStaticExternalData (mc, 0, 0)
{
    getMatrix().setNumAllowedConnections (-1);

    modChains.createChains();

    // The names of the five parameters of a band (and the offset between bands), registered
    // for the documentation; the attribute count is five per band.
    addAttribute ("Gain", 0.0f, "The gain in decibels if supported from the filter type.");
    addAttribute ("Freq", 0.0f, "The frequency in Hz.");
    addAttribute ("Q", 0.0f, "The bandwidth of the filter if supported.");
    addAttribute ("Enabled", 0.0f, "the state of the filter band.");
    addAttribute ("Type", 0.0f, "the filter type of the filter band.");
    addAttribute ("BandOffset", 0.0f, "the offset that can be used to get the desired formula.");
    // No band exists yet, so this announces 0 attributes although six names were added above.
    // bandsChanged() announces the new count whenever the list changes.
    getDispatcher().setNumAttributes ((uint16_t) getNumAttributes());

    fftBuffer = getDisplayBuffer (0);

    if (fftBuffer != nullptr)
    {
        fftBuffer->updatePropertyObject (fftDisplayKind);
        // applyEffect() writes to the buffer only while it is active, so the analyser costs
        // nothing until something switches it on.
        fftBuffer->setActive (false);
    }
}

CurveEq::~CurveEq()
{
    // Lets go of the statistics while the bands and the lock still exist. The base class would
    // release its reference only after these members are destroyed.
    filterStatistics = nullptr;
}

int CurveEq::getNumBands() const noexcept
{
    // Reads the atomic count and not bands.size(), which another thread may be changing. Writers
    // store it again after each change of the list.
    return numShownBands.load (std::memory_order_acquire);
}

int CurveEq::getNumAttributes() const
{
    return getNumBands() * numBandParameters;
}

// Makes a band that is not in the list yet, so no lock is needed for its filter. The gain is a
// linear factor, not decibels: 1.0 leaves the level alone.
std::unique_ptr<CurveEq::Band> CurveEq::createBand (double frequency, double gainFactor, int type) const
{
    auto b = std::make_unique<Band>();
    b->filter.setType (type);
    b->filter.setFrequency (frequency);
    b->filter.setGainFactor (gainFactor);
    b->filter.setQ (1.0);
    b->filter.setSmoothing (smoothingTime);
    // Before the first prepareToPlay() the rate is still 0.0, so 44100 Hz stands until then. That
    // first call sees a changed rate and prepares the band again with the real one.
    b->filter.prepare (lastSampleRate > 0.0 ? lastSampleRate : 44100.0, 0, 2);
    return b;
}

float CurveEq::getAttribute (int index) const
{
    if (index < 0)
        return 0.0f;

    // Index 12 gives band 2 and parameter 12 - 5 * 2 = 2, its Q. Negative indexes are refused
    // above because integer division rounds towards zero and would map -1 to band 0.
    const int bandIndex = index / numBandParameters;
    const int parameter = index - numBandParameters * bandIndex;

    {
        // Gets the read side unless a thread is writing, in which case it gives up at once. Only
        // while it is held may the band pointer be used.
        ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (bandLock);

        if (sl.isLocked())
        {
            auto* b = bands[bandIndex];
            return b != nullptr ? readAttribute (*b, index, parameter) : 0.0f;
        }
    }

    // Another thread writes (and may be moving the bands): what waits for the index, else the
    // copy of what the band read as.
    if (float v = 0.0f; parkedValues.find (index, v))
        return toBandValue (parameter, v);

    // Keeps the chunk lookup inside the array and hides stale values of removed bands, which stay
    // in the copy after the list has shrunk.
    if (bandIndex >= juce::jmin (maxBands, numShownBands.load (std::memory_order_acquire)))
        return 0.0f;

    // Attribute 201 is parameter 1 of band 40: chunk 40 / 32 = 1, and in it value (40 % 32) * 5 +
    // 1 = 41. The acquire pairs with the release in reserveShownValues(), so a chunk that is seen
    // is also fully constructed.
    if (auto* chunk = shownValues[(size_t) (bandIndex / ShownValues::numBands)].load (std::memory_order_acquire))
        return chunk->values[(bandIndex % ShownValues::numBands) * numBandParameters + parameter].load (std::memory_order_relaxed);

    return 0.0f;
}

// Answers targets, not the momentary values of a ramp: after a change from 1000 to 2000 Hz it
// reads 2000 at once. A waiting value comes first, so a setter's value can be read back before it
// is applied.
float CurveEq::readAttribute (const Band& b, int index, int parameter) const noexcept
{
    if (float v = 0.0f; findWaitingValue (b, index, parameter, v))
        return toBandValue (parameter, v);

    switch (parameter)
    {
        case ProcessorFilterStatistics::GainParameter:       return toDecibels (b.filter.getTargetGain());
        case ProcessorFilterStatistics::FrequencyParameter:  return (float) b.filter.getTargetFrequency();
        case ProcessorFilterStatistics::QParameter:          return (float) b.filter.getTargetQ();
        case ProcessorFilterStatistics::EnabledParameter:    return b.enabled.load() ? 1.0f : 0.0f;
        case ProcessorFilterStatistics::TypeParameter:       return (float) b.filter.getType();
        default:                                             return 0.0f;
    }
}

void CurveEq::reserveShownValues (int numBands)
{
    // Rounds up to whole chunks: 32 bands need (32 + 31) / 32 = 1 chunk and 33 bands need 2.
    const int numChunks = (juce::jlimit (0, maxBands, numBands) + ShownValues::numBands - 1) / ShownValues::numBands;

    for (int c = 0; c < numChunks; ++c)
        if (shownValues[(size_t) c].load (std::memory_order_acquire) == nullptr)
            shownValues[(size_t) c].store (shownValueStorage.add (new ShownValues()), std::memory_order_release);
}

void CurveEq::showValues (int firstBand, int numBandsToShow) noexcept
{
    // The count may run past the end of the list. Callers use this to say "from here to the last
    // band" by passing bands.size().
    const int end = juce::jmin (bands.size(), maxBands, firstBand + numBandsToShow);

    for (int bandIndex = juce::jmax (0, firstBand); bandIndex < end; ++bandIndex)
    {
        auto* chunk = shownValues[(size_t) (bandIndex / ShownValues::numBands)].load (std::memory_order_acquire);

        if (chunk == nullptr)
            continue;

        for (int parameter = 0; parameter < numBandParameters; ++parameter)
        {
            // Goes through readAttribute(), so the copy includes waiting values. A caller
            // therefore has to store or apply its value before it calls this.
            const float v = readAttribute (*bands.getUnchecked (bandIndex), bandIndex * numBandParameters + parameter, parameter);
            chunk->values[(bandIndex % ShownValues::numBands) * numBandParameters + parameter].store (v, std::memory_order_relaxed);
        }
    }
}

void CurveEq::setInternalAttribute (int index, float value)
{
    // NaN is refused because it marks an empty slot, and storing it would erase a value that still
    // waits.
    if (index < 0 || std::isnan (value))
        return;

    const int bandIndex = index / numBandParameters;
    const int parameter = index - numBandParameters * bandIndex;
    const auto sendChange = [this]
    {
        getDispatcher().getOtherSender().sendChangeMessage ((uint8_t) Processor::CustomContentChanged, dispatch::dispatchAsync);
    };

    // A band's mode, ramps and state are what the audio thread filters with: they change
    // under the write side. The setter may be the audio thread itself (a host's automation, a
    // learned controller), which must not wait, so the write side is only tried. While readers
    // are inside (a block being filtered), the value waits in the band; while another thread
    // writes, among the parked values. The next thread that gets the write side applies what
    // waits, in the order it came.
    {
        ReadWriteSpinLock::ScopedTryWriteLock tl (bandLock);

        if (tl.isLocked())
        {
            // Older values have to go in before this one. If they were applied afterwards, an
            // earlier setting of the same attribute would overwrite the new one.
            applyWaitingValues();
            auto* b = bands[bandIndex];

            if (b == nullptr)
                return;

            if (parameter == ProcessorFilterStatistics::EnabledParameter)
                b->enabled.store (value >= 0.5f);
            else
                applyAttribute (*b, parameter, value);

            showValues (bandIndex, 1);
            sendChange();
            return;
        }
    }

    {
        ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (bandLock);

        if (sl.isLocked())
        {
            auto* b = bands[bandIndex];

            if (b == nullptr)
                return;

            // A parked value comes after what waits in the band: a newer one replaces it.
            if (float parked = 0.0f; parkedValues.find (index, parked))
            {
                parkValue (index, value);
            }
            else if (parameter == ProcessorFilterStatistics::EnabledParameter)
            {
                b->enabled.store (value >= 0.5f);
            }
            else
            {
                // The value is stored before its two flags, and applyWaitingValues() goes the
                // other way: anyPending, hasPending, then the value. A second set of the same
                // attribute simply replaces the first, so only the latest is applied.
                b->pending[parameter].store (value, std::memory_order_release);
                b->hasPending.store (true, std::memory_order_release);
                anyPending.store (true, std::memory_order_release);
            }

            showValues (bandIndex, 1);
            sendChange();
            return;
        }
    }

    // No band may be touched here, so the index is not checked against the list.
    // applyWaitingValues() drops a parked value whose band does not exist.
    parkValue (index, value);
    sendChange();
}

void CurveEq::parkValue (int index, float value) noexcept
{
    // The places run out only when more attributes than they hold change during one write.
    const bool parked = parkedValues.park (index, value);
    jassertquiet (parked);
}

void CurveEq::applyWaitingValues() noexcept
{
    // Reads and clears the flag in one step, so bands are only walked when a setter left something
    // in them.
    if (anyPending.exchange (false, std::memory_order_acq_rel))
    {
        for (auto* b : bands)
            applyPendingAttributes (*b);

        showValues (0, bands.size());
    }

    // Indexes are resolved against the list as it is now, so a change of the list has to call this
    // before it moves any band.
    parkedValues.take ([this] (int index, float value)
    {
        const int bandIndex = index / numBandParameters;
        const int parameter = index - numBandParameters * bandIndex;

        if (auto* b = bands[bandIndex])
        {
            if (parameter == ProcessorFilterStatistics::EnabledParameter)
                b->enabled.store (value >= 0.5f);
            else
                applyAttribute (*b, parameter, value);

            showValues (bandIndex, 1);
        }
    });
}

bool CurveEq::findWaitingValue (const Band& b, int index, int parameter, float& value) const noexcept
{
    // Parked values are looked up first because they are newer than the one in the band. The
    // result is the raw input, so callers limit or convert it themselves.
    if (parkedValues.find (index, value))
        return true;

    if (! juce::isPositiveAndBelow (parameter, numBandParameters))
        return false;

    const float v = b.pending[parameter].load (std::memory_order_acquire);

    if (std::isnan (v))
        return false;

    value = v;
    return true;
}

FilterDataObject::CoefficientData CurveEq::getDisplayCoefficients (const Band& b, int bandIndex) const noexcept
{
    using Stats = ProcessorFilterStatistics;

    // Attribute index of the band's first parameter; adding a parameter number gives the index
    // under which a value would be parked.
    const int first = bandIndex * numBandParameters;
    const auto& f = b.filter;
    float v = 0.0f;

    // With nothing waiting, the filter can answer from its own settings. A parked value for any
    // band leads to the longer path, which still falls back on this filter's targets.
    if (! parkedValues.hasValues() && ! b.hasPending.load (std::memory_order_acquire))
        return f.getDisplayCoefficients();

    const int type = findWaitingValue (b, first + Stats::TypeParameter, Stats::TypeParameter, v) ? toType (v) : f.getType();
    const double frequency = findWaitingValue (b, first + Stats::FrequencyParameter, Stats::FrequencyParameter, v)
                                 ? juce::jlimit (BandFilter::minFrequency, BandFilter::maxFrequency, (double) v) : f.getTargetFrequency();
    const double q = findWaitingValue (b, first + Stats::QParameter, Stats::QParameter, v)
                         ? juce::jlimit (BandFilter::minQ, BandFilter::maxQ, (double) v) : f.getTargetQ();
    const double gain = findWaitingValue (b, first + Stats::GainParameter, Stats::GainParameter, v)
                            ? juce::jlimit (-BandFilter::maxGainFactor, BandFilter::maxGainFactor, toGainFactor (v)) : f.getTargetGain();

    // The highest usable frequency depends on the sample rate, so this second limit comes on top
    // of the fixed range above.
    return StaticBiquadSubType::getDisplayCoefficients (type, f.getSampleRate(),
                                                        juce::jmin (frequency, BandFilter::getHighestFrequency (f.getSampleRate())), q, gain);
}

void CurveEq::applyAttribute (Band& b, int parameter, float value) noexcept
{
    // "Enabled" has no case here and would be ignored, since it belongs to the band and not to its
    // filter. Callers that can receive it store it themselves.
    switch (parameter)
    {
        case ProcessorFilterStatistics::GainParameter:       b.filter.setGainFactor (toGainFactor (value)); break;
        case ProcessorFilterStatistics::FrequencyParameter:  b.filter.setFrequency ((double) value); break;
        case ProcessorFilterStatistics::QParameter:          b.filter.setQ ((double) value); break;
        case ProcessorFilterStatistics::TypeParameter:
        {
            // A new type starts from a cleared state (the recursion of the old type would ring
            // through the new coefficients); setType() has the coefficients recomputed. The same
            // type again keeps the state.
            const int type = toType (value);

            if (type != b.filter.getType())
            {
                b.filter.setType (type);
                b.filter.clearState (b.filter.getNumChannels());
            }

            break;
        }
        default:
            break;
    }
}

void CurveEq::applyPendingAttributes (Band& b) noexcept
{
    if (! b.hasPending.exchange (false, std::memory_order_acq_rel))
        return;

    // Goes by parameter number, not by arrival. Each slot is emptied as it is read, so a value is
    // applied once, and the slot of "Enabled" stays NaN because setters never fill it.
    for (int parameter = 0; parameter < numBandParameters; ++parameter)
        if (const float v = b.pending[parameter].exchange (nothingPending, std::memory_order_acq_rel); ! std::isnan (v))
            applyAttribute (b, parameter, v);
}

void CurveEq::sendEvent (const juce::String& name, const juce::var& value, juce::NotificationType notification)
{
    if (auto statistics = getFilterStatistics())
        statistics->eventBroadcaster.sendMessage (notification, name, value);
}

void CurveEq::bandsChanged()
{
    getDispatcher().getOtherSender().sendChangeMessage ((uint8_t) Processor::CustomContentChanged, dispatch::dispatchAsync);
    // The dispatcher takes 16 bits: the 13107 bands that a restored state may have give 65535
    // attributes, the largest number that fits.
    getDispatcher().setNumAttributes ((uint16_t) getNumAttributes());
}

int CurveEq::addBand (int index, double frequency, double gainFactor)
{
    // Setting up the filter and allocating room in the shown copy happen before the locks, which
    // keeps the time under them short.
    auto band = createBand (frequency, gainFactor, Peak);
    reserveShownValues (bands.size() + 1);
    int newIndex;

    {
        // The audio lock comes before bandLock here, in removeBand(), in restoreFromValueTree()
        // and in prepareToPlay(). Taking them in the opposite order somewhere could deadlock.
        LockHelpers::ScopedLock audioLock (getMainController()->getEngineLocks(), LockHelpers::Type::AudioLock);
        ReadWriteSpinLock::ScopedWriteLock sl (bandLock);

        // Parked values name the bands by their indexes before the change.
        applyWaitingValues();

        if (index < 0 || index >= bands.size())
        {
            bands.add (band.release());
            newIndex = bands.size() - 1;
        }
        else
        {
            // Later bands move up by one: after an insert at 1, the old band 1 is band 2 and its
            // attributes 5 to 9 become 10 to 14.
            bands.insert (index, band.release());
            newIndex = index;
        }

        numShownBands.store (bands.size(), std::memory_order_release);
        // Bands in front of the new one kept their places, so the copy is renewed only from there
        // on.
        showValues (newIndex, bands.size());
    }

    sendEvent ("BandAdded", index < 0 ? newIndex : index, juce::sendNotificationSync);
    bandsChanged();
    return newIndex;
}

bool CurveEq::removeBand (int index)
{
    // Declared outside the locked scope so that the band outlives both locks and is deleted after
    // they are released.
    std::unique_ptr<Band> removed;

    {
        LockHelpers::ScopedLock audioLock (getMainController()->getEngineLocks(), LockHelpers::Type::AudioLock);
        ReadWriteSpinLock::ScopedWriteLock sl (bandLock);
        applyWaitingValues();

        if (! juce::isPositiveAndBelow (index, bands.size()))
            return false;

        // Takes the band out of the list without deleting it; ownership passes to the local
        // pointer.
        removed.reset (bands.removeAndReturn (index));
        bands.minimiseStorageOverheads();
        numShownBands.store (bands.size(), std::memory_order_release);
        // The bands behind the gap moved down by one. When the last band was removed there is
        // nothing to copy and the loop does not run.
        showValues (index, bands.size());
    }

    removed.reset();
    sendEvent ("BandRemoved", index, juce::sendNotificationSync);
    bandsChanged();
    return true;
}

ProcessorFilterStatistics::Ptr CurveEq::createFilterStatistics()
{
    return new CurveEqFilterStats (*this);
}

//==============================================================================
juce::ValueTree CurveEq::storeAsValueTree() const
{
    auto v = MasterEffectProcessor::storeAsValueTree();
    const int numBands = getNumBands();

    v.setProperty ("NumFilters", numBands, nullptr);

    // Values are numbered straight through all bands, so "Band12" is the Q of band 2. They are
    // stored as getAttribute() reads them, with gain in decibels and waiting values included.
    for (int i = 0; i < numBands * numBandParameters; ++i)
        v.setProperty ("Band" + juce::String (i), (double) getAttribute (i), nullptr);

    v.setProperty ("FFTEnabled", fftBuffer != nullptr && fftBuffer->isActive(), nullptr);
    return v;
}

void CurveEq::restoreFromValueTree (const juce::ValueTree& v)
{
    MasterEffectProcessor::restoreFromValueTree (v);

    // Receives the replaced bands so that they are deleted at the end, after the audio lock has
    // been released.
    juce::OwnedArray<Band> oldBands;

    // A damaged count makes no more bands than the attribute indexes can address.
    const int numFilters = juce::jlimit (0, maxBands, (int) v.getProperty ("NumFilters", 0));
    reserveShownValues (numFilters);

    {
        LockHelpers::ScopedLock audioLock (getMainController()->getEngineLocks(), LockHelpers::Type::AudioLock);
        juce::OwnedArray<Band> newBands;

        for (int i = 0; i < numFilters; ++i)
        {
            auto b = createBand (1000.0, 1.0, -1);
            newBands.add (b.release());
        }

        {
            // Values parked for the old bands do not reach the restored ones.
            ReadWriteSpinLock::ScopedWriteLock sl (bandLock);
            applyWaitingValues();
            bands.swapWith (newBands);
            numShownBands.store (bands.size(), std::memory_order_release);
            showValues (0, bands.size());
        }

        // After the swap above, newBands holds the old bands, and it would delete them at the end
        // of the locked scope if they stayed there.
        oldBands.swapWith (newBands);

        // Runs after the write side is released, since setInternalAttribute() tries to take it for
        // each value. A missing property counts as 0: gain 0 dB, band off, type low pass.
        for (int i = 0; i < numFilters * numBandParameters; ++i)
            setInternalAttribute (i, (float) v.getProperty ("Band" + juce::String (i), 0.0));

        const bool fftEnabled = (bool) v.getProperty ("FFTEnabled", false);

        if (fftBuffer != nullptr)
            fftBuffer->setActive (fftEnabled);

        sendEvent ("FFTEnabled", fftEnabled, juce::sendNotificationAsync);
        bandsChanged();
    }

    oldBands.clear();
}

//==============================================================================
void CurveEq::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    LockHelpers::ScopedLock audioLock (getMainController()->getEngineLocks(), LockHelpers::Type::AudioLock);

    BuiltInEffect<MasterEffectProcessor>::prepareToPlay (sampleRate, samplesPerBlock);

    // The bands are prepared again only for a new, positive rate; a different block size alone
    // leaves them as they are.
    if (sampleRate != lastSampleRate && sampleRate > 0.0)
    {
        // Also kept for createBand(), so that bands added later start at the current rate.
        lastSampleRate = sampleRate;

        ReadWriteSpinLock::ScopedReadLock sl (bandLock);

        for (auto* b : bands)
            b->filter.prepare (sampleRate, samplesPerBlock, b->filter.getNumChannels());
    }
}

void CurveEq::applyEffect (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    // Both ends are limited to the buffer: with 512 samples, a start of 500 and a length of 64,
    // samples 500 to 511 are processed. A start past the end leaves an empty range.
    const int start = juce::jlimit (0, buffer.getNumSamples(), startSample);
    const int end = start + juce::jlimit (0, buffer.getNumSamples() - start, numSamples);

    // A mono view shows one channel twice: it is filtered once.
    const bool aliased = buffer.getNumChannels() > 1 && buffer.getReadPointer (0) == buffer.getReadPointer (1);
    float* channels[1] = { buffer.getWritePointer (0) };
    juce::AudioBuffer<float> monoView (channels, 1, buffer.getNumSamples());
    auto& target = aliased ? monoView : buffer;

    // What setters left waiting while a block was being filtered; a lock that another thread
    // holds leaves it for the next block.
    if (anyPending.load (std::memory_order_acquire) || parkedValues.hasValues())
    {
        ReadWriteSpinLock::ScopedTryWriteLock tl (bandLock);

        // The write side has to be given back before the loop below asks for the read side, hence
        // the separate scope.
        if (tl.isLocked())
            applyWaitingValues();
    }

    // 150 samples run as 64, 64 and 22. The read side is taken anew for each span, so a waiting
    // writer can get in between two spans and not only after the whole block.
    for (int s = start; s < end; s += 64)
    {
        const int n = juce::jmin (64, end - s);
        ReadWriteSpinLock::ScopedReadLock sl (bandLock);

        for (auto* b : bands)
        {
            // A band that is switched off is not processed at all, so this loop moves neither its
            // ramps nor its filter state until it is switched on again.
            if (! b->enabled.load (std::memory_order_relaxed))
                continue;

            FilterRenderData r (target, s, n);
            b->filter.process (r);
        }
    }

    // Written after the loop, so the analyser gets the equalised signal, the whole range in one
    // call and outside the band lock.
    if (fftBuffer != nullptr && fftBuffer->isActive())
        fftBuffer->write (buffer, start, end - start);
}

} // namespace kobu
