/*
 * Gives new ids to a module and the modules inside it, and strips a property out of a state tree
 * while recording what it held. The renumbering renames the module first. It then recurses through
 * the members of a sound generator container, or renames just one level of chain members for other
 * modules. The property removal is a separate recursion that edits the caller's tree in place.
 */
#include "core/presets/ModuleStateHelpers.h"

#include "core/modules/Chain.h"
#include "core/modules/Processor.h"
#include "core/modules/ProcessorHelpers.h"
#include "identifiers/SharedIdentifiers.h"

namespace kobu
{

namespace ModuleIdRenumbering
{
    void giveNewId (Processor* p)
    {
        juce::String baseName;
        p->setId (ProcessorHelpers::createUniqueProcessorId (p, baseName));
    }

    /** The sound generators that hold child sound generators as the members of their own
        chain: the synth chain and the synth group, recognised by their type ids (no other
        module reports them).
    */
    bool isSoundGeneratorContainer (const Processor* p)
    {
        static const juce::Identifier synthChain ("SynthChain");
        static const juce::Identifier synthGroup ("SynthGroup");

        const auto type = p->getType();
        // Both tests must hold, because makeModuleIdsUnique() uses the result of its own cast to
        // Chain without checking it.
        return (type == synthChain || type == synthGroup) && dynamic_cast<const Chain*> (p) != nullptr;
    }
} // namespace ModuleIdRenumbering

void makeModuleIdsUnique (Processor* p)
{
    // The recursion below passes handler members on unchecked, so a null member ends here.
    if (p == nullptr)
        return;

    ModuleIdRenumbering::giveNewId (p);

    if (ModuleIdRenumbering::isSoundGeneratorContainer (p))
    {
        auto* handler = dynamic_cast<Chain*> (p)->getHandler();

        if (handler == nullptr)
            return;

        const int numMembers = handler->getNumProcessors();

        for (int i = 0; i < numMembers; ++i)
            makeModuleIdsUnique (handler->getProcessor (i));

        return;
    }

    for (int a = 0; a < p->getNumChildProcessors(); ++a)
    {
        auto* chain = dynamic_cast<Chain*> (p->getChildProcessor (a));

        if (chain == nullptr || chain->getHandler() == nullptr)
            continue;

        auto* handler = chain->getHandler();

        for (int i = 0; i < handler->getNumProcessors(); ++i)
            if (auto* member = handler->getProcessor (i))
                ModuleIdRenumbering::giveNewId (member);
    }
}

void removeAndRecordProperty (juce::NamedValueSet& removedProperties, juce::String path,
                              juce::ValueTree tree, const juce::Identifier& property)
{
    // The path is a by-value copy that grows by one type per level, so siblings start from the
    // same prefix. For a tree A with a child B that holds Gain, the path is "A", then "A:B", and
    // the key is "A:B:Gain".
    if (path.isNotEmpty())
        path << ":";

    if (tree.isValid())
        path << tree.getType().toString();

    if (tree.isValid() && tree.hasProperty (property))
    {
        auto value = tree.getProperty (property);
        tree.removeProperty (property, nullptr);
        removedProperties.set (juce::Identifier (path + ":" + property.toString()), value);
    }

    for (auto child : tree)
        removeAndRecordProperty (removedProperties, path, child, property);
}

juce::Array<juce::Identifier> KobuSettings::getBrelWorkbenchSettingIds()
{
    return { KobuSettings::BrelWorkbenchIds::PlayOnRecompile, KobuSettings::BrelWorkbenchIds::AddFade };
}

} // namespace kobu
