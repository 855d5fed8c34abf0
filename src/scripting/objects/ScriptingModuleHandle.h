#pragma once

#include "scripting/api/PlaceholderApiObject.h"

namespace kobu
{
class MainController;
class Processor;
}

namespace kobu::ScriptingObjects
{

/** The common frame of the script objects that refer to one module of the module tree: the
    "Effect", "MidiProcessor", "ChildSynth", "Modulator" and "SlotFX" handles.

    A handle never owns its module. It keeps a weak reference to it, so a handle whose module
    was removed stays a valid script value: ensureObjectExists() then answers false and every
    method of the frame does nothing and returns its neutral result ("" for texts, 0 for
    numbers, -1 for an index, false), without a script error.

    The constants are fixed when the handle is made: "ScriptParameters" (for a script module
    an object that maps the names of its interface controls to their indexes, else an empty
    object), then one constant per attribute of the module, its id mapped to its index, so
    that a script writes `fx.setAttribute (fx.Gain, 0.5)`. A handle made without a module has
    no constants and carries its class's invalid name.

    The method bodies here are shared by the handle classes, which register them in the order
    of their own tables. States travel as the module helpers' base-64 text
    (ProcessorHelpers::exportStateAsBase64()); a text that does not decode to a state tree
    changes nothing.

    Threads: the methods run on the thread of the script code that calls them and take no
    lock of their own; the module keeps its attributes safe for the audio thread.
*/
class ScriptingModuleHandle : public ScriptingApi::PlaceholderApiObject
{
public:
    /** Without withScriptParameters the constants are the attributes alone. */
    ScriptingModuleHandle (ProcessorWithScriptingContent* processor, Processor* module,
                           const juce::Identifier& invalidName, bool withScriptParameters = true);
    ~ScriptingModuleHandle() override;

    /** The module while it lives, else null. */
    Processor* getModule() const noexcept                           { return module.get(); }

    bool objectDeleted() const override                             { return module.get() == nullptr; }
    bool objectExists() const override                              { return module.get() != nullptr; }

    /** The module's id while it lives, else "Invalid". */
    juce::String getDisplayName() const override;

    /** The handle of a value, or null. */
    static ScriptingModuleHandle* fromVar (const juce::var& value) noexcept;

    //==============================================================================
    // The methods of the common frame.

    juce::String getModuleId() const;

    /** Sets the attribute (as a 32-bit float) and announces it asynchronously. */
    void setModuleAttribute (int index, float value);

    float getModuleAttribute (int index) const;
    juce::String getModuleAttributeId (int index) const;
    int getModuleAttributeIndex (const juce::String& id) const;
    int getNumModuleAttributes() const;

    void setModuleBypassed (bool shouldBeBypassed);
    bool isModuleBypassed() const;

    /** The output meter value of a channel: the display values 1 (left) and 3 (right). */
    float getModuleLevel (bool isLeft) const;

    juce::String exportModuleState() const;

    /** Restores the module from a state text; it keeps its id. With killVoicesFirst the
        restore runs inside a kill-state task and, on the loading or script thread while audio
        runs, after the voices were killed.
    */
    void restoreModuleState (const juce::String& stateText, bool killVoicesFirst);

    /** The control values of a script module's content as state text ("" for other modules). */
    juce::String exportModuleScriptControls() const;

    /** Restores only the control values of a script module's content. */
    void restoreModuleScriptControls (const juce::String& stateText);

    /** A "Modulator" handle for a modulator of that type and id appended to the module's
        modulator chain at the child index (the chain's modulator of that id when it has one);
        void for an index that names no modulator chain. Added through the module handler, so
        a type the chain's factory does not make throws its script error.
    */
    juce::var addModulator (int chainIndex, const juce::String& type, const juce::String& id);

    /** A "Modulator" handle for the modulator chain at the child index (without a module for
        an index that names none); void once the module is gone.
    */
    juce::var getModulatorChain (int chainIndex) const;

    /** A "Modulator" handle for a modulator added to the modulator chain at the child index
        that follows the source (a "Modulator" handle of a modulator inside a global modulator
        container), connected to it; void when the source is no modulator handle or the index
        names no modulator chain. The module handler's failures throw their script errors.
    */
    juce::var addGlobalModulator (int chainIndex, const juce::var& source, const juce::String& id, bool isStatic);

protected:
    MainController* getModuleController() const noexcept;

    /** True when the module is a script module whose content is being built (its onInit). */
    bool scriptIsInitialising() const noexcept;

private:
    /** The constants of a module: "ScriptParameters" and one per attribute. */
    void addModuleConstants (Processor& p, bool withScriptParameters);

    juce::WeakReference<Processor> module;

    JUCE_DECLARE_NON_COPYABLE (ScriptingModuleHandle)
};

/** The shared method bodies, as the handles register them. */
namespace ModuleHandleMethods
{
    using V = const juce::var&;

    juce::var getId (ApiClass* o);
    juce::var setAttribute (ApiClass* o, V index, V value);
    juce::var getAttribute (ApiClass* o, V index);
    juce::var getAttributeId (ApiClass* o, V index);
    juce::var getAttributeIndex (ApiClass* o, V id);
    juce::var getNumAttributes (ApiClass* o);
    juce::var setBypassed (ApiClass* o, V shouldBeBypassed);
    juce::var isBypassed (ApiClass* o);
    juce::var getCurrentLevel (ApiClass* o, V isLeft);
    juce::var exportState (ApiClass* o);
    juce::var restoreState (ApiClass* o, V stateText);
    juce::var restoreStateKillingVoices (ApiClass* o, V stateText);
    juce::var exportScriptControls (ApiClass* o);
    juce::var restoreScriptControls (ApiClass* o, V stateText);
    juce::var addModulator (ApiClass* o, V chainIndex, V type, V id);
    juce::var getModulatorChain (ApiClass* o, V chainIndex);
    juce::var addGlobalModulator (ApiClass* o, V chainIndex, V source, V id);
    juce::var addStaticGlobalModulator (ApiClass* o, V chainIndex, V source, V id);
}

} // namespace kobu::ScriptingObjects
