/*
 * Turns a type name into a new modulator, with one function for each of three families: voice
 * start, time variant and envelope. Each compares the name with its own list from top to bottom,
 * constructs the first match with the arguments it was given and returns nullptr when nothing
 * fits. The functions share no state and do not consult each other, so a caller has to pick the
 * right family first.
 */
#include "core/modulation/ModulatorFactories.h"

#include "modules/modulators/Envelopes.h"
#include "modules/modulators/GlobalModulators.h"
#include "modules/modulators/HostedModulators.h"
#include "modules/modulators/TimeVariantModulators.h"
#include "modules/modulators/VoiceStartModulators.h"

namespace kobu
{

// The returned object comes from a plain new and no pointer to it is kept here, so the caller
// takes ownership. A name from another family, such as "LFO", gives nullptr.
Processor* ModulatorTypes::createVoiceStart (const juce::Identifier& type, MainController* mc, const juce::String& id,
                                             int numVoices, Modulation::Mode mode)
{
    // Compares the whole text, case included: "velocity" does not match "Velocity". The name is
    // what selects the class and may differ from the class name, as "KeyNumber" does from
    // KeyModulator.
    const auto is = [&type] (const char* name) { return type.toString() == name; };

    if (is ("Constant"))                          return new ConstantModulator (mc, id, numVoices, mode);
    if (is ("Velocity"))                          return new VelocityModulator (mc, id, numVoices, mode);
    if (is ("KeyNumber"))                         return new KeyModulator (mc, id, numVoices, mode);
    if (is ("Random"))                            return new RandomModulator (mc, id, numVoices, mode);
    if (is ("GlobalVoiceStartModulator"))         return new GlobalVoiceStartModulator (mc, id, numVoices, mode);
    // Despite its name this type belongs to the voice start family and takes a voice count;
    // createTimeVariant does not know it.
    if (is ("GlobalStaticTimeVariantModulator"))  return new GlobalStaticTimeVariantModulator (mc, id, numVoices, mode);
    if (is ("ArrayModulator"))                    return new ArrayModulator (mc, id, numVoices, mode);
    if (is ("ScriptVoiceStartModulator"))         return new JavascriptVoiceStartModulator (mc, id, numVoices, mode);
    if (is ("EventDataModulator"))                return new EventDataModulator (mc, id, numVoices, mode);

    return nullptr;
}

// No voice count is passed in this family, as its constructors take none; otherwise lookup and
// ownership work as in createVoiceStart.
Processor* ModulatorTypes::createTimeVariant (const juce::Identifier& type, MainController* mc, const juce::String& id,
                                              Modulation::Mode mode)
{
    const auto is = [&type] (const char* name) { return type.toString() == name; };

    if (is ("LFO"))                               return new LfoModulator (mc, id, mode);
    if (is ("MidiController"))                    return new ControlModulator (mc, id, mode);
    if (is ("PitchWheel"))                        return new PitchwheelModulator (mc, id, mode);
    if (is ("MacroModulator"))                    return new MacroModulator (mc, id, mode);
    if (is ("GlobalTimeVariantModulator"))        return new GlobalTimeVariantModulator (mc, id, mode);
    if (is ("ScriptTimeVariantModulator"))        return new JavascriptTimeVariantModulator (mc, id, mode);
    // The spaces and the lower-case "v" in "Timevariant" are part of the name, so a tidier
    // spelling would end in nullptr.
    if (is ("Hardcoded Timevariant Modulator"))   return new HardcodedTimeVariantModulator (mc, id, mode);

    return nullptr;
}

// A new envelope type needs its line here and a constructor taking these same four arguments.
Processor* ModulatorTypes::createEnvelope (const juce::Identifier& type, MainController* mc, const juce::String& id,
                                           int numVoices, Modulation::Mode mode)
{
    const auto is = [&type] (const char* name) { return type.toString() == name; };

    if (is ("SimpleEnvelope"))                    return new SimpleEnvelope (mc, id, numVoices, mode);
    if (is ("AHDSR"))                             return new AhdsrEnvelope (mc, id, numVoices, mode);
    if (is ("TableEnvelope"))                     return new TableEnvelope (mc, id, numVoices, mode);
    if (is ("ScriptEnvelopeModulator"))           return new JavascriptEnvelopeModulator (mc, id, numVoices, mode);
    if (is ("MPEModulator"))                      return new MPEModulator (mc, id, numVoices, mode);
    if (is ("VantraVoiceKiller"))                 return new VantraVoiceKiller (mc, id, numVoices, mode);
    if (is ("GlobalEnvelopeModulator"))           return new GlobalEnvelopeModulator (mc, id, numVoices, mode);
    if (is ("EventDataEnvelope"))                 return new EventDataEnvelope (mc, id, numVoices, mode);
    if (is ("Hardcoded Envelope Modulator"))      return new HardcodedEnvelopeModulator (mc, id, numVoices, mode);
    // The matrix modulator is made as an envelope because it builds on BuiltInEnvelope and its
    // start, stop and reset calls for each voice.
    if (is ("MatrixModulator"))                   return new MatrixModulator (mc, id, numVoices, mode);
    if (is ("FlexAHDSR"))                         return new FlexAhdsrEnvelope (mc, id, numVoices, mode);

    return nullptr;
}

} // namespace kobu
