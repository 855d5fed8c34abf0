#include "modules/effects/AnalyserEffect.h"

#include "nodegraph/dsp/ParameterLimits.h"

namespace kobu
{

namespace analyserHelpers
{
    /** The ring's plain kind: one or two channels of 512 ... 131,072 samples. It reports the
        modulation plot's index (1000), which the analyser's displays and its scripts know as
        the kind of a ring without preview.
    */
    class PlainDisplayKind : public SimpleRingBuffer::PropertyObject
    {
    public:
        using PropertyObject::PropertyObject;

        static constexpr int kind = 1000;

        int getClassIndex() const override                  { return kind; }

        bool validateInt (const juce::Identifier& id, int& value) const override
        {
            if (id == bufferLengthId)
                value = juce::jlimit (AnalyserEffect::minBufferSize, AnalyserEffect::maxBufferSize, value);
            else if (id == numChannelsId)
                value = juce::jlimit (1, 2, value);

            return true;
        }

    private:
        // Made once: a size request may come from the audio thread.
        const juce::Identifier bufferLengthId { "BufferLength" }, numChannelsId { "NumChannels" };
    };
} // namespace analyserHelpers

AnalyserEffect::AnalyserEffect (MainController* mc, const juce::String& id)
    : BuiltInEffect<MasterEffectProcessor> (mc, id),
      ProcessorWithStaticExternalData (mc, 0, 0)
{
    modChains.createChains();

    analyserBuffer = getDisplayBuffer (0);

    // The values live in the ring and the preview type; the set holds the places and the
    // documentation.
    addAttribute ("PreviewType", 1.0f, "The index of the visualisation type.");
    addAttribute ("BufferSize", (float) SimpleRingBuffer::defaultRingBufferSize, "The buffer size of the internal ring buffer.");

    if (analyserBuffer != nullptr)
    {
        // The plain kind is what the ring asks for until a preview type chooses another, so
        // that a refresh of its property object keeps it.
        analyserBuffer->setPropertyObject (new analyserHelpers::PlainDisplayKind (analyserBuffer.get()));
        analyserBuffer->requestPropertyObject (analyserHelpers::PlainDisplayKind::kind);
        analyserBuffer->setRingBufferSize (2, SimpleRingBuffer::defaultRingBufferSize);
    }
}

AnalyserEffect::~AnalyserEffect()
{
    analyserBuffer = nullptr;
}

float AnalyserEffect::getAttribute (int index) const
{
    switch (index)
    {
        case PreviewType:   return (float) previewType.load();
        case BufferSize:    return analyserBuffer != nullptr ? (float) analyserBuffer->getRingBufferSize() : 0.0f;
        default:            return -1.0f;
    }
}

void AnalyserEffect::setInternalAttribute (int index, float value)
{
    if (analyserBuffer == nullptr)
        return;

    if (index == BufferSize)
    {
        analyserBuffer->setRingBufferSize (2, ParameterLimits::toInt (value));
        return;
    }

    if (index != PreviewType)
        return;

    const int type = ParameterLimits::toInt (value);

    if (type == previewType.exchange (type))
        return;

    if (type < 2 || type > 4)
        return;

    // The ring buffers' registry makes the kind's object; only a kind that differs from the
    // ring's replaces it.
    analyserBuffer->requestPropertyObject (3005 - type);
    analyserBuffer->refreshPropertyObject();
}

juce::ValueTree AnalyserEffect::storeAsValueTree() const
{
    auto v = MasterEffectProcessor::storeAsValueTree();
    v.setProperty (getAttributeId (BufferSize), (double) getAttribute (BufferSize), nullptr);
    v.setProperty (getAttributeId (PreviewType), (double) getAttribute (PreviewType), nullptr);
    return v;
}

void AnalyserEffect::restoreFromValueTree (const juce::ValueTree& v)
{
    MasterEffectProcessor::restoreFromValueTree (v);
    setInternalAttribute (BufferSize, (float) v.getProperty (getAttributeId (BufferSize), 0.0));
    setInternalAttribute (PreviewType, (float) v.getProperty (getAttributeId (PreviewType), 0.0));
}

void AnalyserEffect::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    BuiltInEffect<MasterEffectProcessor>::prepareToPlay (sampleRate, samplesPerBlock);

    if (analyserBuffer != nullptr)
        analyserBuffer->setSamplerate (sampleRate);
}

void AnalyserEffect::applyEffect (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    if (analyserBuffer != nullptr && analyserBuffer->isActive())
        analyserBuffer->write (buffer, startSample, numSamples);
}

} // namespace kobu
