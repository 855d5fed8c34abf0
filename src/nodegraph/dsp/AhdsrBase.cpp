/*
 * Steps a voice's envelope, in which attack, decay and release are the recursion level = level *
 * coefficient + offset; pow, log and exp run only in the setters. The shared settings hold
 * ready-made decay and release pairs, which a voice borrows when its factors are 1 and otherwise
 * replaces with its own, so the shared pairs must be made first. advance() never enters Release or
 * Retrigger by itself: the owner writes those stages.
 */
#include "nodegraph/dsp/AhdsrBase.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vantra::envelope::pimpl
{

namespace
{
    constexpr float nearZero = 0.001f;

    float clamp01 (float x) noexcept    { return std::clamp (ahdsr_base::sanitise (x), 0.0f, 1.0f); }

    bool isNearZero (float x) noexcept  { return -nearZero < x && x < nearZero; }
} // namespace

ahdsr_base::ahdsr_base()
{
    // Makes the decay and release coefficients from the default times; left at 0 they would turn
    // both stages into jumps of one step.
    setCurvedStageTime (0.0f);
}

ahdsr_base::~ahdsr_base()
{
    masterReference.clear();
}

void ahdsr_base::copyEngineValuesFrom (const ahdsr_base& other) noexcept
{
    // The coefficients are copied, not made again, so a copy costs no log or exp. A setting that
    // the stage machine starts to read has to be added here, or the copy keeps its old value.
    sampleRate = other.sampleRate;
    attackTime = other.attackTime;
    attackLevel = other.attackLevel;
    attackCurve = other.attackCurve;
    decayCurve = other.decayCurve;
    holdTime = other.holdTime;
    holdLength = other.holdLength;
    attackBase = other.attackBase;
    decayTime = other.decayTime;
    decayCoefficient = other.decayCoefficient;
    decayOffset = other.decayOffset;
    targetRatio = other.targetRatio;
    sustainLevel = other.sustainLevel;
    releaseTime = other.releaseTime;
    releaseCoefficient = other.releaseCoefficient;
    releaseOffset = other.releaseOffset;
    retrigger = other.retrigger;
}

float ahdsr_base::sanitise (float x) noexcept
{
    uint32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    const uint32_t exponent = bits & 0x7f800000u;
    return (exponent == 0u || exponent == 0x7f800000u) ? 0.0f : x;
}

float ahdsr_base::getAttackShapeBase (float v) noexcept
{
    // A curve of 0.75 gives 50 and 0.25 gives 0.02, its reciprocal. The band around 0.5 gets a
    // fixed base, as the formulas would end in 0 or a division by 0 there.
    if (v > 0.5001f)
        return (v - 0.5f) * 2.0f * 100.0f;

    if (v < 0.4999f)
        return 1.0f / ((1.0f - 2.0f * v) * 100.0f);

    return 1.2f;
}

void ahdsr_base::setAttackCurve (float curve) noexcept
{
    attackCurve = clamp01 (curve);
    attackBase = getAttackShapeBase (attackCurve);
}

float ahdsr_base::getExponentialCoefficient (float timeMs) const noexcept
{
    const float steps = (float) sampleRate * 0.001f * timeMs;

    if (! (steps > 0.0f))
        return 0.0f;

    // A level falling from 1 towards -r has to cross 0 after n steps: (1 + r) * c^n - r = 0 gives
    // c = exp (-ln ((1 + r) / r) / n). For 300 ms at 44.1 kHz and r = 1e-7, n is 13230 and c about
    // 0.99878.
    const float l = std::log ((1.0f + targetRatio) / targetRatio);
    return std::min (1.0f, sanitise (std::exp (-l / steps)));
}

void ahdsr_base::setCurvedStageTime (float curve) noexcept
{
    decayCurve = clamp01 (curve);
    // The ratio comes first, since both coefficients below are made from it. The offsets put the
    // resting point of the recursion one ratio below the sustain level, or below 0 for the
    // release.
    targetRatio = std::max (1.0e-7f, decayCurve * 1.0e-4f);

    decayTime = std::clamp (sanitise (decayTime), 1.0f, 30000.0f);
    decayCoefficient = getExponentialCoefficient (decayTime);
    decayOffset = sanitise ((1.0f - decayCoefficient) * (sustainLevel - targetRatio));

    releaseTime = std::clamp (sanitise (releaseTime), 1.0f, 30000.0f);
    releaseCoefficient = getExponentialCoefficient (releaseTime);
    releaseOffset = sanitise (-(1.0f - releaseCoefficient) * targetRatio);
}

//==============================================================================
float ahdsr_base::state_base::getSustainLevel() const noexcept
{
    return settings->sustainLevel * sanitise (sustainLevelFactor);
}

void ahdsr_base::state_base::setInstantAttack() noexcept
{
    // The first attack step lands on 1.0 (or on a target above it, an attack level over 0 dB)
    // and the end test takes it to the target: a jump to 1.0 below such a target would never
    // reach it, and the voice would stay in its attack.
    attackCoefficient = 0.0f;
    attackOffset = std::max (1.0f, sanitise (std::max (attackTarget, getSustainLevel())));
}

void ahdsr_base::state_base::setScaledStageTime (float ms) noexcept
{
    const float a = clamp01 (attackTimeFactor);

    if (a == 0.0f)
    {
        setInstantAttack();
        return;
    }

    attackTime = sanitise (a == 1.0f ? ms : a * ms);
    updateAttack();
}

void ahdsr_base::state_base::updateAttack() noexcept
{
    if (attackTime < 1.0f)
    {
        setInstantAttack();
        return;
    }

    // An attack that peaks at or below the sustain ends in the sustain, so its curve aims at
    // the sustain: a curve that levels off (a base below 1) would stay below it for good.
    const double target = (double) std::max (attackTarget, getSustainLevel());

    // In double: a base within a hair of 1 (attack curves near 0.495 and 0.505) gives a
    // coefficient that rounds to 1 in single precision, and (c - 1) / (b - 1) is then 0 or
    // 0 / 0. Such an attack is a straight line: L / N per step.
    const double steps = settings->sampleRate * (double) attackTime / 1000.0;
    const double b = (double) settings->attackBase;
    const double c = std::pow (b, 1.0 / steps);

    if ((float) c == 1.0f || std::abs (b - 1.0) < 1.0e-9)
    {
        attackCoefficient = 1.0f;
        attackOffset = sanitise ((float) (target / steps));
        return;
    }

    // From 0, step n of the recursion is L * (b^(n / N) - 1) / (b - 1), which reaches the target L
    // at n = N. Halfway there a base of 100 stands at 0.09 L and a base of 0.01 at 0.91 L.
    attackCoefficient = sanitise ((float) c);
    attackOffset = sanitise ((float) ((c - 1.0) / (b - 1.0) * target));
}

void ahdsr_base::state_base::setScaledLevelAndTime (float ms) noexcept
{
    const float d = clamp01 (decayTimeFactor);
    const float s = clamp01 (sustainLevelFactor);

    // A factor of 0 takes the level to the voice's sustain in a single step: with a coefficient of
    // 0 the old level drops out.
    if (d == 0.0f)
    {
        decayTime = sanitise (ms);
        decayCoefficient = 0.0f;
        decayOffset = std::clamp (sanitise (s * settings->sustainLevel), 0.0f, 1.0f);
        return;
    }

    if (d == 1.0f && s == 1.0f)
    {
        decayTime = sanitise (ms);
        decayCoefficient = settings->decayCoefficient;
        decayOffset = settings->decayOffset;
        return;
    }

    decayTime = sanitise (d == 1.0f ? settings->decayTime : d * ms);
    makeDecayRate (d == 1.0f ? ms : decayTime);
}

void ahdsr_base::state_base::updateDecay() noexcept
{
    makeDecayRate (decayTime);
}

void ahdsr_base::state_base::makeDecayRate (float timeMs) noexcept
{
    const float c = settings->getExponentialCoefficient (timeMs);
    decayCoefficient = c;
    decayOffset = sanitise ((1.0f - c) * (clamp01 (sustainLevelFactor) * settings->sustainLevel - settings->targetRatio));
}

void ahdsr_base::state_base::setExponentialStageTime (float ms) noexcept
{
    const float f = clamp01 (releaseTimeFactor);

    if (f == 1.0f)
    {
        releaseTime = sanitise (ms);
        releaseCoefficient = settings->releaseCoefficient;
        releaseOffset = settings->releaseOffset;
        return;
    }

    // A factor of 0 needs no branch of its own: 0 ms gives a coefficient of 0 and an offset of
    // -ratio, so the first release step ends the voice.
    releaseTime = sanitise (f * ms);
    updateRelease();
}

void ahdsr_base::state_base::updateRelease() noexcept
{
    releaseCoefficient = settings->getExponentialCoefficient (releaseTime);
    releaseOffset = sanitise (-(1.0f - releaseCoefficient) * settings->targetRatio);
}

void ahdsr_base::state_base::runAttack() noexcept
{
    active = true;

    if (settings->attackTime == 0.0f)
    {
        level = attackTarget;
        stage = Stage::Hold;
        holdCounter = 1;
        runHoldTest();
        return;
    }

    level = level * attackCoefficient + attackOffset;
    const float s = getSustainLevel();

    if (attackTarget > s)
    {
        if (level >= attackTarget)
        {
            level = attackTarget;
            holdCounter = 0;
            stage = Stage::Hold;
        }
    }
    else if (level >= s)
    {
        level = s;
        stage = Stage::Sustain;
    }
}

void ahdsr_base::state_base::runHoldTest() noexcept
{
    // After a climbing attack with a hold length of 441, the target goes out 441 times: once as
    // the attack ends and 440 times from here. The next call already returns the first decay step.
    if ((float) holdCounter >= settings->holdLength)
    {
        stage = Stage::Decay;
        runDecay();
    }
    else
    {
        level = attackTarget;
    }
}

void ahdsr_base::state_base::runDecay() noexcept
{
    active = true;
    const float s = getSustainLevel();

    level = level * decayCoefficient + decayOffset;

    if (isNearZero (level - s))
    {
        sustainEntryLevel = level;
        stage = (s == 0.0f) ? Stage::Idle : Stage::Sustain;
    }
}

float ahdsr_base::state_base::advance() noexcept
{
    switch (stage)
    {
        case Stage::Retrigger:
            // The level is kept, so a retriggered attack climbs from wherever the voice stands.
            stage = Stage::Attack;
            runAttack();
            break;

        case Stage::Attack:
            runAttack();
            break;

        case Stage::Hold:
            active = true;
            ++holdCounter;
            runHoldTest();
            break;

        case Stage::Decay:
            runDecay();
            break;

        case Stage::Sustain:
            active = true;
            level = getSustainLevel();
            break;

        case Stage::Release:
            active = true;
            level = level * releaseCoefficient + releaseOffset;

            // From a level of 1 with the ratio at 1e-7, this threshold of 0.001 is met after about
            // 43 % of the release time.
            if (isNearZero (level))
            {
                level = 0.0f;
                stage = Stage::Idle;
            }
            break;

        case Stage::Idle:
        default:
            // active turns false one step after the stage that ended the voice.
            active = false;
            break;
    }

    level = sanitise (level);
    return level;
}

} // namespace vantra::envelope::pimpl
