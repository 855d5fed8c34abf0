#include "scripting/objects/ScriptBuilder.h"

#include "scripting/api/ScriptingApiSampler.h"

#include "core/effects/EffectProcessor.h"
#include "core/effects/EffectProcessorChainFactoryType.h"
#include "core/midi/MidiPlayer.h"
#include "core/midi/MidiProcessor.h"
#include "core/midi/MidiProcessorFactoryType.h"
#include "core/modulation/Modulator.h"
#include "core/modulation/ModulatorFactories.h"
#include "core/modules/Chain.h"
#include "core/modules/FactoryType.h"
#include "core/modules/ProcessorHelpers.h"
#include "core/presets/ModuleStateHelpers.h"
#include "core/synth/ModulatorSynth.h"
#include "core/synth/ModulatorSynthChainFactoryType.h"
#include "frontend/controller/KillStateHandler.h"
#include "frontend/controller/MainController.h"
#include "frontend/controller/ProcessorChangeHandler.h"
#include "core/synth/ModulatorSynthGroup.h"
#include "scripting/components/ScriptingApiContent.h"
#include "scripting/objects/ScriptRoutingMatrix.h"
#include "scripting/objects/ScriptingAudioSampleProcessor.h"
#include "scripting/objects/ScriptSliderPackProcessor.h"
#include "scripting/objects/ScriptedMidiPlayer.h"
#include "scripting/objects/ScriptingTableProcessor.h"
#include "core/modulation/ExternalDataOwners.h"
#include "scripting/objects/ScriptingEffect.h"
#include "scripting/objects/ScriptingMidiProcessor.h"
#include "scripting/objects/ScriptingModulator.h"
#include "scripting/objects/ScriptingSlotFX.h"
#include "scripting/objects/ScriptingSynth.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

#include <juce_events/juce_events.h>

#include <cmath>

namespace kobu::ScriptingObjects
{

namespace
{
    ScriptBuilder& builderOf (ApiClass* o) noexcept  { return static_cast<ScriptBuilder&> (*o); }

    juce::var none() noexcept                       { return juce::var::undefined(); }

    namespace builderMethods
    {
        using V = const juce::var&;

        juce::var clear (ApiClass* o)                   { builderOf (o).clear(); return none(); }
        juce::var flush (ApiClass* o)                   { builderOf (o).flush(); return none(); }
        juce::var get (ApiClass* o, V i, V type)        { return builderOf (o).get ((int) i, type.toString()); }
        juce::var getExisting (ApiClass* o, V id)       { return builderOf (o).getExisting (id.toString()); }
        juce::var setAttributes (ApiClass* o, V i, V a) { builderOf (o).setAttributes ((int) i, a); return none(); }
        juce::var clearChildren (ApiClass* o, V p, V c) { builderOf (o).clearChildren ((int) p, (int) c); return none(); }
        juce::var connectToScript (ApiClass* o, V i, V f) { builderOf (o).connectToScript ((int) i, f.toString()); return none(); }

        juce::var create (ApiClass* o, V type, V id, V parent, V chain)
        {
            return builderOf (o).create (type.toString(), id.toString(), (int) parent, (int) chain);
        }
    }

    /** The handle kinds of "get", in the order they are compared. */
    const char* const interfaceTypes[] = { "MidiProcessor", "Modulator", "ChildSynth", "Effect", "AudioSampleProcessor",
                                           "SliderPackProcessor", "TableProcessor", "Sampler", "MidiPlayer",
                                           "RoutingMatrix", "SlotFX" };

    juce::var makeObject (std::initializer_list<std::pair<const char*, juce::var>> properties)
    {
        auto* o = new juce::DynamicObject();

        for (const auto& [name, value] : properties)
            o->setProperty (name, value);

        return juce::var (o);
    }

    Processor* rootOf (ProcessorWithScriptingContent* p)
    {
        auto* mc = ProcessorWithScriptingContent::getMainControllerOf (p);
        return mc != nullptr ? mc->getMainSynthChain() : nullptr;
    }

    /** A value fit for an attribute: a normal float, else 0 (zero stays zero). */
    float sanitised (const juce::var& v)
    {
        const auto f = (float) (double) v;
        return std::isnormal (f) || f == 0.0f ? f : 0.0f;
    }
}

//==============================================================================
ScriptBuilder::ScriptBuilder (ProcessorWithScriptingContent* processor)
    : ConstScriptingObject (processor, numConstants)
{
    auto* root = rootOf (processor);
    modules.add (root);

    {
        MidiProcessorFactoryType midi (root);
        ModulatorChainFactoryType modulators (256, Modulation::Gain, root);
        ModulatorSynthChainFactoryType generators (256, root);
        EffectProcessorChainFactoryType effects (256, root);

        addConstant ("MidiProcessors", createTypeList (midi));
        addConstant ("Modulators", createTypeList (modulators));
        addConstant ("SoundGenerators", createTypeList (generators));
        addConstant ("Effects", createTypeList (effects));
    }

    auto* types = new juce::DynamicObject();

    for (const auto* name : interfaceTypes)
        types->setProperty (name, juce::String (name));

    addConstant ("InterfaceTypes", juce::var (types));

    // "GlobalMod" names the gain chain, as the stored scripts expect.
    addConstant ("ChainIndexes", makeObject ({ { "Direct", -1 }, { "Midi", 0 }, { "Gain", 1 }, { "Pitch", 2 },
                                               { "FX", 3 }, { "GlobalMod", 1 } }));

    registerMethod0 ("clear", builderMethods::clear);
    registerMethod4 ("create", builderMethods::create);
    registerMethod2 ("get", builderMethods::get);
    registerMethod1 ("getExisting", builderMethods::getExisting);
    registerMethod2 ("setAttributes", builderMethods::setAttributes);
    registerMethod0 ("flush", builderMethods::flush);
    registerMethod2 ("clearChildren", builderMethods::clearChildren);
    registerMethod2 ("connectToScript", builderMethods::connectToScript);
}

ScriptBuilder::~ScriptBuilder() = default;

juce::Identifier ScriptBuilder::getObjectName() const
{
    static const juce::Identifier name ("Builder");
    return name;
}

juce::var ScriptBuilder::createTypeList (FactoryType& factory)
{
    factory.setConstrainer (nullptr);

    auto* o = new juce::DynamicObject();

    for (const auto& entry : factory.getAllowedTypes())
    {
        const auto type = entry.type.toString();
        o->setProperty (type.removeCharacters (" "), type);
    }

    return juce::var (o);
}

Processor* ScriptBuilder::getModule (int index) const
{
    return juce::isPositiveAndBelow (index, modules.size()) ? modules.getReference (index).get() : nullptr;
}

Chain* ScriptBuilder::getTargetChain (int parentIndex, int chainIndex) const
{
    auto* parent = getModule (parentIndex);

    if (parent == nullptr)
        return nullptr;

    if (chainIndex == -1)
        return dynamic_cast<Chain*> (parent);

    if (! juce::isPositiveAndBelow (chainIndex, parent->getNumChildProcessors()))
        return nullptr;

    return dynamic_cast<Chain*> (parent->getChildProcessor (chainIndex));
}

void ScriptBuilder::removeModule (Chain& parent, Processor& module)
{
    {
        // The delete listeners are interface parts.
        const juce::MessageManagerLock mml;
        module.sendDeleteNotification();
    }

    parent.getHandler()->remove (&module, true);
}

//==============================================================================
void ScriptBuilder::clear()
{
    auto* root = getModule (0);
    auto* mc = root != nullptr ? root->getMainController() : nullptr;

    if (mc == nullptr || mc->getKillStateHandler().getCurrentThread() == TargetThread::SampleLoadingThread)
        return;

    const dispatch::RootObject::ScopedGlobalSuspender suspender (mc->getRootDispatcher(), "clear from builder");
    mc->getProcessorChangeHandler().sendProcessorChangeMessage (root, ProcessorChangeHandler::TreeCleared, false);
    sendRebuildStateChange (true);

    // The interface takes its widgets away before the modules go. The wait is not the
    // script's own time.
    if (auto* thread = juce::Thread::getCurrentThread())
        thread->wait (clearWaitMilliseconds);
    else
        juce::Thread::sleep (clearWaitMilliseconds);

    if (auto* jp = dynamic_cast<JavascriptProcessor*> (getScriptProcessor()))
        jp->extendTimeLimit (clearWaitMilliseconds);

    auto* self = getOwnerProcessor();
    auto* rootChain = dynamic_cast<Chain*> (root);

    for (int i = 0; i < root->getNumChildProcessors();)
    {
        auto* child = root->getChildProcessor (i);

        // The child sound generators go whole; the four internal chains lose their children.
        if (i >= 4)
        {
            if (rootChain == nullptr || child == nullptr)
                break;

            removeModule (*rootChain, *child);
            continue;
        }

        if (auto* chain = dynamic_cast<Chain*> (child))
        {
            for (int c = 0; c < chain->getHandler()->getNumProcessors();)
            {
                auto* p = chain->getHandler()->getProcessor (c);

                if (p == nullptr || p == self)
                    ++c;
                else
                    removeModule (*chain, *p);
            }
        }

        ++i;
    }

    flushed = false;
}

int ScriptBuilder::create (const juce::String& type, const juce::String& id, int parentIndex, int chainIndex)
{
    auto* sp = getScriptProcessor();
    auto* content = sp != nullptr ? sp->getScriptingContent() : nullptr;

    if (content == nullptr || ! content->isAllowedToAddComponents())
        return -1;

    auto* parent = getModule (parentIndex);

    if (parent == nullptr)
        return -1;

    if (auto* existing = ProcessorHelpers::getFirstProcessorWithId (parent, id))
    {
        modules.add (existing);
        return modules.size() - 1;
    }

    auto* target = getTargetChain (parentIndex, chainIndex);
    auto* factory = target != nullptr ? target->getFactoryType() : nullptr;

    // Type names may hold blanks ("Hardcoded Master FX").
    if (factory == nullptr || type.isEmpty())
        return -1;

    // A type that the chain refuses is not made, as one that it does not know.
    std::unique_ptr<Processor> created (factory->createAllowedProcessor (juce::Identifier (type), type));

    if (created == nullptr)
        return -1;

    // The voices of a group's children are started by the group, which has the envelope.
    if (auto* synth = dynamic_cast<ModulatorSynth*> (created.get()); synth != nullptr && dynamic_cast<ModulatorSynthGroup*> (target) == nullptr)
        synth->addDefaultEnvelope();

    auto* p = created.release();
    target->getHandler()->add (p, nullptr);

    // The modules that the new one holds get ids of their own in the tree (its chains keep
    // theirs: a stored tree finds them by them); the new one the id that the script asked for.
    makeModuleIdsUnique (p);
    p->setId (id);

    modules.add (p);
    flushed = false;
    return modules.size() - 1;
}

juce::var ScriptBuilder::get (int moduleIndex, const juce::String& interfaceType) const
{
    auto* p = getModule (moduleIndex);

    if (p == nullptr)
        return {};

    auto* sp = getScriptProcessor();

    if (interfaceType == "MidiProcessor" && dynamic_cast<MidiProcessor*> (p) != nullptr)
        return juce::var (new ScriptingMidiProcessor (sp, p));

    if (interfaceType == "Modulator" && dynamic_cast<Modulator*> (p) != nullptr)
        return juce::var (new ScriptingModulator (sp, p));

    if (interfaceType == "ChildSynth" && dynamic_cast<ModulatorSynth*> (p) != nullptr)
        return juce::var (new ScriptingSynth (sp, p));

    if (interfaceType == "Effect" && dynamic_cast<EffectProcessor*> (p) != nullptr)
        return juce::var (new ScriptingEffect (sp, p));

    if (interfaceType == "AudioSampleProcessor")
        return juce::var (new ScriptingAudioSampleProcessor (sp, p));

    if (interfaceType == "RoutingMatrix")
        return juce::var (new ScriptRoutingMatrix (sp, p));

    if (interfaceType == "Sampler" && ScriptingApi::Sampler::isSampler (p))
        return juce::var (new ScriptingApi::Sampler (sp, p));

    // Any module that holds complex data, also one that keeps it without the processor data base.
    const bool holdsData = dynamic_cast<brel::ExternalDataHolder*> (p) != nullptr;

    if (interfaceType == "SliderPackProcessor" && holdsData)
        return juce::var (new ScriptSliderPackProcessor (sp, p));

    if (interfaceType == "TableProcessor" && holdsData)
        return juce::var (new ScriptingTableProcessor (sp, p));

    if (interfaceType == "MidiPlayer" && dynamic_cast<MidiPlayer*> (p) != nullptr)
        return juce::var (new ScriptedMidiPlayer (sp, static_cast<MidiPlayer*> (p)));

    if (interfaceType == "SlotFX" && dynamic_cast<EffectProcessor*> (p) != nullptr)
        return juce::var (new ScriptingSlotFX (sp, p));

    return {};
}

int ScriptBuilder::getExisting (const juce::String& id)
{
    for (int i = 0; i < modules.size(); ++i)
    {
        if (auto* p = modules.getReference (i).get(); p != nullptr && p->getId() == id)
        {
            for (int first = 0; first <= i; ++first)
                if (modules.getReference (first).get() == p)
                    return first;
        }
    }

    modules.add (ProcessorHelpers::getFirstProcessorWithId (getModule (0), id));
    return modules.size() - 1;
}

void ScriptBuilder::setAttributes (int moduleIndex, const juce::var& attributes)
{
    auto* p = getModule (moduleIndex);
    auto* object = attributes.getDynamicObject();

    if (p == nullptr || object == nullptr || p->getNumAttributes() == 0)
        return;

    for (const auto& property : object->getProperties())
    {
        const auto index = p->getAttributeIndex (property.name);

        // A name that is no attribute ends the walk.
        if (index < 0 || index >= p->getNumAttributes())
            return;

        p->setInternalAttribute (index, sanitised (property.value));
    }
}

void ScriptBuilder::flush()
{
    if (flushed)
        return;

    flushed = true;

    // The interface hears it on the message thread: the tree stands again, and how it is.
    juce::WeakReference<ScriptingApi::Content> content (getScriptProcessor() != nullptr ? getScriptProcessor()->getScriptingContent() : nullptr);
    juce::WeakReference<Processor> root (getModule (0));

    juce::MessageManager::callAsync ([content, root]
    {
        if (auto* c = content.get())
            c->sendRebuildStateChange (false);

        if (auto* r = root.get())
        {
            r->sendRebuildMessage (true);

            if (auto* mc = r->getMainController())
                mc->getProcessorChangeHandler().sendProcessorChangeMessage (r, ProcessorChangeHandler::TreeRebuilt, false);
        }
    });
}

void ScriptBuilder::sendRebuildStateChange (bool isRebuilding) const
{
    juce::WeakReference<ScriptingApi::Content> content (getScriptProcessor() != nullptr ? getScriptProcessor()->getScriptingContent() : nullptr);

    juce::MessageManager::callAsync ([content, isRebuilding]
    {
        if (auto* c = content.get())
            c->sendRebuildStateChange (isRebuilding);
    });
}

void ScriptBuilder::clearChildren (int parentIndex, int chainIndex)
{
    if (auto* chain = getTargetChain (parentIndex, chainIndex))
        while (auto* first = chain->getHandler()->getProcessor (0))
            removeModule (*chain, *first);
}

void ScriptBuilder::connectToScript (int moduleIndex, const juce::String& fileName)
{
    if (auto* jp = dynamic_cast<JavascriptProcessor*> (getModule (moduleIndex)))
        jp->loadExternalScript (fileName, true);
}

} // namespace kobu::ScriptingObjects
