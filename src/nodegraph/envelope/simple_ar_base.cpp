/*
 * Computes a gate-driven attack/release envelope sample by sample and draws its shape for a
 * display. Times and sample rate become steps and coefficients in recalculate(), which has to run
 * after either changes; setGate() then picks the target and tick() moves towards it. A ring read
 * goes through the property object, which runs a temporary State with the stored display values
 * through the same tick(), so drawing leaves the voices' states alone, while a change to tick()
 * alters both sound and picture.
 */
#include "nodegraph/envelope/simple_ar_base.h"

#include "nodegraph/data/FixedRingShape.h"
#include "complexdata/RingBufferPropertyObjectRegistry.h"

#include <algorithm>
#include <cmath>

namespace vantra::envelope::pimpl
{

namespace
{
    double coefficientFor (double sampleRate, float ms) noexcept
    {
        const double samples = sampleRate * (double) ms * 0.001;
        // The distance left shrinks by this factor per sample and is 1 % after the full time: 10
        // ms at 1000 Hz is 10 samples, giving about 0.631. A time of 0 gives 0, a jump to the
        // target in one tick.
        return samples > 0.0 ? std::exp (simple_ar_base::logOfOnePercent / samples) : 0.0;
    }
} // namespace

//==============================================================================
void simple_ar_base::State::recalculate() noexcept
{
    // A rate of -1 means not prepared yet: the coefficients stay, and the steps below fall back to
    // 1 because the sample counts are not positive.
    if (sampleRate != -1.0)
    {
        attackCoefficient = coefficientFor (sampleRate, attackMs);
        releaseCoefficient = coefficientFor (sampleRate, releaseMs);
    }

    const double attackSamples = sampleRate * (double) attackMs * 0.001;
    const double releaseSamples = sampleRate * (double) releaseMs * 0.001;

    attackStep = attackSamples > 0.0 ? 1.0 / attackSamples : 1.0;
    // With 0.9 a full fall takes longer than the set time: 441 samples of release need 490 ticks.
    releaseStep = releaseSamples > 0.0 ? 0.9 / releaseSamples : 1.0;
}

float simple_ar_base::State::tick() noexcept
{
    if (! isSmoothing)
        return targetValue;

    // Ramp and one-pole both advance whatever the curve is, so a curve change in mid-flight finds
    // both up to date.
    if (targetValue == 1.0f)
        rampValue = std::min (rampValue + attackStep, 1.0);
    else
        rampValue = std::max (rampValue - releaseStep, 0.0);

    const auto t = (double) targetValue;
    const auto c = smoothedValue < t ? attackCoefficient : releaseCoefficient;
    smoothedValue = (smoothedValue - t) * c + t;

    const auto ramp = (float) rampValue;
    float out;

    if (curve == 0.5f)
    {
        out = ramp;
    }
    else if (curve < 0.5f)
    {
        // Curve 0.25 mixes half ramp and half one-pole.
        out = ramp * 2.0f * curve + (1.0f - 2.0f * curve) * (float) smoothedValue;
    }
    else
    {
        const float m = 2.0f * (curve - 0.5f);
        out = m * std::pow (ramp, 3.1415927f) + (1.0f - m) * ramp;
    }

    lastValue = out;
    // The pure one-pole needs about twice its set time to settle, as 1 % of 1 % is 0.0001. Once
    // settled, further ticks return the exact target.
    isSmoothing = std::abs (targetValue - out) > 0.0001f;
    isActive = isSmoothing || targetValue == 1.0f;
    return out;
}

void simple_ar_base::State::setGate (bool on) noexcept
{
    const float target = on ? 1.0f : 0.0f;

    // A repeated gate value restarts nothing. A real change keeps ramp and one-pole where they
    // are, so reopening during a release rises from the current level. isActive follows only at
    // the next tick.
    if (targetValue != target)
    {
        targetValue = target;
        isSmoothing = true;
    }
}

void simple_ar_base::State::comeToRest() noexcept
{
    smoothedValue = 0.0;
    targetValue = 0.0f;
    lastValue = 0.0f;
    rampValue = 0.0;
    isActive = false;
    isSmoothing = false;
}

//==============================================================================
simple_ar_base::PropertyObject::PropertyObject (kobu::SimpleRingBuffer* buffer, simple_ar_base* n)
    : kobu::SimpleRingBuffer::PropertyObject (buffer),
      node (n)
{
}

simple_ar_base::PropertyObject::~PropertyObject() = default;

// For a writer that is not an attack-release node the object has no node and shows nothing.
// Lists this kind with the ring buffers' registry while the program starts; src/CMakeLists.txt
// names the global so that the linker keeps this file (see RingBufferPropertyObjectRegistry).
extern "C" const bool kobuRingBufferKindSimpleAr;
const bool kobuRingBufferKindSimpleAr = kobu::RingBufferPropertyObjectRegistry::add (simple_ar_base::displayPropertyType,
    [] (kobu::SimpleRingBuffer* ring, kobu::SimpleRingBuffer::WriterBase* writer)
    {
        return new simple_ar_base::PropertyObject (ring, dynamic_cast<simple_ar_base*> (writer));
    });

bool simple_ar_base::PropertyObject::validateInt (const juce::Identifier& id, int& value) const
{
    return data::forceRingShape (id, value, displayLength, 1);
}

void simple_ar_base::PropertyObject::transformReadBuffer (juce::AudioSampleBuffer& b)
{
    auto* n = node.get();

    if (n == nullptr || b.getNumChannels() == 0)
        return;

    b.setNotClear();
    computeDisplayCurve (n->displayValues[AttackIndex], n->displayValues[ReleaseIndex], n->displayValues[CurveIndex],
                         b.getWritePointer (0), std::min (b.getNumSamples(), displayLength));
}

//==============================================================================
simple_ar_base::simple_ar_base() = default;

simple_ar_base::~simple_ar_base()
{
    // Property objects may outlive the node; clearing the reference makes their getter return
    // null, and their reads then leave the copy untouched.
    masterReference.clear();
}

void simple_ar_base::requestPropertyType (kobu::SimpleRingBuffer& buffer)
{
    buffer.requestPropertyObject (displayPropertyType);
}

void simple_ar_base::setExternalData (const brel::ExternalData& newData, int slotIndex)
{
    display_buffer_base::setExternalData (newData, slotIndex);

    if (ringBuffer == nullptr)
        return;

    // An object of another kind or for another node is replaced, since it would draw the wrong
    // values.
    if (auto* current = dynamic_cast<PropertyObject*> (ringBuffer->getPropertyObject()))
        if (current->getNode() == this)
            return;

    ringBuffer->setPropertyObject (new PropertyObject (ringBuffer.get(), this));
}

void simple_ar_base::setDisplayValue (int index, double value) noexcept
{
    // Stored even without a ring, so one attached later shows the current settings.
    if (juce::isPositiveAndBelow (index, 3))
        displayValues[index] = value;

    if (ringBuffer == nullptr)
        return;

    if (index == GateIndex)
        ringBuffer->setDisplayIndex (value);
    else
        ringBuffer->sendEvent (kobu::ComplexDataUIUpdaterBase::EventType::ContentChange, index, juce::sendNotificationAsync);
}

void simple_ar_base::computeDisplayCurve (double a, double r, double c, float* dest, int numSamples) noexcept
{
    State s;
    s.attackMs = (float) a;
    s.releaseMs = (float) r;
    s.curve = (float) c;
    // Attack, release and an extra 100 ms fill half the display: 450 ms each make one second, so
    // the attack time spans 45 % of that half. The extra also keeps the divisor above zero when
    // both times are 0.
    s.sampleRate = (double) (displayLength / 2) / ((a + r) * 0.001 + 0.1);
    s.recalculate();

    if (s.attackMs == 0.0f)
        s.attackCoefficient = 0.0;

    s.targetValue = 1.0f;
    s.isSmoothing = true;

    enum class Phase { Attack, Turn, Release };
    auto phase = Phase::Attack;

    for (int i = 0; i < numSamples; ++i)
    {
        dest[i] = s.tick();

        if (phase == Phase::Attack)
        {
            if (! s.isSmoothing)
                phase = Phase::Turn;
        }
        else if (phase == Phase::Turn)
        {
            // Set after this sample was written, so the exact peak of 1 shows once before the fall
            // begins.
            s.targetValue = 0.0f;
            s.isSmoothing = true;
            phase = Phase::Release;
        }
    }
}

} // namespace vantra::envelope::pimpl
