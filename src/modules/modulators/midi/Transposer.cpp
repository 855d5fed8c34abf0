/*
 * Holds one atomic amount, written by attribute changes and state restoring and read by
 * processKobuEvent for each note-on without a lock.
 */
#include "modules/modulators/midi/Transposer.h"

#include <cmath>

namespace kobu
{

Transposer::Transposer (MainController* mc, const juce::String& id)
    : MidiProcessor (mc, id)
{
    addAttributeIds ({ "TransposeAmount" });
}

Transposer::~Transposer() = default;

float Transposer::getAttribute (int) const
{
    return (float) transposeAmount.load();
}

void Transposer::setInternalAttribute (int, float newValue)
{
    // Truncated towards 0; a value that is no number, or beyond an int, is held at the limit.
    const auto clamped = std::isfinite (newValue) ? juce::jlimit (-2147483520.0f, 2147483520.0f, newValue) : 0.0f;
    transposeAmount.store ((int) clamped);
}

juce::ValueTree Transposer::storeAsValueTree() const
{
    auto v = MidiProcessor::storeAsValueTree();
    v.setProperty ("TransposeAmount", transposeAmount.load(), nullptr);
    return v;
}

void Transposer::restoreFromValueTree (const juce::ValueTree& v)
{
    MidiProcessor::restoreFromValueTree (v);
    // Uses the setter, so a stored number is truncated and limited like a live one.
    setInternalAttribute (0, (float) (double) v.getProperty ("TransposeAmount", 0));
}

void Transposer::processKobuEvent (KobuEvent& e)
{
    if (! e.isNoteOn())
        return;

    // Added in 64 bits, since the stored amount may lie near the int limits: 100 on the event plus
    // 40 gives 140, held at 127.
    const auto sum = (juce::int64) e.getTransposeAmount() + (juce::int64) transposeAmount.load();
    e.setTransposeAmount ((int) juce::jlimit ((juce::int64) -128, (juce::int64) 127, sum));
}

} // namespace kobu
