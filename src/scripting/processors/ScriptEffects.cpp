/*
 * Runs two scripted audio effects: one works on the whole buffer with a routed set of channels,
 * the other on single voices. In both, the active network processes the audio; the whole-buffer
 * effect falls back to the script's processBlock callback when there is no network, while the
 * voice effect leaves the audio as it is. A compile ends in prepareToPlay(), which gives the
 * active network its channel count, rate and block size before it renders. The render methods try
 * for their locks and let the block pass unchanged when another thread is making a change.
 * Attribute calls go through ScriptModuleParameters, and the voice effect keeps its running voices
 * in a shared voice handler.
 */
#include "scripting/processors/ScriptEffects.h"

#include "core/modulation/ModulatedNetworkProcessing.h"
#include "core/modules/ProcessorHelpers.h"
#include "core/synth/ModulatorSynth.h"
#include "frontend/controller/MainController.h"
#include "frontend/controller/DebugLogger.h"
#include "scripting/engine/KobuJavascriptEngine.h"
#include "scripting/processors/ScriptModuleParameters.h"
#include "scripting/processors/SnippetDocument.h"

namespace kobu
{

JavascriptMasterEffect::JavascriptMasterEffect (MainController* mc, const juce::String& id)
    : JavascriptProcessor (mc),
      ProcessorWithScriptingContent (mc),
      ProcessorWithDynamicExternalData (mc),
      MasterEffectProcessor (mc, id),
      ScriptNetworkHolder (*this, getModulationChains(), &runtimeTargets),
      channelListValue (juce::Array<juce::var>())
{
    // The second text names the callback's parameters, separated by spaces. Their number has to
    // match the arguments passed later: two from prepareToPlay(), one from runProcessBlock().
    addCallback ("onInit");
    addCallback ("prepareToPlay", "sampleRate blockSize");
    addCallback ("processBlock", "channels");
    addCallback ("onControl", "number value");

    createContent();
    getDispatcher().setNumAttributes ((uint16_t) getNumAttributes());

    // The chains have to exist before they are handed to the runtime targets.
    modChains.createChains();
    runtimeTargets.setChains (modChains, 0);

    for (auto* state : { "contentShown", "onInitOpen", "prepareToPlayOpen", "processBlockOpen", "onControlOpen",
                         "externalPopupShown" })
        addEditorStateId (state);

    // The matrix gets the same limit as the list of buffers, so that each routed channel can have
    // a buffer of its own.
    getMatrix().setNumAllowedConnections (numChannelBuffers);

    // Each buffer refers to outside memory from the start (with no samples yet), so pointing it
    // at a block's channel never frees or allocates on the audio thread.
    static float noSamples = 0.0f;
    // The sample is static because the buffers go on pointing at it after the constructor. The
    // array around it may be local, since the buffer copies the channel pointers.
    float* noChannel[] = { &noSamples };

    for (int i = 0; i < numChannelBuffers; ++i)
    {
        auto* b = channelBuffers.add (new juce::VariantBuffer (0));
        b->getBuffer().setDataToReferTo (noChannel, 1, 0);
    }

    // Storage for the largest case is reserved once. clearQuick() keeps it, so later rebuilds of
    // the two lists do not allocate while they hold the spin lock.
    channelListValue.getArray()->ensureStorageAllocated (numChannelBuffers);
    channelIndexes.ensureStorageAllocated (numChannelBuffers);

    // Comes last because it reads the matrix and hands out the buffers made above.
    rebuildChannelData();
}

JavascriptMasterEffect::~JavascriptMasterEffect()
{
    // The script goes first, while the networks that its objects may refer to still exist. The
    // runtime targets are then withdrawn before the networks are cleared.
    releaseEngineAndContent();
    sendRuntimeTargetChange (false);
    clearAllNetworks();
    // From here on weak references to this effect give null, before its members are destroyed.
    masterReference.clear();
}

//==============================================================================
juce::ValueTree JavascriptMasterEffect::storeAsValueTree() const
{
    auto v = MasterEffectProcessor::storeAsValueTree();
    saveContentAndScript (v);
    return v;
}

void JavascriptMasterEffect::restoreFromValueTree (const juce::ValueTree& v)
{
    // The module's own state is restored before the script and its controls, which build on it.
    MasterEffectProcessor::restoreFromValueTree (v);
    restoreScriptAndContent (v);
}

//==============================================================================
vantra::DspNetwork* JavascriptMasterEffect::getParameterNetwork() const
{
    // Reading, writing, finding and naming a parameter pass this same result on, so an index means
    // the same parameter in those four calls.
    return ScriptModuleParameters::getForwardingNetwork (getActiveNetwork());
}

float JavascriptMasterEffect::getAttribute (int index) const
{
    return ScriptModuleParameters::getAttribute (getParameterNetwork(), *const_cast<JavascriptMasterEffect*> (this), index);
}

void JavascriptMasterEffect::setInternalAttribute (int index, float newValue)
{
    ScriptModuleParameters::setAttribute (getParameterNetwork(), *this, index, newValue);

    // A draggable filter display follows the parameters through the module's content.
    sendFilterStatisticsChange (*this);
}

int JavascriptMasterEffect::getNumParameters() const
{
    return ScriptModuleParameters::getNumParameters (getActiveNetwork(), *const_cast<JavascriptMasterEffect*> (this));
}

int JavascriptMasterEffect::getParameterIndex (const juce::String& name) const
{
    return ScriptModuleParameters::getParameterIndex (getParameterNetwork(), *const_cast<JavascriptMasterEffect*> (this), name);
}

juce::Identifier JavascriptMasterEffect::getParameterName (int index) const
{
    return ScriptModuleParameters::getParameterName (getParameterNetwork(), *this, index);
}

MainController* JavascriptMasterEffect::getMainController() const
{
    return const_cast<MainController*> (ControlledObject::getMainController());
}

//==============================================================================
void JavascriptMasterEffect::setBypassed (bool shouldBeBypassed, dispatch::DispatchType type)
{
    MasterEffectProcessor::setBypassed (shouldBeBypassed, type);

    // Coming back from a bypass starts with cleared nodes, so that what they held from before the
    // bypass is not heard.
    if (! shouldBeBypassed)
        resetTail();
}

// Resets the nodes under the write lock, because the render methods read the network under the
// read side. A reset therefore does not run in the middle of a block.
void JavascriptMasterEffect::resetTail()
{
    // At the end of a bypass fade this runs on the audio thread, where it must not wait: the
    // reset is skipped there while another thread changes the network.
    auto* mc = getMainController();
    const bool onAudioThread = mc != nullptr && mc->getEngineLocks().isAudioThread (juce::Thread::getCurrentThreadId());
    auto& lock = getNetworkLock();
    const auto state = onAudioThread ? lock.tryEnterWrite() : lock.enterWrite();

    if (state == ReadWriteSpinLock::WriteState::failed)
        return;

    if (auto* n = getActiveNetwork(); n != nullptr && n->getRootNode() != nullptr)
        n->getRootNode()->reset();

    // A state other than "entered" means that this call took no lock of its own. Releasing here
    // would then end a lock that is held elsewhere.
    if (state == ReadWriteSpinLock::WriteState::entered)
        lock.exitWrite();
}

// Answers false without a network, and also while another thread changes it, rather than wait.
bool JavascriptMasterEffect::hasTail() const
{
    ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (const_cast<JavascriptMasterEffect*> (this)->getNetworkLock());
    auto* n = sl.isLocked() ? getActiveNetwork() : nullptr;
    return n != nullptr && n->hasTail();
}

// Without a network, or during a change of it, the answer is no, so processBlock goes on being
// called in silence. The voice effect's isSuspendedOnSilence() answers the other way in these
// cases.
bool JavascriptMasterEffect::canBeSuspended() const
{
    ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (const_cast<JavascriptMasterEffect*> (this)->getNetworkLock());
    auto* n = sl.isLocked() ? getActiveNetwork() : nullptr;
    return n != nullptr && n->isSuspendedOnSilence();
}

void JavascriptMasterEffect::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    MasterEffectProcessor::prepareToPlay (sampleRate, samplesPerBlock);
    // The routing has to be read before the network is prepared below, because the rebuild sets
    // the network's channel count.
    rebuildChannelData();

    if (auto* n = getActiveNetwork())
    {
        n->prepareToPlay (sampleRate, samplesPerBlock);
        reportNetworkErrors (n);
    }

    // A script whose last result is a failure does not get its callback, but its network has been
    // prepared all the same.
    if (getLastResult().failed())
        return;

    const juce::var args[] = { sampleRate, samplesPerBlock };
    runPreparingCallback ((int) prepareToPlayCallback, args, 2);
}

void JavascriptMasterEffect::afterCompile()
{
    // A compile can bring a new network and a new callback, which get the current rate and block
    // size here instead of waiting for the host's next call.
    prepareToPlay (getSampleRate(), getLargestBlockSize());
}

//==============================================================================
void JavascriptMasterEffect::rebuildChannelData()
{
    {
        // Guards the two lists against the render, which tries for this lock and gives up. It is
        // held just for the lists, not while networks are prepared below.
        const juce::SpinLock::ScopedLockType sl (channelLock);

        auto& list = *channelListValue.getArray();
        // Keeps the storage reserved in the constructor.
        list.clearQuick();
        channelIndexes.clearQuick();

        const auto& matrix = getMatrix();
        const int numSources = juce::jmin ((int) numChannelBuffers, matrix.getNumSourceChannels());
        const int numDestinations = matrix.getNumDestinationChannels();

        for (int i = 0; i < numSources; ++i)
        {
            const int d = matrix.getConnectionForSourceChannel (i);

            // A source channel without a connection, or with one past the last destination, is
            // left out.
            if (juce::isPositiveAndBelow (d, numDestinations))
            {
                // The list's size before the add is the next free buffer, so buffers are used
                // without gaps. If sources 0 and 2 of four are connected, the list holds buffers 0
                // and 1 and channelIndexes holds 0 and 2.
                list.add (juce::var (channelBuffers[list.size()].get()));
                channelIndexes.add (i);
            }
        }
    }

    const int numChannels = channelIndexes.size();

    // Goes through the inactive networks too, so that switching to one finds the right channel
    // count.
    for (int i = 0; i < getNumNetworks(); ++i)
    {
        auto* n = getNetwork (i);

        // A network that already has this count is left alone; otherwise it is prepared again with
        // its old rate and block size.
        if (n != nullptr && n->getCurrentSpecs().numChannels != numChannels)
        {
            n->setNumChannels (numChannels);
            n->prepareToPlay (n->getCurrentSpecs().sampleRate, n->getCurrentSpecs().blockSize);
        }
    }
}

juce::Array<int> JavascriptMasterEffect::getChannelIndexes() const
{
    // Returns a copy, so the caller can read it while the routing changes.
    const juce::SpinLock::ScopedLockType sl (channelLock);
    return channelIndexes;
}

//==============================================================================
void JavascriptMasterEffect::renderWholeBuffer (juce::AudioBuffer<float>& buffer)
{
    // While another thread rebuilds the channel list, the block passes unchanged.
    const juce::SpinLock::ScopedTryLockType sl (channelLock);

    if (! sl.isLocked())
        return;

    // The spin lock stays held until this method returns, so the routing cannot change under the
    // render, including the one that the base does.
    const int numChannels = channelIndexes.size();

    // Two routed channels take the base's render before the network lock is tried here, as
    // applyEffect() takes that lock by itself. Other counts, such as one or four, are rendered
    // below.
    if (numChannels == 2)
    {
        MasterEffectProcessor::renderWholeBuffer (buffer);
        return;
    }

    // ... and while another thread makes, switches or prepares a network.
    ReadWriteSpinLock::ScopedReadUnlessWritingLock networkRead (getNetworkLock());

    if (! networkRead.isLocked())
        return;

    // The base's stereo render, which honours the bypass, is not used here: a bypassed
    // effect passes the buffer as it is.
    if (isBypassed() || getSoftBypassState() == Bypassed || numChannels == 0)
        return;

    // Large enough for the routing, because rebuildChannelData() takes at most numChannelBuffers
    // sources.
    float* channels[numChannelBuffers] {};

    for (int i = 0; i < numChannels; ++i)
    {
        const int index = channelIndexes.getUnchecked (i);

        // If the buffer lacks one routed channel, the whole block passes unchanged. With source 5
        // routed and a buffer of four channels, nothing is processed, not even the channels that
        // exist.
        if (! juce::isPositiveAndBelow (index, buffer.getNumChannels()))
            return;

        channels[i] = buffer.getWritePointer (index);
    }

    // An active network takes the place of the script's processBlock callback, even when it turns
    // out that it cannot process this block.
    if (auto* n = getActiveNetwork())
    {
        processThroughNetwork (*n, channels, numChannels, buffer.getNumSamples(), 0);
        updateMatrixPeaks (buffer);
        return;
    }

    runProcessBlock (channels, numChannels, buffer.getNumSamples(), 0);
    // The peaks are taken after the processing, so they show the effect's output.
    updateMatrixPeaks (buffer);
}

// Works on the buffer's first channels in order, without channelIndexes. The pointers are moved to
// the start: with startSample 64, index 0 of each channel is sample 64.
void JavascriptMasterEffect::applyEffect (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    float* channels[numChannelBuffers] {};
    const int numChannels = juce::jmin ((int) numChannelBuffers, buffer.getNumChannels());

    for (int c = 0; c < numChannels; ++c)
        channels[c] = buffer.getWritePointer (c) + startSample;

    ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (getNetworkLock());

    if (! sl.isLocked())
        return;

    if (auto* n = getActiveNetwork())
    {
        processThroughNetwork (*n, channels, numChannels, numSamples, startSample);
        return;
    }

    runProcessBlock (channels, numChannels, numSamples, startSample);
}

void JavascriptMasterEffect::processThroughNetwork (vantra::DspNetwork& n, float* const* channels, int numChannels,
                                                   int numSamples, int startSample) noexcept
{
    // Each of these checks leaves the audio as it is. Fewer channels than the network was prepared
    // for are accepted, but more are not: four channels do not go into a network prepared for two.
    if (! n.isPrepared() || n.getErrorHandler().stopsProcessing()
        || ! ModulatedNetworkProcessing::canProcessNetwork (n, numSamples) || numChannels > n.getCurrentSpecs().numChannels)
        return;

    // The channel pointers already begin at the first sample to process; startSample is passed on
    // beside them for the modulation.
    auto data = makeProcessData (channels, numChannels, numSamples);
    ModulatedNetworkProcessing::processNetwork (runtimeTargets, n, data, startSample);
}

void JavascriptMasterEffect::runProcessBlock (float* const* channels, int numChannels, int numSamples,
                                              int startSample) noexcept
{
    auto* d = getSnippet ((int) processBlockCallback);

    // An empty or inactive callback and a failed script leave the audio unchanged, before the
    // engine guard is tried.
    if (d == nullptr || ! d->isActive() || getLastResult().failed())
        return;

    // A control callback or a compile runs script code of this module on another thread: the
    // block passes unchanged rather than wait for it.
    const ScriptEngineGuard::ScopedAudioRun run (engineGuard);

    if (! run.entered)
        return;

    // List entry i refers to buffer i, so it is enough to point the buffers at this block's
    // channels; the list itself stays untouched on the audio thread.
    const int numEntries = juce::jmin (numChannels, channelListValue.getArray()->size());

    auto* mc = getMainController();

    // The callback gets no start position, so a block that does not begin at sample 0 is reported
    // to the debug logger. It is processed all the same.
    if (mc != nullptr)
        mc->getDebugLogger().checkAssertion (this, (int) DebugLogger::Location::ScriptFXRendering, startSample == 0,
                                             (double) startSample);

    for (int i = 0; i < numEntries; ++i)
    {
        // Checks the samples as they come in, before the script has changed them.
        if (mc != nullptr)
            mc->getDebugLogger().checkSampleRange (this, (int) DebugLogger::Location::ScriptFXRendering, i == 0, channels[i],
                                                   numSamples, getId());

        // Nothing is copied: the script writes straight into the audio buffer. The pointer belongs
        // to this block and is replaced at the next one.
        channelBuffers.getUnchecked (i)->referToData (channels[i], numSamples);
    }

    runCallbackWithCode ((int) processBlockCallback, &channelListValue, 1);
}

//==============================================================================
JavascriptPolyphonicEffect::JavascriptPolyphonicEffect (MainController* mc, const juce::String& id, int numVoices)
    : JavascriptProcessor (mc),
      ProcessorWithScriptingContent (mc),
      ProcessorWithDynamicExternalData (mc),
      VoiceEffectProcessor (mc, id, numVoices),
      ScriptNetworkHolder (*this, getModulationChains(), &runtimeTargets),
      voices (numVoices)
{
    // There is no processBlock callback here. The script sets up and controls the effect, and the
    // audio of the voices goes through the network.
    addCallback ("onInit");
    addCallback ("onControl");

    createContent();
    getDispatcher().setNumAttributes ((uint16_t) getNumAttributes());

    modChains.createChains();
    runtimeTargets.setChains (modChains, 0);

    for (auto* state : { "contentShown", "onInitOpen", "onControlOpen", "externalPopupShown" })
        addEditorStateId (state);

    // The networks' voice nodes reach the effect through its voice handler (the resetter's
    // weak reference is made here, not on the audio thread).
    voices.connect (*this, *this);

    // The text of a refusal becomes the effect's last result, so it shows as a failed script. The
    // function holds a plain pointer to the effect, which works because the voice handler is the
    // effect's own member.
    voices.watchRefusals (ProcessorHelpers::getGlobalUIUpdater (mc), [this] (const juce::String& text)
    {
        getLastResultReference() = juce::Result::fail (text);
    });
}

JavascriptPolyphonicEffect::~JavascriptPolyphonicEffect()
{
    // Same order as in the other effect. The voices go last, when no network is left whose nodes
    // could still reach them through the handler.
    releaseEngineAndContent();
    sendRuntimeTargetChange (false);
    clearAllNetworks();
    voices.clear();
}

//==============================================================================
juce::ValueTree JavascriptPolyphonicEffect::storeAsValueTree() const
{
    auto v = VoiceEffectProcessor::storeAsValueTree();
    saveContentAndScript (v);
    return v;
}

void JavascriptPolyphonicEffect::restoreFromValueTree (const juce::ValueTree& v)
{
    VoiceEffectProcessor::restoreFromValueTree (v);
    restoreScriptAndContent (v);
}

vantra::DspNetwork* JavascriptPolyphonicEffect::getParameterNetwork() const
{
    return ScriptModuleParameters::getForwardingNetwork (getActiveNetwork());
}

float JavascriptPolyphonicEffect::getAttribute (int index) const
{
    return ScriptModuleParameters::getAttribute (getParameterNetwork(), *const_cast<JavascriptPolyphonicEffect*> (this), index);
}

void JavascriptPolyphonicEffect::setInternalAttribute (int index, float newValue)
{
    ScriptModuleParameters::setAttribute (getParameterNetwork(), *this, index, newValue);
}

int JavascriptPolyphonicEffect::getNumParameters() const
{
    return ScriptModuleParameters::getNumParameters (getActiveNetwork(), *const_cast<JavascriptPolyphonicEffect*> (this));
}

int JavascriptPolyphonicEffect::getParameterIndex (const juce::String& name) const
{
    return ScriptModuleParameters::getParameterIndex (getParameterNetwork(), *const_cast<JavascriptPolyphonicEffect*> (this), name);
}

juce::Identifier JavascriptPolyphonicEffect::getParameterName (int index) const
{
    return ScriptModuleParameters::getParameterName (getParameterNetwork(), *this, index);
}

MainController* JavascriptPolyphonicEffect::getMainController() const
{
    return const_cast<MainController*> (ControlledObject::getMainController());
}

//==============================================================================
void JavascriptPolyphonicEffect::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    VoiceEffectProcessor::prepareToPlay (sampleRate, samplesPerBlock);

    // A compile can lead here before a sample rate is known. The network then stays unprepared
    // until a later call brings one.
    if (sampleRate <= 0.0)
        return;

    auto* n = getActiveNetwork();

    if (n == nullptr)
        return;

    // The voices carry the channels of the enclosing sound generator (a stereo pair outside one).
    int numChannels = 2;

    // Climbs until it meets the nearest sound generator, passing other kinds of modules on the
    // way. Without one the stereo default stays.
    for (auto* p = ProcessorHelpers::findParentProcessor (this); p != nullptr; p = ProcessorHelpers::findParentProcessor (p))
    {
        if (auto* synth = dynamic_cast<ModulatorSynth*> (p))
        {
            numChannels = synth->getMatrix().getNumSourceChannels();
            break;
        }
    }

    // Keeps the count between 1 and what process data can carry: a generator with 0 source
    // channels gives 1. applyEffect() relies on this limit for its fixed array of channel
    // pointers.
    n->setNumChannels (juce::jlimit (1, (int) vantra::ProcessData::maxChannels, numChannels));
    n->prepareToPlay (sampleRate, samplesPerBlock);
    reportNetworkErrors (n);
}

void JavascriptPolyphonicEffect::afterCompile()
{
    // Voices started before the compile are dropped, since the network prepared next has not seen
    // them start.
    voices.clear();
    prepareToPlay (getSampleRate(), getLargestBlockSize());
}

bool JavascriptPolyphonicEffect::hasTail() const
{
    ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (const_cast<JavascriptPolyphonicEffect*> (this)->getNetworkLock());
    auto* n = sl.isLocked() ? getActiveNetwork() : nullptr;
    return n != nullptr && n->hasTail();
}

// Without a network, or while one is being changed, the answer is yes: nothing here would make
// sound out of silence.
bool JavascriptPolyphonicEffect::isSuspendedOnSilence() const
{
    ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (const_cast<JavascriptPolyphonicEffect*> (this)->getNetworkLock());
    auto* n = sl.isLocked() ? getActiveNetwork() : nullptr;
    return n == nullptr || n->isSuspendedOnSilence();
}

//==============================================================================
void JavascriptPolyphonicEffect::handleKobuEvent (const KobuEvent& e)
{
    // The base sees the event even when the network cannot be reached now.
    VoiceEffectProcessor::handleKobuEvent (e);

    ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (getNetworkLock());

    // What an event that meets a network change carries reaches the network afterwards.
    if (! sl.isLocked())
    {
        voices.keepEvent (e);
        return;
    }

    auto* n = getActiveNetwork();

    if (n != nullptr && n->getRootNode() != nullptr)
        voices.forwardEvent (*n->getRootNode(), e);
}

void JavascriptPolyphonicEffect::startVoice (int voiceIndex, const KobuEvent& e)
{
    VoiceEffectProcessor::startVoice (voiceIndex, e);

    // The network lock is handed to the voice handler instead of being taken here as in
    // handleKobuEvent().
    if (auto* n = getActiveNetwork(); n != nullptr && n->getRootNode() != nullptr)
    {
        voices.startVoice (getNetworkLock(), *n->getRootNode(), voiceIndex, e);
    }
}

void JavascriptPolyphonicEffect::resetVoice (int voiceIndex)
{
    VoiceEffectProcessor::resetVoice (voiceIndex);
    // Once removed, the voice is no longer contained in the handler, which is what applyEffect()
    // asks to decide on the tail.
    voices.removeVoice (voiceIndex);
}

// Removes a single voice at once. A reset of the whole set goes through a helper, because it can
// come from a thread other than the audio's.
void JavascriptPolyphonicEffect::onVoiceReset (bool allVoices, int voiceIndex)
{
    if (! allVoices)
    {
        voices.removeVoice (voiceIndex);
        return;
    }

    // The editor's reset button asks on the message thread, beside the audio thread's voices.
    ProcessorHelpers::resetAllVoicesAwayFromTheAudio (this, [] (Processor& p)
    {
        // The function captures nothing and gets the effect as its argument, so it carries no
        // pointer of its own to this object.
        dynamic_cast<JavascriptPolyphonicEffect&> (p).voices.clear();
    });
}

//==============================================================================
void JavascriptPolyphonicEffect::renderVoice (int voiceIndex, juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    // The modulation of this voice and range has to be computed first, as the network reads it
    // while rendering.
    calculateVoiceModulation (voiceIndex, startSample, numSamples);
    applyEffect (voiceIndex, buffer, startSample, numSamples);
}

void JavascriptPolyphonicEffect::applyEffect (int voiceIndex, juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    // A block that meets a network change on another thread passes unchanged.
    ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (getNetworkLock());

    if (! sl.isLocked())
        return;

    auto* n = getActiveNetwork();
    auto* root = n != nullptr ? n->getRootNode() : nullptr;

    // With nothing to render, the tail flag is cleared so that the voice is not kept alive for
    // this effect.
    if (root == nullptr || numSamples <= 0)
    {
        setTailActive (false);
        return;
    }

    // Here the audio passes unchanged and the tail flag stays as it was, unlike in the case above.
    if (! n->isPrepared() || n->getErrorHandler().stopsProcessing())
        return;

    // Takes the smaller count. With a buffer of four channels and a network of two, the first two
    // are processed and the others pass unchanged.
    const int numChannels = juce::jmin (buffer.getNumChannels(), n->getCurrentSpecs().numChannels);

    if (numChannels <= 0 || ! ModulatedNetworkProcessing::canProcessNetwork (*n, numSamples))
        return;

    // Measures the buffer at the moment of the call: before the render that is the voice's input,
    // after it the network's output.
    const auto isSilent = [&]
    {
        const float* channels[vantra::ProcessData::maxChannels] {};

        for (int c = 0; c < numChannels; ++c)
            channels[c] = buffer.getReadPointer (c, startSample);

        return DspHelpers::isSilent (channels, numSamples, numChannels);
    };

    const bool suspends = n->isSuspendedOnSilence();

    // A suspended voice skips the render, and its tail flag is not touched.
    if (suspends && suspendSilentVoice (voiceIndex, isSilent))
        return;

    voices.renderVoice (runtimeTargets, *n, buffer, numChannels, startSample, numSamples, voiceIndex);

    // The output is counted, not the input, so a reverb that still rings after its input has
    // stopped does not count as silent.
    if (n->hasTail() || suspends)
        countSilentBlock (voiceIndex, isSilent());

    // A node can end its own voice during the render through onVoiceReset(). The handler then no
    // longer contains it and the tail ends with this block.
    setTailActive (voices.containsVoice (voiceIndex));
}

} // namespace kobu
