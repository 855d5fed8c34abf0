#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "complexdata/ComplexDataUIBase.h"

#include <array>

namespace kobu
{

/** The curve of one or more filters, for the filter displays.

    It holds no content of its own: filters attach themselves as sources, and the object keeps
    a copy of each source's latest coefficient record and the sample rate the sources run at.
    A source that attaches, a source whose coefficients change and a new sample rate each make
    a DisplayIndex event pending; when it is delivered the object, always its own first
    listener, copies fresh records from the sources before the displays read them.

    The source list lives inside the object (at most maxNumFilters sources are counted), so
    attaching allocates at most the source's weak-reference record.
*/
class FilterDataObject : public ComplexDataUIBase,
                         private ComplexDataUIUpdaterBase::EventListener
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<FilterDataObject>;

    /** The number of sources counted; a further one lands in a spare entry that is never read. */
    static constexpr int maxNumFilters = 255;

    /** The response of one source: a biquad (coefficients divided by a0, in JUCE's order
        b0, b1, b2, a1, a2) run numStages times in series, or a custom magnitude function.
        The empty record (all zero) is a filter that is off.
    */
    struct CoefficientData
    {
        using CustomFunction = double (*) (void* context, bool magnitude, double normalisedFrequency);

        CoefficientData() noexcept { std::fill (std::begin (coefficients.coefficients), std::end (coefficients.coefficients), 0.0f); }

        /** The linear magnitude at a frequency given as a fraction of the sample rate. */
        double getMagnitude (double normalisedFrequency) const;

        /** True when all five coefficients are 0 and no custom function is set. */
        bool isOff() const noexcept;

        juce::IIRCoefficients coefficients;
        int numStages = 0;
        void* customContext = nullptr;
        CustomFunction customFunction = nullptr;
    };

    /** A filter that publishes its curve. Attach it to the data objects that show it. */
    class Broadcaster
    {
    public:
        virtual ~Broadcaster();

        /** Registers this source with the object if it is a filter data object; attaching
            twice changes nothing.
        */
        void attachToData (ComplexDataUIBase* data);

        /** Removes this source from the object if it is a filter data object and holds it. */
        void detachFromData (ComplexDataUIBase* data);

        /** Makes the refresh of the object's records pending, with this source's position as
            the value. Lock-free and allocation-free: the audio thread calls it after a
            parameter change. Does nothing without an attached object. While another thread
            holds the source list (attaching, detaching or refreshing the records) the position
            cannot be read without waiting: the announcement is then handed to the message
            thread, which makes it at the next tick of the pooled updater.
        */
        void sendCoefficientUpdateMessage (FilterDataObject* data) noexcept KOBU_NONBLOCKING;

        /** Fills the record of the current setting; false (the default) keeps the record as it
            was written when the source attached.
        */
        virtual bool fillCoefficientData (CoefficientData&) const       { return false; }

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Broadcaster)
    };

    FilterDataObject();
    ~FilterDataObject() override;

    /** A filter's curve is published by its filters, never stored: the text form is empty and
        any text is accepted.
    */
    bool fromBase64String (const juce::String&) override   { return true; }
    juce::String toBase64String() const override           { return {}; }

    /** The number of counted sources. */
    int getNumFilters() const;

    /** A copy of a source's record; the empty record outside the list. */
    CoefficientData getCoefficients (int index) const;

    /** The sample rate of the sources; -1 until one sets it. */
    double getSampleRate() const noexcept                       { return sampleRate.load(); }

    /** Stores a new rate and announces it; an equal rate does nothing. Lock-free. */
    void setSampleRate (double newSampleRate) noexcept KOBU_NONBLOCKING;

    /** Drops the sources that no longer exist (a filter destroyed while it was attached), so
        that no display draws their last curves; the others keep their order. Announces the
        change when one went. Takes the write side of the data lock: not for the audio thread.
    */
    void removeDeadSources();

private:
    struct SourceEntry
    {
        juce::WeakReference<Broadcaster> source;
        CoefficientData data;
    };

    void onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var value) override;
    void handlePooledRequest() override;
    int indexOf (const Broadcaster* b) const noexcept;

    std::atomic<double> sampleRate { -1.0 };
    std::array<SourceEntry, (size_t) maxNumFilters + 1> sources;
    int numFilters = 0;

    // The source whose announcement found the list held by another thread (the latest one:
    // the refresh reads every source anyway). Only compared, never used to reach the source.
    std::atomic<const Broadcaster*> deferredAnnouncement { nullptr };

    JUCE_DECLARE_NON_COPYABLE (FilterDataObject)
};

} // namespace kobu
