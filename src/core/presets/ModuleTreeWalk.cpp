#include "core/presets/ModuleTreeWalk.h"

#include "frontend/controller/MainController.h"
#include "frontend/controller/ScopedEngineLock.h"

namespace kobu
{

ProcessorHelpers::ProcessorList ModuleTreeWalk::collect (Processor* root)
{
    ProcessorHelpers::ProcessorList list;

    if (root == nullptr)
        return list;

    auto* mc = root->getMainController();

    if (mc == nullptr)
    {
        ProcessorHelpers::collectAllProcessors (list, root);
        return list;
    }

    try
    {
        ScopedEngineLock sl (mc->getEngineLocks(), LockHelpers::Type::IteratorLock);
        ProcessorHelpers::collectAllProcessors (list, root);
    }
    catch (const LockHelpers::BadLockException&)
    {
        list.clearQuick();
        ProcessorHelpers::collectAllProcessors (list, root);
    }

    return list;
}

Processor* ModuleTreeWalk::findById (Processor* root, const juce::String& id)
{
    if (root == nullptr || id.isEmpty())
        return nullptr;

    if (root->getId() == id)
        return root;

    for (auto& p : collect (root))
        if (auto* module = p.get(); module != nullptr && module->getId() == id)
            return module;

    return nullptr;
}

} // namespace kobu
