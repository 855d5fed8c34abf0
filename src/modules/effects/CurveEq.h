#pragma once

#include "core/modulation/ExternalDataOwners.h"
#include "update/ParkedAttributeValues.h"
#include "update/ReadWriteSpinLock.h"
#include "modules/effects/BuiltInEffect.h"
#include "core/effects/ProcessorFilterStatistics.h"
#include "nodegraph/filters/MultiChannelFilter.h"
#include "nodegraph/filters/StaticBiquadSubType.h"

#include <array>
#include <atomic>

namespace kobu
{

/** "CurveEq": a parametric equaliser of a variable number of bands, each a stereo biquad
    (low pass, high pass, low shelf, high shelf, peak, resonant low pass), with an analyser
    buffer fed with the equalised signal while it is active.

    A fresh equaliser has no band. Bands are added and removed through its filter statistics
    (addFilterBand(), removeFilterBand(), which send "BandAdded" and "BandRemoved") or come
    from a restored state. Each band has five attributes, at band * 5 + 0 ... 4: gain in
    decibels, frequency, Q, enabled and type; a band added in front moves every later band's
    attributes up by five.

    Frequency, gain and Q move along ramps of floor (sampleRate / 64 * 0.28) spans of at most
    64 samples.

    Threads: the band list changes under the main controller's audio lock and the write side
    of the list's lock; processing, attribute reads and display queries take the read side. A
    band's filter attributes change under the write side, which a setter only tries (it may run
    on the audio thread, for a learned controller): while another thread holds the lock, the
    value waits (in the band while readers are inside, in the equaliser's parked values while
    another thread writes) and is applied by the next setter, display query or block that gets
    the write side; reads and the display curve answer it already. A setter never waits.

    Reads of the attributes and of the band count never wait either (a host's audio thread asks
    them for its automation): while another thread writes, a read answers the value that waits
    for the index, else a copy of what the bands read as, which every change of a band keeps.
*/
class CurveEq : public BuiltInEffect<MasterEffectProcessor>,
                public ProcessorWithStaticExternalData,
                public ProcessorFilterStatistics::Holder
{
public:
    /** The property-object kind of the display buffer: an FFT display. */
    static constexpr int fftDisplayKind = 3001;

    /** The ramp time of a band's frequency, gain and Q in seconds. */
    static constexpr double smoothingTime = 0.28;

    /** The biquad modes a band's "Type" selects. */
    enum FilterType
    {
        LowPass = 0,
        HighPass,
        LowShelf,
        HighShelf,
        Peak,
        ResoLow,
        numFilterTypes
    };

    /** One band: a stereo biquad and whether it is switched on. */
    struct Band
    {
        Band() noexcept;

        MultiChannelFilter<StaticBiquadSubType> filter;
        std::atomic<bool> enabled { true };

        /** Gain, frequency, Q and type given while another thread held the band lock, by
            attribute index (not a number: none; "enabled" never waits), for the next thread
            that gets the write side.
        */
        std::atomic<float> pending[5];
        std::atomic<bool> hasPending { false };
    };

    /** The equaliser's statistics: its bands, their attributes and type names. */
    class CurveEqFilterStats : public ProcessorFilterStatistics
    {
    public:
        explicit CurveEqFilterStats (CurveEq& eq);

        int getNumFilterBands() const override;
        void removeFilterBand (int index) override;
        void addFilterBand (int index, double frequency, double gainFactor) override;
        FilterDataObject::CoefficientData getCoefficients (int bandIndex) const override;
        ReadWriteSpinLock& getLock() override;
        juce::String getFilterTypeName (int bandIndex) const override;
        SimpleRingBuffer::Ptr getFFTBuffer() const override;
        int getAttributeIndex (int bandIndex, int parameter) const override  { return bandIndex * 5 + parameter; }
        juce::StringArray getFilterModes() const override;

    private:
        CurveEq* getEq() const;
    };

    CurveEq (MainController* mc, const juce::String& id);
    ~CurveEq() override;

    juce::Identifier getType() const override               { return "CurveEq"; }
    juce::String getName() const override                   { return "Vodavozura EQ"; }
    juce::String getDescription() const override            { return "A parametric EQ with a variable amount of filter bands."; }

    /** Five per band. */
    int getNumAttributes() const override;

    /** Any thread; never waits (see the class notes). */
    float getAttribute (int index) const override;
    void setInternalAttribute (int index, float value) override;

    /** "NumFilters", "Band0" ... "Band<5n - 1>" and "FFTEnabled" after the module's part. */
    juce::ValueTree storeAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    bool canBeSuspended() const override                    { return true; }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void applyEffect (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) KOBU_NONBLOCKING override;

    /** The FFT display buffer (null when the owner has none). */
    SimpleRingBuffer* getFFTBuffer() const noexcept         { return fftBuffer.get(); }

    /** The number of bands; any thread, never waits. */
    int getNumBands() const noexcept;

    /** The band list's lock. */
    ReadWriteSpinLock& getBandLock() noexcept               { return bandLock; }

    /** Adds a peak band at the index (-1 or beyond the end appends); returns its index. */
    int addBand (int index, double frequency, double gainFactor);

    /** Removes the band at the index; false (and no event) when there is none. */
    bool removeBand (int index);

protected:
    ProcessorFilterStatistics::Ptr createFilterStatistics() override;

private:
    std::unique_ptr<Band> createBand (double frequency, double gainFactor, int type) const;

    /** Sets a filter attribute of the band; the caller holds the write side. */
    static void applyAttribute (Band& b, int parameter, float value) noexcept;

    /** Applies what waits in the band; the caller holds the write side. */
    static void applyPendingAttributes (Band& b) noexcept;

    /** Applies what waits in every band, then the parked values (which came later); the
        caller holds the write side.
    */
    void applyWaitingValues() noexcept;

    /** Keeps a value that met another thread's write for the next thread that gets the write
        side. Never waits.
    */
    void parkValue (int index, float value) noexcept;

    /** The newest value of the band's attribute that waits (among the parked values, else in
        the band); the caller holds a side of the lock.
    */
    bool findWaitingValue (const Band& b, int index, int parameter, float& value) const noexcept;

    /** The curve that the band will have: its targets and type with what waits for them. */
    FilterDataObject::CoefficientData getDisplayCoefficients (const Band& b, int bandIndex) const noexcept;

    /** What reads answer for the attributes of a run of bands, kept for a read that meets
        another thread's write (which may be moving the bands).
    */
    struct ShownValues
    {
        static constexpr int numBands = 32;
        std::atomic<float> values[numBands * 5] {};
    };

    /** The most bands that the attribute indexes address. */
    static constexpr int maxBands = 65535 / 5;

    /** Makes room for the bands in the copy that reads answer from; a thread that may
        allocate, before the bands change.
    */
    void reserveShownValues (int numBands);

    /** Copies what reads answer for the bands from the first on into the copy; the caller
        holds a side of the lock.
    */
    void showValues (int firstBand, int numBandsToShow) noexcept;

    /** What a read answers for a band's attribute; the caller holds a side of the lock. */
    float readAttribute (const Band& b, int index, int parameter) const noexcept;

    void bandsChanged();

    /** Tells the statistics' listeners of a band change, on the calling thread and after the
        locks are released; the restored analyser state, sent under the audio lock, goes to the
        message thread instead.
    */
    void sendEvent (const juce::String& name, const juce::var& value, juce::NotificationType notification);

    juce::OwnedArray<Band> bands;
    mutable ReadWriteSpinLock bandLock;
    std::atomic<bool> anyPending { false };

    // Values that met another thread's write (no band could be read then), by attribute index.
    ParkedAttributeValues parkedValues;

    // The copy that reads answer from while another thread writes: chunks of bands, made before
    // a band needs them and kept until the equaliser goes.
    std::array<std::atomic<ShownValues*>, (size_t) ((maxBands + ShownValues::numBands - 1) / ShownValues::numBands)> shownValues {};
    juce::OwnedArray<ShownValues> shownValueStorage;
    std::atomic<int> numShownBands { 0 };

    double lastSampleRate = 0.0;
    SimpleRingBuffer::Ptr fftBuffer;

    JUCE_DECLARE_NON_COPYABLE (CurveEq)
};

} // namespace kobu
