#include "scripting/objects/ModuleHandler.h"

#include "core/modules/Chain.h"
#include "core/modules/FactoryType.h"
#include "core/modules/Processor.h"
#include "core/modules/ProcessorHelpers.h"
#include "frontend/controller/GlobalAsyncModuleHandler.h"
#include "frontend/controller/KillStateHandler.h"
#include "frontend/controller/MainController.h"
#include "frontend/controller/SuspendHelpers.h"

namespace kobu::ApiHelpers
{

namespace
{
    bool isOnAudioThread (MainController* mc) noexcept
    {
        return mc != nullptr && mc->getEngineLocks().isAudioThread (juce::Thread::getCurrentThreadId());
    }

    Processor* findChild (Chain& chain, const juce::String& id)
    {
        if (auto* handler = chain.getHandler())
            for (int i = 0; i < handler->getNumProcessors(); ++i)
                if (auto* p = handler->getProcessor (i); p != nullptr && p->getId() == id)
                    return p;

        return nullptr;
    }
}

ModuleHandler::ModuleHandler (Processor* parentModule, JavascriptProcessor* processor)
    : parent (parentModule)
{
    juce::ignoreUnused (processor);
}

ModuleHandler::~ModuleHandler() = default;

MainController* ModuleHandler::getMainController() const noexcept
{
    if (auto* p = parent.get())
        return p->getMainController();

    return nullptr;
}

//==============================================================================
Processor* ModuleHandler::addModule (Chain* chain, const juce::String& type, const juce::String& id, int index)
{
    if (chain == nullptr)
        return nullptr;

    if (auto* existing = findChild (*chain, id))
        return existing;

    auto* mc = getMainController();

    // Creating a module allocates and may take locks: never on an audio thread.
    if (isOnAudioThread (mc))
        throw juce::String (getAddRefusal());

    auto* factory = chain->getFactoryType();
    const auto typeIndex = factory != nullptr && juce::Identifier::isValidIdentifier (type)
                               ? factory->getProcessorTypeIndex (juce::Identifier (type)) : -1;

    std::unique_ptr<Processor> created;

    {
        const SuspendHelpers::ScopedTicket ticket (mc);

        if (mc != nullptr && mc->getKillStateHandler().isAudioRunning())
        {
            int timeout = 1000;
            mc->getKillStateHandler().waitForKilledVoices (&timeout);
        }

        if (typeIndex >= 0)
            created.reset (factory->createProcessor (typeIndex, id));
    }

    if (created == nullptr)
        throw juce::String ("Module with type " + type + " could not be generated.");

    auto* newModule = created.release();

    auto insert = [chain, index] (Processor* p)
    {
        auto* handler = chain->getHandler();

        if (handler == nullptr)
        {
            delete p;
            return SafeFunctionCall::succeeded;
        }

        auto* sibling = juce::isPositiveAndBelow (index, handler->getNumProcessors()) ? handler->getProcessor (index) : nullptr;
        handler->add (p, sibling);
        return SafeFunctionCall::succeeded;
    };

    if (mc == nullptr)
        insert (newModule);
    else
        mc->getGlobalAsyncModuleHandler().addAsync (newModule, insert);

    return newModule;
}

void ModuleHandler::removeModule (Processor* module)
{
    if (module == nullptr)
        return;

    auto* mc = module->getMainController();

    if (isOnAudioThread (mc))
        throw juce::String (getRemoveRefusal());

    if (mc == nullptr)
        return;

    mc->getGlobalAsyncModuleHandler().removeAsync (module, [] (Processor* p)
    {
        if (auto* chain = dynamic_cast<Chain*> (ProcessorHelpers::findParentProcessor (p)))
        {
            if (auto* handler = chain->getHandler())
            {
                handler->remove (p, false);
                return SafeFunctionCall::succeeded;
            }
        }

        return SafeFunctionCall::aborted;
    });
}

} // namespace kobu::ApiHelpers
