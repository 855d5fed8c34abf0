#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "ui/complexdata/ComplexDataUIBase.h"

namespace kobu
{

/** The coefficient source of a filter display.

    Filters that want their curve drawn attach themselves as a source (under the write lock);
    a display then asks the sources for their coefficients and the sample rate they run at.
*/
class FilterDataObject : public ComplexDataUIBase
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<FilterDataObject>;

    /** A filter that provides the coefficients of its current setting. */
    class Broadcaster
    {
    public:
        virtual ~Broadcaster();

        /** The coefficients of one filter stage; the index picks the stage. */
        virtual juce::IIRCoefficients getCoefficients (int filterIndex) const = 0;

        /** The number of stages. */
        virtual int getNumCoefficients() const                  { return 1; }

        /** Registers this filter with the data object, so that its displays read it. */
        void attachToData (FilterDataObject* data);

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

    int getNumBroadcasters() const;
    Broadcaster* getBroadcaster (int index) const;

    double getSampleRate() const noexcept                       { return sampleRate; }
    void setSampleRate (double newSampleRate) noexcept          { sampleRate = newSampleRate; }

private:
    juce::Array<juce::WeakReference<Broadcaster>> broadcasters;
    double sampleRate = 44100.0;

    JUCE_DECLARE_NON_COPYABLE (FilterDataObject)
};

} // namespace kobu
