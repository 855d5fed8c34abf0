#include "modules/modulators/HostedModulators.h"

#include "nodegraph/Parameter.h"
#include "scripting/engine/KobuJavascriptEngine.h"
#include "scripting/processors/ScriptModuleParameters.h"
#include "scripting/processors/SnippetDocument.h"

namespace kobu
{

JavascriptTimeVariantModulator::JavascriptTimeVariantModulator (MainController* mc, const juce::String& id, Modulation::Mode m)
    : Modulation (m),
      JavascriptProcessor (mc),
      ProcessorWithDynamicExternalData (mc),
      ProcessorWithScriptingContent (mc),
      TimeVariantModulator (mc, id),
      buffer (new juce::VariantBuffer (0))
{
    // The buffer refers to outside memory from the start, so pointing it at a span never
    // frees or allocates on the audio thread.
    static float noSamples = 0.0f;
    float* noChannel[] = { &noSamples };
    buffer->getBuffer().setDataToReferTo (noChannel, 1, 0);

    createContent();

    for (const auto& c : getCallbackDescriptions())
        addCallback (c.id, c.parameterNames);

    for (auto* state : { "contentShown", "onInitOpen", "prepareToPlayOpen", "processBlockOpen", "onNoteOnOpen",
                         "onNoteOffOpen", "onControllerOpen", "onControlOpen", "externalPopupShown" })
        addEditorStateId (state);
}

JavascriptTimeVariantModulator::~JavascriptTimeVariantModulator()
{
    releaseEngineAndContent();
    sendRuntimeTargetChange (false);
    clearAllNetworks();
    bufferValue = juce::var();
    buffer = nullptr;
    masterReference.clear();
}

juce::Array<ScriptCallbackDescription> JavascriptTimeVariantModulator::getCallbackDescriptions()
{
    juce::Array<ScriptCallbackDescription> callbacks;

    callbacks.add ({ juce::Identifier ("onInit"), "" });
    callbacks.add ({ juce::Identifier ("prepareToPlay"), "sampleRate samplesPerBlock" });
    callbacks.add ({ juce::Identifier ("processBlock"), "buffer" });
    callbacks.add ({ juce::Identifier ("onNoteOn"), "" });
    callbacks.add ({ juce::Identifier ("onNoteOff"), "" });
    callbacks.add ({ juce::Identifier ("onController"), "" });
    callbacks.add ({ juce::Identifier ("onControl"), "number value" });
    return callbacks;
}

//==============================================================================
juce::ValueTree JavascriptTimeVariantModulator::storeAsValueTree() const
{
    auto v = TimeVariantModulator::storeAsValueTree();
    saveContentAndScript (v);
    return v;
}

void JavascriptTimeVariantModulator::restoreFromValueTree (const juce::ValueTree& v)
{
    TimeVariantModulator::restoreFromValueTree (v);
    restoreScriptAndContent (v);
}

MainController* JavascriptTimeVariantModulator::getMainController() const
{
    return const_cast<MainController*> (ControlledObject::getMainController());
}

//==============================================================================
vantra::DspNetwork* JavascriptTimeVariantModulator::getAttributeNetwork() const
{
    if (auto* n = getActiveNetwork())
        return n;

    return getNetwork (0);
}

float JavascriptTimeVariantModulator::getAttribute (int index) const
{
    return ScriptModuleParameters::getRootParameterValue (getAttributeNetwork(), *const_cast<JavascriptTimeVariantModulator*> (this), index);
}

void JavascriptTimeVariantModulator::setInternalAttribute (int index, float newValue)
{
    ScriptModuleParameters::setRootParameterValue (getAttributeNetwork(), *this, index, newValue);
}

int JavascriptTimeVariantModulator::getNumParameters() const
{
    return ScriptModuleParameters::getNumParameters (getAttributeNetwork(), *const_cast<JavascriptTimeVariantModulator*> (this));
}

int JavascriptTimeVariantModulator::getParameterIndex (const juce::String& name) const
{
    return ScriptModuleParameters::getParameterIndex (getAttributeNetwork(), *const_cast<JavascriptTimeVariantModulator*> (this), name);
}

juce::Identifier JavascriptTimeVariantModulator::getParameterName (int index) const
{
    return ScriptModuleParameters::getParameterName (getAttributeNetwork(), *this, index);
}

//==============================================================================
void JavascriptTimeVariantModulator::registerApiObjects()
{
    if (auto* engine = getScriptEngine())
    {
        registerContentObject();
        scriptObjects.registerApiObjects (*engine, *this, *this);
        registerLibrariesAndBuffer();
    }
}

void JavascriptTimeVariantModulator::afterCompile()
{
    prepareToPlay (getSampleRate(), getLargestBlockSize());
}

void JavascriptTimeVariantModulator::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    TimeVariantModulator::prepareToPlay (sampleRate, samplesPerBlock);

    // One value per sample of the block is more than the control rate needs; a preparation
    // with the same or a smaller block (a compile prepares again) keeps the signal as it is.
    if (samplesPerBlock > signalSize)
    {
        signal.calloc ((size_t) samplesPerBlock);
        signalSize = samplesPerBlock;
    }

    if (auto* n = getActiveNetwork())
    {
        ScriptModulatorObjects::prepareAtControlRate (*n, getControlRate(), samplesPerBlock);
        reportNetworkErrors (n);
    }

    bufferValue = juce::var (buffer.get());

    const juce::var args[] = { sampleRate, samplesPerBlock };
    runPreparingCallback (prepareToPlayCallback, args, 2);
}

//==============================================================================
void JavascriptTimeVariantModulator::calculateBlock (int startIndex, int numValues)
{
    auto* values = getComputedValues();

    if (values == nullptr || numValues <= 0)
        return;

    auto* span = values + startIndex;

    // The lent memory holds what another modulator of the chain wrote: the span starts as the
    // module's own signal, and whatever the span ends as becomes the signal.
    auto* own = startIndex >= 0 && startIndex + numValues <= signalSize ? signal.get() + startIndex : nullptr;

    if (own != nullptr)
        juce::FloatVectorOperations::copy (span, own, numValues);

    calculateSpan (span, numValues);

    if (own != nullptr)
        juce::FloatVectorOperations::copy (own, span, numValues);
}

void JavascriptTimeVariantModulator::calculateSpan (float* span, int numValues)
{
    // Another thread makes, switches or prepares a network: the span is 0.
    ReadWriteSpinLock::ScopedReadUnlessWritingLock networkRead (getNetworkLock());

    if (! networkRead.isLocked())
    {
        juce::FloatVectorOperations::clear (span, numValues);
        return;
    }

    if (auto* n = getActiveNetwork())
    {
        juce::FloatVectorOperations::clear (span, numValues);

        float* channels[] = { span };
        vantra::ProcessData data;
        data.channels = channels;
        data.numChannels = 1;
        data.numSamples = numValues;

        // Not prepared, holding errors or being changed on another thread: the span stays 0.
        n->process (data);

        juce::FloatVectorOperations::clip (span, span, 0.0f, 1.0f, numValues);
        return;
    }

    auto* d = getSnippet ((int) processBlock);

    if (d == nullptr || ! d->isActive() || getLastResult().failed() || bufferValue.isVoid())
        return;

    const ScriptEngineGuard::ScopedAudioRun run (engineGuard);

    if (! run.entered)
        return;

    // The callback sees the keys of the events that met the module while it was busy.
    scriptObjects.applyKeptKeyChanges();

    buffer->referToData (span, numValues);
    runCallbackWithCode (processBlock, &bufferValue, 1);
}

void JavascriptTimeVariantModulator::handleKobuEvent (const KobuEvent& e)
{
    {
        ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (getNetworkLock());
        auto* n = sl.isLocked() ? getActiveNetwork() : nullptr;

        if (n != nullptr && n->getRootNode() != nullptr && n->isPrepared() && ! n->getErrorHandler().stopsProcessing())
        {
            auto copy = e;
            n->getRootNode()->handleKobuEvent (copy);
        }
    }

    const ScriptEngineGuard::ScopedAudioRun run (engineGuard);

    // Script code of the module runs on another thread: no callback runs for this event, but
    // the keys it presses or releases still count once the module is entered again.
    if (! run.entered)
    {
        scriptObjects.keepKeyChange (e);
        return;
    }

    const ScriptModulatorObjects::ScopedEvent current (scriptObjects, e);

    if (e.isNoteOn())
        runCallbackWithCode (onNoteOn, nullptr, 0);
    else if (e.isNoteOff())
        runCallbackWithCode (onNoteOff, nullptr, 0);
    else if (e.isController())
        runCallbackWithCode (onController, nullptr, 0);
}

} // namespace kobu
