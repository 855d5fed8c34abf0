#pragma once

#include "core/effects/EffectProcessor.h"
#include "core/modulation/ModulationQuery.h"
#include "networks/hosts/HardcodedSwappableEffect.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "scripting/processors/VariantBuffer.h"

/*  The script effects. A fresh script effect has its callbacks' code documents and an empty
    content; running its script comes with the script engine, which is not part of this build
    yet, so until then it leaves the audio as it is.
*/

namespace kobu
{

/** "ScriptFX": a whole-buffer effect whose script processes the block ("processBlock") and
    reacts to its interface ("onControl"). It routes up to 16 channels.
*/
class JavascriptMasterEffect : public JavascriptProcessor,
                               public ProcessorWithScriptingContent,
                               public MasterEffectProcessor
{
public:
    /** The channels that "processBlock" receives. */
    static constexpr int numChannelBuffers = 16;

    JavascriptMasterEffect (MainController* mc, const juce::String& id);
    ~JavascriptMasterEffect() override;

    juce::Identifier getType() const override                   { return "ScriptFX"; }
    juce::String getName() const override                       { return "Script FX"; }
    juce::String getDescription() const override                { return "a scriptable audio effect"; }

    /** The number of script controls. */
    int getNumAttributes() const override                       { return getNumScriptParameters(); }
    float getAttribute (int) const override                     { return 0.0f; }
    void setInternalAttribute (int, float) override             {}

    bool hasTail() const override                               { return false; }
    void applyEffect (juce::AudioBuffer<float>&, int, int) override {}

    int getOnControlCallbackIndex() const override              { return 3; }

    /** The channel buffers handed to "processBlock". */
    const juce::ReferenceCountedArray<juce::VariantBuffer>& getChannelBuffers() const noexcept { return channelBuffers; }

private:
    ModulatorChain::ExtraModulatorRuntimeTargetSource runtimeTargets;
    juce::ReferenceCountedArray<juce::VariantBuffer> channelBuffers;
    juce::Array<float*> channelPointers;
};

//==============================================================================
/** "PolyScriptFX": a per-voice effect whose script reacts to its interface ("onControl"). */
class JavascriptPolyphonicEffect : public JavascriptProcessor,
                                   public ProcessorWithScriptingContent,
                                   public VoiceEffectProcessor,
                                   public brel::Types::VoiceResetter
{
public:
    JavascriptPolyphonicEffect (MainController* mc, const juce::String& id, int numVoices);
    ~JavascriptPolyphonicEffect() override;

    juce::Identifier getType() const override                   { return "PolyScriptFX"; }
    juce::String getName() const override                       { return "Polyphonic Script FX"; }
    juce::String getDescription() const override                { return "a scriptable polyphonic effect"; }

    int getNumAttributes() const override                       { return getNumScriptParameters(); }
    float getAttribute (int) const override                     { return 0.0f; }
    void setInternalAttribute (int, float) override             {}

    bool hasTail() const override                               { return false; }
    void renderNextBlock (juce::AudioBuffer<float>&, int, int) override {}
    void applyEffect (int, juce::AudioBuffer<float>&, int, int) override {}

    void onVoiceReset (bool, int) override                      {}

    int getOnControlCallbackIndex() const override              { return 1; }
    int getNumActiveVoices() const override                     { return 0; }

private:
    ModulatorChain::ExtraModulatorRuntimeTargetSource runtimeTargets;
};

} // namespace kobu
