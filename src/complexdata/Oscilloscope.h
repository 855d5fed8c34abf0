#pragma once

#include "complexdata/SimpleRingBuffer.h"

namespace vantra::analyse::Helpers
{

/** The property object of a waveform display: one or two channels of 128 ... 65536 samples.
    It stores "BufferLength" 8192 and "NumChannels" 1, the shape an empty (or new) ring takes
    when the object is installed.
*/
class Oscilloscope : public kobu::SimpleRingBuffer::PropertyObject
{
public:
    static constexpr int propertyType = 3002;
    static constexpr int defaultLength = 8192;

    explicit Oscilloscope (kobu::SimpleRingBuffer* buffer, kobu::SimpleRingBuffer::WriterBase* writer = nullptr);

    int getClassIndex() const override                  { return propertyType; }

    /** "BufferLength" within 128 ... 65536, "NumChannels" within 1 ... 2: true for a value
        within its range, false for one that had to be limited (and for other names).
    */
    bool validateInt (const juce::Identifier& id, int& value) const override;

private:
    // Made once: a size request may come while the audio thread runs.
    const juce::Identifier bufferLengthId { "BufferLength" }, numChannelsId { "NumChannels" };
};

} // namespace vantra::analyse::Helpers
