#include "core/modulation/GlobalModulationLinks.h"

#include "core/presets/ModuleTreeWalk.h"
#include "frontend/controller/MainController.h"

namespace kobu
{

bool GlobalModulationLinks::connectNodeToGlobalModulation (MainController* mc, vantra::OpaqueNode& node, bool shouldAdd)
{
    if (mc == nullptr || mc->isBeingDeleted())
        return false;

    for (auto& p : ModuleTreeWalk::collect (mc->getMainSynthChain()))
        if (auto* links = dynamic_cast<GlobalModulationLinks*> (p.get()))
            if (links->connectToRuntimeTargets (node, shouldAdd))
                return true;

    return false;
}

} // namespace kobu
