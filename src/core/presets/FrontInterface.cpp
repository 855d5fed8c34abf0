/*
 * Finds the front interface by walking the module tree, casting each module and testing its flag.
 */
#include "core/presets/FrontInterface.h"

#include "core/modules/Processor.h"
#include "core/modules/ProcessorHelpers.h"
#include "core/presets/ModuleTreeWalk.h"

namespace kobu
{

FrontInterface::~FrontInterface() = default;

Processor* FrontInterface::findFirstInModuleTree (MainController* mc)
{
    if (mc == nullptr)
        return nullptr;

    for (auto& p : ModuleTreeWalk::collect (ProcessorHelpers::getMainSynthChain (mc)))
        if (auto* fi = of (p.get()); fi != nullptr && fi->isFront())
            return p.get();

    return nullptr;
}

FrontInterface* FrontInterface::of (Processor* p)
{
    // The cast gives null for a null module too, so the tree walk needs no check of its own.
    return dynamic_cast<FrontInterface*> (p);
}

} // namespace kobu
