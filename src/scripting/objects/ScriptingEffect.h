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

    Beside the common frame (ScriptingModuleHandle) it answers "isSuspended" and keeps a
    filter description only for modules with filter statistics (none of the modules here keeps
    them, so "setDraggableFilterData" is ignored and "getDraggableFilterData" is empty). Its "restoreState" runs inside a
    kill-state task: on the loading or the script thread the voices are killed first.
    "addModulator" and "getModulatorChain" reach the effect's modulator chains; the global
    modulators are named in the table and fail with a script error until they have a body.
*/
class ScriptingEffect : public ScriptingModuleHandle
{
public:
    ScriptingEffect (ProcessorWithScriptingContent* processor, Processor* module);
    ~ScriptingEffect() override;

    juce::Identifier getObjectName() const override;

    /** True when the effect can be suspended on silence and is suspended now. */
    bool isSuspended() const;

    void setDraggableFilterData (const juce::var& filterData);
    juce::var getDraggableFilterData() const                        { return {}; }

private:
    JUCE_DECLARE_NON_COPYABLE (ScriptingEffect)
};

} // namespace kobu::ScriptingObjects
