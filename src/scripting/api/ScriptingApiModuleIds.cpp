#include "scripting/api/ScriptingApiModuleIds.h"

#include "core/modules/Chain.h"
#include "core/modules/FactoryType.h"
#include "core/modules/Processor.h"
#include "scripting/engine/ScriptNameCache.h"

namespace kobu::ScriptingApi
{

juce::StringArray ModuleIds::collectTypeIds (Processor* soundGenerator)
{
    juce::StringArray ids;

    if (soundGenerator == nullptr)
        return ids;

    // Every child that is a chain: the internal chains, and child containers (a synth chain
    // or group among the children offers the types of its sound generators).
    for (int i = 0; i < soundGenerator->getNumChildProcessors(); ++i)
    {
        auto* chain = dynamic_cast<Chain*> (soundGenerator->getChildProcessor (i));
        auto* factory = chain != nullptr ? chain->getFactoryType() : nullptr;

        if (factory == nullptr)
            continue;

        for (const auto& entry : factory->getAllowedTypes())
            ids.addIfNotAlreadyThere (entry.type.toString());
    }

    // By code points: every upper-case letter before any lower-case one.
    ids.sort (false);
    return ids;
}

ModuleIds::ModuleIds (ProcessorWithScriptingContent* processor, Processor* soundGenerator)
    : ModuleIds (processor, collectTypeIds (soundGenerator))
{
}

ModuleIds::ModuleIds (ProcessorWithScriptingContent* processor, const juce::StringArray& ids)
    : ConstScriptingObject (processor, ids.size())
{
    // Every type id gets its constant, also one that is not a name a script can write after a
    // dot (a type id with blanks): such a one is reached as ModuleIds["Its Type"].
    for (const auto& id : ids)
        if (id.isNotEmpty())
            addConstant (ScriptNameCache::get ({ id.toRawUTF8(), id.getNumBytesAsUTF8() }), id);
}

ModuleIds::~ModuleIds() = default;

juce::Identifier ModuleIds::getObjectName() const
{
    static const juce::Identifier id ("ModuleIds");
    return id;
}

} // namespace kobu::ScriptingApi
