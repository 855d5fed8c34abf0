#pragma once

#include "core/modulation/ExternalDataOwners.h"
#include "modules/effects/BuiltInEffect.h"

namespace kobu
{

/** "CurveEq": a parametric equaliser of a variable number of bands, with an FFT display
    buffer. Its attributes are five per band (gain, frequency, Q, enabled, type at band × 5 +
    0 ... 4), so a fresh equaliser without bands has none.

    Its processing is not part of this build yet: it has the state that a fresh or restored
    module has and leaves the audio as it is.
*/
class CurveEq : public BuiltInEffect<MasterEffectProcessor>,
                public ProcessorWithStaticExternalData
{
public:
    /** The property-object kind of the display buffer: an FFT display. */
    static constexpr int fftDisplayKind = 3001;

    CurveEq (MainController* mc, const juce::String& id);
    ~CurveEq() override;

    juce::Identifier getType() const override               { return "CurveEq"; }
    juce::String getName() const override                   { return "Vodavozura EQ"; }
    juce::String getDescription() const override            { return "a parametric equaliser"; }

    /** Five per band. */
    int getNumAttributes() const override                   { return numBands * 5; }

    float getAttribute (int) const override                 { return 0.0f; }
    void setInternalAttribute (int, float) override         {}
    juce::ValueTree storeAsValueTree() const override       { return MasterEffectProcessor::storeAsValueTree(); }
    void restoreFromValueTree (const juce::ValueTree& v) override { MasterEffectProcessor::restoreFromValueTree (v); }

    void applyEffect (juce::AudioBuffer<float>&, int, int) override {}

    /** The FFT display buffer (null when the owner has none). */
    SimpleRingBuffer* getFFTBuffer() const noexcept         { return fftBuffer.get(); }

private:
    int numBands = 0;
    SimpleRingBuffer::Ptr fftBuffer;
};

} // namespace kobu
