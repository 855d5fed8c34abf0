#pragma once

#include "nodegraph/core/PolyData.h"
#include "nodegraph/core/PrepareSpecs.h"
#include "nodegraph/core/ProcessData.h"
#include "nodegraph/core/polyphonic_base.h"
#include "nodegraph/data/FilterBase.h"
#include "nodegraph/dsp/ParameterLimits.h"
#include "nodegraph/filters/MultiChannelFilter.h"
#include "nodegraph/parameter/DefinitionBuilder.h"

namespace vantra::filters
{

/** A node of the "filters" family: one MultiChannelFilter (or one per voice with 256 voices)
    with the parameters "Frequency", "Q", "Gain", "Smoothing", "Mode" and "Enabled".

    The node is the coefficient source of the filter data object in its data slot: every
    parameter change but "Smoothing" tells the object, prepare() hands it the node's sample
    rate, and the object's displays read the curve of voice 0's filter (all zero while the node
    is disabled).

    In the 256-voice form each voice has a filter of its own. A parameter change made while a
    voice renders reaches that voice's filter; one made outside any voice (or before prepare)
    reaches all 256. Processing uses the filter of the voice being rendered (voice 0 outside).

    Threads: the setters run on whichever thread changes a parameter, processing on the audio
    thread; the node takes no lock. The coefficient message is lock-free.
*/
template <class FilterType, int NumVoices>
class FilterNodeBase : public data::filter_base,
                       public polyphonic_base
{
public:
    using FilterObject = FilterType;

    FilterNodeBase() : polyphonic_base (getStaticId()) {}

    static constexpr bool isPolyphonic()            { return NumVoices > 1; }
    static juce::Identifier getStaticId()           { return FilterType::getStaticId(); }
    static juce::String getDescription()            { return "A filter node"; }

    //==============================================================================
    void prepare (PrepareSpecs specs)
    {
        sampleRate = specs.sampleRate;
        filters.prepare (specs);
        filters.forEach ([&specs] (FilterType& f) { f.prepare (specs.sampleRate, specs.blockSize, specs.numChannels); });
        setSampleRateOfData (sampleRate);
    }

    void reset() noexcept KOBU_NONBLOCKING
    {
        filters.forEach ([] (FilterType& f) { f.reset(); });
    }

    template <typename PD>
    void process (PD& d) noexcept KOBU_NONBLOCKING
    {
        if (! enabled)
            return;

        // A view of the block's own channels: nothing is copied or allocated.
        static float* const noChannels[1] = { nullptr };
        const int numChannels = juce::jlimit (0, FilterType::maxNumChannels, d.numChannels);
        juce::AudioBuffer<float> buffer (numChannels > 0 ? d.channels : noChannels, numChannels, d.numSamples);

        kobu::FilterRenderData r (buffer, 0, d.numSamples);
        filters.get().process (r);
    }

    template <typename FD>
    void processFrame (FD& frame) noexcept KOBU_NONBLOCKING
    {
        if (enabled)
            filters.get().processFrame (frame.data(), (int) frame.size());
    }

    //==============================================================================
    void setFrequency (double v) noexcept
    {
        filters.forEach ([v] (FilterType& f) { f.setFrequency (v); });
        notifyCoefficientChange();
    }

    void setQ (double v) noexcept
    {
        filters.forEach ([v] (FilterType& f) { f.setQ (v); });
        notifyCoefficientChange();
    }

    void setGain (double v) noexcept
    {
        filters.forEach ([v] (FilterType& f) { f.setGain (v); });
        notifyCoefficientChange();
    }

    /** A new ramp time also clears the filters' state; the curve does not change. */
    void setSmoothing (double v) noexcept
    {
        filters.forEach ([v] (FilterType& f) { f.setSmoothing (v); });
    }

    /** The mode index (truncated toward zero). */
    void setMode (double v) noexcept
    {
        const int m = kobu::ParameterLimits::toInt (v);
        filters.forEach ([m] (FilterType& f) { f.setType (m); });
        notifyCoefficientChange();
    }

    /** On above 0.5; a disabled node passes the signal through. */
    void setEnabled (double v) noexcept
    {
        enabled = v > 0.5;
        notifyCoefficientChange();
    }

    template <int P>
    void setParameter (double v) noexcept
    {
        if constexpr (P == 0)       setFrequency (v);
        else if constexpr (P == 1)  setQ (v);
        else if constexpr (P == 2)  setGain (v);
        else if constexpr (P == 3)  setSmoothing (v);
        else if constexpr (P == 4)  setMode (v);
        else if constexpr (P == 5)  setEnabled (v);
    }

    void createParameters (juce::Array<parameter::Definition>& list)
    {
        parameter::DefinitionBuilder<FilterNodeBase> b (*this, list);
        b.template add<0> ("Frequency", 20.0f, 20000.0f, 0.0f, 0.229905f, 1000.0f, "Frequency");
        b.template add<1> ("Q", 0.3f, 9.9f, 0.0f, 0.264718f, 1.0f, "Undefined");
        b.template add<2> ("Gain", -18.0f, 18.0f, 0.0f, 1.0f, 0.0f, "Decibel");
        b.template add<3> ("Smoothing", 0.0f, 1.0f, 0.0f, 0.30103f, 0.01f, "Undefined");

        const auto modes = FilterType::getModeNames();

        // One name: the plain 0 ... 1 range without a step, with the name attached all the same.
        if (modes.size() > 1)
            b.template add<4> ("Mode", 0.0f, (float) (modes.size() - 1), 1.0f, 1.0f, 0.0f, "Undefined");
        else
            b.template add<4> ("Mode", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, "Undefined");

        list.getReference (list.size() - 1).valueNames = modes;

        b.template add<5> ("Enabled", 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, "Undefined");
        list.getReference (list.size() - 1).valueNames = { "Off", "On" };
    }

    //==============================================================================
    /** Leaves the object of the old block and becomes a source of the new one, handing it the
        node's rate once the node has one.
    */
    void setExternalData (const brel::ExternalData& newData, int slotIndex) override
    {
        filter_base::setExternalData (newData, slotIndex);

        if (sampleRate > 0.0)
            setSampleRateOfData (sampleRate);
    }

    CoefficientData getDisplayCoefficients() const override
    {
        if (! enabled)
            return {};

        return filters[0].getDisplayCoefficients();
    }

    //==============================================================================
    bool isEnabled() const noexcept                         { return enabled; }
    double getSampleRate() const noexcept                   { return sampleRate; }

    /** The filter of a voice (0 for the one-voice form). */
    FilterType& getFilter (int voice) noexcept              { return filters[voice]; }
    const FilterType& getFilter (int voice) const noexcept  { return filters[voice]; }

private:
    mutable PolyData<FilterType, NumVoices> filters;
    double sampleRate = -1.0;
    bool enabled = true;
};

} // namespace vantra::filters
