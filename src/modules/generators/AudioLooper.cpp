/*
 * Plays one audio file per note, either by resampling it to the wanted pitch or through a time
 * stretcher that follows the host tempo. A note sets a start position and a step; each block then
 * picks the render path from the sync mode, reads the file under its data lock, advances
 * voiceUptime and publishes the display position. Changes of file, sync mode or playback settings
 * all run through refreshSync, which updates the tempo ratio, the shared scratch memory, the
 * voices' stretchers and the tempo listener. The parameters are atomics, written by the attribute
 * setters and read by the voices while they render.
 */
#include "modules/generators/AudioLooper.h"

#include "complexdata/MultiChannelAudioBuffer.h"
#include "frontend/controller/MainController.h"
#include "nodegraph/control/file_analysers/PitchDetector.h"

#include <array>
#include <cmath>
#include <optional>

namespace kobu
{

namespace audioLooperHelpers
{
    // The entries must stand in the order of the parameter enum from SyncMode on, because getId
    // finds them by subtraction.
    const juce::Identifier attributeIds[] = { "SyncMode", "LoopEnabled", "PitchTracking", "RootNote", "SampleStartMod", "Reversed" };

    /** The order of the stored tree. */
    const int storedOrder[] = { AudioLooper::SyncMode, AudioLooper::PitchTracking, AudioLooper::LoopEnabled,
                                AudioLooper::RootNote, AudioLooper::SampleStartMod, AudioLooper::Reversed };

    // The index must be one of the six parameters declared here; the base class's indices lie
    // below SyncMode and have no entry.
    const juce::Identifier& getId (int index)    { return attributeIds[index - AudioLooper::SyncMode]; }


    // Equal temperament with note 69 at 440 Hz: twelve notes up double the frequency, so note 81
    // gives 880 Hz.
    double frequencyOfNote (int note) noexcept      { return 440.0 * std::exp2 ((double) (note - 69) / 12.0); }

    /** The read lock of the audio data, unless this thread writes it. */
    struct ScopedDataReadLock
    {
        // A thread that holds the write lock already has the data to itself, so it goes on without
        // asking for a read lock.
        explicit ScopedDataReadLock (ReadWriteSpinLock& l)
        {
            if (! l.isWriteLockedByCurrentThread())
                lock.emplace (l);
        }

        // Stays empty when this thread is the writer; otherwise it releases the read lock when the
        // struct goes out of scope.
        std::optional<ReadWriteSpinLock::ScopedReadLock> lock;
    };

    /** The loop region [s, e) of the file's range, in file samples. */
    juce::Range<int> getLoopRegion (juce::Range<int> range, juce::Range<int> loop) noexcept
    {
        // An empty loop, or one that starts at or after the range's end, falls through to the
        // whole range.
        if (! loop.isEmpty() && loop.getStart() < range.getEnd())
        {
            // Clips the loop to the range: range [100, 1000) with loop [50, 400) gives [100, 400).
            // A loop that lies wholly before the range gives an empty region at the range's start,
            // so callers must handle length 0.
            const int s = juce::jmax (loop.getStart(), range.getStart());
            const int e = juce::jmax (juce::jmin (loop.getEnd(), range.getEnd()), s);
            return { s, e };
        }

        return range;
    }
} // namespace audioLooperHelpers

//==============================================================================
AudioLooperVoice::AudioLooperVoice (AudioLooper* ownerSynth)
    : ModulatorSynthVoice (ownerSynth),
      looper (*ownerSynth)
{
    // Both render paths write channels 0 and 1, also for a mono file.
    voiceBuffer.setSize (2, 0);
    // Each voice gets its own seed, so that the random start offsets differ between voices.
    random.setSeedRandomly();
}

// Sets the start position and the step for the note. The position counts samples from the start of
// the file's current range, not from the start of the buffer.
void AudioLooperVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound, int pitchWheelPosition)
{
    ModulatorSynthVoice::startNote (midiNoteNumber, velocity, sound, pitchWheelPosition);

    // A reused voice may still carry the flag from its previous note, which would end this one
    // after its first block.
    endAfterBlock = false;
    voiceUptime = (double) getCurrentEvent().getStartOffset();
    // Adds a random offset between 0 and the modulation time in milliseconds: a setting of 100 at
    // 44100 Hz moves the start by up to 4410 samples.
    voiceUptime += (double) random.nextFloat() * ((double) looper.getSampleStartMod() / 1000.0) * getSampleRate();
    startPosition = voiceUptime;

    auto* file = looper.getAudioFileSlot();

    if (file == nullptr)
    {
        uptimeDelta = 0.0;
        return;
    }

    // Held until the function returns, since the input pointers taken below point straight into
    // the file's buffer.
    audioLooperHelpers::ScopedDataReadLock sl (file->getDataLock());

    const bool loaded = file->getBuffer().getNumChannels() > 0 && file->getBuffer().getNumSamples() > 0;
    // The fallback keeps the division below valid while the voice has no sample rate yet.
    const double voiceRate = getSampleRate() > 0.0 ? getSampleRate() : 44100.0;

    // File samples to advance per output sample: a 48000 Hz file in a 96000 Hz voice gives 0.5 at
    // a global pitch factor of 1. With nothing loaded the step is 0.
    double factor = (loaded ? 1.0 : 0.0) * file->getSampleRate() / voiceRate * looper.getMainController()->getGlobalPitchFactor();

    // With root note 64, note 76 doubles the step and note 52 halves it. Without tracking every
    // note plays at the file's own pitch.
    if (looper.isPitchTracking())
        factor *= std::exp2 ((double) (midiNoteNumber + getTransposeAmount() - looper.getRootNote()) / 12.0);

    uptimeDelta = factor;

    const auto range = file->getCurrentRange().getIntersectionWith ({ 0, file->getBuffer().getNumSamples() });

    // Only the stretched path needs its engine prepared here; sync mode 1 plays by plain
    // resampling.
    if (looper.getSyncMode() != 1 && range.getLength() > 0 && stretcher.getEngine() != nullptr)
    {
        const double q = looper.getStretchRatio();
        const auto& b = file->getBuffer();
        // The random offset can lie beyond a short file, so the position is clamped before it
        // becomes a pointer offset.
        const int p = juce::jlimit (0, range.getLength() - 1, juce::roundToInt (voiceUptime));
        // For a mono file the second pointer falls back to channel 0, so both outputs get the same
        // signal.
        const float* inputs[2] = { b.getReadPointer (0, range.getStart() + p),
                                   b.getReadPointer (juce::jmin (1, b.getNumChannels() - 1), range.getStart() + p) };

        // The input spent on covering the engine's latency is added to the position, so that the
        // first block goes on from where the skipped input ended.
        if (stretcher.tryReset())
            voiceUptime += stretcher.trySkipLatency (inputs, q);
    }
}

// Only the voice started last owns the display; an older voice that ends must not wipe the marker
// of a newer one.
void AudioLooperVoice::resetVoice()
{
    // The last note has ended: the waveform displays of the file no longer show where it was
    // (a display position below 0 draws no marker).
    if (looper.getLastStartedVoice() == this)
    {
        looper.setDisplayValue (0, -1.0f);

        if (auto* file = looper.getAudioFileSlot())
            file->setDisplayIndex (-1.0);
    }

    ModulatorSynthVoice::resetVoice();
}

// Renders one span, then applies gain modulation and effects, and only then ends the voice if the
// file has run out. Without a file slot the span is silent and the voice ends at once.
void AudioLooperVoice::calculateBlock (int startSample, int numSamples)
{
    auto* file = looper.getAudioFileSlot();

    if (file == nullptr)
    {
        voiceBuffer.clear (startSample, numSamples);
        resetVoice();
        return;
    }

    // Carries the result out of the locked scope, so that resetVoice runs after the lock is
    // released and the last samples still get their gain and effects.
    bool ended = false;

    {
        audioLooperHelpers::ScopedDataReadLock sl (file->getDataLock());

        const auto& b = file->getBuffer();
        const auto range = file->getCurrentRange().getIntersectionWith ({ 0, b.getNumSamples() });
        const int L = range.getLength();

        // Nothing to play: no data, an empty range, or an unlooped voice whose position has passed
        // the range's end.
        if (b.getNumChannels() == 0 || L <= 0 || (! looper.isLoopEnabled() && voiceUptime > (double) L))
        {
            voiceBuffer.clear (startSample, numSamples);
            ended = true;
        }
        else
        {
            const float* data[2] = { b.getReadPointer (0, range.getStart()),
                                     b.getReadPointer (juce::jmin (1, b.getNumChannels() - 1), range.getStart()) };

            // Without an engine a synced voice falls back to resampling rather than staying
            // silent.
            if (looper.getSyncMode() != 1 && stretcher.getEngine() != nullptr)
                renderStretched (data, b.getNumChannels(), startSample, numSamples);
            else
                renderResampled (data, b.getNumChannels(), startSample, numSamples);

            // Runs after rendering, so it shows the position the next block starts from, and
            // inside the lock, because it reads the file's ranges.
            publishDisplayPosition();
            ended = endAfterBlock;
        }
    }

    applyGainModulation (startSample, numSamples);
    renderPolyphonicEffects (startSample, numSamples);

    if (ended)
        resetVoice();
}

// Reads the file with linear interpolation at a fractional position. The caller must hold the data
// lock and have checked that the range isn't empty.
void AudioLooperVoice::renderResampled (const float* const* data, int, int startSample, int numSamples)
{
    auto* file = looper.getAudioFileSlot();
    const auto& b = file->getBuffer();
    const auto range = file->getCurrentRange().getIntersectionWith ({ 0, b.getNumSamples() });
    const auto region = audioLooperHelpers::getLoopRegion (range, file->getLoopRange());

    const juce::int64 L = range.getLength();
    // Start of the loop relative to the range, since the data pointers begin at the range's start.
    const juce::int64 Z = region.getStart() - range.getStart();
    const bool looping = looper.isLoopEnabled();
    // The wrap length is the loop's, or the whole range without looping. An empty loop counts as
    // one sample, because the modulo below must not divide by 0.
    const juce::int64 W = looping ? juce::jmax (1, region.getLength()) : L;
    const bool backwards = looper.isReversed();

    // The pitch values are indexed from the block's start; the span starts at startSample.
    const float* pitch = getPitchValues();

    if (pitch != nullptr)
        pitch += startSample;

    float* left = voiceBuffer.getWritePointer (0, startSample);
    float* right = voiceBuffer.getWritePointer (1, startSample);

    // Plays from the range's start into the loop once, then stays inside it: with Z = 100 and W =
    // 50, position 149 is read as it is, 150 becomes 100 and 170 becomes 120.
    const auto wrapForward = [Z, W] (juce::int64 p) { return p >= Z ? Z + (p - Z) % W : p; };

    for (int i = 0; i < numSamples; ++i)
    {
        // Splits the position into a whole sample and a fraction: 10.25 gives p = 10 and d = 0.25,
        // a quarter of the way to the next sample.
        const auto p = (juce::int64) voiceUptime;
        const auto d = (float) (voiceUptime - (double) p);

        // Interpolation needs p and p + 1. With 100 samples, p = 98 is the last position that
        // plays; at 99 the rest of the span is cleared and the voice is marked to end.
        if (! looping && p + 2 > W)
        {
            juce::FloatVectorOperations::clear (left + i, numSamples - i);
            juce::FloatVectorOperations::clear (right + i, numSamples - i);
            endAfterBlock = true;
            return;
        }

        juce::int64 a, c;

        if (backwards)
        {
            // Mirrors the position: p = 0 reads the last sample of the range, p = 1 the one before
            // it.
            a = (L - 1) - (p % W);
            c = (L - 1) - ((p + 1) % W);
        }
        else
        {
            a = wrapForward (p);
            c = wrapForward (p + 1);
        }

        // Keeps both indices inside the range before the unchecked pointer reads below.
        a = juce::jlimit ((juce::int64) 0, L - 1, a);
        c = juce::jlimit ((juce::int64) 0, L - 1, c);

        left[i] = (1.0f - d) * data[0][a] + d * data[0][c];
        right[i] = (1.0f - d) * data[1][a] + d * data[1][c];

        // The step is scaled by the pitch modulation for this very sample; without pitch values it
        // stays constant for the note.
        voiceUptime += uptimeDelta * (pitch != nullptr ? (double) pitch[i] : 1.0);
    }
}

// Called with the data lock held. The position stays a double in voiceUptime and is only folded
// into the visible range here, so that playback itself is not affected.
void AudioLooperVoice::publishDisplayPosition()
{
    if (looper.getLastStartedVoice() != this)
        return;

    auto* file = looper.getAudioFileSlot();
    const auto range = file->getCurrentRange().getIntersectionWith ({ 0, file->getBuffer().getNumSamples() });
    const auto region = audioLooperHelpers::getLoopRegion (range, file->getLoopRange());

    const juce::int64 Z = region.getStart() - range.getStart();
    const juce::int64 W = looper.isLoopEnabled() ? region.getLength() : range.getLength();

    // An empty loop region would make the modulo below divide by 0.
    if (W <= 0)
        return;

    const auto p = (juce::int64) voiceUptime;
    juce::int64 shown;

    // A reversed voice counts down: with W = 1000, position 300 shows 700, and so does position
    // 1300 after one wrap.
    if (looper.isReversed())
        shown = W >= p ? W - p : W - (p % W);
    else
        shown = p >= Z ? Z + (p - Z) % W : p;

    // The waveform displays of the module's file draw their position marker from here.
    file->setDisplayIndex ((double) shown);
}

// Renders through the stretcher, which changes tempo and pitch independently: the stretch ratio
// sets how much input is used, the transposition sets the pitch. The caller must hold the data
// lock.
void AudioLooperVoice::renderStretched (const float* const* data, int, int startSample, int numSamples)
{
    auto* file = looper.getAudioFileSlot();
    const auto& b = file->getBuffer();
    const auto range = file->getCurrentRange().getIntersectionWith ({ 0, b.getNumSamples() });
    const int L = range.getLength();

    // The engine runs at the file's rate; the stretcher resamples its output to the voice's.
    const double rateRatio = getSampleRate() > 0.0 ? file->getSampleRate() / getSampleRate() : 1.0;
    const double q = looper.getStretchRatio();
    const float* pitch = getPitchValues();
    // Dividing by the rate ratio leaves only the musical pitch, since the stretcher converts the
    // rate itself: a step of 0.5 at a ratio of 0.5 gives 1, thus 0 semitones. Pitch modulation is
    // taken once per span, from its first sample.
    const double pitchFactor = uptimeDelta / rateRatio * (pitch != nullptr ? (double) pitch[startSample] : 1.0);

    // A factor of 0 has no logarithm, so the previous transposition stays.
    if (pitchFactor > 0.0)
        stretcher.trySetTransposeSemitones (12.0 * std::log2 (pitchFactor), 0.17);

    float* outputs[2] = { voiceBuffer.getWritePointer (0, startSample), voiceBuffer.getWritePointer (1, startSample) };
    // Parts of the span can go without a stretcher call below, and those must be silent.
    juce::FloatVectorOperations::clear (outputs[0], numSamples);
    juce::FloatVectorOperations::clear (outputs[1], numSamples);

    // For 512 voice samples, a 48000 Hz file and a 96000 Hz voice, the engine makes 256 samples;
    // at a stretch ratio of 1.5 it uses up 384 input samples.
    const int engineSamples = juce::jmax (1, juce::roundToInt ((double) numSamples * rateRatio));
    const int p = juce::jlimit (0, juce::jmax (0, L - 1), juce::roundToInt (voiceUptime));
    const double consumed = (double) engineSamples * q;

    const auto inputsAt = [data] (int offset)
    {
        return std::array<const float*, 2> { data[0] + offset, data[1] + offset };
    };

    // The wrap splits the span in two. With L = 10000, p = 9900 and 384 input samples at ratio 1.5
    // and rate ratio 0.5, the head takes 99 input samples for 132 outputs, and the tail takes 285
    // from the range's start for 380, together 512.
    if ((double) p + consumed > (double) (L - 1))
    {
        // The block reaches the end of the range: the rest comes from its start.
        const double rest = consumed - (double) (L - 1 - p);
        // The tail never reads more than one whole range, even when a block asks for more.
        const int restInput = juce::jmin ((int) rest, L);
        const int k = juce::jlimit (0, numSamples, juce::roundToInt ((double) restInput / q / rateRatio));
        const int headInput = juce::jmax (0, L - 1 - p);

        if (numSamples - k > 0 && headInput > 0)
            stretcher.processResampled (inputsAt (p).data(), headInput, outputs,
                                        juce::jmax (1, juce::roundToInt ((double) (numSamples - k) * rateRatio)), numSamples - k);

        if (k > 0 && restInput > 0)
        {
            float* tail[2] = { outputs[0] + (numSamples - k), outputs[1] + (numSamples - k) };
            stretcher.processResampled (inputsAt (0).data(), restInput, tail,
                                        juce::jmax (1, juce::roundToInt ((double) k * rateRatio)), k);
        }

        // The next block goes on right after the input taken from the range's start.
        voiceUptime = (double) restInput;
    }
    else
    {
        const int numInput = juce::jmin (juce::roundToInt (consumed), L - p);

        if (numInput > 0)
            stretcher.processResampled (inputsAt (p).data(), numInput, outputs, engineSamples, numSamples);

        // The unrounded amount is added, so rounding the input count doesn't pile up as tempo
        // drift.
        voiceUptime += consumed;
    }
}

//==============================================================================
AudioLooper::Documentation::Documentation()
{
    name = "Audio Loop Player";

    // The index links a text to its parameter; the ids repeat those in attributeIds.
    auto add = [this] (int index, const char* id, const char* displayName, const char* text)
    {
        attributes.add ({ index, juce::Identifier (id), displayName, text, {} });
    };

    add (SyncMode, "SyncMode", "Sync Mode", "Syncs the looper to the host tempo");
    add (LoopEnabled, "LoopEnabled", "Loop Enabled", "Enables looped playback");
    add (PitchTracking, "PitchTracking", "Pitch Tracking", "Repitches the sample based on the note and the root note.");
    add (RootNote, "RootNote", "Root Note", "Sets the root note when pitch tracking is enabled");
    add (SampleStartMod, "SampleStartMod", "Sample Start modulation", "Modulates the sample start");
    add (Reversed, "Reversed", "Reversed", "Reverses the sample");
}

AudioLooper::AudioLooper (MainController* mc, const juce::String& id, int numVoices)
    : ModulatorSynth (mc, id, numVoices),
      AudioSampleProcessor (mc)
{
    // The destructor undoes this with stopFollowingAudioFile.
    followAudioFile (*this);

    finaliseModChains();

    for (const auto& attributeId : audioLooperHelpers::attributeIds)
        addAttributeIds ({ attributeId });

    // refreshSync later finds the stretchers by casting the voices to this type.
    for (int i = 0; i < numVoices; ++i)
        addModulatorSynthVoice (new AudioLooperVoice (this));

    addModulatorSynthSound (new AudioLooperSound());
}

AudioLooper::~AudioLooper()
{
    // The syncer is a member, so the controller must let go of it before it is destroyed. The flag
    // tells whether refreshSync has registered it.
    if (syncerRegistered)
        getMainController()->removeTempoListener (&syncer);

    stopFollowingAudioFile();
}

ProcessorDocumentation* AudioLooper::createDocumentation() const
{
    return new Documentation();
}

//==============================================================================
juce::ValueTree AudioLooper::storeAsValueTree() const
{
    using namespace audioLooperHelpers;

    auto v = ModulatorSynth::storeAsValueTree();

    // Values are stored by name as doubles, so a reader does not depend on their order.
    for (const int index : storedOrder)
        v.setProperty (audioLooperHelpers::getId (index), (double) getAttribute (index), nullptr);

    saveAudioFileState (v);

    return v;
}

void AudioLooper::restoreFromValueTree (const juce::ValueTree& v)
{
    using namespace audioLooperHelpers;

    ModulatorSynth::restoreFromValueTree (v);

    // The file comes before the attributes, so that the refresh started by restoring the sync mode
    // can already work with it.
    restoreAudioFileState (v);

    // A property that isn't in the tree is restored as 0, not as the value from getDefaultValue.
    for (const int index : storedOrder)
        setInternalAttribute (index, (float) (double) v.getProperty (audioLooperHelpers::getId (index), 0.0));
}

float AudioLooper::getAttribute (int index) const
{
    if (index < numModulatorSynthParameters)
        return ModulatorSynth::getAttribute (index);

    // The switches become 1 or 0; an unknown index gives -1.
    switch (index)
    {
        case SyncMode:          return (float) syncMode.load();
        case LoopEnabled:       return loopEnabled.load() ? 1.0f : 0.0f;
        case PitchTracking:     return pitchTracking.load() ? 1.0f : 0.0f;
        case RootNote:          return (float) rootNote.load();
        case SampleStartMod:    return (float) sampleStartMod.load();
        case Reversed:          return reversed.load() ? 1.0f : 0.0f;
        default:                return -1.0f;
    }
}

float AudioLooper::getDefaultValue (int index) const
{
    if (index < numModulatorSynthParameters)
        return ModulatorSynth::getDefaultValue (index);

    switch (index)
    {
        // Mode 0 still syncs, to a length of one quarter; only mode 1 plays unsynced.
        case SyncMode:          return 0.0f;
        case LoopEnabled:       return 1.0f;
        case PitchTracking:     return 0.0f;
        case RootNote:          return 64.0f;
        case SampleStartMod:    return 0.0f;
        case Reversed:          return 0.0f;
        default:                return -1.0f;
    }
}

void AudioLooper::setInternalAttribute (int index, float newValue)
{
    if (index < numModulatorSynthParameters)
    {
        ModulatorSynth::setInternalAttribute (index, newValue);
        return;
    }

    // Switches turn on above 0.5, whole numbers are cut off (64.9 becomes 64), and the start
    // modulation can't go below 0. Only the sync mode triggers further work.
    switch (index)
    {
        case SyncMode:          setSyncMode ((int) newValue); break;
        case LoopEnabled:       loopEnabled.store (newValue > 0.5f); break;
        case PitchTracking:     pitchTracking.store (newValue > 0.5f); break;
        case RootNote:          rootNote.store ((int) newValue); break;
        case SampleStartMod:    sampleStartMod.store (juce::jmax (0, (int) newValue)); break;
        case Reversed:          reversed.store (newValue > 0.5f); break;
        default:                break;
    }
}

void AudioLooper::prepareToPlay (double newSampleRate, int samplesPerBlock)
{
    // The base comes first, because refreshSync reads the sample rate and the largest block size.
    ModulatorSynth::prepareToPlay (newSampleRate, samplesPerBlock);
    refreshSync();
}

void AudioLooper::bufferWasLoaded()
{
    // A new file can have another length and rate, and both the tempo ratio and the resampling
    // depend on them.
    refreshSync();

    // Without pitch tracking the root note has no effect on playback, so the analysis is skipped.
    if (pitchTracking.load())
        detectRootNote();
}

void AudioLooper::bufferWasModified()
{
}

//==============================================================================
void AudioLooper::setSyncMode (int newMode)
{
    syncMode.store (newMode);

    // Sets how many quarters the file is taken to last: mode 6 means 16. Mode 1 leaves the number
    // alone, as nothing is stretched; modes not listed use one quarter.
    switch (newMode)
    {
        case 1:     break;
        case 3:     numQuarters.store (2.0); break;
        case 4:     numQuarters.store (4.0); break;
        case 5:     numQuarters.store (8.0); break;
        case 6:     numQuarters.store (16.0); break;
        case 7:     numQuarters.store (32.0); break;
        case 8:     numQuarters.store (48.0); break;
        case 9:     numQuarters.store (64.0); break;
        default:    numQuarters.store (1.0); break;
    }

    refreshSync();
}

double AudioLooper::getStretchRatio() noexcept
{
    // Input samples used per engine sample, as renderStretched applies it; one syncer serves the
    // voices together.
    return syncer.getRatio (1.0);
}

// Brings everything that depends on the file, the rates and the sync mode up to date. It may run
// repeatedly: memory is only reallocated and the listener only changed when needed.
void AudioLooper::refreshSync()
{
    auto* file = getAudioFile (0);

    if (file == nullptr)
        return;

    double fileRate = 0.0;
    int numSamples = 0;

    {
        // The file's values are copied and the data lock is released before the audio lock is
        // taken, so this function never holds the two together.
        audioLooperHelpers::ScopedDataReadLock sl (file->getDataLock());
        fileRate = file->getSampleRate();
        numSamples = file->getBuffer().getNumSamples();
    }

    const bool stretching = syncMode.load() != 1;
    const double rate = getSampleRate();
    const int blockSize = getLargestBlockSize();

    // Everything below changes what the voices read: keep the audio thread out.
    ScopedAudioLock sl (*this);

    // Without a file the ratio and buffers stay as they are, but the listener and the engines
    // below still follow the mode.
    if (numSamples > 0 && fileRate > 0.0)
    {
        syncer.setSourceForCurrentVoice ((double) numSamples, fileRate, numQuarters.load());

        if (rate > 0.0 && blockSize > 0)
        {
            // Engine samples per voice sample: the engine runs at the file's rate.
            resampleRatio = fileRate / rate;
            // Equal rates need no scratch memory. A ratio of 0.5 with blocks of 512 gives 2 * (256
            // + 64) = 640 floats.
            const int newSize = resampleRatio == 1.0 ? 0 : 2 * ((int) std::ceil (resampleRatio * blockSize) + 64);
            const bool reallocated = newSize != scratchSize;

            if (reallocated)
            {
                // The stretchers let go of the old memory before it is freed.
                for (int i = 0; i < getNumVoices(); ++i)
                    if (auto* v = dynamic_cast<AudioLooperVoice*> (getVoiceAt (i)))
                        v->getStretcher().setResampleBuffer (1.0, nullptr, 0);

                // At least one element is allocated even for size 0. The voices' stretchers are
                // all handed this same block.
                scratch.allocate ((size_t) juce::jmax (1, newSize), true);
                scratchSize = newSize;
            }

            for (int i = 0; i < getNumVoices(); ++i)
            {
                if (auto* v = dynamic_cast<AudioLooperVoice*> (getVoiceAt (i)))
                {
                    auto& s = v->getStretcher();

                    // Must come before the engine check, so that a voice just switched on is
                    // configured in the same pass.
                    if (stretching)
                        s.setEnabled (true, TimeStretcher::defaultEngineId);

                    if (s.getEngine() != nullptr)
                    {
                        s.setResampleBuffer (resampleRatio, resampleRatio != 1.0 ? scratch.get() : nullptr, scratchSize);
                        // Two channels at the file's rate, matching the two input pointers the
                        // voices pass and the engine sample counts they compute.
                        s.configure (2, fileRate);
                    }
                }
            }
        }
    }

    // Acts only on a change, so the syncer is never added twice or removed without being
    // registered.
    if (stretching != syncerRegistered)
    {
        if (stretching)
            getMainController()->addTempoListener (&syncer);
        else
            getMainController()->removeTempoListener (&syncer);

        syncerRegistered = stretching;
    }

    // Switches engines off when the mode becomes 1, and on when the block above was skipped for
    // lack of a file or rate. Voices already in the right state are left alone.
    for (int i = 0; i < getNumVoices(); ++i)
        if (auto* v = dynamic_cast<AudioLooperVoice*> (getVoiceAt (i)))
            if ((v->getStretcher().getEngine() != nullptr) != stretching)
                v->getStretcher().setEnabled (stretching, TimeStretcher::defaultEngineId);
}

// Finds the note whose band holds the frequency; the bands meet halfway in Hz between neighbouring
// notes. A result of -1 means no note.
int AudioLooper::getNoteForFrequency (double f) noexcept
{
    using audioLooperHelpers::frequencyOfNote;

    // Written as a negation so that NaN is turned away together with 0 and negative values.
    if (! (f > 0.0))
        return -1;

    if (f < 4.330978609013626)
        return 0;

    // 445 Hz gives note 69, whose band runs from about 427.7 to 453.1 Hz. The lower edge belongs
    // to the band and the upper one to the next, so no frequency matches twice.
    for (int k = 1; k <= 125; ++k)
    {
        const double low = (frequencyOfNote (k - 1) + frequencyOfNote (k)) / 2.0;
        const double high = juce::jmax ((frequencyOfNote (k) + frequencyOfNote (k + 1)) / 2.0, low);

        if (f >= low && f < high)
            return k;
    }

    return -1;
}

// Works on a copy of the current range, so that the analysis doesn't hold the file's data lock
// while it runs.
void AudioLooper::detectRootNote()
{
    auto* file = getAudioFile (0);

    if (file == nullptr)
        return;

    juce::AudioBuffer<float> copy;
    double rate = 0.0;

    {
        audioLooperHelpers::ScopedDataReadLock sl (file->getDataLock());
        const auto& b = file->getBuffer();
        const auto range = file->getCurrentRange().getIntersectionWith ({ 0, b.getNumSamples() });
        rate = file->getSampleRate();
        // At least one channel, so that an empty file still gives a valid buffer for the length
        // check below.
        copy.setSize (juce::jmax (1, b.getNumChannels()), range.getLength());

        // Data known to be silent is never read: its samples count as zeros whatever they hold.
        if (b.hasBeenCleared() || b.getNumChannels() == 0)
            copy.clear();
        else
            for (int c = 0; c < b.getNumChannels(); ++c)
                copy.copyFrom (c, 0, b, c, range.getStart(), range.getLength());
    }

    // An empty range or an unknown rate gives the detector nothing to work with; the root note
    // stays.
    if (copy.getNumSamples() == 0 || rate <= 0.0)
        return;

    const double f = PitchDetector::detectPitch (copy, 0, copy.getNumSamples(), rate);
    const int note = getNoteForFrequency (f);

    // A failed detection keeps the old root note. A found one goes through setAttribute instead of
    // straight into the atomic, with asynchronous dispatch.
    if (note >= 0)
        setAttribute (RootNote, (float) note, dispatch::dispatchAsync);
}

} // namespace kobu
