/*
 * Runs a scripted envelope whose voice signal is computed by the active DSP network.
 * handleKobuEvent() forwards events to the network's root node, startVoice() gives the voice
 * handler the new voice together with the last note-on, and calculateBlock() renders one voice's
 * span of control-rate values in place. Attribute indexes below numEnvelopeAttributes belong to
 * the built-in envelope and the rest to the network or script, shifted down by that count. Event
 * handling and rendering only try the network lock, so they never wait for a network change.
 */
#include "modules/modulators/HostedModulators.h"

#include "core/modules/ProcessorHelpers.h"
#include "scripting/engine/KobuJavascriptEngine.h"
#include "scripting/processors/ScriptModuleParameters.h"
#include "scripting/processors/SnippetDocument.h"

namespace kobu
{

JavascriptEnvelopeModulator::JavascriptEnvelopeModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m)
    : Modulation (m),
      JavascriptProcessor (mc),
      ProcessorWithDynamicExternalData (mc),
      ProcessorWithScriptingContent (mc),
      BuiltInEnvelope (mc, id, numVoices),
      voices (numVoices)
{
    // The networks' voice nodes reach the module through its voice handler (the resetter's
    // weak reference is made here, not on the audio thread).
    voices.connect (*this, *this);

    createContent();

    for (const auto& c : getCallbackDescriptions())
        addCallback (c.id, c.parameterNames);

    for (auto* state : { "contentShown", "onInitOpen", "onControlOpen", "externalPopupShown" })
        addEditorStateId (state);

    createVoiceStates (false);

    // A refusal from the voice handler replaces the last result with a failure that carries its
    // text. The lambda holds a plain this, so it must not be called once the module is gone.
    voices.watchRefusals (ProcessorHelpers::getGlobalUIUpdater (mc), [this] (const juce::String& text)
    {
        getLastResultReference() = juce::Result::fail (text);
    });
}

JavascriptEnvelopeModulator::~JavascriptEnvelopeModulator()
{
    // The engine and content go first, then the networks. The voice handler is cleared last
    // because the networks' voice nodes reach the module through it.
    releaseEngineAndContent();
    sendRuntimeTargetChange (false);
    clearAllNetworks();
    voices.clear();
}

juce::Array<ScriptCallbackDescription> JavascriptEnvelopeModulator::getCallbackDescriptions()
{
    juce::Array<ScriptCallbackDescription> callbacks;

    callbacks.add ({ juce::Identifier ("onInit"), "" });
    // The second string names the callback's arguments, separated by spaces; an empty string
    // stands for a callback without arguments.
    callbacks.add ({ juce::Identifier ("onControl"), "number value" });
    return callbacks;
}

//==============================================================================
juce::ValueTree JavascriptEnvelopeModulator::storeAsValueTree() const
{
    auto v = BuiltInEnvelope::storeAsValueTree();
    // A ValueTree refers to shared data, so what is added to v here is part of the tree that is
    // returned.
    saveContentAndScript (v);
    return v;
}

void JavascriptEnvelopeModulator::restoreFromValueTree (const juce::ValueTree& v)
{
    BuiltInEnvelope::restoreFromValueTree (v);
    restoreScriptAndContent (v);
}

MainController* JavascriptEnvelopeModulator::getMainController() const
{
    return const_cast<MainController*> (ControlledObject::getMainController());
}

//==============================================================================
vantra::DspNetwork* JavascriptEnvelopeModulator::getAttributeNetwork() const
{
    // While no network is active, the one at index 0 answers for the attributes. Reading, writing,
    // counting and naming all go through this choice, so an index means the same parameter in each
    // of them.
    if (auto* n = getActiveNetwork())
        return n;

    return getNetwork (0);
}

float JavascriptEnvelopeModulator::getAttribute (int index) const
{
    // The parameter at index numEnvelopeAttributes is number 0 for the helper.
    // setInternalAttribute() splits at the same border, and both must stay in step with
    // getParameterIndex().
    if (index < numEnvelopeAttributes)
        return BuiltInEnvelope::getAttribute (index);

    return ScriptModuleParameters::getRootParameterValue (getAttributeNetwork(), *const_cast<JavascriptEnvelopeModulator*> (this),
                                                          index - numEnvelopeAttributes);
}

void JavascriptEnvelopeModulator::setInternalAttribute (int index, float newValue)
{
    if (index < numEnvelopeAttributes)
        BuiltInEnvelope::setInternalAttribute (index, newValue);
    else
        ScriptModuleParameters::setRootParameterValue (getAttributeNetwork(), *this, index - numEnvelopeAttributes, newValue);
}

int JavascriptEnvelopeModulator::getNumParameters() const
{
    return numEnvelopeAttributes
           + ScriptModuleParameters::getNumParameters (getAttributeNetwork(), *const_cast<JavascriptEnvelopeModulator*> (this));
}

// Counts like getNumParameters(), but asks getForwardingNetwork() first which network to count, so
// the two results can differ for the same module.
int JavascriptEnvelopeModulator::getNumAttributes() const
{
    auto& content = *const_cast<JavascriptEnvelopeModulator*> (this);

    return numEnvelopeAttributes
           + ScriptModuleParameters::getNumParameters (ScriptModuleParameters::getForwardingNetwork (getAttributeNetwork()), content);
}

int JavascriptEnvelopeModulator::getParameterIndex (const juce::String& name) const
{
    if (name == "Monophonic")
        return Monophonic;

    if (name == "Retrigger")
        return Retrigger;

    const int index = ScriptModuleParameters::getParameterIndex (getAttributeNetwork(), *const_cast<JavascriptEnvelopeModulator*> (this), name);
    // A failed search has to stay -1: with the offset added it would look like one of the
    // envelope's own indexes. A hit at 0 becomes numEnvelopeAttributes.
    return index < 0 ? -1 : index + numEnvelopeAttributes;
}

juce::Identifier JavascriptEnvelopeModulator::getParameterName (int index) const
{
    if (index == Monophonic)
        return "Monophonic";

    if (index == Retrigger)
        return "Retrigger";

    return ScriptModuleParameters::getParameterName (getAttributeNetwork(), *this, index - numEnvelopeAttributes);
}

//==============================================================================
void JavascriptEnvelopeModulator::registerApiObjects()
{
    if (auto* engine = getScriptEngine())
    {
        registerContentObject();
        scriptObjects.registerApiObjects (*engine, *this, *this, true);
        registerLibrariesAndBuffer();
    }
}

void JavascriptEnvelopeModulator::afterCompile()
{
    // Voices known from before the compile are dropped before the network is prepared. A compile
    // brings no new rate or block size, so the stored ones are used again.
    voices.clear();
    prepareToPlay (getSampleRate(), getLargestBlockSize());
}

void JavascriptEnvelopeModulator::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    BuiltInEnvelope::prepareToPlay (sampleRate, samplesPerBlock);

    // A compile can come here before a positive sample rate is known. The network is then not
    // prepared in this call, and calculateBlock() puts out 0 for as long as isPrepared() is false.
    if (auto* n = getActiveNetwork(); n != nullptr && sampleRate > 0.0)
    {
        // The network runs at the control rate because calculateBlock() hands it control-rate
        // values. The block size stays that of the audio block, which is more than a span needs.
        ScriptModulatorObjects::prepareAtControlRate (*n, getControlRate(), samplesPerBlock);
        reportNetworkErrors (n);
    }
}

//==============================================================================
void JavascriptEnvelopeModulator::handleKobuEvent (const KobuEvent& e)
{
    // The envelope's synth object keeps no key tracking: its events only reach the network.
    const ScriptModulatorObjects::ScopedEvent current (scriptObjects, e, ScriptModulatorObjects::KeyTracking::none);

    // Stored before the lock is tried, so startVoice() can pass on the note even if this event has
    // to be kept. The note-on must arrive here before its voice starts.
    if (e.isNoteOn())
        lastNoteOn = e;

    ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (getNetworkLock());

    // What an event that meets a network change carries reaches the network afterwards.
    if (! sl.isLocked())
    {
        voices.keepEvent (e);
        return;
    }

    auto* n = getActiveNetwork();

    // Without a network or a root node the event is dropped; keeping is just for an event that
    // meets a change.
    if (n != nullptr && n->getRootNode() != nullptr)
        voices.forwardEvent (*n->getRootNode(), e);
}

float JavascriptEnvelopeModulator::startVoice (int voiceIndex)
{
    // The return value comes from the built-in envelope alone; the network shapes the voice later,
    // in calculateBlock().
    const float startValue = BuiltInEnvelope::startVoice (voiceIndex);

    if (auto* n = getActiveNetwork(); n != nullptr && n->getRootNode() != nullptr)
        voices.startVoice (getNetworkLock(), *n->getRootNode(), voiceIndex, lastNoteOn);

    return startValue;
}

void JavascriptEnvelopeModulator::stopVoice (int voiceIndex)
{
    // A network hears of the note-off through the events and ends the voice itself.
    if (getActiveNetwork() != nullptr)
        EnvelopeModulator::stopVoice (voiceIndex);
    else
        BuiltInEnvelope::stopVoice (voiceIndex);
}

void JavascriptEnvelopeModulator::reset (int voiceIndex)
{
    BuiltInEnvelope::reset (voiceIndex);
    // The voice handler must forget the voice along with the built-in envelope, or the two would
    // disagree about which voices exist.
    voices.removeVoice (voiceIndex);
}

void JavascriptEnvelopeModulator::onVoiceReset (bool allVoices, int voiceIndex)
{
    if (! allVoices)
    {
        // A single voice is reset at once on the calling thread; only the reset of all voices
        // takes the detour below.
        reset (voiceIndex);
        return;
    }

    // The editor's reset button asks on the message thread, beside the audio thread's voices.
    ProcessorHelpers::resetAllVoicesAwayFromTheAudio (this, [] (Processor& p)
    {
        auto& envelope = dynamic_cast<JavascriptEnvelopeModulator&> (p);

        for (int i = 0; i < envelope.getVoiceAmount(); ++i)
            envelope.reset (i);

        envelope.voices.clear();
    });
}

int JavascriptEnvelopeModulator::getNumActiveVoices() const
{
    int n = 0;

    for (int i = 0; i < getVoiceAmount(); ++i)
        n += isPlaying (i) ? 1 : 0;

    return n;
}

//==============================================================================
void JavascriptEnvelopeModulator::calculateBlock (int startIndex, int numValues)
{
    auto* values = getComputedValues();
    auto* n = getActiveNetwork();

    // These cases leave the memory untouched, whereas each return after the clear below leaves the
    // span at 0.
    if (values == nullptr || numValues <= 0 || n == nullptr)
        return;

    auto* span = values + startIndex;
    juce::FloatVectorOperations::clear (span, numValues);

    // A network change on another thread leaves the span at 0.
    ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (getNetworkLock());
    auto* root = n->getRootNode();

    if (! sl.isLocked() || root == nullptr || ! n->isPrepared())
        return;

    n->takeHandedValues();

    // The network was prepared for a largest span. A longer one is not split but stays at 0:
    // prepared for 64 values, it renders no span of 65.
    if (n->getErrorHandler().stopsProcessing() || numValues > n->getCurrentSpecs().blockSize)
        return;

    const int voiceIndex = getCurrentVoice();
    // A start that is still outstanding is made up for here, before the voice's first values are
    // rendered.
    voices.startPendingVoice (*root, voiceIndex);

    // The one channel points straight at the span, so the network writes its result in place and
    // nothing is copied back.
    float* channels[] = { span };
    vantra::ProcessData data;
    data.channels = channels;
    data.numChannels = 1;
    data.numSamples = numValues;

    // Polyphonic nodes pick their state by the voice set here, so the setter has to live until
    // process() returns.
    const brel::Types::PolyHandler::ScopedVoiceSetter voice (voices.getPolyHandler(), voiceIndex);
    root->process (data);
}

} // namespace kobu
