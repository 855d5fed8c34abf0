#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace vantra::envelope::pimpl
{

/** The attack-hold-decay-sustain-release engine that the AHDSR envelope modulator and the
    AHDSR nodes share: the settings with their precomputed decay and release coefficients, and
    a per-voice state that runs the stage machine one step per call.

    Times are in milliseconds, levels are gains. The owner maps its parameters onto the
    settings, calls setCurvedStageTime() when the decay curve, decay or release time or sustain
    level change, and at a voice start writes the state's factors and attack target, then calls
    setScaledStageTime(), setScaledLevelAndTime() and setExponentialStageTime() with the shared
    times. Every computed value is sanitised (denormals, infinities and NaN become 0).

    The engine is plain data: no allocation, no locks; advance() is meant for the audio thread.

    Its display values (attack ms, attack level dB, hold ms, decay ms, sustain level dB,
    release ms, attack curve and two values of the owner's) are what an AHDSR display shows:
    the owner writes them when its parameters change, and the display ring buffer's property
    object (AhdsrRingBufferProperties, of the node-graph data side) copies them into every read.
*/
class ahdsr_base
{
public:
    /** The ring-buffer property object of the AHDSR display. */
    class AhdsrRingBufferProperties;

    /** The property-object kind that an AHDSR display buffer carries. */
    static constexpr int displayPropertyType = 2002;

    enum class Stage : int32_t
    {
        Attack = 0,
        Hold,
        Decay,
        Sustain,
        Retrigger,
        Release,
        Idle
    };

    static constexpr int numDisplayValues = 9;

    ahdsr_base();
    ~ahdsr_base();

    /** Zero, denormals, infinities and NaN become 0. */
    static float sanitise (float x) noexcept;

    /** The base of the attack power curve for a curve value 0..1: 0.01 at 0, 1.2 in the
        middle, 100 at 1 (slow start above 1, fast start below).
    */
    static float getAttackShapeBase (float curve) noexcept;

    /** Stores the attack curve (clamped to 0..1) and the shape base made from it. */
    void setAttackCurve (float curve) noexcept;

    /** Sets the decay curve (clamped to 0..1) and the target ratio, clamps the decay and
        release times to 1..30000 ms and makes the shared decay and release coefficients.
    */
    void setCurvedStageTime (float curve) noexcept;
    void setDecayCurve (float curve) noexcept                   { setCurvedStageTime (curve); }

    /** Takes every value the voices' stage machine reads from another engine (not the display
        values): how an owner gives its audio thread a copy of settings that other threads write.
    */
    void copyEngineValuesFrom (const ahdsr_base& other) noexcept;

    /** The state of one voice. */
    class state_base
    {
    public:
        state_base() noexcept = default;
        explicit state_base (const ahdsr_base* owner) noexcept : settings (owner) {}

        void setOwner (const ahdsr_base* owner) noexcept        { settings = owner; }

        /** The attack with the attack-time factor, for an attack time in ms. */
        void setScaledStageTime (float attackTimeMs) noexcept;

        /** The decay with the decay-time and sustain-level factors, for a decay time in ms. */
        void setScaledLevelAndTime (float decayTimeMs) noexcept;

        /** The release with the release-time factor, for a release time in ms. */
        void setExponentialStageTime (float releaseTimeMs) noexcept;

        /** The attack coefficient and offset again from the effective attack time and the
            attack target (after the target, the sustain, the curve or the sample rate
            changed). The curve aims at the higher of the target and the voice's sustain
            level, so an attack that peaks below the sustain still reaches it. A base so
            close to 1 that the coefficient would round to 1 gives a straight attack.
        */
        void updateAttack() noexcept;

        /** The decay coefficient and offset again from the effective decay time and the
            voice's sustain level.
        */
        void updateDecay() noexcept;

        /** The release coefficient and offset again from the effective release time. */
        void updateRelease() noexcept;

        /** One step of the stage machine; returns the new level. */
        float advance() noexcept;

        /** The same operations under their other names (the modulator and the envelope
            nodes call the ones above: nothing in the engine calls these yet).
        */
        void refreshAttackTime (float attackTimeMs) noexcept    { setScaledStageTime (attackTimeMs); }
        void refreshDecayTime (float decayTimeMs) noexcept      { setScaledLevelAndTime (decayTimeMs); }
        void refreshReleaseTime (float releaseTimeMs) noexcept  { setExponentialStageTime (releaseTimeMs); }
        float tick() noexcept                                   { return advance(); }
        void setAttackRate (float attackTimeMs) noexcept        { setScaledStageTime (attackTimeMs); }
        void setDecayRate (float decayTimeMs) noexcept          { setScaledLevelAndTime (decayTimeMs); }
        void setReleaseRate (float releaseTimeMs) noexcept      { setExponentialStageTime (releaseTimeMs); }

        /** The voice's sustain level: the shared level times the sustain factor. */
        float getSustainLevel() const noexcept;

        const ahdsr_base* settings = nullptr;
        int32_t holdCounter = 0;
        float level = 0.0f;

        float attackTimeFactor = 1.0f;
        float attackLevelFactor = 1.0f;
        float decayTimeFactor = 1.0f;
        float sustainLevelFactor = 1.0f;
        float releaseTimeFactor = 1.0f;

        float attackTime = 0.0f;
        float attackTarget = 1.0f;
        float attackCoefficient = 0.0f, attackOffset = 1.0f;
        float decayTime = 0.0f;
        float decayCoefficient = 0.0f, decayOffset = 0.0f;
        float releaseTime = 0.0f;
        float releaseCoefficient = 0.0f, releaseOffset = 0.0f;
        float sustainEntryLevel = 0.0f;
        bool active = false;
        Stage stage = Stage::Idle;

    private:
        void setInstantAttack() noexcept;
        void runAttack() noexcept;
        void runHoldTest() noexcept;
        void runDecay() noexcept;
        void makeDecayRate (float timeMs) noexcept;
    };

    /** The coefficient of an exponential approach over timeMs with this engine's ratio. */
    float getExponentialCoefficient (float timeMs) const noexcept;

    double sampleRate = 44100.0;
    float attackTime = 20.0f;
    float attackLevel = 1.0f;
    float attackCurve = 0.0f;
    float decayCurve = 0.0f;
    float holdTime = 10.0f;
    float holdLength = 441.0f;          ///< in steps (the hold time at the step rate), kept by the owner
    float attackBase = 0.01f;
    float decayTime = 300.0f;
    float decayCoefficient = 0.0f, decayOffset = 0.0f;
    float targetRatio = 1.0e-7f;
    float sustainLevel = 1.0f;
    float releaseTime = 20.0f;
    float releaseCoefficient = 0.0f, releaseOffset = 0.0f;
    float displayValues[numDisplayValues] {};
    bool retrigger = false;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (ahdsr_base)
    JUCE_DECLARE_NON_COPYABLE (ahdsr_base)
};

} // namespace vantra::envelope::pimpl
