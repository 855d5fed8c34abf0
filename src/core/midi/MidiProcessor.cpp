#include "core/midi/MidiProcessor.h"

namespace kobu
{

MidiProcessor::MidiProcessor (MainController* mc, const juce::String& id)
    : Processor (mc, id, 1)
{
    // Created now, so that weak references taken on the audio thread never allocate.
    const juce::WeakReference<MidiProcessor> self (this);
}

MidiProcessor::~MidiProcessor()
{
    ownerSynth = nullptr;
    masterReference.clear();
}

void MidiProcessor::processWholeBuffer (KobuEventBuffer&, int)
{
}

void MidiProcessor::setOwnerSynth (Processor* newOwnerSynth)
{
    ownerSynth = newOwnerSynth;
}

} // namespace kobu
