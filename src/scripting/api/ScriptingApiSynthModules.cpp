// How a script finds, reads and changes the modules of its synth: effects, modulators, child
// synths and the other processors by name, type or pattern, and adds or removes them.

#include "scripting/api/ScriptingApiSynth.h"

#include "core/midi/MidiProcessorChain.h"
#include "core/midi/MidiPlayer.h"
#include "core/presets/FrontInterface.h"
#include "core/synth/ModulatorSynth.h"
#include "core/synth/ModulatorSynthChain.h"
#include "frontend/controller/MainController.h"
#include "scripting/api/ScriptingApiMessage.h"
#include "scripting/api/ScriptingApiSampler.h"
#include "scripting/api/engine/ScriptRegex.h"
#include "core/synth/ScriptableSampler.h"
#include "core/effects/EffectProcessor.h"
#include "core/effects/EffectProcessorChain.h"
#include "core/midi/MidiProcessor.h"
#include "core/modulation/Modulator.h"
#include "core/modulation/ModulatorChain.h"
#include "core/modulation/ExternalDataOwners.h"
#include "core/modules/Chain.h"
#include "core/modules/ProcessorHelpers.h"
#include "core/synth/HotswappableProcessor.h"
#include "core/synth/ScriptableWavetableSynth.h"
#include "core/effects/RoutableProcessor.h"
#include "nodegraph/network/DspNetworkHolder.h"
#include "scripting/objects/ModuleHandler.h"
#include "scripting/objects/ScriptBuilder.h"
#include "scripting/objects/ScriptedMidiPlayer.h"
#include "scripting/objects/ScriptRoutingMatrix.h"
#include "scripting/objects/ScriptWavetableController.h"
#include "scripting/objects/ScriptingAudioSampleProcessor.h"
#include "scripting/objects/ScriptDisplayBufferSource.h"
#include "scripting/objects/ScriptSliderPackProcessor.h"
#include "scripting/objects/ScriptingTableProcessor.h"
#include "scripting/objects/ScriptingEffect.h"
#include "scripting/objects/ScriptingMessageHolder.h"
#include "scripting/objects/ScriptingMidiProcessor.h"
#include "scripting/objects/ScriptingModulator.h"
#include "scripting/objects/ScriptingSlotFX.h"
#include "scripting/objects/ScriptingSynth.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

#include <cmath>
#include <vector>

namespace kobu::ScriptingApi
{

//==============================================================================
namespace
{
    /** The modules of the kind in the subtree, collected under the IteratorLock (when the
        root has a controller) as weak references.
    */
    template <typename Kind>
    ProcessorHelpers::ProcessorList collectOfKind (Processor* root)
    {
        ProcessorHelpers::ProcessorList list;

        if (root == nullptr)
            return list;

        if (auto* mc = root->getMainController())
        {
            const LockHelpers::ScopedLock sl (mc->getEngineLocks(), LockHelpers::Type::IteratorLock);
            ProcessorHelpers::collectAllOfType<Kind> (list, root);
        }
        else
        {
            ProcessorHelpers::collectAllOfType<Kind> (list, root);
        }

        return list;
    }

    /** The first module of the kind in the subtree (the root, then its children depth first
        in index order) whose id is the name and that the test accepts, or null. The modules
        are collected under the IteratorLock; the ids are compared after it is released, and
        a module that went meanwhile is passed over. None found: the report "<name> was not
        found. ".
    */
    template <typename Kind, typename Test>
    Processor* findInSubtree (const Synth& synth, Processor* root, const juce::String& id, Test&& accepts)
    {
        for (auto& ref : collectOfKind<Kind> (root))
            if (auto* p = ref.get(); p != nullptr && p->getId() == id && accepts (*p))
                return p;

        synth.reportSilently (id + " was not found. ");
        return nullptr;
    }

    template <typename Kind>
    Processor* findInSubtree (const Synth& synth, Processor* root, const juce::String& id)
    {
        return findInSubtree<Kind> (synth, root, id, [] (Processor&) { return true; });
    }

    /** Whether a data holder of the id has at least one object of the kind. */
    bool holdsData (Processor& p, brel::ExternalData::DataType type)
    {
        auto* holder = dynamic_cast<ProcessorWithExternalData*> (&p);
        return holder != nullptr && holder->getNumDataObjects (type) > 0;
    }

    /** The modules of a subtree whose id contains a match of the pattern (a pattern that is no
        regular expression matches nothing; a search that passes the bound is a script error).
    */
    template <typename Kind>
    juce::Array<Processor*> collectMatching (Processor* root, const juce::String& pattern)
    {
        juce::Array<Processor*> found;
        PatternSearch searcher;

        if (root == nullptr || ! ScriptRegex::setPattern (searcher, pattern))
            return found;

        for (auto& ref : collectOfKind<Kind> (root))
            if (auto* p = ref.get())
                if (ScriptRegex::search (searcher, pattern, p->getId()))
                    found.add (p);

        return found;
    }

    template <typename Handle>
    juce::var makeHandle (ProcessorWithScriptingContent* sp, Processor* p)
    {
        return juce::var (new Handle (sp, p));
    }
}

bool Synth::isInitialising() const noexcept
{
    auto* p = getScriptProcessor();
    auto* content = p != nullptr ? p->getScriptingContent() : nullptr;
    return content != nullptr && content->isAllowedToAddComponents();
}

bool Synth::passesInitGate (const char* callName) const
{
    if (isInitialising())
        return true;

    reportSilently (makeCallOutsideCallbackMessage (callName, "onInit"));
    return false;
}

juce::var Synth::getEffect (const juce::String& name) const
{
    auto* p = passesInitGate ("getEffect()") ? findInSubtree<EffectProcessor> (*this, owner.get(), name) : nullptr;
    return makeHandle<ScriptingObjects::ScriptingEffect> (getScriptProcessor(), p);
}

juce::var Synth::getSlotFX (const juce::String& name) const
{
    Processor* p = nullptr;

    if (passesInitGate ("getSlotFX()"))
    {
        // The hot-swappable slots first, then the network holders; the report of the first
        // pass is replaced by that of the second.
        p = findInSubtree<HotswappableProcessor> (*this, owner.get(), name);

        if (p == nullptr)
            p = findInSubtree<vantra::DspNetwork::Holder> (*this, owner.get(), name);
    }

    return makeHandle<ScriptingObjects::ScriptingSlotFX> (getScriptProcessor(), p);
}

juce::var Synth::getModulator (const juce::String& name) const
{
    auto* p = passesInitGate ("getModulator()") ? findInSubtree<Modulator> (*this, owner.get(), name) : nullptr;
    return makeHandle<ScriptingObjects::ScriptingModulator> (getScriptProcessor(), p);
}

juce::var Synth::getDisplayBufferSource (const juce::String& name) const
{
    // A module of the id without a display buffer is passed over ("No display buffer
    // available"), and the search goes on.
    auto* p = passesInitGate ("getDisplayBufferSource()") ? findInSubtree<ProcessorWithExternalData> (*this, owner.get(), name, [this] (Processor& m)
    {
        if (holdsData (m, brel::ExternalData::DataType::DisplayBuffer))
            return true;

        reportSilently ("No display buffer available");
        return false;
    }) : nullptr;

    return juce::var (new ScriptingObjects::ScriptDisplayBufferSource (getScriptProcessor(), dynamic_cast<ProcessorWithExternalData*> (p)));
}

juce::var Synth::getTableProcessor (const juce::String& name) const
{
    // Any data holder of the id, whatever it holds (the matrix modulator is one without
    // being a module with complex data of its own).
    auto* p = passesInitGate ("getScriptingTableProcessor()") ? findInSubtree<brel::ExternalDataHolder> (*this, owner.get(), name) : nullptr;
    return makeHandle<ScriptingObjects::ScriptingTableProcessor> (getScriptProcessor(), p);
}

juce::var Synth::getSliderPackProcessor (const juce::String& name) const
{
    auto* p = passesInitGate ("getSliderPackProcessor()") ? findInSubtree<brel::ExternalDataHolder> (*this, owner.get(), name) : nullptr;
    return makeHandle<ScriptingObjects::ScriptSliderPackProcessor> (getScriptProcessor(), p);
}

juce::var Synth::getMidiProcessor (const juce::String& name) const
{
    // Asking for the calling processor itself is reported, and then allowed: the handle
    // refers to it.
    if (auto* self = getOwnerProcessor(); self != nullptr && getScriptProcessor() != nullptr && self->getId() == name)
        reportSilently ("You can't get a reference to yourself!");

    auto* p = passesInitGate ("getMidiProcessor()") ? findInSubtree<MidiProcessor> (*this, owner.get(), name) : nullptr;
    return makeHandle<ScriptingObjects::ScriptingMidiProcessor> (getScriptProcessor(), p);
}

juce::var Synth::getChildSynth (const juce::String& name) const
{
    auto* p = passesInitGate ("getChildSynth()") ? findInSubtree<ModulatorSynth> (*this, owner.get(), name) : nullptr;
    return makeHandle<ScriptingObjects::ScriptingSynth> (getScriptProcessor(), p);
}

juce::var Synth::getSampler (const juce::String& name) const
{
    auto* p = passesInitGate ("getSampler()") ? findInSubtree<ScriptableSampler> (*this, owner.get(), name) : nullptr;
    return makeHandle<Sampler> (getScriptProcessor(), p);
}

juce::var Synth::getChildSynthByIndex (int index) const
{
    Processor* child = nullptr;

    // An index beyond the children gives a handle without a module, without a report.
    if (passesInitGate ("getChildSynth()"))
        if (auto* chain = dynamic_cast<Chain*> (owner.get()))
            if (auto* handler = chain->getHandler())
                if (juce::isPositiveAndBelow (index, handler->getNumProcessors()))
                    child = dynamic_cast<ModulatorSynth*> (handler->getProcessor (index));

    return makeHandle<ScriptingObjects::ScriptingSynth> (getScriptProcessor(), child);
}

juce::var Synth::getAllEffects (const juce::String& pattern) const
{
    // Outside onInit: a void value (not an empty array), without a report.
    if (! isInitialising())
        return {};

    juce::Array<juce::var> handles;

    for (auto* p : collectMatching<EffectProcessor> (owner.get(), pattern))
        handles.add (makeHandle<ScriptingObjects::ScriptingEffect> (getScriptProcessor(), p));

    return handles;
}

juce::var Synth::getAllModulators (const juce::String& pattern) const
{
    auto* mc = getMainController();
    juce::Array<juce::var> handles;

    for (auto* p : collectMatching<Modulator> (mc != nullptr ? mc->getMainSynthChain() : nullptr, pattern))
        handles.add (makeHandle<ScriptingObjects::ScriptingModulator> (getScriptProcessor(), p));

    return handles;
}

juce::var Synth::getIdList (const juce::String& typeName) const
{
    if (! isInitialising())
        return {};

    juce::Array<juce::var> ids;
    auto* self = getOwnerProcessor();

    if (auto* root = owner.get())
        for (auto& ref : ProcessorHelpers::collectUnderIteratorLock (root))
            if (auto* p = ref.get(); p != nullptr && p != self && p->getName() == typeName)
                ids.add (p->getId());

    return ids;
}

Processor* Synth::findInWholeTree (const juce::String& name) const
{
    auto* mc = getMainController();
    auto* p = mc != nullptr ? ProcessorHelpers::getFirstProcessorWithId (mc->getMainSynthChain(), name) : nullptr;

    if (p == nullptr)
        reportSilently (name + " was not found");

    return p;
}

juce::var Synth::getMidiPlayer (const juce::String& name) const
{
    // Any module of the whole tree; anything but a MIDI player gives a handle without one.
    auto* player = dynamic_cast<MidiPlayer*> (findInWholeTree (name));

    if (player == nullptr)
        reportSilently (name + " is not a MIDI Player");

    return juce::var (new ScriptingObjects::ScriptedMidiPlayer (getScriptProcessor(), player));
}

juce::var Synth::getRoutingMatrix (const juce::String& name) const
{
    // Any module of the whole tree; one without a matrix gives a handle without a module.
    auto* p = findInWholeTree (name);

    if (dynamic_cast<RoutableProcessor*> (p) == nullptr)
    {
        reportSilently (name + " does not have a routing matrix");
        p = nullptr;
    }

    return makeHandle<ScriptingObjects::ScriptRoutingMatrix> (getScriptProcessor(), p);
}

juce::var Synth::getAudioSampleProcessor (const juce::String& name) const
{
    // A module of the id without an audio file is passed over.
    auto* found = findInSubtree<ProcessorWithExternalData> (*this, owner.get(), name, [] (Processor& m)
    {
        return holdsData (m, brel::ExternalData::DataType::AudioFile);
    });

    return makeHandle<ScriptingObjects::ScriptingAudioSampleProcessor> (getScriptProcessor(), found);
}

juce::var Synth::getWavetableController (const juce::String& name) const
{
    // Any module of the whole tree; the handle has no module unless it is a wavetable generator.
    auto* p = findInWholeTree (name);

    if (p != nullptr && dynamic_cast<ScriptableWavetableSynth*> (p) == nullptr)
        reportSilently (name + " is not a wavetable synthesiser");

    return makeHandle<ScriptingObjects::ScriptWavetableController> (getScriptProcessor(), p);
}

int Synth::getNumChildSynths() const
{
    if (auto* chain = dynamic_cast<Chain*> (owner.get()))
        if (auto* handler = chain->getHandler())
            return handler->getNumProcessors();

    refuse ("getNumChildSynths() can only be called on Chains!");
    return -1;
}

void Synth::setOwnerAttribute (int index, float value)
{
    if (auto* s = owner.get())
        s->setAttribute (index, value, dispatch::dispatchDefault);
}

double Synth::getOwnerAttribute (int index) const
{
    if (auto* s = owner.get())
        return (double) s->getAttribute (index);

    return -1.0;
}

void Synth::setMacroControl (int macroNumber, float value)
{
    auto* chain = dynamic_cast<ModulatorSynthChain*> (owner.get());

    if (getScriptProcessor() == nullptr || chain == nullptr)
    {
        refuse ("setMacroControl() can only be called on ModulatorSynthChains");
        return;
    }

    if (macroNumber < 1 || macroNumber > 8)
    {
        refuse ("macroIndex must be between 1 and 8!");
        return;
    }

    // The macros of the chain that owns the script: a chain inside the root has eight of its
    // own. The value is one of the macro's range (0 ... 127); one that is no number is 0.
    if (auto* slot = chain->getMacroControlData (macroNumber - 1))
        slot->setValue (juce::jlimit (0.0f, 127.0f, std::fpclassify (value) == FP_NORMAL ? value : 0.0f));

    chain->getDispatcher().getOtherSender().sendChangeMessage (1, dispatch::dispatchAsync);
}

ModulatorChain* Synth::getOwnerModulatorChain (int chainType) const noexcept
{
    auto* s = getOwnerSynth();

    if (s == nullptr)
        return nullptr;

    if (chainType == 1)
        return s->getGainChain();

    if (chainType == 2)
        return s->getPitchChain();

    refuse ("No valid chainType - 1= GainModulation, 2=PitchModulation");
    return nullptr;
}

int Synth::getModulatorIndex (int chainType, const juce::String& id) const
{
    auto* chain = getOwnerModulatorChain (chainType);

    if (chain == nullptr)
        return -1;

    // Direct children only.
    for (int i = 0; i < chain->getHandler()->getNumProcessors(); ++i)
        if (auto* p = chain->getHandler()->getProcessor (i); p != nullptr && p->getId() == id)
            return i;

    reportMissedEdit ("Modulator was not found in the chain", [&] { return "Modulator " + id + " was not found in " + chain->getId(); });
    return -1;
}

void Synth::setModulatorAttribute (int chainType, int modulatorIndex, int attributeIndex, double value)
{
    auto* chain = getOwnerModulatorChain (chainType);

    if (chain == nullptr)
        return;

    auto* handler = chain->getHandler();
    auto* modulator = juce::isPositiveAndBelow (modulatorIndex, handler->getNumProcessors())
                        ? dynamic_cast<Modulator*> (handler->getProcessor (modulatorIndex)) : nullptr;

    if (modulator == nullptr)
    {
        reportMissedEdit (chainType == 1 ? "No Modulator found in GainModulation at this index"
                                         : "No Modulator found in PitchModulation at this index", [&]
        {
            return "No Modulator found in " + juce::String (chainType == 1 ? "GainModulation" : "PitchModulation")
                   + " at index " + juce::String (modulatorIndex);
        });
        return;
    }

    if (attributeIndex == -13)
    {
        modulator->setBypassed ((float) value == 1.0f, dispatch::dontDispatch);
    }
    else if (attributeIndex == -12)
    {
        if (auto* m = dynamic_cast<Modulation*> (modulator))
        {
            // A pitch modulation keeps its intensity as a share of an octave (-1 .. 1): the
            // value in semitones, up to an octave either way.
            if (chainType == 2)
                m->setIntensity ((float) juce::jlimit (-1.0, 1.0, value / 12.0));
            else
                m->setIntensity ((float) value);
        }
    }
    else
    {
        modulator->setAttribute (attributeIndex, (float) value, dispatch::dontDispatch);
    }
}

juce::var Synth::addModulator (int chainType, const juce::String& type, const juce::String& id)
{
    auto* chain = getOwnerModulatorChain (chainType);

    // Another chain type: an object value without an object, not a handle.
    if (chain == nullptr)
        return juce::var (static_cast<juce::ReferenceCountedObject*> (nullptr));

    ApiHelpers::ModuleHandler handler (owner.get(), dynamic_cast<JavascriptProcessor*> (getScriptProcessor()));
    auto* added = dynamic_cast<Modulator*> (handler.addModule (chain, type, id, -1));

    if (added == nullptr)
        reportSilently ("Processor with id " + id + " could not be generated");

    return makeHandle<ScriptingObjects::ScriptingModulator> (getScriptProcessor(), dynamic_cast<Processor*> (added));
}

void Synth::setUseUniformVoiceHandler (const juce::String&, bool)
{
    static constexpr const char* deprecation = "This function is deprecated. Just remove that call and enjoy global envelopes...";
    reportMissedEdit (deprecation, [] { return juce::String (deprecation); });
}

juce::var Synth::addEffect (const juce::String& type, const juce::String& id, int index)
{
    auto* s = getOwnerSynth();
    Processor* added = nullptr;

    if (s != nullptr && s->getEffectChain() != nullptr)
    {
        ApiHelpers::ModuleHandler handler (s, dynamic_cast<JavascriptProcessor*> (getScriptProcessor()));
        added = dynamic_cast<EffectProcessor*> (handler.addModule (s->getEffectChain(), type, id, index));
    }

    return makeHandle<ScriptingObjects::ScriptingEffect> (getScriptProcessor(), added);
}

bool Synth::removeEffect (const juce::var& effectHandle)
{
    auto* handle = dynamic_cast<ScriptingObjects::ScriptingEffect*> (effectHandle.getObject());

    if (handle == nullptr)
        return false;

    ApiHelpers::ModuleHandler handler (owner.get(), dynamic_cast<JavascriptProcessor*> (getScriptProcessor()));
    handler.removeModule (handle->getModule());
    return true;
}

bool Synth::removeModulator (const juce::var& modulatorHandle)
{
    auto* handle = dynamic_cast<ScriptingObjects::ScriptingModulator*> (modulatorHandle.getObject());

    if (handle == nullptr)
        return false;

    ApiHelpers::ModuleHandler handler (owner.get(), dynamic_cast<JavascriptProcessor*> (getScriptProcessor()));
    handler.removeModule (handle->getModule());
    return true;
}

} // namespace kobu::ScriptingApi
