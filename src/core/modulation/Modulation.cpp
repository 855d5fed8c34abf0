/*
 * Keeps what a modulation is used for and how strongly it acts, and combines computed control-rate
 * values into a target buffer. A new intensity goes into an atomic; the combine methods hand it to
 * the ramp at the start of a run, so the thread that computes blocks moves the glide. Before the
 * first prepareControlRate() the setter moves the ramp itself. A run needs its memory lent and its
 * raw values computed before it is combined. The display link has a lock of its own, which a push
 * only tries to take.
 */
#include "core/modulation/Modulation.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include "core/modulation/ModulationIds.h"
#include "core/modulation/ModulatorChain.h"
#include "core/modules/Processor.h"
#include "complexdata/PlotterSink.h"
#include "frontend/util/VectorMath.h"

#include <cmath>

namespace kobu
{

//==============================================================================
void Modulation::IntensityRamp::setTarget (float newTarget) noexcept
{
    // The combine methods pass the same intensity again for each run, so an equal target must
    // leave a running glide alone; restarting it each time would keep it from arriving.
    if (newTarget == targetValue)
        return;

    if (rampLength <= 0)
    {
        currentValue = newTarget;
        targetValue = newTarget;
        stepsLeft = 0;
        return;
    }

    // A new target in the middle of a glide starts from the value reached so far, so the intensity
    // does not jump. From 1.0 to 0.4 over 300 steps each step is -0.002.
    targetValue = newTarget;
    stepsLeft = rampLength;
    step = (newTarget - currentValue) / (float) rampLength;
}

float Modulation::IntensityRamp::next() noexcept
{
    if (stepsLeft <= 0)
        return targetValue;

    --stepsLeft;
    // The last step takes the target itself, which drops the rounding error that the additions
    // have gathered.
    currentValue = stepsLeft == 0 ? targetValue : currentValue + step;
    return currentValue;
}

//==============================================================================
Modulation::Modulation (Mode initialMode)
    : mode ((int) initialMode),
      intensity (initialMode == Pitch ? 0.0f : 1.0f),
      bipolar (initialMode == Pitch || initialMode == Pan)
{
    modeBroadcaster.sendMessage (juce::dontSendNotification, (int) initialMode);
    intensityBroadcaster.setEnableQueue (64);

    // A listener that joins gets the intensity at once, also before it first changed.
    intensityBroadcaster.sendMessage (juce::dontSendNotification, intensity.load());
}

Modulation::~Modulation()
{
    // The linked display holds a callback that captures this object; unlinking clears it before
    // the object goes.
    setPlotter (nullptr);
    modeBroadcaster.removeAllListeners();
    intensityBroadcaster.removeAllListeners();
}

void Modulation::setMode (Mode newMode, juce::NotificationType notification)
{
    mode.store ((int) newMode, std::memory_order_relaxed);
    modeBroadcaster.sendMessage (notification, (int) newMode);
}

void Modulation::setGainOrigin (float newGainOrigin)
{
    gainOrigin.store (newGainOrigin, std::memory_order_relaxed);
}

void Modulation::setIntensity (float newIntensity)
{
    intensity.store (newIntensity, std::memory_order_relaxed);

    // Before the first preparation no block is computed, so the ramp may jump here; afterwards
    // the next block picks the new target up.
    if (! rampOwnedByRenderer.load())
        ramp.setTarget (newIntensity);

    intensityBroadcaster.sendMessage (juce::sendNotificationAsync, newIntensity);
}

// In the bipolar case 0.5 becomes 2 * 0.5 - 1 = 0, which adds nothing and gives the pitch factor
// 2^0 = 1. In Gain mode a raw 1 makes the factor (1 - I) + I = 1 at any intensity I.
float Modulation::getNeutralRawValue() const noexcept
{
    switch (getMode())
    {
        case Pitch:
        case Pan:
        case Offset:   return isBipolar() ? 0.5f : 0.0f;
        case Gain:
        case Raw:
        case Combined:
        case numModes:
        default:       return 1.0f;
    }
}

void Modulation::setPlotter (PlotterSink* newDisplay)
{
    auto* oldDisplay = display.get();

    // One modulation feeds a display: another one that fed it lets it go first.
    if (newDisplay != nullptr && newDisplay != oldDisplay)
        newDisplay->detachFromFeeder();

    if (oldDisplay != nullptr && oldDisplay != newDisplay)
        oldDisplay->detachCallback = nullptr;

    {
        // Waits for a push that is running: afterwards none reaches the old display.
        const ReadWriteSpinLock::ScopedWriteLock sl (displayLock);
        display = newDisplay;
    }

    if (newDisplay == nullptr)
        return;

    // A display that goes unlinks itself before it is destroyed.
    newDisplay->detachCallback = [this] (PlotterSink& goingDisplay)
    {
        // A callback from a display that is no longer the linked one must not unlink its
        // successor.
        if (display.get() == &goingDisplay)
            setPlotter (nullptr);
    };

    // The display speaks the mode and the texts of the chain: the modulation itself when it
    // is a chain, else the chain it belongs to.
    std::function<juce::String (float)> valueToText;
    auto* chain = dynamic_cast<ModulatorChain*> (this);

    // A module whose parent is not a chain leaves the converter empty, and the display is linked
    // with the mode alone.
    if (auto* module = dynamic_cast<Processor*> (this); chain == nullptr && module != nullptr)
        chain = dynamic_cast<ModulatorChain*> (module->getCachedParent());

    if (chain != nullptr)
        valueToText = chain->getTextConverter();

    newDisplay->modulationLinked ((int) getMode(), valueToText);
}

PlotterSink* Modulation::getPlotter() const noexcept
{
    return display.get();
}

void Modulation::pushToPlotter (const float* values, int startIndex, int numValues) noexcept
{
    // Only the audio thread reads the plotter link, so one attempt fails only while a plotter
    // is linked or unlinked.
    const ReadWriteSpinLock::ScopedTryReadLock sl (displayLock);

    if (sl.isLocked())
        if (auto* d = display.get())
            d->addValues (values, startIndex, numValues);
}

void Modulation::restoreModulationMode (const juce::ValueTree& v, Processor* parent)
{
    auto* parentModulation = dynamic_cast<Modulation*> (parent);

    if (parentModulation == nullptr || parentModulation->getMode() != Combined)
        return;

    // The default -1 stands for a missing property, and the current mode then stays as it is.
    const int storedMode = (int) v.getProperty (ModulationIds::ModulationMode, -1);

    if (storedMode != -1)
        setMode ((Mode) storedMode, juce::sendNotificationAsync);
}

// Writes under the same condition that restoreModulationMode() checks, so a mode is stored just
// where it would be read back.
void Modulation::storeModulationMode (juce::ValueTree& v, Processor* parent) const
{
    auto* parentModulation = dynamic_cast<Modulation*> (parent);

    if (parentModulation == nullptr || parentModulation->getMode() != Combined)
        return;

    v.setProperty (ModulationIds::ModulationMode, (int) getMode(), nullptr);
}

//==============================================================================
TimeModulation::TimeModulation()
    : Modulation (Gain)
{
}

TimeModulation::~TimeModulation() = default;

void TimeModulation::prepareControlRate (double sampleRate)
{
    controlRate = sampleRate * 0.125;

    // At 48000 Hz the control rate is 6000 and the ramp takes 300 steps; at 44100 Hz, 5512.5 *
    // 0.05 = 275.6 is cut to 275.
    const int newLength = (int) std::floor (controlRate * 0.05);
    const float currentIntensity = getIntensity();
    bool changed = false;

    if (ramp.targetValue != currentIntensity)
    {
        ramp.targetValue = currentIntensity;
        changed = true;
    }

    if (ramp.rampLength != newLength)
    {
        ramp.rampLength = newLength;
        changed = true;
    }

    // Preparing again with the same rate and intensity leaves a running glide untouched. After a
    // change the glide starts over from the current value with the full new length.
    if (changed)
    {
        if (ramp.rampLength <= 0)
        {
            ramp.currentValue = ramp.targetValue;
            ramp.stepsLeft = 0;
        }
        else
        {
            ramp.stepsLeft = ramp.rampLength;
            ramp.step = (ramp.targetValue - ramp.currentValue) / (float) ramp.rampLength;
        }
    }

    // Set after the ramp's fields are written: from here on setIntensity() only stores the atomic,
    // and the ramp gets the value when a run is combined.
    rampOwnedByRenderer.store (true);
}

bool TimeModulation::isPrepared()
{
    auto* owner = getOwnerModule();
    return owner != nullptr && owner->getSampleRate() != -1.0;
}

// With a length of 0 setTarget() jumps. A later prepareControlRate() gives the ramp its length
// again, so this has to be called after it.
void TimeModulation::switchOffIntensityRamp() noexcept
{
    ramp.rampLength = 0;
    ramp.currentValue = ramp.targetValue;
    ramp.stepsLeft = 0;
}

namespace
{
    /** One value of the Gain combination with a steady intensity (keep = 1 - intensity). */
    inline float combineGain (float target, float computed, float origin, float keep, float intensity) noexcept
    {
        // With target 0.8, computed 0.5, origin 0 and intensity 0.75 (keep 0.25) the result is 0.8
        // * (0.25 + 0.375) = 0.5.
        return origin + (target - origin) * (keep + computed * intensity);
    }
} // namespace

bool TimeModulation::combineSteadyValue (float& target, float computed) noexcept
{
    if (computedValues == nullptr)
        return false;

    // Done before the smoothing check, so a changed intensity starts its glide here and the caller
    // falls back to the run. combineComputedValues() then sets the same target, which does not
    // start the glide a second time.
    ramp.setTarget (getIntensity());

    const auto mode = getMode();

    if (ramp.isSmoothing() || ! (mode == Gain || (mode == Raw && ! isBipolar())))
        return false;

    const float intensity = getIntensity();
    target = combineGain (target, computed, getGainOrigin(), 1.0f - intensity, intensity);
    return true;
}

void TimeModulation::combineComputedValues (float* target, int startIndex, int numValues) noexcept
{
    if (computedValues == nullptr || target == nullptr || numValues <= 0)
        return;

    ramp.setTarget (getIntensity());

    float* q = computedValues + startIndex;
    float* d = target + startIndex;

    const bool smoothing = ramp.isSmoothing();
    const float fixedIntensity = getIntensity();
    const float g = getGainOrigin();
    const bool isBip = isBipolar();

    // Whether the run glides is decided once, before the loop. If the glide ends inside the run,
    // next() returns the target for the remaining values.
    auto intensityAt = [&]() noexcept { return smoothing ? ramp.next() : fixedIntensity; };

    switch (getMode())
    {
        case Raw:
            // A bipolar Raw modulation replaces the target: neither intensity nor gain origin
            // acts, and a glide does not advance here.
            if (isBip)
            {
                juce::FloatVectorOperations::copy (d, q, numValues);
                break;
            }

            [[fallthrough]];

        case Gain:
            if (! smoothing)
            {
                // Every voice of every span comes here: with a steady intensity the loop has
                // nothing that changes from value to value, and vectorises.
                const float keep = 1.0f - fixedIntensity;

                for (int i = 0; i < numValues; ++i)
                    d[i] = combineGain (d[i], q[i], g, keep, fixedIntensity);

                break;
            }

            for (int i = 0; i < numValues; ++i)
            {
                // One step of the ramp belongs to one value, so the intensity must be taken
                // exactly once per index.
                const float intensityValue = intensityAt();
                d[i] = g + (d[i] - g) * ((1.0f - intensityValue) + q[i] * intensityValue);
            }
            break;

        // The computed values are overwritten, first with exponents and then with factors, so a
        // caller that needs the raw values must copy them before. With bipolar values and
        // intensity 1, a raw 0.75 becomes 0.5 and then the factor 2^0.5, about 1.414.
        case Pitch:
            for (int i = 0; i < numValues; ++i)
            {
                const float intensityValue = intensityAt();
                const float raw = isBip ? 2.0f * q[i] - 1.0f : q[i];
                q[i] = intensityValue * raw;
            }

            VectorMath::exp2InPlace (q, numValues);
            juce::FloatVectorOperations::multiply (d, q, numValues);
            break;

        case Pan:
        case Offset:
            // Each modulator adds its share to what the target already holds. A bipolar raw 0.25
            // with intensity 0.5 adds 0.5 * -0.5 = -0.25.
            for (int i = 0; i < numValues; ++i)
            {
                const float intensityValue = intensityAt();
                const float raw = isBip ? 2.0f * q[i] - 1.0f : q[i];
                d[i] += intensityValue * raw;
            }
            break;

        // Combined is the mode of a chain whose modulators each act by their own mode, so there is
        // nothing to combine here and the target stays.
        case Combined:
        case numModes:
        default:
            break;
    }
}

//==============================================================================
VoiceModulation::VoiceModulation (int numVoices)
    : Modulation (Gain),
      numModulationVoices (numVoices)
{
}

VoiceModulation::~VoiceModulation() = default;

void VoiceModulation::resetAllVoices()
{
    for (int i = 0; i < numModulationVoices; ++i)
        reset (i);
}

} // namespace kobu
