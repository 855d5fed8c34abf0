/*
 * Supplies the texts for the tables' x axes and sets up the voice-start modulators. The text
 * functions take a normalised position and return what it means to the user; constructors hand
 * them to a table as callbacks, after checking that the table exists. Most of the remaining setup
 * registers attributes. The array modulator differs: it registers none by name and maps attribute
 * numbers straight onto its slider pack.
 */
#include "modules/modulators/VoiceStartModulators.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace kobu
{

// Scales back to the MIDI range: x = 0.25 is 31.75 and reads "32".
juce::String ModulatorTableTexts::velocityText (float x)
{
    return juce::String (juce::roundToInt (x * 127.0f));
}

// The scale is centred on the wheel's rest position: x = 0.5 reads "0" and x = 0.75 reads "4096".
juce::String ModulatorTableTexts::pitchWheelText (float x)
{
    return juce::String (juce::roundToInt (x * 16384.0f - 8192.0f));
}

juce::String ModulatorTableTexts::noteNameText (float x)
{
    // Limited so that a position slightly outside 0 ... 1 still names a valid MIDI note.
    const int note = juce::jlimit (0, 127, juce::roundToInt (x * 127.0f));
    // Sharps are used and middle C counts as octave 3, so note 60 reads "C3" and note 61 "C#3".
    return juce::MidiMessage::getMidiNoteName (note, true, true, 3);
}

//==============================================================================
ConstantModulator::ConstantModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m)
    : Modulation (m),
      BuiltInVoiceStartModulator (mc, id, numVoices, m)
{
}

//==============================================================================
VelocityModulator::VelocityModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m)
    : Modulation (m),
      BuiltInVoiceStartModulator (mc, id, numVoices, m),
      LookupTableProcessor (mc, 1)
{
    // Registered in the order of the Parameters enum, so that names and numbers agree.
    addAttribute ("Inverted", 0.0f, 0.0f);
    addAttribute ("UseTable", 0.0f, 0.0f);
    addAttribute ("DecibelMode", 0.0f, 0.0f);

    table = getTable (0);

    if (table != nullptr)
        table->setXTextConverter (ModulatorTableTexts::velocityText);
}

//==============================================================================
KeyModulator::KeyModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m)
    : Modulation (m),
      BuiltInVoiceStartModulator (mc, id, numVoices, m),
      LookupTableProcessor (mc, 1)
{
    // The pointer is needed only for labelling the axis with note names, so it is not kept here.
    if (auto* t = getTable (0))
        t->setXTextConverter (ModulatorTableTexts::noteNameText);
}

//==============================================================================
RandomModulator::RandomModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m)
    : Modulation (m),
      BuiltInVoiceStartModulator (mc, id, numVoices, m),
      LookupTableProcessor (mc, 1),
      random (juce::Time::currentTimeMillis())
{
    // The random member has already been built from the clock in milliseconds, so its start
    // differs between runs, but two modulators made within the same millisecond start alike.
    addAttribute ("UseTable", 0.0f, 0.0f);
}

//==============================================================================
ArrayModulator::ArrayModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m)
    : Modulation (m),
      BuiltInVoiceStartModulator (mc, id, numVoices, m),
      SliderPackProcessor (mc, 1)
{
    data = getSliderPack (0);

    if (data != nullptr)
    {
        // Size and range are set before the loop below writes to sliders 0 to 127.
        data->setNumSliders (128);
        data->setRange (0.0, 1.0, 0.001);

        // Every slider starts at 1, the neutral factor for a gain. No notification is sent, as the
        // object is still being constructed.
        for (int i = 0; i < 128; ++i)
            data->setValue (i, 1.0f, juce::dontSendNotification, false);
    }
}

float ArrayModulator::getAttribute (int index) const
{
    // The attribute number is the slider number: attribute 5 is the sixth slider. Without a pack
    // everything reads 0.
    return data != nullptr ? data->getValue (index) : 0.0f;
}

void ArrayModulator::setInternalAttribute (int index, float newValue)
{
    // Listeners are told asynchronously, so the caller does not wait for them.
    if (data != nullptr)
        data->setValue (index, newValue, juce::sendNotificationAsync, false);
}

//==============================================================================
EventDataModulator::EventDataModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m)
    : Modulation (m),
      BuiltInVoiceStartModulator (mc, id, numVoices, m)
{
    // With neither a table nor a slider pack to prepare, these two attributes are the whole setup.
    addAttribute ("SlotIndex", 0.0f, 0.0f);
    addAttribute ("DefaultValue", 0.0f, 0.0f);
}

} // namespace kobu
