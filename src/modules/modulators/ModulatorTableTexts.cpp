#include "modules/modulators/ModulatorTableTexts.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace kobu
{

juce::String ModulatorTableTexts::midiValueText (float x)
{
    return juce::String (juce::roundToInt (x * 127.0f));
}

juce::String ModulatorTableTexts::pitchWheelText (float x)
{
    // Halfway cases go to the even number.
    return juce::String ((int) std::nearbyint (x * 16384.0f - 8192.0f));
}

juce::String ModulatorTableTexts::noteNameText (float x)
{
    const int note = juce::roundToInt (x * 127.0f);

    // A value past the table's end names no note.
    if (note > 127)
        return {};

    return juce::MidiMessage::getMidiNoteName (juce::jmax (0, note), true, true, 3);
}

} // namespace kobu
