#pragma once

#include "core/modulation/ExternalDataOwners.h"
#include "modules/modulators/ModulatorBases.h"

namespace kobu
{

/** The x-axis texts of the tables that modulators own. */
struct ModulatorTableTexts
{
    /** round(x * 127) as a whole number. */
    static juce::String velocityText (float x);

    /** round(x * 16384 - 8192) as a whole number. */
    static juce::String pitchWheelText (float x);

    /** The note name of round(x * 127), with sharps and the octave, middle C being "C3". */
    static juce::String noteNameText (float x);
};

//==============================================================================
/** "Constant": the same value for every voice. */
class ConstantModulator : public BuiltInVoiceStartModulator
{
public:
    ConstantModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m);

    juce::Identifier getType() const override               { return "Constant"; }
    juce::String getDescription() const override            { return "Creates a constant modulation signal."; }
};

/** "Velocity": the velocity of the note, through a table when asked. */
class VelocityModulator : public BuiltInVoiceStartModulator,
                          public LookupTableProcessor
{
public:
    enum Parameters
    {
        Inverted = 0,
        UseTable,
        DecibelMode,
        numParameters
    };

    VelocityModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m);

    juce::Identifier getType() const override               { return "Velocity"; }
    juce::String getDescription() const override            { return "Velocity Modulator"; }

    Table* getVelocityTable() const noexcept                { return table; }

private:
    Table* table = nullptr;
};

/** "KeyNumber": the note number through a table. */
class KeyModulator : public BuiltInVoiceStartModulator,
                     public LookupTableProcessor
{
public:
    KeyModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m);

    juce::Identifier getType() const override               { return "KeyNumber"; }
    juce::String getDescription() const override            { return "Notenumber Modulator"; }
};

/** "Random": a random value per note, through a table when asked. */
class RandomModulator : public BuiltInVoiceStartModulator,
                        public LookupTableProcessor
{
public:
    enum Parameters
    {
        UseTable = 0,
        numParameters
    };

    RandomModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m);

    juce::Identifier getType() const override               { return "Random"; }
    juce::String getDescription() const override            { return "Random Modulator"; }

private:
    juce::Random random;
};

/** "ArrayModulator": a value per note number from a slider pack of 128 sliders; attribute i
    reads slider i.
*/
class ArrayModulator : public BuiltInVoiceStartModulator,
                       public SliderPackProcessor
{
public:
    ArrayModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m);

    juce::Identifier getType() const override               { return "ArrayModulator"; }
    juce::String getDescription() const override            { return "Array Modulator"; }

    float getAttribute (int index) const override;
    void setInternalAttribute (int index, float newValue) override;
    float getDefaultValue (int) const override              { return 1.0f; }

private:
    SliderPackData* data = nullptr;
};

/** "EventDataModulator": a value that scripts attach to an event. */
class EventDataModulator : public BuiltInVoiceStartModulator
{
public:
    enum Parameters
    {
        SlotIndex = 0,
        DefaultValue,
        numParameters
    };

    EventDataModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m);

    juce::Identifier getType() const override               { return "EventDataModulator"; }
    juce::String getDescription() const override            { return "Event Data Modulator"; }
};

} // namespace kobu
