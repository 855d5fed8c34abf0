/*
 * Adds modules to chains and removes them on behalf of a script. An addition first looks for a
 * child with the wanted id and creates a module only if there is none, under a suspend ticket and
 * after waiting for killed voices. The actual change to the chain is a function handed to the
 * global async module handler, so it may run after the call has returned. Connecting to a global
 * modulator builds on the same addition. Refusals and failures are thrown as juce::String.
 */
#include "scripting/objects/ModuleHandler.h"

#include "core/modulation/GlobalModulationLinks.h"
#include "core/modulation/Modulator.h"
#include "core/modules/Chain.h"
#include "core/modules/FactoryType.h"
#include "core/modules/Processor.h"
#include "core/modules/ProcessorHelpers.h"
#include "core/synth/ModulatorSynth.h"
#include "frontend/controller/GlobalAsyncModuleHandler.h"
#include "frontend/controller/KillStateHandler.h"
#include "frontend/controller/MainController.h"
#include "frontend/controller/SuspendHelpers.h"
#include "scripting/engine/RootObject.h"
#include "scripting/processors/JavascriptProcessor.h"

namespace kobu::ApiHelpers
{

namespace
{
    bool isOnAudioThread (MainController* mc) noexcept
    {
        // Without a controller there is no audio thread to compare with, so the answer is false
        // and the callers go on.
        return mc != nullptr && mc->getEngineLocks().isAudioThread (juce::Thread::getCurrentThreadId());
    }

    Processor* findChild (Chain& chain, const juce::String& id)
    {
        auto* handler = chain.getHandler();

        if (handler == nullptr)
            return nullptr;

        // Kept as a lambda because it runs in two places, with the lock and without it.
        const auto find = [handler, &id]() -> Processor*
        {
            for (int i = 0; i < handler->getNumProcessors(); ++i)
                if (auto* p = handler->getProcessor (i); p != nullptr && p->getId() == id)
                    return p;

            return nullptr;
        };

        // An earlier addition may be inserting on the loading thread meanwhile, under the
        // IteratorLock: the look-up holds it too (a thread that the lock rules refuse it looks
        // without).
        auto* module = dynamic_cast<Processor*> (&chain);

        // The lock belongs to the controller, so a chain that is no processor or has no controller
        // is searched without one.
        if (module == nullptr || module->getMainController() == nullptr)
            return find();

        const LockHelpers::ScopedLock sl (module->getMainController()->getEngineLocks(), LockHelpers::Type::IteratorLock);
        return find();
    }
}

ModuleHandler::ModuleHandler (Processor* parentModule, JavascriptProcessor* processor)
    : parent (parentModule),
      scriptProcessor (dynamic_cast<Processor*> (processor))
{
}

ModuleHandler::~ModuleHandler() = default;

MainController* ModuleHandler::getMainController() const noexcept
{
    if (auto* p = parent.get())
        return p->getMainController();

    return nullptr;
}

JavascriptProcessor* ModuleHandler::getScriptProcessor() const noexcept
{
    // The constructor stored the script processor as a Processor, so it is cast back here; the
    // answer is null if there was none.
    return dynamic_cast<JavascriptProcessor*> (scriptProcessor.get());
}

// Waits for the voices to be killed and credits the script with the time this took, so the wait
// does not use up its time limit.
void ModuleHandler::waitForKilledVoices (MainController& mc, JavascriptProcessor* script)
{
    auto& killState = mc.getKillStateHandler();

    if (! killState.isAudioRunning())
        return;

    // Both readings must come from the clock that the time limit uses: 5000 before and 5200 after
    // the wait extend the limit by 200.
    const auto started = KobuJavascriptEngine::RootObject::getTimeLimitClock();
    int timeout = 1000;
    killState.waitForKilledVoices (&timeout);

    if (script != nullptr)
        script->extendTimeLimit (KobuJavascriptEngine::RootObject::getTimeLimitClock() - started);
}

//==============================================================================
Processor* ModuleHandler::addModule (Chain* chain, const juce::String& type, const juce::String& id, int index)
{
    if (chain == nullptr)
        return nullptr;

    // Makes repeated calls harmless: a script that runs again gets its module back instead of a
    // second one. Only the id is compared, so the module found may be of another type than the one
    // asked for.
    if (auto* existing = findChild (*chain, id))
        return existing;

    auto* mc = getMainController();

    // Creating a module allocates and may take locks: never on an audio thread.
    if (isOnAudioThread (mc))
        throw juce::String (getAddRefusal());

    auto* factory = chain->getFactoryType();

    std::unique_ptr<Processor> created;

    {
        // Lasts for the wait and the creation only, and is given back before a failure is thrown
        // or the insertion is queued.
        const SuspendHelpers::ScopedTicket ticket (mc);

        if (mc != nullptr)
            waitForKilledVoices (*mc, getScriptProcessor());

        // A type that the chain refuses (a voice modulator in the root's gain chain) is not
        // made, as one that it does not know.
        // Type names may hold blanks ("Hardcoded Master FX").
        if (factory != nullptr && type.isNotEmpty())
            created.reset (factory->createAllowedProcessor (juce::Identifier (type), id));
    }

    // A missing factory, an empty type and a type that the chain refuses all end here.
    if (created == nullptr)
        throw juce::String ("Module with type " + type + " could not be generated.");

    // From here on the insert function is responsible for the module: it gives it to the chain's
    // handler or deletes it.
    auto* newModule = created.release();

    // Captures by value, as it may run after this method has returned and its parameters are gone.
    auto insert = [chain, index] (Processor* p)
    {
        auto* handler = chain->getHandler();

        if (handler == nullptr)
        {
            delete p;
            return SafeFunctionCall::succeeded;
        }

        // Looked up at insertion, since the number of children may have changed since the call.
        // With three children, index 1 gives the second one as sibling, while -1 or 3 gives null.
        auto* sibling = juce::isPositiveAndBelow (index, handler->getNumProcessors()) ? handler->getProcessor (index) : nullptr;
        handler->add (p, sibling);
        return SafeFunctionCall::succeeded;
    };

    // Without a controller there is no async handler to queue on, so the module is inserted at
    // once.
    if (mc == nullptr)
        insert (newModule);
    else
        mc->getGlobalAsyncModuleHandler().addAsync (newModule, insert);

    return newModule;
}

Processor* ModuleHandler::addAndConnectToGlobalModulator (Chain* chain, Processor* source, const juce::String& id, bool isStatic)
{
    if (source == nullptr)
        throw juce::String ("Global Modulator does not exist");

    // The nearest sound generator above the source must be a global modulator container.
    Processor* parentSynth = ProcessorHelpers::findParentProcessor (source);

    while (parentSynth != nullptr && dynamic_cast<ModulatorSynth*> (parentSynth) == nullptr)
        parentSynth = ProcessorHelpers::findParentProcessor (parentSynth);

    auto* links = dynamic_cast<GlobalModulationLinks*> (parentSynth);

    // Also catches a source with no sound generator above it: the loop then ends with null, and
    // casting null gives null.
    if (links == nullptr || ! links->isGlobalModulationSource())
        throw juce::String ("The modulator you passed in is not a global modulator. You must specify a modulator in a Global Modulator Container");

    juce::String type;

    // The kind of the source decides the kind of the reader; isStatic matters for time-variant
    // sources only.
    if (dynamic_cast<VoiceStartModulator*> (source) != nullptr)
        type = "GlobalVoiceStartModulator";
    else if (dynamic_cast<TimeVariantModulator*> (source) != nullptr)
        type = isStatic ? "GlobalStaticTimeVariantModulator" : "GlobalTimeVariantModulator";
    else
        throw juce::String ("Not a global modulator");

    // The result needs the check below, because addModule answers null for a null chain and may
    // return an existing module with this id that is no global reader.
    auto* reader = dynamic_cast<GlobalModulationLinks*> (addModule (chain, type, id, -1));

    if (reader == nullptr)
        throw juce::String ("Global modulator can't be created");

    // Names the source by container and modulator: "Globals" and "LFO1" become "Globals:LFO1".
    reader->connectToGlobalModulator (parentSynth->getId() + ":" + source->getId());

    // Success is judged by reading the connection back; an empty text means that none was made.
    if (reader->getConnectionText().isEmpty())
        throw juce::String ("Can't connect to global modulator");

    return dynamic_cast<Processor*> (reader);
}

void ModuleHandler::removeModule (Processor* module)
{
    if (module == nullptr)
        return;

    // Taken from the module itself and not from this handler's parent.
    auto* mc = module->getMainController();

    if (isOnAudioThread (mc))
        throw juce::String (getRemoveRefusal());

    if (mc == nullptr)
        return;

    // The parent chain is looked up when the function runs, not when it is queued, so it reflects
    // the module's place at that moment.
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

        // Reached when the parent is no chain or the chain has no handler; nothing was removed
        // then.
        return SafeFunctionCall::aborted;
    });
}

} // namespace kobu::ApiHelpers
