#pragma once

#include "nodegraph/dsp/AhdsrBase.h"
#include "complexdata/SimpleRingBuffer.h"

#include <juce_graphics/juce_graphics.h>

namespace vantra::envelope::pimpl
{

/** The property object of an AHDSR display buffer (kind 2002): it keeps the ring at one
    channel of nine values and, whenever a display reads the ring, copies the nine display
    values of its AHDSR engine into the copy. The ring is never written sample by sample.

    It holds its engine weakly: once the engine is gone a read leaves the copy as the ring
    holds it.
*/
class ahdsr_base::AhdsrRingBufferProperties : public kobu::SimpleRingBuffer::PropertyObject
{
public:
    /** For the ring's writer: the engine is the writer's AHDSR engine, when the writer is one
        (an AHDSR node); another or no writer leaves the object without engine.
    */
    AhdsrRingBufferProperties (kobu::SimpleRingBuffer* buffer, kobu::SimpleRingBuffer::WriterBase* writer);

    /** For an owner that holds its engine as a member (the AHDSR modulator). */
    AhdsrRingBufferProperties (kobu::SimpleRingBuffer* buffer, ahdsr_base* engine);

    ~AhdsrRingBufferProperties() override;

    int getClassIndex() const override                      { return displayPropertyType; }

    /** "BufferLength" becomes numDisplayValues and "NumChannels" 1; returns whether the value
        was changed (false for other names, which keep their value).
    */
    bool validateInt (const juce::Identifier& id, int& value) const override;

    /** Channel 0 takes the engine's display values (as many as the copy holds). */
    void transformReadBuffer (juce::AudioSampleBuffer& b) override;

    /** The envelope shape of nine display values in a rectangle: a 3-pixel margin, times as
        (ms / 20000)^0.2 of a fifth of the width, levels from their decibels; quadratic
        curves for attack (its control point follows the attack curve), decay and release,
        lines for hold and sustain. Empty unless there are exactly nine values.

        With sections (four paths) the parts are also built on their own: attack, hold,
        decay with the sustain line, release.
    */
    static juce::Path buildPath (const float* values, int numValues, juce::Rectangle<float> area,
                                 juce::Path* sections = nullptr);

    /** The same for the values the ring holds (its read copy): empty without a ring or
        unless it holds one channel of nine values.
    */
    static juce::Path buildPath (const juce::AudioSampleBuffer& readBuffer, juce::Rectangle<float> area);

    ahdsr_base* getEngine() const noexcept                  { return engine.get(); }
    kobu::SimpleRingBuffer::WriterBase* getWriter() const noexcept { return writer.get(); }

    /** Gives the ring this kind of property object for the writer, unless it carries one
        already, and marks the kind as the one the writer asks for.
    */
    static void installFor (kobu::SimpleRingBuffer& buffer, kobu::SimpleRingBuffer::WriterBase* writer);

private:
    juce::WeakReference<kobu::SimpleRingBuffer::WriterBase> writer;
    juce::WeakReference<ahdsr_base> engine;

    JUCE_DECLARE_NON_COPYABLE (AhdsrRingBufferProperties)
};

} // namespace vantra::envelope::pimpl
