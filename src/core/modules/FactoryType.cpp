/*
 * Turns a module type id into a new module, but only if the factory's chain accepts that type. The
 * id has to pass the constrainer and the full type list, then becomes an index into that list,
 * from which the derived factory builds the module. The allowed list and its count go through the
 * same allowType() test.
 */
#include "core/modules/FactoryType.h"

#include "core/modules/Processor.h"

namespace kobu
{

FactoryType::FactoryType (Processor* ownerProcessor)
    : owner (ownerProcessor)
{
}

FactoryType::~FactoryType() = default;

Processor* FactoryType::createProcessorForState (int typeIndex, const juce::String& id, const juce::ValueTree&)
{
    return createProcessor (typeIndex, id);
}

Processor* FactoryType::createAllowedProcessor (const juce::Identifier& typeId, const juce::String& id, const juce::ValueTree& state)
{
    if (typeId.isNull() || ! allowType (typeId))
        return nullptr;

    // The index counts refused types too: with row 0 refused, the type in row 1 still has index 1.
    const auto typeIndex = getProcessorTypeIndex (typeId);

    if (typeIndex < 0)
        return nullptr;

    return state.isValid() ? createProcessorForState (typeIndex, id, state)
                           : createProcessor (typeIndex, id);
}

int FactoryType::getProcessorTypeIndex (const juce::Identifier& typeId) const
{
    const auto& types = getTypeNames();

    for (int i = 0; i < types.size(); ++i)
        if (types.getReference (i).type == typeId)
            return i;

    return -1;
}

int FactoryType::getNumProcessors() const
{
    return getAllowedTypes().size();
}

bool FactoryType::allowType (const juce::Identifier& typeId) const
{
    if (constrainer != nullptr && ! constrainer->allowType (typeId))
        return false;

    for (const auto& e : getTypeNames())
        if (e.type == typeId)
            return true;

    return false;
}

juce::Array<FactoryType::ProcessorEntry> FactoryType::getAllowedTypes() const
{
    juce::Array<ProcessorEntry> allowed;

    for (const auto& e : getTypeNames())
        if (allowType (e.type))
            allowed.add (e);

    return allowed;
}

void FactoryType::setConstrainer (Constrainer* newConstrainer, bool takeOwnership)
{
    constrainer = newConstrainer;

    // Passing the constrainer that is already owned must not reach reset(), which would delete the
    // rule just put in force.
    if (takeOwnership && newConstrainer != ownedConstrainer.get())
        ownedConstrainer.reset (newConstrainer);
}

} // namespace kobu
