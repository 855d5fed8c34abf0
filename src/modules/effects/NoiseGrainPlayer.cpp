/*
 * Takes the noise part of an audio file apart into a table of grains and lets each voice play
 * overlapping grains from a modulated table position, mixed with the dry signal. A changed file or
 * grain size queues recalculate() on the sample loading thread, which builds the new table
 * unlocked and swaps it in under the write lock. applyEffect() holds the read lock while it
 * renders in spans, so the grains its voices point to stay alive. The voices keep raw pointers
 * into the table, which is why each swap must clear them.
 */
#include "modules/effects/NoiseGrainPlayer.h"

#include "nodegraph/dsp/SpectralTransientDecomposer.h"

#include "complexdata/MultiChannelAudioBuffer.h"
#include "frontend/controller/MainController.h"

#include <cmath>

namespace kobu
{

namespace noiseGrainHelpers
{
    const juce::Identifier tableIndex ("TableIndex");
    const juce::Identifier position ("Position");
    const juce::Identifier mix ("Mix");
    const juce::Identifier whiteNoise ("WhiteNoise");
    const juce::Identifier grainSize ("GrainSize");
    const juce::Identifier fileName ("FileName");

    // Returns a grain size from 1 to 6: 3.9 gives 3, 9 gives 6, and -3 gives 1.
    int limitGrainSize (float value) noexcept
    {
        // Truncated towards 0; a value that no int holds (or no number) is the smallest int.
        const bool fitsAnInt = value >= -2147483648.0f && value < 2147483648.0f;
        // Converting a float outside the range of int is undefined behaviour, hence the check
        // first. Not a number fails both comparisons and so also ends up as 1.
        const int size = fitsAnInt ? (int) value : std::numeric_limits<int>::min();
        const int limited = juce::jmin (6, size);
        return limited < 2 ? 1 : limited;
    }
} // namespace noiseGrainHelpers

NoiseGrainPlayer::NoiseGrainPlayer (MainController* mc, const juce::String& id, int numVoices)
    : BuiltInEffect<VoiceEffectProcessor> (mc, id, numVoices),
      AudioSampleProcessor (mc),
      voices (256)
{
    followAudioFile (*this);

    modChains.addDeclaration (this, "Table Index Modulation", ModulatorChainList::Kind::Normal, Modulation::Gain);
    modChains.addDeclaration (this, "Table Index Bipolar", ModulatorChainList::Kind::Normal, Modulation::Offset);
    modChains.createChains();

    modChains[1].includeMonophonicValues = true;

    // A new module plays grains only, of the largest size; the defaults it reports are 0.
    addAttribute ("Position", 0.0f);
    // The second number is the starting value, the third the default it reports.
    addAttribute ("Mix", 1.0f, 0.0f);
    addAttribute ("WhiteNoise", 0.0f);
    addAttribute ("GrainSize", 6.0f, 0.0f);

    indexRandom.setSeedRandomly();
}

NoiseGrainPlayer::~NoiseGrainPlayer()
{
    // File callbacks end in requestRecalculation(), so they are stopped before the members go.
    stopFollowingAudioFile();
}

//==============================================================================
juce::ValueTree NoiseGrainPlayer::storeAsValueTree() const
{
    using namespace noiseGrainHelpers;

    auto v = VoiceEffectProcessor::storeAsValueTree();

    saveAudioFileState (v);

    v.setProperty (mix, (double) getAttribute (Mix), nullptr);
    v.setProperty (whiteNoise, (double) getAttribute (WhiteNoise), nullptr);
    v.setProperty (grainSize, (double) getAttribute (GrainSize), nullptr);
    // Position is saved under "TableIndex"; restoring looks there first and falls back to a
    // property named "Position".
    v.setProperty (tableIndex, (double) getAttribute (Position), nullptr);
    return v;
}

void NoiseGrainPlayer::restoreFromValueTree (const juce::ValueTree& v)
{
    using namespace noiseGrainHelpers;

    VoiceEffectProcessor::restoreFromValueTree (v);

    // A state without a file keeps the one the module holds.
    if (v.hasProperty (fileName))
        restoreAudioFileState (v);

    setInternalAttribute (Mix, (float) (double) v.getProperty (mix, 0.0));
    setInternalAttribute (WhiteNoise, (float) (double) v.getProperty (whiteNoise, 0.0));
    // An absent property reads as 0, which setInternalAttribute() raises to the smallest size, 1.
    setInternalAttribute (GrainSize, (float) (double) v.getProperty (grainSize, 0.0));
    setInternalAttribute (Position, (float) (double) v.getProperty (tableIndex, v.getProperty (position, 0.0)));
}

void NoiseGrainPlayer::setInternalAttribute (int index, float value)
{
    if (index == GrainSize)
    {
        const int size = noiseGrainHelpers::limitGrainSize (value);
        // Compared before the new size is stored, and against the limited size: going from 6 to 8
        // is no change and costs no rebuild.
        const bool changed = (int) getAttribute (GrainSize) != size;
        BuiltInEffect<VoiceEffectProcessor>::setInternalAttribute (index, (float) size);

        // An empty table asks for a rebuild even at the same size, since an earlier run may have
        // had no audio to work on.
        if (changed || numGrains.load() == 0)
            requestRecalculation();

        return;
    }

    BuiltInEffect<VoiceEffectProcessor>::setInternalAttribute (index, value);
}

void NoiseGrainPlayer::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    BuiltInEffect<VoiceEffectProcessor>::prepareToPlay (sampleRate, samplesPerBlock);

    // Read before tableLock is taken, so this thread does not wait for the file's data lock while
    // it holds up the table.
    const double fileRate = getFileSampleRate();
    ReadWriteSpinLock::ScopedWriteLock sl (tableLock);
    updatePlaybackRatio (fileRate);
}

void NoiseGrainPlayer::bufferWasLoaded()
{
    requestRecalculation();
}

void NoiseGrainPlayer::bufferWasModified()
{
    requestRecalculation();
}

//==============================================================================
void NoiseGrainPlayer::requestRecalculation()
{
    // Requests made while one is still waiting merge into it: restoring a file and a grain size
    // together can take a single run.
    if (recalculatePending.exchange (true))
        return;

    getMainController()->getKillStateHandler().deferToThread (this, [] (Processor* p)
    {
        if (auto* player = dynamic_cast<NoiseGrainPlayer*> (p))
            player->recalculate();

        return SafeFunctionCall::succeeded;
    }, TargetThread::SampleLoadingThread);
}

void NoiseGrainPlayer::recalculate()
{
    // The decomposer splits the file's range into tonal, noise and transient parts and keeps
    // the noise of every frame of its fast pass as a grain; the grain length follows
    // "GrainSize" (2^(GrainSize + 7) samples).
    // A request that arrives from here on (a new grain size, a changed file) is one this run
    // may not see: it queues the next run instead of being dropped.
    recalculatePending.store (false);
    // Size 1 gives order 8, or 256 samples, and size 6 gives order 13, or 8192 samples.
    const int fastOrder = juce::jlimit (1, 6, (int) getAttribute (GrainSize)) + 7;

    std::vector<juce::AudioBuffer<float>> table;
    double fileRate = 0.0;
    juce::AudioBuffer<float> range;

    if (auto* file = getAudioFile (0))
    {
        // The lock covers only the copying of the range; the long decomposition below works on
        // that copy and does not block the file.
        ReadWriteSpinLock::ScopedReadLock sl (file->getDataLock());
        fileRate = file->getSampleRate();

        const auto& b = file->getBuffer();
        // Cuts the range to the samples the buffer really has, so the copy cannot read past its
        // end.
        const auto used = file->getCurrentRange().getIntersectionWith ({ 0, b.getNumSamples() });
        const int channels = juce::jmin (2, b.getNumChannels());

        if (channels > 0 && ! used.isEmpty())
        {
            range.setSize (channels, used.getLength());

            for (int c = 0; c < channels; ++c)
                range.copyFrom (c, 0, b, c, used.getStart(), used.getLength());
        }
    }

    // Without audio or a file rate the table stays empty, and the swap below then silences the
    // grains.
    if (range.getNumSamples() > 0 && fileRate > 0.0)
    {
        SpectralTransientDecomposer::Settings settings;
        settings.slowOrder = 13;
        settings.fastOrder = fastOrder;
        settings.calculateTransients = true;

        SpectralTransientDecomposer decomposer (settings, fileRate);
        decomposer.process (range);

        // The decomposer goes out of scope after this loop, so the sample data is moved out of its
        // grains into the table.
        for (auto* grain : decomposer.getGrains())
            table.push_back (std::move (*grain));
    }

    {
        ReadWriteSpinLock::ScopedWriteLock sl (tableLock);

        // No voice may keep reading the old grains.
        for (auto& v : voices)
            for (auto& g : v.grains)
                g.clear();

        // The old grains end up in the local table, which is destroyed after the lock is released,
        // so freeing them does not lengthen the time the audio thread is shut out.
        grainTable.swap (table);
        // A new grain is due every quarter of a grain: 8192 samples give a spacing of 2048, so
        // about four grains overlap.
        grainSpacing = grainTable.empty() ? 0 : grainTable.front().getNumSamples() / 4;
        numGrains.store ((int) grainTable.size());
        updatePlaybackRatio (fileRate);
    }
}

double NoiseGrainPlayer::getFileSampleRate()
{
    if (auto* file = getAudioFile (0))
    {
        ReadWriteSpinLock::ScopedReadLock sl (file->getDataLock());
        return file->getSampleRate();
    }

    return 0.0;
}

// Both callers hold the write lock on tableLock, as the audio thread reads these values while
// rendering. The spacing is refreshed even if a rate is still unknown and the ratio stays as it
// is.
void NoiseGrainPlayer::updatePlaybackRatio (double fileRate)
{
    if (getSampleRate() > 0.0 && fileRate > 0.0)
        playbackRatio = getSampleRate() / fileRate;

    for (auto& v : voices)
        v.spacing = (double) grainSpacing;
}

void NoiseGrainPlayer::getMixGains (float mix, float& grainGain, float& dryGain) noexcept
{
    // The two gains cross without a dip in the middle: a mix of 0.25 gives grains 0.5 and dry 1,
    // 0.5 gives 1 and 1, and 0.75 gives 1 and 0.5.
    const float wet = juce::jlimit (0.0f, 2.0f, 2.0f * mix);
    dryGain = juce::jlimit (0.0f, 1.0f, 2.0f - wet);
    grainGain = juce::jlimit (0.0f, 1.0f, wet);
}

//==============================================================================
void NoiseGrainPlayer::startVoice (int voiceIndex, const KobuEvent& e)
{
    BuiltInEffect<VoiceEffectProcessor>::startVoice (voiceIndex, e);

    lastStartedVoice = voiceIndex;
    // The mask keeps the index inside the 256 voices; voice 256 shares the slot of voice 0.
    auto& v = voices[(size_t) (voiceIndex & 255)];
    v.lastTableIndex = -1;
    // Grain numbers count from 0, so -1 makes the first span of the note start a grain at once.
    v.lastGrainNumber = -1;

    for (auto& g : v.grains)
        g.clear();

    // Taken once per note: a WhiteNoise change is heard from the next voice start on.
    v.jitter = (double) getAttribute (WhiteNoise);
}

void NoiseGrainPlayer::applyEffect (int voiceIndex, juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    // Only the audio thread reads the table, so one attempt fails only while a rebuild swaps it.
    ReadWriteSpinLock::ScopedTryReadLock sl (tableLock);

    // The call then leaves the buffer as it is, without grains and without the dry gain.
    if (! sl.isLocked())
        return;

    // renderGrains() starts at most one grain per call, at the span's first sample, so the span
    // length sets how finely grain starts are timed.
    for (int done = 0; done < numSamples; done += maxSpanLength)
        applySpan (voiceIndex, buffer, startSample + done, juce::jmin (maxSpanLength, numSamples - done));
}

void NoiseGrainPlayer::applySpan (int voiceIndex, juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    const auto& m0 = modChains[0];
    const auto& m1 = modChains[1];
    const float v0 = m0.getValues() != nullptr ? m0.getValues()[startSample / 8] : m0.constantValue;
    const float v1 = m1.getValues() != nullptr ? m1.getValues()[startSample / 8] : m1.constantValue;
    // The first chain scales the attribute and the second shifts the result: 0.5 * 0.5 + 0.25
    // gives 0.5. The sum can leave 0 to 1; renderGrains() limits the table index instead.
    const float p = juce::jlimit (0.0f, 1.0f, getAttribute (Position)) * v0 + v1;

    float grainGain, dryGain;
    getMixGains (getAttribute (Mix), grainGain, dryGain);

    if (buffer.getNumChannels() > 0 && dryGain != 1.0f && ! buffer.hasBeenCleared())
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
        {
            if (dryGain == 0.0f)
                juce::FloatVectorOperations::clear (buffer.getWritePointer (c, startSample), numSamples);
            else
                juce::FloatVectorOperations::multiply (buffer.getWritePointer (c, startSample), dryGain, numSamples);
        }
    }

    auto& v = voices[(size_t) (voiceIndex & 255)];

    // A spacing of 0 belongs to an empty table and would be a division by zero in renderGrains().
    if (v.spacing > 0.0 && ! grainTable.empty())
        renderGrains (v, buffer, startSample, numSamples, p, grainGain);

    // The file's display follows the table position of the newest voice.
    if (voiceIndex == lastStartedVoice)
        showPosition (p);
}

void NoiseGrainPlayer::showPosition (float tablePosition) noexcept
{
    auto* file = getAudioFile (0);

    if (file == nullptr)
        return;

    int rangeLength = 0;

    {
        ReadWriteSpinLock::ScopedTryReadLock sl (file->getDataLock());

        // A file being replaced keeps its cursor until the next span.
        if (! sl.isLocked())
            return;

        rangeLength = file->getCurrentRange().getLength();
    }

    file->setDisplayIndex ((double) tablePosition * (double) rangeLength);
}

void NoiseGrainPlayer::renderGrains (NoiseGrainVoice& v, juce::AudioBuffer<float>& buffer, int startSample, int numSamples,
                                     float p, float grainGain) noexcept
{
    // Numbers the spacing interval the voice is in: a time of 5000 at a spacing of 2048 gives 2. A
    // grain starts only when this number changes.
    const int n = (int) (v.time / v.spacing);

    if (n != v.lastGrainNumber)
    {
        const int last = (int) grainTable.size() - 1;
        int k = juce::jlimit (0, last, juce::roundToInt ((float) last * p));

        // A repeated index is scattered by -5 to +4 entries: 25 becomes 20 to 29, limited to the
        // table. The scattered index is the one remembered, so at a steady position the next grain
        // can be 25 itself again.
        if (k == v.lastTableIndex)
            k = juce::jlimit (0, last, k + indexRandom.nextInt (10) - 5);

        for (auto& g : v.grains)
        {
            if (! g.isActive())
            {
                // WhiteNoise is scaled to samples here: 1 gives a jitter width of 10, up to 5
                // samples either side of the read position.
                g.start (&grainTable[(size_t) k], v.jitter * 10.0);
                break;
            }
        }

        // Recorded even if no slot was free; that interval then passes without a new grain instead
        // of retrying on each span.
        v.lastGrainNumber = n;
        v.lastTableIndex = k;
    }

    for (auto& g : v.grains)
        g.addToBlock (buffer, startSample, numSamples, playbackRatio, grainGain);

    // Time advances at the rate the grains are read, so it is in the same unit as the spacing and
    // the overlap does not depend on the ratio.
    v.time += (double) numSamples * playbackRatio;
}

} // namespace kobu
