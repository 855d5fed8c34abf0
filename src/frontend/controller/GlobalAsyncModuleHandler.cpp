#include "frontend/controller/GlobalAsyncModuleHandler.h"

#include "core/modules/Processor.h"
#include "frontend/controller/MainController.h"

namespace kobu
{

namespace asyncModuleHelpers
{
    /** Owns a module between its removal from the tree and its deletion job. When the job
        is dropped without running (the controller shuts down), the module is deleted with it.
    */
    struct PendingDeletion
    {
        explicit PendingDeletion (Processor* p) noexcept : processor (p) {}
        ~PendingDeletion()                              { delete processor; }

        Processor* processor;

        JUCE_DECLARE_NON_COPYABLE (PendingDeletion)
    };

    /** The interface side of a deletion: tells the delete listeners, asks the parent to
        rebuild its child list and deletes the module.
    */
    static void finishDeletion (Processor* p)
    {
        p->sendDeleteNotification();

        if (auto* parent = p->getCachedParent())
            parent->sendRebuildMessage (true);

        delete p;
    }
}

GlobalAsyncModuleHandler::GlobalAsyncModuleHandler (MainController& o)
    : owner (o)
{
}

void GlobalAsyncModuleHandler::removeAsync (Processor* p, const ProcessorFunction& removeFunction)
{
    if (p == nullptr)
        return;

    if (! removeFunction)
    {
        addPendingUIJob (p, What::ProcessorDeleted);
        return;
    }

    if (owner.isBeingDeleted())
    {
        if (removeFunction (p) != SafeFunctionCall::aborted)
            addPendingUIJob (p, What::ProcessorDeleted);

        return;
    }

    // The tree changes with the voices killed: at once while no audio runs, otherwise on the
    // sample-loading thread.
    owner.getKillStateHandler().deferToThread (p, [this, removeFunction] (Processor* processor)
    {
        const auto result = removeFunction (processor);

        // A module that could not be taken out of the tree is still owned by it.
        if (result != SafeFunctionCall::aborted)
            addPendingUIJob (processor, What::ProcessorDeleted);

        return result;
    }, TargetThread::SampleLoadingThread);
}

void GlobalAsyncModuleHandler::addAsync (Processor* p, const ProcessorFunction& addFunction)
{
    if (p == nullptr)
        return;

    auto addAndRebuild = [this, addFunction] (Processor* processor)
    {
        const auto result = addFunction ? addFunction (processor) : SafeFunctionCall::succeeded;
        addPendingUIJob (processor, What::ProcessorAdded);
        return result;
    };

    // The scripting thread builds module trees itself.
    if (owner.getKillStateHandler().getCurrentThread() == TargetThread::ScriptingThread)
    {
        addAndRebuild (p);
        return;
    }

    owner.getKillStateHandler().deferToThread (p, addAndRebuild, TargetThread::SampleLoadingThread);
}

void GlobalAsyncModuleHandler::addPendingUIJob (Processor* p, What what)
{
    if (p == nullptr)
        return;

    if (what == What::ProcessorDeleted)
    {
        if (owner.isBeingDeleted())
        {
            asyncModuleHelpers::finishDeletion (p);
            return;
        }

        p->setPendingDeletion();

        auto pending = std::make_shared<asyncModuleHelpers::PendingDeletion> (p);

        owner.getLockFreeDispatcher().callOnMessageThread (p, [pending] (Dispatchable*)
        {
            if (auto* processor = std::exchange (pending->processor, nullptr))
                asyncModuleHelpers::finishDeletion (processor);

            return Dispatchable::Status::done;
        });

        return;
    }

    if (owner.isBeingDeleted())
    {
        if (auto* parent = p->getCachedParent())
            parent->sendRebuildMessage (true);

        return;
    }

    owner.getLockFreeDispatcher().callOnMessageThread (p, [] (Dispatchable* d)
    {
        if (auto* processor = dynamic_cast<Processor*> (d))
            if (auto* parent = processor->getCachedParent())
                parent->sendRebuildMessage (true);

        return Dispatchable::Status::done;
    });
}

} // namespace kobu
