#pragma once

#include "complexdata/SimpleRingBuffer.h"

#include <functional>

namespace kobu
{

/** The property object of a ring that plots a modulation signal over time (class index 1000,
    the kind that nodes' display buffers ask for unless they have a display of their own): one
    channel, whose length is a power of two within 4096 ... 131072.

    It stores 65536 as its "BufferLength" and 1 as "NumChannels", which an empty (or new) ring
    takes when the object is installed; a ring that has a shape keeps its length within those
    rules (two channels of 1024 become one of 4096).

    A writer may install a transform that turns every copy read for drawing into what the plot
    shows (a pitch pickup draws its ratios on an octave scale); what the ring holds stays as
    written.
*/
class ModPlotterPropertyObject : public SimpleRingBuffer::PropertyObject
{
public:
    static constexpr int propertyType = 1000;
    static constexpr int defaultLength = 65536;
    static constexpr int minLength = 4096;
    static constexpr int maxLength = 131072;

    explicit ModPlotterPropertyObject (SimpleRingBuffer* buffer, SimpleRingBuffer::WriterBase* writerToUse = nullptr);

    int getClassIndex() const override                  { return propertyType; }

    /** "BufferLength" is raised to the next power of two (unless it is one; zero counts as
        one) and then limited to minLength ... maxLength: true only for a power of two within
        that range. "NumChannels" always becomes 1: true when it was another count. Other names
        keep their value and give false.
    */
    bool validateInt (const juce::Identifier& id, int& value) const override;

    /** True: a modulation plot is a display of its own. */
    bool queryDisplayFlag() const override              { return true; }

    /** Makes the ring plot modulation: installs a new object unless it has one already. */
    static void install (SimpleRingBuffer& ring);

    /** Turns a copy read for drawing (the first channel's values, their number) into what the
        plot shows. Set it on the thread that connects the writer, before the ring is shown.

        A transform set for a writer draws only that writer's values: while another one (or
        none) writes into the ring, or once that writer is gone, the plot shows the values as
        they are, so a node that takes over the ring is not drawn on the scale of the one
        that left it.
    */
    using TransformFunction = std::function<void (float* values, int numValues)>;
    void setTransformFunction (TransformFunction f, SimpleRingBuffer::WriterBase* forWriter = nullptr);
    bool hasTransformFunction() const noexcept          { return transformFunction != nullptr; }

    /** Whether a copy read now is transformed: a transform is set and, when it was set for a
        writer, that writer still writes into the ring.
    */
    bool isTransformActive() const noexcept;

    /** Runs the transform (when one is set) over the first channel of every copy. */
    void transformReadBuffer (juce::AudioSampleBuffer& b) override;

private:
    TransformFunction transformFunction;
    juce::WeakReference<SimpleRingBuffer::WriterBase> transformWriter;
    bool transformHasWriter = false;

    // Made once: a size request may come while the audio thread runs.
    const juce::Identifier bufferLengthId { "BufferLength" }, numChannelsId { "NumChannels" };
};

} // namespace kobu
