#pragma once

#include "complexdata/FilterDataObject.h"
#include "core/modules/Processor.h"
#include "complexdata/SimpleRingBuffer.h"
#include "update/LambdaBroadcaster.h"
#include "update/ReadWriteSpinLock.h"

namespace kobu
{

class Processor;

/** What a draggable filter display and a script need to know of a filter module beyond its
    coefficients: its bands, the attribute that each band parameter is, the names of its filter
    types, its analyser buffer, and which parameter each mouse gesture changes.

    A module hands out one statistics object through ProcessorFilterStatistics::Holder. Band
    events go to the listeners of the broadcaster as (event name, value).

    Threads: the queries belong to the message thread.
*/
class ProcessorFilterStatistics : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ProcessorFilterStatistics>;

    /** The parameters of a band ("Gain", "Freq", "Q", "Enabled", "Type"); 5 is none. */
    enum Parameter
    {
        GainParameter = 0,
        FrequencyParameter,
        QParameter,
        EnabledParameter,
        TypeParameter,
        noParameter
    };

    /** The gestures of a display ("DragX", "DragY", "ShiftDrag", "DoubleClick", "RightClick"). */
    enum DragAction
    {
        DragX = 0,
        DragY,
        ShiftDrag,
        DoubleClick,
        RightClick,
        numDragActions
    };

    /** The module that owns the statistics (the statistics hold it weakly). */
    class Holder
    {
    public:
        virtual ~Holder();

        /** The statistics object, made at the first call and kept. */
        Ptr getFilterStatistics();

    protected:
        virtual Ptr createFilterStatistics() = 0;

        Ptr filterStatistics;
    };

    explicit ProcessorFilterStatistics (Processor* owner);
    ~ProcessorFilterStatistics() override;

    virtual int getNumFilterBands() const = 0;
    virtual void removeFilterBand (int index) = 0;
    virtual void addFilterBand (int index, double frequency, double gainFactor) = 0;
    virtual FilterDataObject::CoefficientData getCoefficients (int bandIndex) const = 0;
    virtual ReadWriteSpinLock& getLock() = 0;
    virtual juce::String getFilterTypeName (int typeIndex) const = 0;
    virtual SimpleRingBuffer::Ptr getFFTBuffer() const = 0;
    virtual int getAttributeIndex (int bandIndex, int parameter) const = 0;
    virtual juce::StringArray getFilterModes() const = 0;

    /** The parameter a gesture changes: Freq, Gain, Q, Enabled and none by default. */
    virtual int getParameterForDragAction (int dragAction) const;

    /** The index of a parameter's name, 5 when it is none of the five. */
    static int getParameterIndexForName (const juce::String& name);

    /** The default description of ProcessorWithCustomFilterStatistics: one band, data slot 0,
        no analyser, the five type and parameter names and the default gestures.
    */
    static juce::var createDefaultFilterStatistics();

    /** The band events, (event name, value). */
    LambdaBroadcaster<juce::String, juce::var> eventBroadcaster;

protected:
    juce::WeakReference<Processor> owner;
};

} // namespace kobu
