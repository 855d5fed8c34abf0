#pragma once

#include "nodegraph/data/FilterBase.h"
#include "nodegraph/jdsp/jwrapper.h"

namespace vantra::jdsp
{

/** JUCE's Linkwitz-Riley filter as a low-pass, high-pass or all-pass, with its response shown
    by the filter data object of its data slot.

    Parameters: "Frequency" (20 ... 20000 Hz; a value at or outside the bounds, or one that is
    not finite, keeps the cutoff) and "Type" ("LP", "HP", "AP"; truncated toward zero).

    The cutoff in force never reaches half the filter's sample rate: a higher frequency is held
    at maxCutoffRatio times the rate, and the requested one comes back when a prepare with a
    higher rate allows it (the filter's coefficients would not be finite at or above half the
    rate).

    One filter, one voice: every voice of a polyphonic network passes through the same state.
    Every parameter change tells the data object; prepare() gives it the node's rate.
*/
class jlinkwitzriley : public base::jwrapper<juce::dsp::LinkwitzRileyFilter<float>, 1>,
                       public data::filter_base
{
public:
    using Filter = juce::dsp::LinkwitzRileyFilter<float>;

    /** The highest cutoff, as a fraction of the sample rate. */
    static constexpr double maxCutoffRatio = 0.49;

    jlinkwitzriley();

    static juce::String getDescription()        { return {}; }

    void prepare (PrepareSpecs specs) override;
    void createParameters (juce::Array<parameter::Definition>& list) override;

    void setFrequency (double f) noexcept;
    void setType (double v) noexcept;

    /** Sets a type index directly (0 low-pass, 1 high-pass, 2 all-pass). The audio filter keeps
        its type for an index outside these, whose display is off.
    */
    void setTypeIndex (int index) noexcept;

    template <int P>
    void setParameter (double v) noexcept
    {
        if constexpr (P == 0)
            setFrequency (v);
        else if constexpr (P == 1)
            setType (v);
    }

    void setExternalData (const brel::ExternalData& newData, int slotIndex) override;
    CoefficientData getDisplayCoefficients() const override;

    int getTypeIndex() const noexcept               { return typeIndex; }
    double getSampleRate() const noexcept           { return sampleRate; }
    double getRequestedFrequency() const noexcept   { return requestedFrequency; }

private:
    void applyCutoff() noexcept;

    double sampleRate = 0.0;
    double filterRate = 44100.0;
    double requestedFrequency = 2000.0;
    int typeIndex = 0;
};

} // namespace vantra::jdsp
