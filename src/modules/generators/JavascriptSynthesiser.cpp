/*
 * Runs a scripted sound generator whose voices render through the active script network, and joins
 * the generator's own attributes with those of the script or network. A voice start is marked in
 * prepareVoiceStart and carried out by the voice's first calculateBlock that finds a root node;
 * other events go to the network from preKobuEventCallback, or are kept while its lock is being
 * written. The voices object holds the link between generator voices and network voices, so
 * resetVoice has to remove a voice there too. Compiling, or a new source channel count, leads back
 * to prepareToPlay, which fits the network to the routing.
 */
#include "modules/generators/JavascriptSynthesiser.h"

#include "core/modulation/ModulatedNetworkProcessing.h"
#include "core/modules/ProcessorHelpers.h"
#include "frontend/controller/MainController.h"
#include "modules/generators/ExtraModulationChains.h"
#include "modules/modulators/VantraVoiceKiller.h"
#include "update/threading/LockHelpers.h"

#include <functional>
#include <utility>
#include "scripting/processors/ScriptModuleParameters.h"

namespace kobu
{

//==============================================================================
JavascriptSynthesiser::Voice::Voice (JavascriptSynthesiser& ownerSynth)
    : ModulatorSynthVoice (&ownerSynth),
      synth (ownerSynth)
{
    voiceBuffer.setSize (2, 0);
}

void JavascriptSynthesiser::Voice::resetVoice()
{
    // Clearing the mark keeps a voice that ends before its first span from entering the network
    // later.
    networkStartPending = false;
    ModulatorSynthVoice::resetVoice();
    synth.voices.removeVoice (getVoiceIndex());
}

void JavascriptSynthesiser::Voice::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    ModulatorSynthVoice::prepareToPlay (sampleRate, samplesPerBlock);

    const int numChannels = synth.getMatrix().getNumSourceChannels();

    // The channel count follows the routing matrix, not the network. When it changes, the longer
    // of the old and new lengths is kept, and the clear removes whatever setSize left in the
    // memory.
    if (numChannels != voiceBuffer.getNumChannels())
    {
        voiceBuffer.setSize (numChannels, juce::jmax (samplesPerBlock, voiceBuffer.getNumSamples()));
        voiceBuffer.clear();
    }
}

void JavascriptSynthesiser::Voice::calculateBlock (int startSample, int numSamples)
{
    // Whatever stops the network below, the span is silent, never what the buffer held.
    voiceBuffer.clear (startSample, numSamples);

    auto* n = synth.getActiveNetwork();
    auto* root = n != nullptr ? n->getRootNode() : nullptr;

    // This return comes before the mark is taken, so a voice that finds no root node keeps its
    // pending start for a later span. Gain modulation and voice effects are left out as well.
    if (root == nullptr)
        return;

    // The voice's first block starts it in the network, whose voice handler ends voices
    // through the holder's current resetter (linked into the handler when it is set, on the
    // thread that sets it: never written here). While another thread holds the network's
    // write side, the start waits for the read side below.
    if (std::exchange (networkStartPending, false))
        synth.voices.startVoice (synth.getNetworkLock(), *root, getVoiceIndex(), getCurrentEvent());

    {
        // The network is asked for again under the lock because n was fetched without it. If it
        // was exchanged in between, the two pointers differ and the span stays silent.
        ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (synth.getNetworkLock());

        // A network being changed, one with errors or one not ready for the span is skipped.
        if (sl.isLocked() && synth.getActiveNetwork() == n && n->isPrepared() && ! n->getErrorHandler().stopsProcessing()
            && ModulatedNetworkProcessing::canProcessNetwork (*n, numSamples))
        {
            // The buffer follows the matrix and can have more channels than the network: with 4 in
            // the buffer and 2 in the network, the first 2 are rendered and the others stay
            // silent.
            const int numChannels = juce::jmin (voiceBuffer.getNumChannels(), n->getCurrentSpecs().numChannels);

            if (numChannels > 0)
                synth.voices.renderVoice (synth.runtimeTargets, *n, voiceBuffer, numChannels, startSample, numSamples, getVoiceIndex());
        }
    }

    // These run even when the network was skipped above, and then work on the cleared span.
    applyGainModulation (startSample, numSamples);
    renderPolyphonicEffects (startSample, numSamples);
}

//==============================================================================
JavascriptSynthesiser::JavascriptSynthesiser (MainController* mc, const juce::String& id, int numVoices)
    : JavascriptProcessor (mc),
      ProcessorWithScriptingContent (mc),
      ProcessorWithDynamicExternalData (mc),
      ModulatorSynth (mc, id, numVoices),
      ScriptNetworkHolder (*this, getModulationChains(), &runtimeTargets),
      voices (numVoices)
{
    // The networks' voice nodes reach the generator through its voice handler (the resetter's
    // weak reference is made here, not on the audio thread).
    voices.connect (*this, *this);

    createContent();
    addCallback ("onInit");
    addCallback ("onControl", "number value");

    for (auto* state : { "contentShown", "onInitOpen", "onControlOpen" })
        addEditorStateId (state);

    // The extra chains must be declared before finaliseModChains, since finish connects the
    // finalised chains to runtimeTargets.
    ExtraModulationChains::declare (*this, getModulationChains(), Modulation::Combined);
    finaliseModChains();
    ExtraModulationChains::finish (getModulationChains(), runtimeTargets);

    for (int i = 0; i < numVoices; ++i)
        addModulatorSynthVoice (new Voice (*this));

    addModulatorSynthSound (new Sound());

    // The text of a refusal becomes the module's last result, as a failure, so it is reported
    // where script errors are.
    voices.watchRefusals (ProcessorHelpers::getGlobalUIUpdater (mc), [this] (const juce::String& text)
    {
        getLastResultReference() = juce::Result::fail (text);
    });
}

JavascriptSynthesiser::~JavascriptSynthesiser()
{
    // The order matters: the networks are cleared before the voices object, because their voice
    // nodes reach the generator through its voice handler.
    releaseEngineAndContent();
    sendRuntimeTargetChange (false);
    clearAllNetworks();
    voices.clear();
}

MainController* JavascriptSynthesiser::getMainController() const
{
    // The qualified call settles which base class answers; the cast removes the const of this
    // method.
    return const_cast<MainController*> (ControlledObject::getMainController());
}

//==============================================================================
Processor* JavascriptSynthesiser::getChildProcessor (int index)
{
    // The extra chains are looked up first; any index that is not one of theirs falls through to
    // the generator's own children.
    if (auto* chain = ExtraModulationChains::getChild (getModulationChains(), index))
        return chain;

    return ModulatorSynth::getChildProcessor (index);
}

const Processor* JavascriptSynthesiser::getChildProcessor (int index) const
{
    return const_cast<JavascriptSynthesiser*> (this)->getChildProcessor (index);
}

int JavascriptSynthesiser::getNumChildProcessors() const
{
    return ExtraModulationChains::numChildren;
}

juce::ValueTree JavascriptSynthesiser::storeAsValueTree() const
{
    auto v = ModulatorSynth::storeAsValueTree();
    saveContentAndScript (v);
    return v;
}

void JavascriptSynthesiser::restoreFromValueTree (const juce::ValueTree& v)
{
    // The generator's state has to come back first, because the search below looks through the
    // restored children of the gain chain.
    ModulatorSynth::restoreFromValueTree (v);

    // A voice killer of the gain chain ends the voices of the networks (until the next
    // preparation makes the synthesiser the resetter again).
    if (auto* killer = findVoiceKiller())
        setVoiceResetter (killer);

    restoreScriptAndContent (v);
}

VantraVoiceKiller* JavascriptSynthesiser::findVoiceKiller() const
{
    auto* gainChain = getChildProcessor (GainModulation);

    if (gainChain == nullptr)
        return nullptr;

    // The iterator lock is held for the whole walk over the child processors, until the result is
    // returned.
    LockHelpers::ScopedLock sl (getMainController()->getEngineLocks(), LockHelpers::Type::IteratorLock, isAttachedToTree());

    // The search calls itself, so it needs a named std::function that it captures by reference.
    // This works because it is used only while this method runs.
    std::function<VantraVoiceKiller* (const Processor*)> find = [&find] (const Processor* p) -> VantraVoiceKiller*
    {
        for (int i = 0; i < p->getNumChildProcessors(); ++i)
        {
            if (auto* child = p->getChildProcessor (i))
            {
                // Each child is tested before its own children, so the walk goes depth first in
                // chain order and the first killer found wins. The null at the end of a level lets
                // the caller go on with the next sibling.
                if (auto* killer = dynamic_cast<VantraVoiceKiller*> (const_cast<Processor*> (child)))
                    return killer;

                if (auto* found = find (child))
                    return found;
            }
        }

        return nullptr;
    };

    return find (gainChain);
}

//==============================================================================
ModulationDisplayValue::QueryFunction::Ptr JavascriptSynthesiser::getModulationQueryFunction (int attributeIndex) const
{
    return createAttributeModulationQueryFunction (attributeIndex, numModulatorSynthParameters);
}

float JavascriptSynthesiser::getAttribute (int index) const
{
    // Indices 0 to 3 belong to the generator. From 4 on the offset is removed, so index 5 asks
    // ScriptModuleParameters for parameter 1.
    if (index < numModulatorSynthParameters)
        return ModulatorSynth::getAttribute (index);

    return ScriptModuleParameters::getAttribute (ScriptModuleParameters::getForwardingNetwork (getActiveNetwork()),
                                                 *const_cast<JavascriptSynthesiser*> (this), index - numModulatorSynthParameters);
}

void JavascriptSynthesiser::setInternalAttribute (int index, float newValue)
{
    // This uses the same split and the same forwarding network as getAttribute, so a value is read
    // back from where it was written.
    if (index < numModulatorSynthParameters)
        ModulatorSynth::setInternalAttribute (index, newValue);
    else
        ScriptModuleParameters::setAttribute (ScriptModuleParameters::getForwardingNetwork (getActiveNetwork()), *this,
                                              index - numModulatorSynthParameters, newValue);
}

namespace
{
    // The position of a name is its attribute index: getParameterIndex returns it and
    // getParameterName looks names up by it. The array therefore needs one entry for each
    // generator parameter, in the order of their indices.
    const char* const synthParameterNames[] = { "Gain", "Balance", "VoiceLimit", "KillFadeTime" };
}

int JavascriptSynthesiser::getNumParameters() const
{
    return numModulatorSynthParameters
           + ScriptModuleParameters::getNumParameters (getActiveNetwork(), *const_cast<JavascriptSynthesiser*> (this));
}

int JavascriptSynthesiser::getNumAttributes() const
{
    // The forwarding network is the one that getAttribute and setInternalAttribute address, so
    // this count matches the indices they serve.
    return numModulatorSynthParameters
           + ScriptModuleParameters::getNumParameters (ScriptModuleParameters::getForwardingNetwork (getActiveNetwork()),
                                                       *const_cast<JavascriptSynthesiser*> (this));
}

int JavascriptSynthesiser::getParameterIndex (const juce::String& name) const
{
    // The generator's names are compared first, so a script parameter that is also called "Gain"
    // is not found by name: the result is 0, the generator's own.
    for (int i = 0; i < numModulatorSynthParameters; ++i)
        if (name == synthParameterNames[i])
            return i;

    const int index = ScriptModuleParameters::getParameterIndex (ScriptModuleParameters::getForwardingNetwork (getActiveNetwork()),
                                                                 *const_cast<JavascriptSynthesiser*> (this), name);
    // A failed search must not be shifted: -1 plus 4 would give 3, the index of "KillFadeTime".
    return index < 0 ? -1 : index + numModulatorSynthParameters;
}

juce::Identifier JavascriptSynthesiser::getParameterName (int index) const
{
    if (juce::isPositiveAndBelow (index, (int) numModulatorSynthParameters))
        return synthParameterNames[index];

    return ScriptModuleParameters::getParameterName (ScriptModuleParameters::getForwardingNetwork (getActiveNetwork()), *this,
                                                     index - numModulatorSynthParameters);
}

//==============================================================================
void JavascriptSynthesiser::afterCompile()
{
    // Voices that started in the network before the compile are dropped before the current one is
    // prepared.
    voices.clear();
    prepareToPlay (getSampleRate(), getLargestBlockSize());
}

void JavascriptSynthesiser::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // The generator is prepared even without a network, so the voice buffers get their size in
    // either case. The network steps below need a valid sample rate and block size.
    ModulatorSynth::prepareToPlay (sampleRate, samplesPerBlock);

    auto* n = getActiveNetwork();

    if (n == nullptr || sampleRate <= 0.0 || samplesPerBlock <= 0)
        return;

    // The synthesiser ends the networks' voices itself (a voice killer that a restore linked
    // gives way).
    setVoiceResetter (this);

    // The network always gets at least one channel and at most maxChannels, so a matrix with 0
    // source channels gives 1. The count is set before prepareToPlay so that the preparation works
    // with it, and errors are reported once it has run.
    n->setNumChannels (juce::jlimit (1, (int) vantra::ProcessData::maxChannels, getMatrix().getNumSourceChannels()));
    n->prepareToPlay (sampleRate, samplesPerBlock);
    reportNetworkErrors (n);
}

void JavascriptSynthesiser::numSourceChannelsChanged()
{
    ModulatorSynth::numSourceChannelsChanged();

    // Before the first preparation there is no sample rate to prepare with. Afterwards a full
    // preparation is needed, since both the voice buffers and the network take their channel count
    // there.
    if (getSampleRate() > 0.0)
        prepareToPlay (getSampleRate(), getLargestBlockSize());
}

void JavascriptSynthesiser::preKobuEventCallback (const KobuEvent& e)
{
    ModulatorSynth::preKobuEventCallback (e);

    // The lock is only tried, so an event never waits for a thread that is changing the network.
    ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (getNetworkLock());

    // What an event that meets a network change carries reaches the network afterwards.
    if (! sl.isLocked())
    {
        voices.keepEvent (e);
        return;
    }

    // The network is fetched under the read lock, and the lock is held until the event has been
    // forwarded to it.
    auto* n = getActiveNetwork();

    if (n != nullptr && n->getRootNode() != nullptr)
        voices.forwardEvent (*n->getRootNode(), e);
}

void JavascriptSynthesiser::prepareVoiceStart (int voiceIndex, const KobuEvent& e)
{
    ModulatorSynth::prepareVoiceStart (voiceIndex, e);

    // Only a mark: a voice that the generator refuses now never renders, and never enters
    // the network.
    if (getActiveNetwork() != nullptr && juce::isPositiveAndBelow (voiceIndex, getNumVoices()))
        if (auto* v = dynamic_cast<Voice*> (getVoiceAt (voiceIndex)))
            v->setNetworkStartPending();
}

void JavascriptSynthesiser::onVoiceReset (bool allVoices, int voiceIndex)
{
    if (allVoices)
    {
        // The editor's reset button asks on the message thread, beside the audio thread's
        // voices.
        ProcessorHelpers::resetAllVoicesAwayFromTheAudio (this, [] (Processor& p)
        {
            // The function captures nothing and gets the processor as its argument, so it needs
            // the cast to reach the voices.
            auto& synth = dynamic_cast<JavascriptSynthesiser&> (p);

            // All voices are reset, sounding or not, and each Voice::resetVoice also removes its
            // index from the voices object.
            for (int i = 0; i < synth.getNumVoices(); ++i)
                if (auto* v = synth.getVoiceAt (i))
                    v->resetVoice();
        });

        return;
    }

    // An index outside the voice list is ignored. A single voice is reset directly on the calling
    // thread, unlike the request for all voices above.
    if (juce::isPositiveAndBelow (voiceIndex, getNumVoices()))
        if (auto* v = getVoiceAt (voiceIndex))
            v->resetVoice();
}

} // namespace kobu
