#pragma once

#include "core/midi/MidiProcessor.h"

#include <atomic>

namespace kobu
{

/** "Transposer": shifts the notes of its sound generator by a number of semitones. It does
    not rewrite note numbers: it adds its amount to the transpose amount of every note-on, which
    the sound generator adds to the note number when it chooses the sounds to play. Note-offs
    pass unchanged, since voices are released by the event id that a note-off shares with its
    note-on.

    Its one attribute "TransposeAmount" (any index reaches it) is stored truncated towards 0
    and unclamped; the event's transpose amount is a signed byte, so the sum with what the event
    carries already is clamped to -128 ... 127.
*/
class Transposer : public MidiProcessor
{
public:
    Transposer (MainController* mc, const juce::String& id);
    ~Transposer() override;

    juce::Identifier getType() const override           { return "Transposer"; }
    juce::String getName() const override               { return "Transposer"; }
    juce::String getDescription() const override        { return "Transposes all midi note messages by the specified amount."; }

    float getAttribute (int index) const override;
    void setInternalAttribute (int index, float newValue) override;

    juce::ValueTree storeAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    void processKobuEvent (KobuEvent& e) KOBU_NONBLOCKING override;

private:
    std::atomic<int> transposeAmount { 0 };

    JUCE_DECLARE_NON_COPYABLE (Transposer)
};

} // namespace kobu
