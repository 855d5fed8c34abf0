#include "scripting/processors/ScriptEffects.h"

namespace kobu
{

JavascriptMasterEffect::JavascriptMasterEffect (MainController* mc, const juce::String& id)
    : JavascriptProcessor (mc),
      ProcessorWithScriptingContent (mc),
      MasterEffectProcessor (mc, id)
{
    addCallback ("onInit");
    addCallback ("prepareToPlay", "sampleRate blockSize");
    addCallback ("processBlock", "channels");
    addCallback ("onControl", "number value");

    createContent();

    modChains.createChains();
    runtimeTargets.bindChains (modChains, 0);
    getDispatcher().setNumAttributes ((uint16_t) getNumAttributes());

    addEditorStateId ("contentShown");
    addEditorStateId ("onInitOpen");
    addEditorStateId ("prepareToPlayOpen");
    addEditorStateId ("processBlockOpen");
    addEditorStateId ("onControlOpen");
    addEditorStateId ("externalPopupShown");

    getMatrix().setNumAllowedConnections (16);

    channelBuffers.ensureStorageAllocated (32);
    channelPointers.ensureStorageAllocated (32);

    for (int i = 0; i < numChannelBuffers; ++i)
        channelBuffers.add (new juce::VariantBuffer (0));
}

JavascriptMasterEffect::~JavascriptMasterEffect() = default;

//==============================================================================
JavascriptPolyphonicEffect::JavascriptPolyphonicEffect (MainController* mc, const juce::String& id, int numVoices)
    : JavascriptProcessor (mc),
      ProcessorWithScriptingContent (mc),
      VoiceEffectProcessor (mc, id, numVoices)
{
    addCallback ("onInit");
    addCallback ("onControl");

    createContent();

    modChains.createChains();
    runtimeTargets.bindChains (modChains, 0);
    getDispatcher().setNumAttributes ((uint16_t) getNumAttributes());

    addEditorStateId ("contentShown");
    addEditorStateId ("onInitOpen");
    addEditorStateId ("onControlOpen");
    addEditorStateId ("externalPopupShown");
}

JavascriptPolyphonicEffect::~JavascriptPolyphonicEffect() = default;

} // namespace kobu
