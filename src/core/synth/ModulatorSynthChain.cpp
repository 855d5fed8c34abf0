#include "core/synth/ModulatorSynthChain.h"
#include "frontend/controller/DebugLogger.h"

#include "core/effects/EffectProcessorChain.h"
#include "core/midi/MidiProcessorChain.h"
#include "core/modulation/GlobalModulationLinks.h"
#include "core/modulation/ModulatorChain.h"
#include "core/modules/ProcessorHelpers.h"
#include "core/presets/MidiControllerAutomationHandler.h"
#include "core/presets/ModuleTreeWalk.h"
#include "core/synth/HotswappableProcessor.h"
#include "core/synth/ModulatorSynthChainFactoryType.h"
#include "core/synth/NoMidiInputConstrainer.h"
#include "frontend/controller/MainController.h"

namespace kobu
{

namespace synthChainIds
{
    const juce::Identifier packageName ("packageName");
    const juce::Identifier midiAutomation ("MidiAutomation");
    const juce::Identifier mpeData ("MPEData");
    const juce::Identifier interfaceShown ("InterfaceShown");
} // namespace synthChainIds

//==============================================================================
ModulatorSynthChain::ModulatorSynthChain (MainController* mc, const juce::String& id, int numVoices)
    : ModulatorSynth (mc, id, numVoices),
      MacroControlBroadcaster (static_cast<Processor&> (*this))
{
    channelFilter.setEnableAllChannels (true);

    finaliseModChains();

    auto* newFactory = new ModulatorSynthChainFactoryType (numVoices, this);
    getMatrix().setNumAllowedConnections (RoutableProcessor::maxNumChannels);

    setInternalAttribute (Gain, 1.0f);
    addEditorStateId (synthChainIds::interfaceShown);

    setFactoryType (newFactory);
    setEditorState (Processor::BodyShown, false);

    pitchChain->setBypassed (true, dispatch::dontDispatch);

    constrainer = std::make_unique<NoMidiInputConstrainer>();

    if (auto* f = gainChain->getFactoryType())
        f->setConstrainer (constrainer.get(), false);

    if (auto* f = effectChain->getFactoryType())
        f->setConstrainer (constrainer.get(), false);

    effectChain->setIsContainerChain (true);

    disabledChains.setBit (PitchModulation);
}

ModulatorSynthChain::~ModulatorSynthChain()
{
    handler.clear();

    // The constrainer goes before the chains whose factories use it.
    if (auto* f = gainChain != nullptr ? gainChain->getFactoryType() : nullptr)
        f->setConstrainer (nullptr, false);

    if (auto* f = effectChain != nullptr ? effectChain->getFactoryType() : nullptr)
        f->setConstrainer (nullptr, false);

    constrainer.reset();
    factoryType.reset();
    children.clear();
}

void ModulatorSynthChain::setFactoryType (FactoryType* newFactoryType)
{
    if (newFactoryType != factoryType.get())
        factoryType.reset (newFactoryType);
}

bool ModulatorSynthChain::isRootChain() const noexcept
{
    auto* mc = getMainController();
    return mc != nullptr && mc->getMainSynthChain() == this;
}

//==============================================================================
Processor* ModulatorSynthChain::getChildProcessor (int index)
{
    if (index < numInternalChains)
        return ModulatorSynth::getChildProcessor (index);

    return children[index - numInternalChains];
}

const Processor* ModulatorSynthChain::getChildProcessor (int index) const
{
    return const_cast<ModulatorSynthChain*> (this)->getChildProcessor (index);
}

//==============================================================================
juce::ValueTree ModulatorSynthChain::storeAsValueTree() const
{
    auto v = ModulatorSynth::storeAsValueTree();

    if (! isRootChain())
        return v;

    // The instrument-wide data of the root: the macro controls, the MIDI controller automation
    // and the MPE set-up follow the base's children in this order.
    v.setProperty (synthChainIds::packageName, packageName, nullptr);
    exportMacroControlsAsValueTree (v);

    auto& midiAutomation = const_cast<MainController*> (getMainController())->getMidiControllerAutomationHandler();
    v.addChild (midiAutomation.exportAsValueTree(), -1, nullptr);
    v.addChild (midiAutomation.getMPEData().exportAsValueTree(), -1, nullptr);

    return v;
}

void ModulatorSynthChain::restoreFromValueTree (const juce::ValueTree& v)
{
    packageName = v.getProperty (synthChainIds::packageName, juce::String()).toString();

    ModulatorSynth::restoreFromValueTree (v);

    auto* mc = getMainController();
    auto& midiAutomation = mc->getMidiControllerAutomationHandler();

    // While a module tree is built, its loader restores the MIDI automation itself once the
    // scripts are compiled.
    if (! mc->isBuildingModuleTree())
    {
        const auto automation = v.getChildWithName (synthChainIds::midiAutomation);

        if (automation.isValid())
            midiAutomation.restoreFromValueTree (automation);
    }

    // Without an MPE set-up in the state, MPE is reset and switched off. Only the instrument's
    // own state says so: the root's, which alone writes the package name. A nested container
    // whose state is restored on its own (a script's restoreState, a module state of a user
    // preset) holds no MPE set-up, and leaves the instrument's as it is.
    const auto mpe = v.getChildWithName (synthChainIds::mpeData);

    if (mpe.isValid())
        midiAutomation.getMPEData().restoreFromValueTree (mpe);
    else if (isRootChain() || v.hasProperty (synthChainIds::packageName))
        midiAutomation.getMPEData().resetUserPresetState();
}

//==============================================================================
void ModulatorSynthChain::applyChannelFilter (KobuEventBuffer& events) noexcept
{
    if (channelFilter.areAllChannelsEnabled() || ! isRootChain())
        return;

    for (auto& e : events)
    {
        const int channel = e.getChannel();

        if (channel >= 1 && channel <= MidiChannelFilterData::numChannels && ! channelFilter.getChannelFlag (channel))
            e.ignoreEvent (true);
    }
}

void ModulatorSynthChain::renderWithModulators (juce::AudioBuffer<float>& outputAudio, KobuEventBuffer& inputEvents)
{
    if (isSoftBypassed())
        return;

    const int numSamples = outputAudio.getNumSamples();

    jassert (numSamples <= internalBuffer.getNumSamples());

    if (numSamples <= 0 || numSamples > internalBuffer.getNumSamples())
        return;

    const DebugLogger::ScopedPerformanceWarning timing (this, DebugLogger::Location::SynthChainRendering);

    applyChannelFilter (inputEvents);
    clearInternalBuffer();
    preprocessEventBuffer (inputEvents, numSamples);

    {
        auto childView = getInternalView (numSamples);

        for (auto* child : children)
            if (! child->isSoftBypassed())
                child->renderWithModulators (childView, eventBuffer);

        if (! childView.hasBeenCleared())
            internalBuffer.getWritePointer (0);
    }

    for (const auto& e : eventBuffer)
        if (! e.isIgnored() && (e.isController() || e.isPitchBend()))
            handleKobuEvent (e);

    if (auto* gainRecord = getGainRecord())
        gainRecord->calculateMonophonicBlock (0, numSamples);

    postVoiceRendering (0, numSamples);

    finishRenderBlock (outputAudio, numSamples);
}

void ModulatorSynthChain::prepareToPlay (double newSampleRate, int samplesPerBlock)
{
    ModulatorSynth::prepareToPlay (newSampleRate, samplesPerBlock);

    for (auto* child : children)
        child->prepareToPlay (newSampleRate, samplesPerBlock);
}

void ModulatorSynthChain::numSourceChannelsChanged()
{
    const int numChannels = getMatrix().getNumSourceChannels();
    auto* mc = getMainController();

    if (isRootChain() && mc->getMasterBufferSize() != -1)
    {
        {
            LockHelpers::ScopedLock sl (mc->getEngineLocks(), LockHelpers::Type::AudioLock);
            mc->setMasterBufferSize (numChannels, mc->getMasterBufferSize());
        }

        mc->refreshOversampling();
    }

    const int numDestinations = juce::jlimit (1, RoutableProcessor::maxNumChannels, numChannels);

    for (auto* child : children)
    {
        auto& m = child->getMatrix();

        if (m.getNumDestinationChannels() != numDestinations)
            m.setNumDestinationChannels (numDestinations);
        else
            child->numDestinationChannelsChanged();
    }

    ModulatorSynth::numSourceChannelsChanged();
}

//==============================================================================
int ModulatorSynthChain::getNumActiveVoices() const
{
    int n = 0;

    for (auto* child : children)
        n += child->getNumActiveVoices();

    return n;
}

void ModulatorSynthChain::resetAllVoices()
{
    for (auto* child : children)
        child->resetAllVoices();

    effectChain->endTailPhase();
}

void ModulatorSynthChain::killAllVoices()
{
    for (auto* child : children)
        child->killAllVoices();

    effectChain->killMasterEffects();
}

void ModulatorSynthChain::killVoices()
{
    for (auto* child : children)
        child->killVoices();
}

bool ModulatorSynthChain::areVoicesActive() const
{
    if (isSoftBypassed())
        return false;

    for (auto* child : children)
        if (child->areVoicesActive())
            return true;

    return effectChain->getTailCountdown() > 0;
}

bool ModulatorSynthChain::areVoicesSounding() const
{
    if (isSoftBypassed())
        return false;

    for (auto* child : children)
        if (child->areVoicesSounding())
            return true;

    return false;
}

//==============================================================================
void ModulatorSynthChain::ModulatorSynthChainHandler::add (Processor* newProcessor, Processor* siblingToInsertBefore)
{
    auto* synth = dynamic_cast<ModulatorSynth*> (newProcessor);

    // Only sound generators belong into a synth chain (its factory offers nothing else).
    jassert (synth != nullptr);

    if (synth == nullptr)
        return;

    const int insertIndex = siblingToInsertBefore != nullptr
                                ? chain.children.indexOf (dynamic_cast<ModulatorSynth*> (siblingToInsertBefore))
                                : -1;

    const int numDestinations = juce::jlimit (1, RoutableProcessor::maxNumChannels, chain.getMatrix().getNumSourceChannels());
    auto& m = synth->getMatrix();

    if (m.getNumDestinationChannels() != numDestinations)
        m.setNumDestinationChannels (numDestinations);
    else
        synth->numDestinationChannelsChanged();

    m.setModule (&chain);

    if (chain.getLargestBlockSize() > 0)
        synth->prepareToPlay (chain.getSampleRate(), chain.getLargestBlockSize());

    synth->setParentProcessor (&chain);

    // Before the generator joins the live tree, so that adding the envelope takes no lock.
    synth->addDefaultEnvelope();

    {
        auto& locks = chain.getMainController()->getEngineLocks();
        const bool attached = chain.isAttachedToTree();

        LockHelpers::ScopedLock iteratorLock (locks, LockHelpers::Type::IteratorLock, attached);
        LockHelpers::ScopedLock audioLock (locks, LockHelpers::Type::AudioLock, attached);

        synth->setAttachedToTree (attached);
        chain.children.insert (insertIndex, synth);
    }

    sendChangeMessage (Listener::ProcessorAdded, synth);
}

void ModulatorSynthChain::ModulatorSynthChainHandler::remove (Processor* processorToBeRemoved, bool deleteProcessor)
{
    auto* synth = dynamic_cast<ModulatorSynth*> (processorToBeRemoved);

    if (synth == nullptr || ! chain.children.contains (synth))
        return;

    sendChangeMessage (Listener::ProcessorRemoved, synth);

    {
        auto& locks = chain.getMainController()->getEngineLocks();
        const bool attached = chain.isAttachedToTree();

        LockHelpers::ScopedLock iteratorLock (locks, LockHelpers::Type::IteratorLock, attached);
        LockHelpers::ScopedLock audioLock (locks, LockHelpers::Type::AudioLock, attached);

        synth->setAttachedToTree (false);
        chain.children.removeObject (synth, false);
    }

    if (deleteProcessor)
        delete synth;
}

Processor* ModulatorSynthChain::ModulatorSynthChainHandler::getProcessor (int processorIndex)
{
    return chain.children[processorIndex];
}

const Processor* ModulatorSynthChain::ModulatorSynthChainHandler::getProcessor (int processorIndex) const
{
    return chain.children[processorIndex];
}

int ModulatorSynthChain::ModulatorSynthChainHandler::getNumProcessors() const
{
    return chain.children.size();
}

void ModulatorSynthChain::ModulatorSynthChainHandler::clear()
{
    sendChangeMessage (Listener::Cleared, nullptr);

    auto* mc = chain.getMainController();
    auto* root = mc->getMainSynthChain();

    if (root != nullptr && root != &chain)
    {
        // The children go through the main controller's deferred deletion; the chain itself
        // stays where it is.
        clearAsync (nullptr);
        return;
    }

    // The audio thread stops seeing the children under the audio lock; they are deleted after
    // it is released, last first: a child's teardown may take a lock that comes before the
    // audio lock (a sampler takes the sample lock to let go of its sounds).
    juce::OwnedArray<ModulatorSynth> removed;

    {
        LockHelpers::ScopedLock audioLock (mc->getEngineLocks(), LockHelpers::Type::AudioLock);
        removed.swapWith (chain.children);
    }

    for (int i = removed.size(); --i >= 0;)
        removed.remove (i, true);
}

//==============================================================================
namespace
{
    /** Hands every child of the chain to the deferred deletion; the chain stays in the tree. */
    void clearChain (Processor* chainProcessor)
    {
        if (auto* chain = dynamic_cast<Chain*> (chainProcessor))
            chain->getHandler()->clearAsync (nullptr);
    }
} // namespace

void ModulatorSynthChain::resetToEmptyTree()
{
    auto* mc = getMainController();

    if (isMainControllerBeingDeleted())
    {
        // The instance goes: everything that watches a module hears it before anything is
        // removed.
        sendDeleteNotification();

        for (auto& ref : ProcessorHelpers::collectUnderIteratorLock (this))
            if (auto* p = ref.get())
                p->sendDeleteNotification();
    }

    // The global modulation sources let go of the network nodes they feed and of their
    // matrix connections before their modules go.
    for (auto& ref : ProcessorHelpers::collectUnderIteratorLock (this))
        if (auto* links = dynamic_cast<GlobalModulationLinks*> (ref.get()))
            links->releaseGlobalModulationTargets();

    // The compiled networks are unloaded and leave the tempo source while their modules
    // still stand.
    for (auto& ref : ModuleTreeWalk::collect (this, &ProcessorHelpers::collectHardcodedSwappableEffects))
        if (auto* h = dynamic_cast<HotswappableProcessor*> (ref.get()))
            h->resetHardcodedEffect();

    clearChain (getMidiProcessorChain());
    clearChain (getGainChain());
    clearChain (getPitchChain());
    clearChain (getEffectChain());

    // The children are detached here and deleted later on the message thread (at once
    // while the instance is being destroyed).
    for (int i = getNumChildSynths(); --i >= 0;)
    {
        auto* child = getChildSynth (0);

        if (child == nullptr)
            break;

        getHandler()->remove (child, false);
        mc->getGlobalAsyncModuleHandler().removeAsync (child, {});
    }

    auto& matrix = getMatrix();
    matrix.resetMatrixToDefault (this);

    if (matrix.getNumSourceChannels() != 2)
    {
        matrix.setNumSourceChannels (2);
        matrix.refreshConnectedChannels();
    }

    setIconColour (0);
    getDispatcher().getOtherSender().sendChangeMessage ((uint8_t) Processor::CustomContentChanged, dispatch::dispatchAsync);

    for (int i = 0; i < getNumInternalChains(); ++i)
        if (auto* chain = getChildProcessor (i))
            chain->setEditorState (Processor::Visible, false);

    // Fresh macro slots: default names, value 0, no targets.
    if (auto* macros = mc->getMacroManager())
        macros->resetMacros();

    for (int i = 0; i < getNumAttributes(); ++i)
        setAttribute (i, getDefaultValue (i), dispatch::dispatchAsync);
}

} // namespace kobu
