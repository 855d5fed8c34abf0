#pragma once

#include "scripting/objects/ScriptingModuleHandle.h"

namespace kobu::ScriptingObjects
{

/** The script object "Effect": a handle to a module used as an effect (any module will do).

    Scripts get it from "Synth.getEffect", from the "SlotFX" handle's "setEffect" and from the
    builder, and change the effect with "setAttribute" and its attribute constants:

    @code
    const var fx = Synth.getEffect ("Effect Slot 1");
    fx.setAttribute (fx.Mix, 0.5);
    @endcode

    Beside the common frame (ScriptingModuleHandle) it answers "isSuspended" and reaches the
    filter description of modules that keep custom filter statistics (the polyphonic filter,
    the network hosts, the script effects): "setDraggableFilterData" stores the object on the
    module, whose statistics follow it when they exist (on the message thread, where the
    filter displays read them) and are made from it when first asked for, and
    "getDraggableFilterData" reads it back at once. Other modules (the curve EQ, whose
    statistics come from its bands, and modules without any) ignore the call and answer an
    empty value. Its "restoreState" runs inside a kill-state task: on the loading or the
    script thread the voices are killed first.
    "addModulator" and "getModulatorChain" reach the effect's modulator chains, and
    "addGlobalModulator" and "addStaticGlobalModulator" add modulators that follow a global one.
*/
class ScriptingEffect : public ScriptingModuleHandle
{
public:
    ScriptingEffect (ProcessorWithScriptingContent* processor, Processor* module);
    ~ScriptingEffect() override;

    juce::Identifier getObjectName() const override;

    /** True when the effect can be suspended on silence and is suspended now. */
    bool isSuspended() const;

    /** Stores a filter description on a module with custom filter statistics; else nothing. */
    void setDraggableFilterData (const juce::var& filterData);

    /** The stored filter description, or an empty value for any other module. */
    juce::var getDraggableFilterData() const;

private:
    JUCE_DECLARE_NON_COPYABLE (ScriptingEffect)
};

} // namespace kobu::ScriptingObjects
