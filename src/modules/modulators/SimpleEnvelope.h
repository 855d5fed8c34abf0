#pragma once

#include "core/modulation/ModulationBuffers.h"

namespace kobu
{

/** "SimpleEnvelope": the smallest per-voice envelope. It rises to full level over the attack
    time, holds full level while the note is held, and falls to silence over the release time,
    either along straight lines (LinearMode on) or along exponential curves.

    Like every envelope it runs at the control rate (one value per 8 samples). A voice-start
    chain, "Attack Time Modulation", scales the attack time of each voice when it starts; the
    release values are shared by all voices and follow the current release time at once.

    Sound generators add one of these to their gain chain as "DefaultEnvelope" when the chain
    holds no envelope, so that every note ends with a short fade.
*/
class SimpleEnvelope : public EnvelopeModulator
{
public:
    enum Parameters
    {
        Attack = numEnvelopeAttributes,
        Release,
        LinearMode,
        numParameters
    };

    /** The stages of one voice. */
    enum Stage
    {
        attackStage = 0,
        sustainStage,
        retriggerStage,
        releaseStage,
        idleStage
    };

    /** The state of one voice (index -1: the monophonic state).

        The stage comes first: every span asks for it (a voice held or at rest is not
        computed), so it sits beside the start of the state, in the part that the synth loads
        ahead (EnvelopeModulator::prefetchVoiceState()), whatever the state's place in memory.
    */
    struct SimpleEnvelopeState : public ModulatorState
    {
        using ModulatorState::ModulatorState;

        int stage = idleStage;
        float value = 0.0f;
        float attackStep = 1.0f;
        float attackCoefficient = 0.0f;
        float attackBase = 0.0f;
    };

    SimpleEnvelope (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m);
    ~SimpleEnvelope() override;

    //==============================================================================
    juce::Identifier getType() const override               { return "SimpleEnvelope"; }
    juce::String getName() const override                   { return "Simple Envelope"; }
    juce::String getDescription() const override            { return "The most simple envelope (only attack and release)."; }

    int getNumChildProcessors() const override              { return chains.size(); }
    int getNumInternalChains() const override               { return chains.size(); }

    /** The attack chain, whatever the index. */
    Processor* getChildProcessor (int) override             { return chains.getChain (0); }
    const Processor* getChildProcessor (int) const override { return chains.getChain (0); }

    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override;
    void setInternalAttribute (int index, float newValue) override;

    /** "Attack" shows the modulation of the attack chain. */
    ModulationDisplayValue::QueryFunction::Ptr getModulationQueryFunction (int attributeIndex) const override;

    /** Prepares the control rate, derives the attack and release values again for it and
        prepares the attack chain.
    */
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    juce::ValueTree storeAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    //==============================================================================
    ModulatorState* createVoiceState (int voiceIndex) const override { return new SimpleEnvelopeState (voiceIndex); }

    /** Starts a voice (or restarts the monophonic state); returns its first value. */
    float startVoice (int voiceIndex) override;

    /** Moves the voice into its release (in monophonic mode only once no key is held). */
    void stopVoice (int voiceIndex) override;

    /** Silences a voice at once (nothing in monophonic mode). */
    void reset (int voiceIndex) override;

    /** Always true in monophonic mode, else while the voice is not idle. */
    bool isPlaying (int voiceIndex) const override;

    /** Keeps the held keys, stops every voice on an all-notes-off and passes the event to the
        attack chain.
    */
    void handleKobuEvent (const KobuEvent& e) override;

    /** Computes the current voice's (or the monophonic) values of a span. */
    void calculateBlock (int startIndex, int numValues) override;

    /** A voice held at its sustain (1) or at rest (0) stays there for the whole span. */
    bool getSteadyValue (int voiceIndex, float& value) const noexcept override;

    //==============================================================================
    ModulatorChain* getAttackChain() const noexcept         { return chains.getChain (0); }

    /** The state of a voice, or null outside the voice range. */
    SimpleEnvelopeState* getState (int voiceIndex) const noexcept;

    /** The level removed per control-rate step in linear mode. */
    float getReleaseStep() const noexcept                   { return releaseStep.load(); }
    float getReleaseCoefficient() const noexcept            { return releaseCoefficient.load(); }

private:
    /** Derives the release values from the release time for the current mode. */
    void updateReleaseValues() noexcept;

    SimpleEnvelopeState* getStateForRendering() const noexcept;

    std::atomic<float> attackTime { 5.0f };
    std::atomic<float> releaseTime { 10.0f };
    std::atomic<bool> linearMode { true };

    std::atomic<float> releaseStep { -1.0f };
    std::atomic<float> releaseCoefficient { 0.0f };
    std::atomic<float> releaseBase { 0.0f };

    ModulatorChainList chains;

    JUCE_DECLARE_NON_COPYABLE (SimpleEnvelope)
};

} // namespace kobu
