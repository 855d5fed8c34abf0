#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace juce
{
class PopupMenu;
}

namespace kobu
{

class Processor;

/** A rule that refuses some module types. */
class BaseConstrainer
{
public:
    virtual ~BaseConstrainer() = default;

    /** True when modules of the type may be created. */
    virtual bool allowType (const juce::Identifier& typeId) = 0;

    /** A text that tells what the rule refuses ("No voice modulators", ...). */
    virtual juce::String getDescription() const = 0;
};

//==============================================================================
/** The base of the module factories.

    A factory knows the ordered list of module types that its chain accepts (type id and
    display name), can be restricted by a constrainer, creates a module of a type by its index
    in the full list, and fills a popup menu with the types it allows. The family factories
    (modulators, MIDI processors, effects, sound generators) fill the list and implement
    creation.

    @code
    const int index = factory.getProcessorTypeIndex ("SimpleGain");
    std::unique_ptr<Processor> p (factory.createProcessor (index, "Gain"));
    @endcode
*/
class FactoryType
{
public:
    /** One row of a factory's type list. */
    struct ProcessorEntry
    {
        ProcessorEntry() = default;
        ProcessorEntry (const juce::Identifier& t, const juce::String& n) : type (t), name (n) {}

        juce::Identifier type;   ///< what getType() of the created module returns
        juce::String name;       ///< the display name
        int index = -1;          ///< the position in the allowed list, set by fillPopupMenu()
    };

    /** A rule that refuses some types of one factory. */
    class Constrainer : public BaseConstrainer
    {
    };

    /** A factory for the chain of the owner module (which may be null). */
    explicit FactoryType (Processor* ownerProcessor);
    virtual ~FactoryType();

    /** Adds one item per allowed type, sorted by display name (natural order), with the id
        first id + the type's position in getAllowedTypes(). Returns the next free id.
    */
    virtual int fillPopupMenu (juce::PopupMenu& m, int startIndex);

    /** Creates a module of the type at the index of the full list (see
        getProcessorTypeIndex()), or returns null. The caller owns the result. The constrainer
        is not asked here: createAllowedProcessor() does.
    */
    virtual Processor* createProcessor (int typeIndex, const juce::String& id) = 0;

    /** Creates a module of the type, as createProcessor() does, for a stored state that is
        restored into it right after. A family may build it in the shape that the state asks
        for, so that parts the restore would replace at once are not made first; the module
        it returns ends up the same once the state is restored. The caller owns the result.
    */
    virtual Processor* createProcessorForState (int typeIndex, const juce::String& id, const juce::ValueTree& state);

    /** Creates a module of the type for the factory's chain, only when allowType() passes it:
        null for a type that the factory does not list or that its constrainer refuses. With a
        valid state the module is made for it (createProcessorForState()), else as
        createProcessor() makes it. Every path that builds a chain's children by type name
        (the restore of a stored tree, the scripts' module handler and builder) comes here,
        so that a chain holds nothing that it refuses. The caller owns the result.
    */
    Processor* createAllowedProcessor (const juce::Identifier& typeId, const juce::String& id,
                                       const juce::ValueTree& state = {});

    /** The index of the type in the full list (getTypeNames()), -1 when absent. */
    virtual int getProcessorTypeIndex (const juce::Identifier& typeId) const;

    /** The number of allowed types. */
    virtual int getNumProcessors() const;

    /** False when the constrainer refuses the type; otherwise whether the type is listed. */
    virtual bool allowType (const juce::Identifier& typeId) const;

    /** The rows of the full list that allowType() passes, in list order. */
    virtual juce::Array<ProcessorEntry> getAllowedTypes() const;

    /** Puts a constrainer in force (null for none). With ownership, the factory deletes it
        (and the constrainer it owned before); without, the one it owns stays owned but is no
        longer in force.
    */
    virtual void setConstrainer (Constrainer* newConstrainer, bool takeOwnership = true);

    /** The full type list. */
    virtual const juce::Array<ProcessorEntry>& getTypeNames() const = 0;

    Constrainer* getConstrainer() const noexcept    { return constrainer; }
    Processor* getOwnerProcessor() const            { return owner.get(); }

protected:
    /** Adds the entries to the menu sorted by display name (natural order), each with the id
        start index + its index field.
    */
    static void addSortedItems (juce::PopupMenu& m, juce::Array<ProcessorEntry> entries, int startIndex);

    juce::WeakReference<Processor> owner;

private:
    std::unique_ptr<Constrainer> ownedConstrainer;
    Constrainer* constrainer = nullptr;

    JUCE_DECLARE_NON_COPYABLE (FactoryType)
};

} // namespace kobu
