#include "resources/expansions/FullInstrumentExpansion.h"

#include "frontend/controller/KillStateHandler.h"
#include "frontend/controller/MainController.h"
#include "identifiers/ProcessorIds.h"
#include "resources/expansions/ExpansionHandler.h"
#include "update/PresetHandler.h"

#include <kobu_product_settings.h>

namespace kobu
{

namespace
{
    juce::SpinLock& expansionTypeLock()
    {
        static juce::SpinLock lock;
        return lock;
    }

    juce::String& expansionTypeOverride()
    {
        static juce::String type;
        return type;
    }
} // namespace

bool FullInstrumentExpansion::isFullExpansionType()
{
    return isFullExpansionType (getExpansionType());
}

juce::String FullInstrumentExpansion::getExpansionType()
{
    const juce::SpinLock::ScopedLockType sl (expansionTypeLock());
    const auto& type = expansionTypeOverride();
    return type.isNotEmpty() ? type : juce::String (KOBU_EXPANSION_TYPE);
}

FullInstrumentExpansion::ScopedExpansionType::ScopedExpansionType (const juce::String& type)
    : previousType ([]
      {
          const juce::SpinLock::ScopedLockType sl (expansionTypeLock());
          return expansionTypeOverride();
      }())
{
    const juce::SpinLock::ScopedLockType sl (expansionTypeLock());
    expansionTypeOverride() = type;
}

FullInstrumentExpansion::ScopedExpansionType::~ScopedExpansionType()
{
    const juce::SpinLock::ScopedLockType sl (expansionTypeLock());
    expansionTypeOverride() = previousType;
}

Expansion* FullInstrumentExpansion::findActiveFullExpansion (MainController* mc)
{
    if (! isFullExpansionType() || mc == nullptr)
        return nullptr;

    auto* handler = mc->getExpansionHandler();
    return handler != nullptr ? handler->getCurrentExpansion() : nullptr;
}

//==============================================================================
FullInstrumentExpansion::DefaultHandler::DefaultHandler (MainController* mc, const juce::ValueTree& preset)
    : ControlledObject (mc),
      defaultPreset (preset)
{
}

FullInstrumentExpansion::DefaultHandler::~DefaultHandler()
{
    if (auto* mc = getMainController())
        if (auto* handler = mc->getExpansionHandler())
            handler->removeListener (this);
}

void FullInstrumentExpansion::DefaultHandler::expansionPackLoaded (Expansion* currentExpansion)
{
    if (currentExpansion != nullptr)
    {
        restored = false;
        return;
    }

    auto* mc = getMainController();

    if (restored || mc == nullptr || mc->getMainSynthChain() == nullptr)
        return;

    const auto tree = defaultPreset.createCopy();
    juce::WeakReference<ExpansionHandler::Listener> self (this);

    mc->getKillStateHandler().deferToThread (mc->getMainSynthChain(), [self, tree, mc] (Processor*)
    {
        if (auto* h = dynamic_cast<DefaultHandler*> (self.get()))
            h->restored = true;

        if (! tree.isValid())
        {
            PresetHandler::showMessageWindow ("No valid container", "This preset is not a container file", 3);
            return SafeFunctionCall::succeeded;
        }

        const auto isModuleTree = tree.hasType ("extended_snippet")
                               || (tree.hasType (ProcessorIds::Processor) && tree.getProperty (ProcessorIds::Type).toString() == "SynthChain");

        if (isModuleTree)
            mc->loadPresetInternal (tree);

        return SafeFunctionCall::succeeded;
    }, TargetThread::SampleLoadingThread);
}

} // namespace kobu
