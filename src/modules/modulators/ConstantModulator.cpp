/*
 * Holds just the constructor, which hands the same mode to Modulation and to VoiceStartModulator.
 */
#include "modules/modulators/ConstantModulator.h"

namespace kobu
{

ConstantModulator::ConstantModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m)
    : Modulation (m),
      VoiceStartModulator (mc, id, numVoices, m)
{
}

} // namespace kobu
