#pragma once

#include "core/presets/UserPresetStateManager.h"

#include <functional>

namespace kobu
{

/** Puts the states of chosen modules into user presets ("Modules").

    A script registers a module (with the properties and child trees of its state that stay
    fixed whatever a preset holds); the manager keeps one StoredModuleData per registered
    module. Saving a preset writes each registered module's state, without the fixed parts
    and without its editor states, as a child of the "Modules" tree; loading puts the fixed
    parts back into each stored state and restores the module from it (its child modules are
    left alone).

    A fixed property is addressed by a path of tree types and a property name joined by ":";
    "Processor:Bypassed" is the "Bypassed" property of the module's own state tree, and longer
    paths reach into child trees (the tokens before the last two only select the depth).
*/
class ModuleStateManager : public UserPresetStateManager,
                           public ControlledObject
{
public:
    /** One registered module. */
    class StoredModuleData : public juce::ReferenceCountedObject
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<StoredModuleData>;

        /** Reads a registration: the module's id as a text, or an object with "ID",
            "RemovedProperties" (an array of property names, each captured wherever the state
            has it, under the path of tree types that leads there) and "RemovedChildElements"
            (an array of child types). The fixed values are taken from the module's current
            state; the module's own "ID" is never fixed. A child type that the state lacks
            stands in fixedChildren as an invalid tree.
        */
        StoredModuleData (const juce::var& registration, MainController* mc);
        ~StoredModuleData() override;

        /** Removes the fixed properties and the first child of each fixed child's type. */
        void stripFixedParts (juce::ValueTree& state) const;

        /** Puts the fixed properties and copies of the fixed children into the state. */
        void applyFixedParts (juce::ValueTree& state) const;

        /** A fixed property: its path, the value of the last tree that held it, and the value
            of each tree that held it, in the order of the walk (trees of one type side by
            side, such as the states of sibling modules, share one path).
        */
        struct FixedProperty
        {
            juce::String path;
            juce::var value;
            juce::Array<juce::var> valuesInOrder;
        };

        juce::String moduleId;
        juce::WeakReference<Processor> module;
        juce::Array<FixedProperty> fixedProperties;
        juce::Array<juce::ValueTree> fixedChildren;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (StoredModuleData)
        JUCE_DECLARE_NON_COPYABLE (StoredModuleData)
    };

    explicit ModuleStateManager (MainController* mc);
    ~ModuleStateManager() override;

    /** The "Modules" tree; invalid when no module is registered. */
    juce::ValueTree exportAsValueTree() const override;

    /** Restores each registered module from its child. */
    void restoreFromValueTree (const juce::ValueTree& v) override;

    juce::Identifier getUserPresetStateId() const override;
    void resetUserPresetState() override                    {}

    /** Registers a module (see StoredModuleData); a module registered before is replaced and
        moves to the end. An empty text removes every registration. Returns the error text
        ("Invalid ID", "Can't find processor " + id), or an empty text.
    */
    juce::String addModule (const juce::var& registration);

    int getNumStoredModules() const noexcept                { return storedModules.size(); }
    StoredModuleData* getStoredModule (int index) const     { return storedModules[index].get(); }

    /** The tokens of a path: split at ":", double quotes protect a ":" inside a token. */
    static juce::StringArray getPathTokens (const juce::String& path);

    /** Sets (or, without set, removes) one property found by path tokens. */
    static void applyPath (juce::ValueTree state, juce::StringArray tokens, const juce::var& value, bool set);

    /** Calls the function for every tree whose types, from the state's root down, are the
        tokens before the last (the property name), in the order in which the trees come.
    */
    static void forEachTreeOnPath (juce::ValueTree state, const juce::StringArray& tokens,
                                   const std::function<void (juce::ValueTree&)>& function);

private:
    juce::ReferenceCountedArray<StoredModuleData> storedModules;

    JUCE_DECLARE_NON_COPYABLE (ModuleStateManager)
};

} // namespace kobu
