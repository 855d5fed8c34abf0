#pragma once

#include "complexdata/SimpleRingBuffer.h"
#include "core/modulation/ModulationBuffers.h"
#include "nodegraph/dsp/AhdsrBase.h"

#include <atomic>
#include <cstdint>

namespace kobu
{

/** "AHDSR": the attack-hold-decay-sustain-release envelope of a voice.

    Each voice rises to the attack level in the attack time (along the attack curve: 0 a fast
    start that levels off, 0.5 close to a line, 1 a slow start), holds it, decays towards the
    sustain level, sustains while its note is held and releases to silence; decay and release
    approach their targets exponentially (the decay curve sets how far they overshoot). Levels
    are read and set in decibels (-100 dB and below is silence) and kept as gains; times are
    milliseconds, attack and hold 0 ... 30000, decay and release 1 ... 30000. Setters never
    refuse a value: zero, denormal, infinite and NaN inputs count as 0 and values are limited.

    The stage machine is the AHDSR engine that the node graph's AHDSR nodes share
    (vantra::envelope::pimpl::ahdsr_base); every voice has a state of it, and a monophonic
    envelope runs one state for all voices. Five voice-start chains ("Attack Time", "Attack
    Level", "Decay Time", "Sustain Level", "Release Time") scale the times and levels of each
    voice when it starts; a voice takes its attack, decay and release at its start, while
    sustain and hold act on every voice at once. A sustaining voice costs one fill per span.

    The display buffer (kind 2002) shows the nine values "Attack" ... "EcoMode" as they were
    set, and, about 30 times a second, the position of the last started voice: its stage
    number plus the part of the stage it has run through (-1 when idle, 3 while it sustains).

    Audio thread: voice start, stop, reset, events and the block; no allocation, no lock.
*/
class AhdsrEnvelope : public EnvelopeModulator
{
public:
    enum Parameters
    {
        Attack = numEnvelopeAttributes,
        AttackLevel,
        Hold,
        Decay,
        Sustain,
        Release,
        AttackCurve,
        DecayCurve,
        EcoMode,
        numParameters
    };

    enum InternalChains
    {
        AttackTimeChain = 0,
        AttackLevelChain,
        DecayTimeChain,
        SustainLevelChain,
        ReleaseTimeChain,
        numInternalChains
    };

    using Stage = vantra::envelope::pimpl::ahdsr_base::Stage;

    /** The state of one voice (index -1: the monophonic state). */
    struct AhdsrEnvelopeState : public ModulatorState,
                                public vantra::envelope::pimpl::ahdsr_base::state_base
    {
        AhdsrEnvelopeState (int voiceIndex, const vantra::envelope::pimpl::ahdsr_base* engine)
            : ModulatorState (voiceIndex), state_base (engine) {}
    };

    /** The floating-tile panel of the envelope (modules/modulators/ui). */
    class Panel;

    /** The property-object kind of the AHDSR display buffer. */
    static constexpr int displayPropertyKind = vantra::envelope::pimpl::ahdsr_base::displayPropertyType;

    /** How often a second the display position is worked out. */
    static constexpr double displayRate = 30.0;

    AhdsrEnvelope (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m);
    ~AhdsrEnvelope() override;

    juce::Identifier getType() const override               { return "AHDSR"; }
    juce::String getName() const override                   { return "AHDSR Envelope"; }
    juce::String getDescription() const override            { return "A envelope modulator with five states"; }

    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override;
    void setInternalAttribute (int index, float newValue) override;

    juce::ValueTree storeAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    int getNumChildProcessors() const override              { return chains.size(); }
    int getNumInternalChains() const override               { return chains.size(); }
    Processor* getChildProcessor (int index) override       { return chains.getChain (index); }
    const Processor* getChildProcessor (int index) const override { return chains.getChain (index); }

    /** Attack, AttackLevel, Decay, Sustain and Release show the modulation of their chain. */
    ModulationDisplayValue::QueryFunction::Ptr getModulationQueryFunction (int attributeIndex) const override;

    //==============================================================================
    ModulatorState* createVoiceState (int voiceIndex) const override { return new AhdsrEnvelopeState (voiceIndex, &renderSettings); }

    float startVoice (int voiceIndex) override;
    void stopVoice (int voiceIndex) override;
    void reset (int voiceIndex) override;
    bool isPlaying (int voiceIndex) const override;
    void handleKobuEvent (const KobuEvent& e) override;
    void calculateBlock (int startIndex, int numValues) override;

    //==============================================================================
    const vantra::envelope::pimpl::ahdsr_base& getSettings() const noexcept { return settings; }

    /** The lock of the settings: setters hold its write side while they write, and a reader
        of getSettings() its read side. Whoever holds it delays the setters, never the voices:
        the audio thread renders with the settings as they were until it is free again.
    */
    ReadWriteSpinLock& getSettingsLock() const noexcept     { return settingsLock; }

    /** The state of a voice (-1: the monophonic state), or null outside the voices. */
    AhdsrEnvelopeState* getState (int voiceIndex) const noexcept;

    SimpleRingBuffer* getDisplayBuffer() const noexcept     { return displayBuffer.get(); }

    /** The nine display values, "Attack" ... "EcoMode", as they were last set. */
    const float* getDisplayValues() const noexcept          { return settings.displayValues; }

    /** The stage position last sent to the display (-1: idle). */
    float getDisplayPosition() const noexcept               { return displayPosition.load(); }

    /** Blocks of the display voice between two display positions. */
    int getDisplayInterval() const noexcept                 { return displayInterval; }

private:
    void updateDisplayValue (int index, float value);
    void updateHoldLength (float holdTimeMs) noexcept;
    void startChains (int voiceIndex, AhdsrEnvelopeState& s);
    void updateDisplayPosition() noexcept;
    void setDisplayIdle() noexcept;
    AhdsrEnvelopeState* getStateForRendering() const noexcept;

    /** Takes the settings into renderSettings when a setter changed them since the last copy,
        unless a setter writes them at this moment: then the copy before stays until the next
        voice start or block. The audio thread, never waiting.
    */
    void refreshRenderSettings() noexcept;

    vantra::envelope::pimpl::ahdsr_base settings;

    /** Guards the settings: a setter writes them under the write side (and counts the change
        in settingsVersion), other readers read them under the read side; the audio thread only
        tries it, in refreshRenderSettings().
    */
    mutable ReadWriteSpinLock settingsLock;

    /** The audio thread's copy of the settings, which the voices' states read. */
    vantra::envelope::pimpl::ahdsr_base renderSettings;
    std::atomic<uint32_t> settingsVersion { 1 };
    uint32_t renderedVersion = 0;

    SimpleRingBuffer::Ptr displayBuffer;
    ModulatorChainList chains;

    int displayInterval = 1;
    int displayCounter = 0;
    Stage lastDisplayedStage = Stage::Idle;
    double stageStartTime = 0.0;
    AhdsrEnvelopeState* currentState = nullptr;
    std::atomic<float> displayPosition { -1.0f };

    static_assert ((int) numParameters - (int) numEnvelopeAttributes == vantra::envelope::pimpl::ahdsr_base::numDisplayValues,
                   "one display value per attribute from Attack on");

    JUCE_DECLARE_NON_COPYABLE (AhdsrEnvelope)
};

} // namespace kobu
