#pragma once

#include "core/modulation/ExternalDataOwners.h"
#include "modules/effects/BuiltInEffect.h"

namespace kobu
{

/** "Analyser": a tap that copies every block, unchanged, into a display ring buffer from
    which the analyser displays (goniometer, oscilloscope, spectrum) and any other ring-buffer
    editor draw. The ring is the module's one display buffer, so scripts and editors reach it
    like any other complex data of a module.

    "PreviewType" chooses what the ring shows, by asking the ring for the kind of property
    object that the ring buffers' registry makes: 2 the stereo field (kind 3003), 3 the
    waveform (3002), 4 the spectrum (3001); other values keep the kind the ring has. The new
    object fits the ring's shape to its limits. "BufferSize" is the ring's length, which its property object adjusts (the
    plain kind keeps 512 ... 131,072 samples and two channels).

    Threads: applyEffect() writes into the ring, which drops a block it cannot take at once;
    resizing and a new property object take the ring's write lock (any thread but the audio
    thread).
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

    /** The property-object kinds of the preview types 2, 3 and 4 are 3005 minus the type. */
    static constexpr int goniometerKind = 3003;
    static constexpr int oscilloscopeKind = 3002;
    static constexpr int spectrumKind = 3001;

    /** The lengths the ring keeps while it has its plain property object. */
    static constexpr int minBufferSize = 512;
    static constexpr int maxBufferSize = 131072;

    AnalyserEffect (MainController* mc, const juce::String& id);
    ~AnalyserEffect() override;

    juce::Identifier getType() const override               { return "Analyser"; }
    juce::String getName() const override                   { return "Analyser"; }
    juce::String getDescription() const override            { return "A audio analysis module"; }

    /** The preview type, the ring's length; -1 elsewhere. */
    float getAttribute (int index) const override;

    /** 1 for every index. */
    float getDefaultValue (int) const override              { return 1.0f; }

    void setInternalAttribute (int index, float value) override;

    /** The base's state, then "BufferSize" and "PreviewType". */
    juce::ValueTree storeAsValueTree() const override;

    /** "BufferSize", then "PreviewType" (a missing property restores 0). */
    void restoreFromValueTree (const juce::ValueTree& v) override;

    /** The ring learns the sample rate. */
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    void applyEffect (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) KOBU_NONBLOCKING override;

    SimpleRingBuffer* getAnalyserBuffer() const noexcept    { return analyserBuffer.get(); }

private:
    std::atomic<int> previewType { 1 };
    SimpleRingBuffer::Ptr analyserBuffer;

    JUCE_DECLARE_NON_COPYABLE (AnalyserEffect)
};

} // namespace kobu
