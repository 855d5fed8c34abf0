#include "core/presets/ModuleTreeWalk.h"

#include "frontend/controller/MainController.h"
#include "frontend/controller/ScopedEngineLock.h"

namespace kobu
{

namespace
{
    /** The first module below the root with the id, a module before its children. */
    Processor* findModuleBelow (Processor* root, const juce::String& id)
    {
        for (int i = 0; i < root->getNumChildProcessors(); ++i)
        {
            if (auto* child = root->getChildProcessor (i))
            {
                if (child->getId() == id)
                    return child;

                if (auto* found = findModuleBelow (child, id))
                    return found;
            }
        }

        return nullptr;
    }

    /** Runs the walk under the IteratorLock, or without it for a thread that the lock rules
        refuse it.
    */
    template <typename Walk>
    void walkModulesUnderIteratorLock (Processor* root, Walk&& walk)
    {
        auto* mc = root->getMainController();

        if (mc == nullptr)
        {
            walk (false);
            return;
        }

        try
        {
            ScopedEngineLock sl (mc->getEngineLocks(), LockHelpers::Type::IteratorLock);
            walk (false);
        }
        catch (const LockHelpers::BadLockException&)
        {
            walk (true);
        }
    }
} // namespace

ProcessorHelpers::ProcessorList ModuleTreeWalk::collect (Processor* root)
{
    return collect (root, &ProcessorHelpers::collectAllProcessors);
}

ProcessorHelpers::ProcessorList ModuleTreeWalk::collect (Processor* root, Collector collector)
{
    ProcessorHelpers::ProcessorList list;

    if (root == nullptr || collector == nullptr)
        return list;

    walkModulesUnderIteratorLock (root, [&list, root, collector] (bool again)
    {
        if (again)
            list.clearQuick();

        collector (list, root);
    });

    return list;
}

Processor* ModuleTreeWalk::findById (Processor* root, const juce::String& id)
{
    if (root == nullptr || id.isEmpty())
        return nullptr;

    if (root->getId() == id)
        return root;

    // Searched in place, in the order collect() lists the modules, without the list.
    Processor* found = nullptr;
    walkModulesUnderIteratorLock (root, [&found, root, &id] (bool) { found = findModuleBelow (root, id); });
    return found;
}

} // namespace kobu
