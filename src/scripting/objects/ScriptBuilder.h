#pragma once

#include "scripting/api/ConstScriptingObject.h"

namespace kobu
{
class Chain;
class FactoryType;
class Processor;
}

namespace kobu::ScriptingObjects
{

/** The script object "Builder": assembles and tears down the module tree while a script runs
    its onInit. "Synth.createBuilder()" makes a new one each time.

    Modules are addressed by their position in the builder's own list: entry 0 is the root
    synth chain, "create" and "getExisting" append entries, and nothing is ever removed from
    the list (the entry of a deleted module reads as empty). A chain index picks the child of a
    parent module that is the chain (for a sound generator: 0 MIDI, 1 gain, 2 pitch, 3 effect
    chain); -1 means the parent itself.

    @code
    const var b = Synth.createBuilder();
    const var gain = b.create ("SimpleGain", "Gain", 0, b.ChainIndexes.FX);
    b.setAttributes (gain, { "Gain": -6.0 });
    b.flush();
    @endcode

    The constants list the types of the four module factories ("MidiProcessors",
    "Modulators", "SoundGenerators", "Effects": the type id without blanks mapped to the type
    id), the handle kinds that "get" makes ("InterfaceTypes") and the chain indexes
    ("ChainIndexes").

    No method raises a script error: a failure gives -1, undefined or does nothing. The changes
    reach the module tree at once; "flush" tells the interface, once for any number of
    changes. "clear" tells the interface's rebuild listeners that the tree is being rebuilt
    and gives it half a second (which is not the script's own time) before it removes
    anything; "flush" tells them that it stands again. A sound generator made in a chain
    that is no synth group gets its default envelope. The builder keeps weak references only
    and takes no lock of its own.
*/
class ScriptBuilder : public ConstScriptingObject
{
public:
    static constexpr int numConstants = 6;

    /** How long "clear" lets the interface take its widgets away before it removes modules. */
    static constexpr int clearWaitMilliseconds = 500;

    explicit ScriptBuilder (ProcessorWithScriptingContent* processor);
    ~ScriptBuilder() override;

    juce::Identifier getObjectName() const override;

    /** An object with one property per type of the factory (constrainer removed): the type id
        without blanks mapped to the type id.
    */
    static juce::var createTypeList (FactoryType& factory);

    //==============================================================================
    /** Removes every module of the root chain's tree except the owning script processor. */
    void clear();

    /** The index of a new module of that type at the end of the chain, or of the module with
        that id below the parent; -1 after onInit, for a missing parent or chain, and for a
        type that the chain's factory does not know or refuses.
    */
    int create (const juce::String& type, const juce::String& id, int parentIndex, int chainIndex);

    /** A new handle of the interface type for the module, or undefined. */
    juce::var get (int moduleIndex, const juce::String& interfaceType) const;

    /** The index of the module with the id (the tree is searched when the list has none; a
        module that nothing has gets an empty entry).
    */
    int getExisting (const juce::String& id);

    /** Sets attributes by name, without notifications, up to the first name that is none. */
    void setAttributes (int moduleIndex, const juce::var& attributes);

    /** Tells the interface of the changes since the last flush (nothing when there are none). */
    void flush();

    /** Removes every module of one chain. */
    void clearChildren (int parentIndex, int chainIndex);

    /** Connects a script processor to the script file of that name and compiles it. */
    void connectToScript (int moduleIndex, const juce::String& fileName);

    int getNumModules() const noexcept                              { return modules.size(); }
    Processor* getModule (int index) const;
    bool isFlushed() const noexcept                                 { return flushed; }

private:
    Chain* getTargetChain (int parentIndex, int chainIndex) const;

    /** Tells the module's delete listeners and deletes it through its parent chain. */
    static void removeModule (Chain& parent, Processor& module);

    /** Tells the rebuild listeners of the script's content, later on the message thread. */
    void sendRebuildStateChange (bool isRebuilding) const;

    bool flushed = true;
    juce::Array<juce::WeakReference<Processor>> modules;

    JUCE_DECLARE_NON_COPYABLE (ScriptBuilder)
};

} // namespace kobu::ScriptingObjects
