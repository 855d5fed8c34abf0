#include "modules/modulators/GlobalModulators.h"

namespace kobu
{

GlobalModulator::GlobalModulator (MainController* mc)
    : LookupTableProcessor (mc, 1)
{
}

GlobalModulator::~GlobalModulator() = default;

//==============================================================================
GlobalVoiceStartModulator::GlobalVoiceStartModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m)
    : Modulation (m),
      BuiltInVoiceStartModulator (mc, id, numVoices, m),
      GlobalModulator (mc)
{
    addAttribute ("UseTable", 0.0f, 0.0f);
    addAttribute ("Inverted", 0.0f, 0.0f);
}

GlobalStaticTimeVariantModulator::GlobalStaticTimeVariantModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m)
    : Modulation (m),
      BuiltInVoiceStartModulator (mc, id, numVoices, m),
      GlobalModulator (mc)
{
    addAttribute ("UseTable", 0.0f, 0.0f);
    addAttribute ("Inverted", 0.0f, 0.0f);
}

GlobalTimeVariantModulator::GlobalTimeVariantModulator (MainController* mc, const juce::String& id, Modulation::Mode m)
    : Modulation (m),
      BuiltInTimeVariantModulator (mc, id),
      GlobalModulator (mc)
{
    addAttribute ("UseTable", 0.0f, 0.0f);
    addAttribute ("Inverted", 0.0f, 0.0f);
}

GlobalEnvelopeModulator::GlobalEnvelopeModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m)
    : Modulation (m),
      BuiltInEnvelope (mc, id, numVoices),
      GlobalModulator (mc),
      clearedValues (1, 0)
{
    addAttribute ("UseTable", 0.0f, 0.0f);
    addAttribute ("Inverted", 0.0f, 0.0f);
}

} // namespace kobu
