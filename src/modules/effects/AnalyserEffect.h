#pragma once

#include "core/modulation/ExternalDataOwners.h"
#include "modules/effects/BuiltInEffect.h"

namespace kobu
{

/** "Analyser": writes its input into a display buffer for an analyser display.

    Its processing is not part of this build yet: it has the state that a fresh or restored
    module has and leaves the audio as it is.
*/
class AnalyserEffect : public BuiltInEffect<MasterEffectProcessor>,
                       public ProcessorWithStaticExternalData
{
public:
    enum Parameters
    {
        PreviewType = 0,
        BufferSize,
        numParameters
    };

    AnalyserEffect (MainController* mc, const juce::String& id);
    ~AnalyserEffect() override;

    juce::Identifier getType() const override               { return "Analyser"; }
    juce::String getName() const override                   { return "Analyser"; }
    juce::String getDescription() const override            { return "a signal analyser"; }

    /** BufferSize reads the display buffer's length. */
    float getAttribute (int index) const override;

    /** BufferSize resizes the display buffer (two channels). */
    void setInternalAttribute (int index, float value) override;

    void applyEffect (juce::AudioBuffer<float>&, int, int) override {}

    SimpleRingBuffer* getAnalyserBuffer() const noexcept    { return analyserBuffer.get(); }

private:
    SimpleRingBuffer::Ptr analyserBuffer;
};

} // namespace kobu
