#pragma once

#include "nodegraph/data/FlexAhdsrBase.h"

namespace vantra::envelope::pimpl
{

/** The property object of a flexible AHDSR display buffer (kind 2003): it keeps the ring at
    one channel of the ten display values and, whenever a display reads the ring, fills the
    copy from its writer's getDisplayState(). The ring is never written sample by sample.

    It holds the writer weakly: once the writer is gone (or is no flexible AHDSR) a read leaves
    the copy as the ring holds it.

    The state text is the nine stored parameters (all but the mode, index 5) as 32-bit
    little-endian floats, 36 bytes in MemoryBlock Base64. A text that does not decode to at
    least 36 bytes is refused and the parameters stay; a stored value that is zero, denormal,
    infinite or not a number is read as 0.
*/
class flex_ahdsr_properties : public kobu::SimpleRingBuffer::PropertyObject
{
public:
    flex_ahdsr_properties (kobu::SimpleRingBuffer* buffer, kobu::SimpleRingBuffer::WriterBase* writer);
    ~flex_ahdsr_properties() override;

    int getClassIndex() const override                      { return kobu::flex_ahdsr_base::displayPropertyType; }

    /** "BufferLength" becomes 10 and "NumChannels" 1. */
    bool validateInt (const juce::Identifier& id, int& value) const override;

    /** Channel 0 takes the writer's ten display values (as many as the copy holds). */
    void transformReadBuffer (juce::AudioSampleBuffer& b) override;

    /** The writer as a flexible AHDSR, or null. */
    kobu::flex_ahdsr_base* getEnvelope() const noexcept;

    /** Gives the ring this kind of property object for the writer, unless it carries one for
        that writer already, and marks the kind as the one the writer asks for.
    */
    static void installFor (kobu::SimpleRingBuffer& buffer, kobu::SimpleRingBuffer::WriterBase* writer);

    //==============================================================================
    static constexpr int numStoredParameters = 9;

    /** The display indices of the stored parameters, in their order in the text. */
    static constexpr int storedParameterIndices[numStoredParameters] = { 0, 1, 2, 3, 4, 6, 7, 8, 9 };

    /** The writer's parameters as text; empty without a writer. */
    juce::String exportStateAsString() const override;

    /** Sets the writer's stored parameters from a text; false, changing nothing, when there is
        no writer or the text does not hold the nine values.
    */
    bool restoreStateFromString (const juce::String& text) override;

    /** The text of ten display values (the mode is left out). */
    static juce::String encodeState (const float* displayValues);

    /** Reads the nine stored values of a text; false when it holds fewer than 36 bytes (or is
        not in the form).
    */
    static bool decodeState (const juce::String& text, float* storedValues);

private:
    juce::WeakReference<kobu::SimpleRingBuffer::WriterBase> writer;

    JUCE_DECLARE_NON_COPYABLE (flex_ahdsr_properties)
};

} // namespace vantra::envelope::pimpl
