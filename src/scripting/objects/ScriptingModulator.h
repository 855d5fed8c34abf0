#pragma once

#include "scripting/api/AssignableObject.h"
#include "scripting/objects/ScriptingModuleHandle.h"

namespace kobu
{
class Modulation;
}

namespace kobu::ScriptingObjects
{

/** The script object "Modulator": a handle to a modulator or a modulator chain.

    Beside the common frame (ScriptingModuleHandle) it sets and reads the intensity and the
    bipolar flag of the module's modulation, its type and its meter value, adds modulators to
    its own chains ("addModulator", "getModulatorChain"), and a script reads
    and writes its attributes by name with the index operator (`lfo["Frequency"]`). Reading an
    attribute so gives its value; resolving a name once the module is gone is the script
    error "Modulator does not exist". It connects the modulator to a global one and sets the
    target properties of a matrix modulator; "asTableProcessor" gives a "TableProcessor" handle
    to the same module.
*/
class ScriptingModulator : public ScriptingModuleHandle,
                           public AssignableObject
{
public:
    ScriptingModulator (ProcessorWithScriptingContent* processor, Processor* module);
    ~ScriptingModulator() override;

    juce::Identifier getObjectName() const override;

    /** The meter value with two decimals ("0.0" once the module is gone). */
    juce::String getValueText() const override;

    void assign (int index, juce::var newValue) override;

    /** The value of the attribute. */
    juce::var getAssignedValue (int index) const override;

    /** The attribute index of a name; throws "Modulator does not exist" without a module. */
    int getCachedIndex (const juce::var& indexExpression) const override;
    bool namesElementsByText() const override                       { return true; }

    //==============================================================================
    juce::String getModuleType() const;

    /** Pitch modulators take and give semitones (-12 ... 12), gain modulators 0 ... 1, the
        others -1 ... 1; the value is clamped to that range.
    */
    void setIntensity (float newIntensity);
    float getIntensity() const;
    void setIsBipolar (bool shouldBeBipolar);
    bool isBipolar() const;

    /** The module's meter value. */
    float getCurrentLevel() const;

    /** Connects a global modulator to the source of that id in that container; false for any
        other module, or when the connection cannot be made.
    */
    bool connectToGlobalModulator (const juce::String& containerId, const juce::String& sourceId);

    /** A global modulator's connection as "containerId:sourceId"; empty while either is
        missing, and for every other module.
    */
    juce::String getGlobalModulatorId() const;

    /** A matrix modulator's target settings ("mode", "InputRange", "OutputRange",
        "UseMidPositionAsZero"), stored in the first global modulator container under its
        target id and announced; other modules ignore the call.
    */
    void setMatrixProperties (const juce::var& properties);

private:
    /** The modulation side of the module while it lives, else null. */
    Modulation* getModulation() const noexcept;

    Modulation* const modulation;

    JUCE_DECLARE_NON_COPYABLE (ScriptingModulator)
};

} // namespace kobu::ScriptingObjects
