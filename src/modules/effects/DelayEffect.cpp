/*
 * Runs a stereo feedback delay and keeps its settings in step with the host tempo. Attribute
 * changes, tempo changes and a new sample rate all end in updateDelayTimes(), which turns either
 * the tempo indexes or the milliseconds into sample counts and hands them to the two lines. The
 * audio path runs apart from that: applyEffect() reads mix and feedback once per block and passes
 * each channel with its line to processChannel(). The sync switch decides which pair of members a
 * delay time is read from and written to, so it has to be right before a delay time is set.
 */
#include "modules/effects/DelayEffect.h"

#include "complexdata/ValueToTextConverter.h"
#include "core/effects/EffectHelpers.h"
#include "frontend/controller/MainController.h"
#include "nodegraph/dsp/ParameterLimits.h"

namespace kobu
{

namespace delayEffectHelpers
{
    /** The delay in samples of a time in milliseconds at a rate, within 0 ... 65535. */
    int millisecondsToSamples (double milliseconds, double sampleRate) noexcept
    {
        const auto samples = ParameterLimits::time (milliseconds * 0.001 * sampleRate);
        // The limit is tested in double before the cast, because casting a value too large for an
        // int is undefined. 300 ms at 44100 Hz give 13230 samples; 2000 ms would give 88200 and
        // become 65535.
        return samples >= (double) DelayEffect::maxDelaySamples ? DelayEffect::maxDelaySamples : (int) samples;
    }

    /** The length of a tempo index in milliseconds at the tempo. */
    double tempoLengthMs (int tempoIndex, double bpm) noexcept
    {
        // 60 / bpm is the length of one beat in seconds, so at 120 bpm a factor of 0.5 gives 250
        // ms. The tempo must not be 0; tempoChanged() sees to that before storing it.
        return 60.0 / bpm * (double) TempoSyncer::getTempoFactor (tempoIndex) * 1000.0;
    }
}

//==============================================================================
DelayEffect::DelayEffect (MainController* mc, const juce::String& id)
    : BuiltInEffect<MasterEffectProcessor> (mc, id)
{
    // A provisional rate, so that updateDelayTimes() can count samples before prepareToPlay()
    // brings the real one.
    for (auto* line : { &leftLine, &rightLine })
    {
        line->setSampleRate (44100.0);
        line->setFadeTimeSamples (1024);
    }

    modChains.createChains();

    // The delay times and the tempo sync are kept in their own members; the set holds the
    // others and the places of all.
    addAttribute ("DelayTimeLeft", 6.0f);
    addAttribute ("DelayTimeRight", 5.0f);
    addAttribute ("FeedbackLeft", 0.3f);
    addAttribute ("FeedbackRight", 0.3f);
    addAttribute ("LowPassFreq", 20000.0f);
    addAttribute ("HiPassFreq", 40.0f);
    addAttribute ("Mix", 0.5f);
    addAttribute ("TempoSync", 1.0f);

    // Registering tells the delay the current tempo at once. That is the tempo it syncs to, but
    // no tempo change: the milliseconds keep their initial 300 and 250, which switching sync
    // off brings back.
    mc->addTempoListener (this);

    leftTimeMs.store (300.0f);
    rightTimeMs.store (250.0f);
    // Sync is on at this point, so the delays come from the tempo indexes 6 and 5 and not from the
    // two times just stored.
    updateDelayTimes();
}

DelayEffect::~DelayEffect()
{
    // Undoes the constructor's registration while the members that tempoChanged() writes to still
    // exist.
    if (auto* mc = getMainController())
        mc->removeTempoListener (this);
}

//==============================================================================
float DelayEffect::getAttribute (int index) const
{
    const bool sync = tempoSync.load();

    switch (index)
    {
        case DelayTimeLeft:     return sync ? (float) leftTempoIndex.load() : leftTimeMs.load();
        case DelayTimeRight:    return sync ? (float) rightTempoIndex.load() : rightTimeMs.load();
        case TempoSync:         return sync ? 1.0f : 0.0f;
        default:                return BuiltInEffect<MasterEffectProcessor>::getAttribute (index);
    }
}

float DelayEffect::getDefaultValue (int index) const
{
    if (juce::isPositiveAndBelow (index, (int) Mix))
        return getAttribute (index);

    if (index == Mix)
        return 0.5f;

    return index == TempoSync ? 1.0f : 0.0f;
}

void DelayEffect::setInternalAttribute (int index, float value)
{
    const bool sync = tempoSync.load();

    switch (index)
    {
        case DelayTimeLeft:
        case DelayTimeRight:
        {
            const bool left = index == DelayTimeLeft;

            if (sync)
                (left ? leftTempoIndex : rightTempoIndex).store (ParameterLimits::toInt ((double) value));
            else
                (left ? leftTimeMs : rightTimeMs).store (value);

            updateDelayTimes();
            break;
        }

        case TempoSync:
            tempoSync.store (value == 1.0f);
            // The switch changes which members the delays are computed from, so they must be
            // computed again even though no time was set.
            updateDelayTimes();
            break;

        default:
            // Feedback and mix need no further step here, as applyEffect() reads them afresh for
            // each block.
            BuiltInEffect<MasterEffectProcessor>::setInternalAttribute (index, value);
            break;
    }
}

void DelayEffect::restoreFromValueTree (const juce::ValueTree& v)
{
    MasterEffectProcessor::restoreFromValueTree (v);

    setInternalAttribute (TempoSync, (float) v.getProperty (getAttributeId (TempoSync), 0.0));

    // A property missing from the state is restored as 0, not as the constructor's value: without
    // "Mix" the effect passes the input alone.
    for (int i = 0; i < numParameters; ++i)
        if (i != TempoSync)
            setInternalAttribute (i, (float) v.getProperty (getAttributeId (i), 0.0));
}

//==============================================================================
void DelayEffect::tempoChanged (double newTempo)
{
    // Stored even while sync is off, so that switching it on later starts from the current tempo.
    // The fallback keeps the division in tempoLengthMs() finite.
    tempo.store (newTempo > 0.0 ? newTempo : 120.0);

    if (! tempoSync.load())
        return;

    const double bpm = tempo.load();

    leftTimeMs.store ((float) delayEffectHelpers::tempoLengthMs (leftTempoIndex.load(), bpm));
    rightTimeMs.store ((float) delayEffectHelpers::tempoLengthMs (rightTempoIndex.load(), bpm));
    updateDelayTimes();
}

void DelayEffect::updateDelayTimes() noexcept
{
    double leftMs = leftTimeMs.load(), rightMs = rightTimeMs.load();

    if (tempoSync.load())
    {
        // The tempo the tempo listener last heard.
        const double bpm = tempo.load();

        // An index beyond the table is a time in milliseconds (from a state stored unsynced):
        // both become the nearest note values.
        if (leftTempoIndex.load() > TempoSyncer::numTempos - 1 || rightTempoIndex.load() > TempoSyncer::numTempos - 1)
        {
            // The results are written back, so getAttribute() reports the note value from then on,
            // and the lengths below are computed from the replaced indexes. With a last index of
            // 18, a stored 19 is read as 19 ms.
            leftTempoIndex.store (ValueToTextConverter::getTempoIndexForTime (bpm, (float) leftTempoIndex.load()));
            rightTempoIndex.store (ValueToTextConverter::getTempoIndexForTime (bpm, (float) rightTempoIndex.load()));
        }

        leftMs = delayEffectHelpers::tempoLengthMs (leftTempoIndex.load(), bpm);
        rightMs = delayEffectHelpers::tempoLengthMs (rightTempoIndex.load(), bpm);
    }

    const int left = delayEffectHelpers::millisecondsToSamples (leftMs, leftLine.getSampleRate());
    const int right = delayEffectHelpers::millisecondsToSamples (rightMs, rightLine.getSampleRate());

    // These copies serve getDelaySamples(), which can then answer without touching the lines.
    leftDelaySamples.store (left);
    rightDelaySamples.store (right);
    leftLine.setDelayTimeSamples (left);
    rightLine.setDelayTimeSamples (right);
}

//==============================================================================
void DelayEffect::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    BuiltInEffect<MasterEffectProcessor>::prepareToPlay (sampleRate, samplesPerBlock);

    leftLine.setSampleRate (sampleRate);
    rightLine.setSampleRate (sampleRate);
    // Must follow the new rates, since the same time is another number of samples: 300 ms are
    // 13230 at 44100 Hz but 14400 at 48000 Hz.
    updateDelayTimes();
}

void DelayEffect::resetTail()
{
    leftLine.clear();
    rightLine.clear();
}

void DelayEffect::processChannel (float* data, int numSamples, DelayLine<delayLineCapacity>& line, float feedback,
                                  double dry, double wet) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float x = data[i];
        // The delayed sample is fetched before processSample() is called, because the value
        // written to the line depends on it. With a feedback of 0.3 and a steady delay time, a
        // single 1.0 returns as 1.0, 0.3, 0.09 and so on.
        const float f = line.getSampleAtReadPosition() * feedback;
        const float d = line.processSample (x + f);
        data[i] = (float) ((double) x * dry + (double) d * wet);
    }
}

void DelayEffect::applyEffect (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    // The exchange clears the flag as it reads it, so one call returns early and the lines do not
    // receive that block.
    if (std::exchange (skipNextBlock, false))
        return;

    const double mix = getAttribute (Mix);
    // Above 0.5 only the dry part falls, below it only the wet part: Mix 0.25 gives dry 1 and wet
    // 0.5, Mix 0.75 gives dry 0.5 and wet 1.
    const double dry = juce::jlimit (0.0, 1.0, 2.0 - 2.0 * mix);
    const double wet = juce::jlimit (0.0, 1.0, 2.0 * mix);

    processChannel (buffer.getWritePointer (0, startSample), numSamples, leftLine, getAttribute (FeedbackLeft), dry, wet);

    // A one-channel routing has no right channel to delay.
    if (effectHelpers::hasSeparateRightChannel (buffer))
        processChannel (buffer.getWritePointer (1, startSample), numSamples, rightLine, getAttribute (FeedbackRight), dry, wet);
}

} // namespace kobu
