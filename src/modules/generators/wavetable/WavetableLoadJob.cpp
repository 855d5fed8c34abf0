/*
 * Fills a wavetable generator with sounds from a bank entry, a wavetable file or the module's own
 * audio. run() picks the way by the loaded index and turns a failed or throwing load into a silent
 * module. The audio path tries the disk cache, then cutting the source into equal cycles, then
 * resynthesis, and cycles from each way end in finishCycles(), which post-processes, renders and
 * installs them. New cycles pass through storeCycles() first, so the module holds them unprocessed
 * and renderPostFX() can start again from there without the audio.
 */
#include "modules/generators/wavetable/WavetableLoadJob.h"

#include "complexdata/MultiChannelAudioBuffer.h"
#include "frontend/controller/MainController.h"
#include "frontend/controller/SampleManager.h"
#include "modules/generators/WavetableSynth.h"
#include "modules/generators/wavetable/ResynthInfo.h"
#include "modules/generators/wavetable/WavetableBank.h"
#include "modules/generators/wavetable/WavetableCycleSet.h"
#include "nodegraph/control/file_analysers/PitchDetector.h"
#include "nodegraph/dsp/SpectralTransientDecomposer.h"

#include <kobu_product_settings.h>

#include <cmath>

namespace kobu
{

const char* const WavetableLoadJob::noRootPitchMessage = "Cannot detect root pitch of this sample";
const char* const WavetableLoadJob::notMultipleMessage = "ERROR: Sample length is not multiple of cycle size. You probably need to use a resynthesis mode instead.";

namespace loadJobHelpers
{
    /** The most cycles a resynthesis makes, whatever "NumCycles" asks for. */
    constexpr int maxNumCycles = 1 << 16;

    // Equal temperament around note 69 at 440 Hz: note 57 gives 440 * 2^-1 = 220 Hz.
    double frequencyOfNote (double note) noexcept      { return 440.0 * std::exp2 ((note - 69.0) / 12.0); }

    /** Samples between from + ⌊p⌋ and the next one, zeros outside the source. */
    inline float readLinear (const float* x, int size, juce::int64 index, double w) noexcept
    {
        // Positions before or after the source read as zero, so at the last sample with w = 0.25
        // the result is 0.75 * x[size - 1].
        const auto at = [x, size] (juce::int64 i) { return i >= 0 && i < size ? x[i] : 0.0f; };
        return (float) ((1.0 - w) * at (index) + w * at (index + 1));
    }

    /** Fills the first 2N samples of the frame's channel from the source, stretched so that
        N samples hold `periods` periods of length period.
    */
    void fillFrame (float* frame, int N, const float* x, int S, int zeroCrossing, double period, int periods)
    {
        juce::FloatVectorOperations::clear (frame, 2 * N);
        // Source samples per frame sample: a period of 100 with 4 periods in N = 512 gives 400 /
        // 512 = 0.78125, so the 2N frame samples span 800 source samples.
        const double step = period * (double) periods / (double) N;
        // Near the end the start moves back until the whole span lies inside the source: with S =
        // 10000 and a span of 800, a crossing at 9500 becomes 9200. A source shorter than the span
        // gives a negative start, and readLinear() fills the front with zeros.
        const auto from = juce::jmin ((juce::int64) zeroCrossing, (juce::int64) S - (juce::int64) std::llround (2.0 * N * step));

        for (int j = 0; j < 2 * N; ++j)
        {
            const double p = (double) j * step;
            const auto whole = (juce::int64) std::floor (p);
            frame[j] = readLinear (x, S, from + whole, p - (double) whole);
        }
    }
} // namespace loadJobHelpers

// Writing and looking up a cache file both build the name here, so the same reference and option
// text meet the same file. The second hash is cut to a signed 32-bit number and may carry a minus
// sign.
juce::String WavetableLoadJob::getCacheFileName (const juce::String& reference, const juce::String& optionsJSON)
{
    const auto h1 = (juce::uint64) reference.hashCode64();
    const auto h2 = (juce::int32) optionsJSON.hashCode64();
    return juce::String (h1) + "_" + juce::String (h2) + ".tmp";
}

// Has to run before finishCycles(), which changes the samples of the set: the store and the cache
// keep the cycles without post-processing, so that the steps do not add up when they are run
// again.
void WavetableLoadJob::storeCycles (WavetableSynth& synth, const juce::String& reference, const WavetableCycleSet& set)
{
    auto store = set.createCycleStore();
    const auto folder = synth.getResynthesisCacheFolder();

    // A failing write is no reason to lose the resynthesis: the module keeps the cycles.
    if (folder != juce::File() && folder.isDirectory())
        folder.getChildFile (getCacheFileName (reference, synth.getResynthesisOptions().toJSONText())).replaceWithData (store.getData(), store.getSize());

    synth.setCycleStore (std::move (store));
}

// A failure comes only from renderMipMaps(), before installTree() is reached, so no sounds have
// been replaced when this returns one.
juce::Result WavetableLoadJob::finishCycles (WavetableSynth& synth, WavetableCycleSet& set)
{
    const auto options = synth.getResynthesisOptions();

    synth.applyPostFX (set);

    const auto r = set.renderMipMaps (options.mipMapSize, options.reverseOrder,
                                      options.phaseMode == WavetableResynthesisOptions::DynamicPhase);

    if (r.failed())
        return r;

    return installTree (synth, set.wavetableData);
}

bool WavetableLoadJob::renderPostFX (WavetableSynth& synth)
{
    WavetableCycleSet set;
    const auto store = synth.getCycleStore();

    // Without a readable store there is nothing to rebuild from: the sounds stay and no error is
    // reported.
    if (! set.readCycleStore (store.getData(), store.getSize()))
        return false;

    auto r = juce::Result::ok();

    // As for a load: an exception on the way (an allocation that fails) leaves the sounds that
    // play as they are, and the loading thread running.
    try
    {
        r = finishCycles (synth, set);
    }
    catch (const std::exception&)
    {
        return false;
    }

    // Unlike run(), this keeps the present sounds after a failure and only passes the message on.
    if (r.failed())
        synth.reportError (r);

    return r.wasOk();
}

// Index 0, and the audio index without any audio, both end as an empty module, which counts as
// success.
bool WavetableLoadJob::run (WavetableSynth& synth)
{
    int index = synth.getLoadedBankIndex();

    if (index == WavetableSynth::resynthesisIndex)
    {
        bool hasAudio = false;

        if (auto* slot = synth.getAudioFileSlot())
        {
            // The lock covers just this look at the buffer and is released before the index is
            // changed; loadFromAudioFile() takes it again for its copy.
            ReadWriteSpinLock::ScopedReadLock sl (slot->getDataLock());
            hasAudio = slot->getBuffer().getNumChannels() > 0 && slot->getBuffer().getNumSamples() > 0;
        }

        if (! hasAudio)
        {
            synth.setLoadedBankIndexWithoutLoading (0);
            index = 0;
        }
    }

    if (index == 0)
    {
        synth.removeAllWavetables();
        return true;
    }

    auto r = juce::Result::ok();

    // Anything else that goes wrong on the way (running out of memory above all) ends the load
    // as a failure does, but with no message for the handler: the module is silent.
    try
    {
        r = index == WavetableSynth::resynthesisIndex ? loadFromAudioFile (synth) : loadFromBank (synth, index);
    }
    catch (const std::exception&)
    {
        synth.removeAllWavetables();
        return false;
    }

    if (r.failed())
    {
        synth.removeAllWavetables();
        synth.reportError (r);
    }

    return r.wasOk();
}

// An existing bank file takes precedence: the loose wavetable files are not searched then, even if
// the bank has no entry for the index.
juce::Result WavetableLoadJob::loadFromBank (WavetableSynth& synth, int index)
{
    auto* mc = synth.getMainController();
    const auto bank = WavetableBank::getBankFile (mc);
    auto result = juce::Result::ok();
    juce::ValueTree tree;

    if (bank.existsAsFile())
    {
        juce::FileInputStream input (bank);

        if (! input.openedOk())
            return juce::Result::fail ("The wavetable bank " + bank.getFileName() + " cannot be read");

        tree = WavetableBank::readEntry (input, KOBU_PRODUCT_NAME, index, result);
    }
    else
    {
        const auto files = WavetableBank::findWavetableFiles (WavetableBank::getAudioFilesFolder (mc));

        // The index counts from 1, because 0 stands for no wavetable: with 3 files, index 3 takes
        // files[2]. isPositiveAndNotGreaterThan() also accepts 0, hence the second test. A larger
        // index leaves the tree invalid.
        if (juce::isPositiveAndNotGreaterThan (index, files.size()) && index > 0)
            tree = WavetableBank::readWavetableFile (files[index - 1], result);
    }

    // A read error fails the load, while a missing entry goes on to the next check and leaves the
    // module empty with a successful result.
    if (result.failed())
        return result;

    if (! tree.isValid())
    {
        synth.removeAllWavetables();
        return juce::Result::ok();
    }

    return installTree (synth, tree);
}

juce::Result WavetableLoadJob::installTree (WavetableSynth& synth, const juce::ValueTree& tree)
{
    // Children left out are reported; the ones that were made play, so this is no failure
    // that would silence the module.
    if (const auto r = synth.loadWavetablesFromTree (tree); r.failed())
        synth.reportError (r);

    return juce::Result::ok();
}

// Relies on run() having found a slot with audio, so the slot is not tested for null here. Its
// content may have changed since, which is why length and sample rate are checked again after the
// copy.
juce::Result WavetableLoadJob::loadFromAudioFile (WavetableSynth& synth)
{
    using namespace loadJobHelpers;

    auto* slot = synth.getAudioFileSlot();
    auto& sampleManager = synth.getMainController()->getSampleManager();
    const auto options = synth.getResynthesisOptions();

    juce::AudioBuffer<float> source;
    juce::String reference;
    double R = 0.0;
    int L = 0;

    {
        // The selection is copied under the lock, so the long analysis can work on the copy
        // without holding it.
        ReadWriteSpinLock::ScopedReadLock sl (slot->getDataLock());
        const auto& whole = slot->getBuffer();
        const auto range = slot->getCurrentRange().getIntersectionWith ({ 0, whole.getNumSamples() });
        const auto loop = slot->getLoopRange();

        reference = slot->toBase64String();
        R = slot->getSampleRate();

        // Further channels are dropped, since a cycle store with more than two would not be read
        // back.
        source.setSize (juce::jlimit (1, 2, whole.getNumChannels()), juce::jmax (0, range.getLength()));

        for (int c = 0; c < source.getNumChannels(); ++c)
            source.copyFrom (c, 0, whole, c, range.getStart(), range.getLength());

        // A loop inside the selection decides the cycle length: one from 1000 to 3048 gives L =
        // 2048, while S stays the length of the full selection.
        L = (! loop.isEmpty() && loop.getStart() < range.getEnd()) ? loop.getIntersectionWith (range).getLength()
                                                                   : range.getLength();
    }

    const int S = source.getNumSamples();

    if (S < 1 || R <= 0.0)
        return juce::Result::fail ("The audio file has no samples");

    const float* x = source.getReadPointer (0);

    // The cycle length for cutting: the selection itself, or the strongest correlation lag
    // when it is a power of two.
    int Q = 0;

    if (L <= 2048 && L > 0 && juce::isPowerOfTwo (L))
        Q = L;
    else
    {
        auto peaks = ResynthInfo::findCorrelationPeaks (ResynthInfo::computeCorrelation (x, 128, 2048, juce::jmin (S, 8192)), 128);
        ResynthInfo::sortByValue (peaks);

        if (! peaks.empty())
        {
            // A lag may be fractional, so a deviation below 0.003 octaves passes: around 1024 that
            // is about 1021.9 to 1026.1. A lag of 1000 has a log2 of 9.966, misses, and leaves Q
            // at 0.
            const double l2 = std::log2 (peaks.front().lag);

            if (std::abs (std::round (l2) - l2) < 0.003)
                Q = 1 << (int) std::round (l2);
        }
    }

    WavetableCycleSet set;

    // The cache: the same file with the same options was resynthesised before.
    const auto cacheFolder = synth.getResynthesisCacheFolder();

    if (cacheFolder != juce::File() && cacheFolder.isDirectory())
    {
        const auto name = getCacheFileName (reference, options.toJSONText());

        for (const auto& f : cacheFolder.findChildFiles (juce::File::findFiles, false, "*.tmp"))
        {
            if (f.getFileName() == name)
            {
                juce::MemoryBlock bytes;
                f.loadFileAsData (bytes);
                // Decoding comes first, because the next line moves the bytes away.
                const bool decoded = set.readCycleStore (bytes.getData(), bytes.getSize());
                synth.setCycleStore (std::move (bytes));

                if (decoded)
                    return finishCycles (synth, set);

                // A cache file that does not decode leaves the set empty, so the cycles are made
                // anew and storeCycles() writes over the file.
                break;
            }
        }
    }

    set.sampleRate = R;
    set.numChannels = source.getNumChannels();

    if (Q > 0 && ! options.forceResynthesis)
    {
        // The cycles must fill the selection exactly: 6144 samples with Q = 2048 give 3 cycles,
        // while 6000 leave 1904 over and fail.
        if (S % Q != 0)
            return juce::Result::fail (notMultipleMessage);

        for (int k = 0; k < S / Q; ++k)
        {
            juce::AudioBuffer<float> cycle (source.getNumChannels(), Q);

            for (int c = 0; c < source.getNumChannels(); ++c)
                cycle.copyFrom (c, 0, source, c, k * Q, Q);

            set.cycles.push_back (std::move (cycle));
        }

        storeCycles (synth, reference, set);
        return finishCycles (synth, set);
    }

    // Resynthesis: the period first.
    double P = 0.0;

    // At 44100 Hz, root note 57 gives 44100 / 220 = 200.45 samples. An extreme note whose period
    // comes out as zero or infinite falls through to the detection.
    if (options.rootNote != -1)
        P = R / frequencyOfNote (options.rootNote);

    if (P <= 0.0 || ! std::isfinite (P))
    {
        int loudest = 0;

        for (int i = 1; i < S; ++i)
            if (std::abs (x[i]) > std::abs (x[loudest]))
                loudest = i;

        // The window is a quarter of the source and ends at the loudest sample if there is room
        // before it: S = 40000 with the peak at 25000 analyses 15000 to 25000, a peak at 3000
        // gives 0 to 10000. Below 4 samples it is empty and detection is skipped.
        const int start = juce::jmax (0, loudest - S / 4);
        const int count = juce::jmin (S / 4, S - start);
        const double pitch = count > 0 ? PitchDetector::detectPitch (source, start, count, R) : 0.0;

        if (pitch > 0.0)
            P = R / pitch;
        else
        {
            // The fallback searches periods between 1500 Hz and 40 Hz, which at 44100 Hz are lags
            // 29 to 1102.
            const int lowestLag = (int) (R / 1500.0);
            auto peaks = ResynthInfo::findCorrelationPeaks (ResynthInfo::computeCorrelation (x, lowestLag, (int) (R / 40.0), juce::jmin (S, 4096)), lowestLag);
            ResynthInfo::sortByValue (peaks);
            P = peaks.empty() ? 0.0 : peaks.front().lag;
        }
    }

    if (P <= 0.0 || ! std::isfinite (P))
        return juce::Result::fail (noRootPitchMessage);

    synth.countResynthesis();

    // Noise removal: the cycles are taken from the source without its noise part (its tonal
    // and transient parts).
    juce::AudioBuffer<float> work (source);

    if (! options.useLoris && options.removeNoise)
    {
        sampleManager.setPreloadMessage ("Remove Noise for " + reference);

        SpectralTransientDecomposer decomposer (options.denoiseSettings, R);
        decomposer.process (source);

        const auto& tonal = decomposer.getTonal();
        const auto& transients = decomposer.getTransients();

        for (int c = 0; c < work.getNumChannels(); ++c)
        {
            // The copy still holds the noise, so it is emptied before the two parts are summed
            // into it.
            work.clear (c, 0, S);

            if (c < tonal.getNumChannels() && tonal.getNumSamples() >= S)
                work.addFrom (c, 0, tonal, c, 0, S);

            if (c < transients.getNumChannels() && transients.getNumSamples() >= S)
                work.addFrom (c, 0, transients, c, 0, S);
        }
    }

    // Limited before it becomes an int: a period far off the source's length gives a power
    // beyond the int range.
    int n = (int) juce::jlimit (1.0, 512.0, std::exp2 (std::round (std::log2 ((double) S / P))));

    // The smallest power of two at or above the asked number: 1 for any number up to 1, so
    // that no count makes an empty wavetable, which no voice could play.
    if (options.numCycles != -1)
        n = options.numCycles <= 1 ? 1 : (int) juce::nextPowerOfTwo (juce::jmin (options.numCycles, maxNumCycles));

    const int m = juce::jmax (1, options.cycleMultiplier);

    // Frames of m periods that are longer than the source fit nowhere: the loop below stops
    // at its first cycle. No analyser of that size is made (a large multiplier or a very low
    // root note would ask for frames and transforms far beyond the source, or beyond int).
    const bool framesFit = (double) m * P <= (double) S;
    // With P = 200.45 and m = 4, N1 is 256 and N2 is 1024, the next power of two from 801.
    const int N1 = framesFit ? (int) juce::nextPowerOfTwo (juce::jmax (2, (int) P)) : 2;
    const int N2 = framesFit ? (int) juce::nextPowerOfTwo (juce::jmax (2, (int) ((double) m * P))) : 2;
    const int channels = work.getNumChannels();

    ResynthInfo shortInfo (channels, S, n, N1), longInfo (channels, S, n, N2);
    shortInfo.cyclesPerFrame = 1;
    longInfo.cyclesPerFrame = m;

    sampleManager.setPreloadMessage ("Resynthesising " + reference);

    for (int k = 0; k < n; ++k)
    {
        sampleManager.setPreloadProgress ((double) k / (double) n);

        if (! framesFit)
            break;

        // Starts are spread evenly: S = 44100 and n = 256 put cycle 128 at 22050. The product is
        // taken in 64 bits because S * k can pass the int range.
        const auto offset = (int) ((juce::int64) S * k / n);
        const int start = offset + N2 <= S ? offset : S - N2;

        // The periods may fit while the rounded-up frame does not: 801 samples in a source of 1000
        // ask for N2 = 1024, so start is -24 and no cycle is made.
        if (start < 0)
            break;

        const bool transient = k < 4 && options.useTransientMode;
        auto& longFrame = longInfo.getFrame();
        auto& shortFrame = shortInfo.getFrame();

        // The previous pass filled all 2 * N2 samples; clearing them makes the second half zero
        // for the period search, which reads the full length.
        longFrame.clear();

        for (int c = 0; c < channels; ++c)
            longFrame.copyFrom (c, 0, work, c, start, N2);

        if (transient)
        {
            shortFrame.clear();

            for (int c = 0; c < channels; ++c)
                shortFrame.copyFrom (c, 0, work, c, start, N1);
        }

        bool fits = true;

        for (int c = 0; c < channels && fits; ++c)
        {
            const float* xc = work.getReadPointer (c);
            // Each channel looks for its own rising zero crossing within one period and keeps
            // start if there is none.
            int z = start;
            const int searchEnd = juce::roundToInt (P);

            for (int j = 0; j <= searchEnd; ++j)
            {
                if (xc[(start + j) % S] <= 0.0f && xc[(start + j + 1) % S] > 0.0f)
                {
                    z = (start + j) % S;
                    break;
                }
            }

            // The period is measured anew for each frame and channel, with P as the fallback. This
            // has to precede fillFrame(), which overwrites the samples being searched.
            const auto candidates = ResynthInfo::findPeriodCandidates (longFrame.getReadPointer (c), 2 * N2, N2, P);
            const double T = candidates.empty() ? P : candidates.front().lag;

            // The crossing can push the frame past the end: with S = 44100 and N2 = 1024, z =
            // 43126 would need 44150 samples. One such channel drops the whole cycle, so the set
            // can hold fewer than n.
            if (z + N2 > S)
            {
                fits = false;
                break;
            }

            fillFrame (longFrame.getWritePointer (c), N2, xc, S, z, T, m);

            if (transient)
            {
                const auto shortCandidates = ResynthInfo::findPeriodCandidates (shortFrame.getReadPointer (c), 2 * N1, N1, P);
                const double T1 = shortCandidates.empty() ? P : shortCandidates.front().lag;
                fillFrame (shortFrame.getWritePointer (c), N1, xc, S, z, T1, 1);
            }
        }

        if (! fits)
            continue;

        // This is not the same as k == 0, since earlier cycles may have been dropped.
        const bool first = set.cycles.empty();
        longInfo.resynthesiseFrame (first, options.phaseMode);
        longInfo.alignToZeroCrossing (first, options.phaseMode);

        if (transient)
        {
            shortInfo.resynthesiseFrame (first, options.phaseMode);
            shortInfo.alignToZeroCrossing (first, options.phaseMode);
            const auto shortCycle = shortInfo.getCycle();

            // Each short sample is repeated m times to stretch one period over the long frame:
            // with m = 4, src[10] fills dest[40] to dest[43].
            for (int c = 0; c < channels; ++c)
            {
                float* dest = longFrame.getWritePointer (c);
                const float* src = shortCycle.getReadPointer (c);

                for (int s = 0; s < N1; ++s)
                    for (int j = 0; j < m && s * m + j < longFrame.getNumSamples(); ++j)
                        dest[s * m + j] = src[s];
            }

            // The samples now come from the short frame, so a silence mark from the long analysis
            // is lifted before getCycle().
            longInfo.markAsSilent (false);
        }

        // Transient or not, the cycle is taken from longInfo, which keeps all cycles at one
        // length.
        set.cycles.push_back (longInfo.getCycle());
    }

    sampleManager.setPreloadProgress (1.0);

    storeCycles (synth, reference, set);
    return finishCycles (synth, set);
}

} // namespace kobu
