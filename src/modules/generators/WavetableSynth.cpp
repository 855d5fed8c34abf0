/*
 * Plays wavetables: a voice reads single-cycle tables at the note's pitch and blends the two
 * neighbouring tables that the table position selects. Voices read table data from the sound that
 * selectSound gave them, and take the position from a glide that the synth advances in
 * preVoiceRendering and all voices share. The tables come from a bank entry or from an audio file;
 * either way loadWavetableFromIndex hands the work to the sample loading thread, and
 * loadWavetablesFromTree swaps the finished sounds in. Atomics carry parameters to the voices,
 * dataLock guards the load settings and results, postFXLock the post effects, and the audio lock
 * the sound list.
 */
#include "modules/generators/WavetableSynth.h"

#include "complexdata/MultiChannelAudioBuffer.h"
#include "frontend/controller/MainController.h"
#include "modules/generators/wavetable/WavetableBank.h"
#include "modules/generators/wavetable/WavetableLoadJob.h"

#include <kobu_product_settings.h>

#include <cmath>

namespace kobu
{

namespace wavetableSynthHelpers
{
    // The constructor registers the ids in this order, one at a time. The last one differs in
    // spelling from the stored property below, so the two must not be merged: stored trees are
    // read by the other spelling.
    const juce::Identifier attributeIds[] = { "HqMode", "LoadedBankIndex", "TableIndexValue", "RefreshMipmap" };

    // The stored property of "RefreshMipmap" is spelled with a capital M.
    const juce::Identifier refreshMipMapProperty ("RefreshMipMap");

    // With r = 0 this returns x, with r = 1 it returns 1 - x, so 0.2 becomes 0.8. Callers pass the
    // reversed flag as r.
    inline float reverse (float x, float r) noexcept   { return x * (1.0f - r) + r * (1.0f - x); }

    /** Catmull-Rom through four points at d (0 ... 1) between y1 and y2. */
    inline float cubic (float y0, float y1, float y2, float y3, float d) noexcept
    {
        // At d = 0 the result is y1 and at d = 1 it is y2, so consecutive segments join without a
        // step; y0 and y3 only shape the slopes at the two ends.
        return y1 + d * (0.5f * (y2 - y0) + d * ((y0 - 2.5f * y1 + 2.0f * y2 - 0.5f * y3) + d * 0.5f * (3.0f * (y1 - y2) - y0 + y3)));
    }

    // The read position goes as a fixed-point phase: 32 bits of fraction below the sample
    // index, so a read takes its index and fraction without a float-to-int conversion.
    constexpr double phaseScale = 4294967296.0;
    constexpr float phaseFractionScale = 1.0f / 4294967296.0f;

    // A read position split in two: a phase that begins inside the table, and the whole tables
    // that were taken off it. Reads need only the phase, and positionOf puts both together again.
    struct FixedPhase
    {
        // The table index is in the upper 32 bits and the fraction in the lower 32.
        juce::uint64 start = 0;
        // A whole multiple of the table size, 0 while the position is still in the first pass.
        double integralPart = 0.0;
    };

    /** Starts the phase at the position; keeps the table index wrapped into the mask. */
    inline FixedPhase makeFixedPhase (double position, juce::int64 mask) noexcept
    {
        // With a mask of 2047, position 2050.25 gives p = 2050 and a fraction of 0.25. The phase
        // starts at index 2 plus a quarter, and integralPart is 2048. The position must not be
        // negative, as the fraction is converted to an unsigned number. The mask wraps properly
        // only when the table size is a power of two.
        const auto p = (juce::int64) position;
        const double fraction = position - (double) p;
        FixedPhase f;
        // Only the start is wrapped here. The phase then runs on past the table's end during a
        // span, which the upper 32 bits have room for, and the readers mask each index instead.
        f.start = ((juce::uint64) (p & mask) << 32) + (juce::uint64) (fraction * phaseScale);
        f.integralPart = (double) p - (double) (p & mask);
        return f;
    }

    /** The position after the phase has moved from f.start to end. */
    inline double positionOf (const FixedPhase& f, juce::uint64 end) noexcept
    {
        // Taking the phase from the example above to index 5.5 gives 2048 + 5.5 = 2053.5, so the
        // position goes on rising over the whole note rather than jumping back at each cycle.
        return f.integralPart + (double) end / phaseScale;
    }

    inline float fractionOf (juce::uint64 phase) noexcept
    {
        // The cast to 32 bits drops the table index. A fraction just below one can round to
        // exactly 1.0 as a float, which does no harm: both interpolations then return the next
        // point.
        return (float) (juce::uint32) phase * phaseFractionScale;
    }

    /** Reads n samples of one channel's tables from the position on, mixing table k[i] and the
        next by f[i], with cubic (HQ) or linear interpolation; returns the position after them.
    */
    template <bool HQ>
    double readTables (float* out, int n, const float* data, const int* k, const float* f, int lastTable,
                       juce::int64 mask, double position, const float* pitch, double step) noexcept
    {
        const auto tableSize = (size_t) mask + 1;
        const auto phase0 = makeFixedPhase (position, mask);
        const double fixedStep = step * phaseScale;
        // The conversion cuts the step to a multiple of 1 / 2^32 of a table point. Without pitch
        // values the loop adds this same integer for each sample and does no floating-point work
        // on the position.
        const auto constantStep = (juce::uint64) fixedStep;
        auto phase = phase0.start;

        for (int i = 0; i < n; ++i)
        {
            // The tables of a channel lie one after another: with 2048 points, table 3 starts at
            // 6144. The second table is limited to the last one, so a position at the very end
            // does not read beyond the data.
            const float* a = data + (size_t) k[i] * tableSize;
            const float* b = data + (size_t) juce::jmin (k[i] + 1, lastTable) * tableSize;

            const auto p = (juce::int64) (phase >> 32);
            const float d = fractionOf (phase);
            // Each neighbour is masked on its own, so a read at the last point of a table takes
            // its next points from the start of the same table and not from the table that follows
            // in memory.
            const auto i0 = (p - 1) & mask, i1 = p & mask, i2 = (p + 1) & mask, i3 = (p + 2) & mask;

            // Both interpolations are linear in the table values: the two tables are mixed
            // point by point first, and the mix is interpolated once.
            const float g = a == b ? 0.0f : f[i];
            const auto mix = [a, b, g] (juce::int64 index) { return a[index] * (1.0f - g) + b[index] * g; };

            if constexpr (HQ)
                out[i] = cubic (mix (i0), mix (i1), mix (i2), mix (i3), d);
            else
            {
                const float y1 = mix (i1);
                out[i] = y1 + d * (mix (i2) - y1);
            }

            // A pitch value is a factor on the step for that one sample: with a step of 1.5 and a
            // value of 2 the position moves 3 points.
            phase += pitch != nullptr ? (juce::uint64) ((double) pitch[i] * fixedStep) : constantStep;
        }

        return positionOf (phase0, phase);
    }

    /** The same read where the whole span stays between the same two tables at the same mix
        (the table position does not move): a mix of 0 reads the first table alone.
    */
    template <bool HQ, bool Mixed>
    double readFixedTables (float* out, int n, const float* a, const float* b, float g,
                            juce::int64 mask, double position, const float* pitch, double step) noexcept
    {
        // Each call starts from the position it is given and changes nothing but out, so the
        // caller can read both channels from the same start.
        const auto phase0 = makeFixedPhase (position, mask);
        const double fixedStep = step * phaseScale;
        const auto constantStep = (juce::uint64) fixedStep;
        auto phase = phase0.start;
        const float h = 1.0f - g;

        const auto mix = [&] (juce::int64 index)
        {
            // Mixed is a template argument, so the unmixed version contains neither the second
            // load nor the multiplications; b and g are then not used for the output.
            if constexpr (Mixed)
                return a[index] * h + b[index] * g;
            else
                return a[index];
        };

        if constexpr (Mixed)
        {
            // At one step the span reads a known run of table points: when it is short, the
            // two tables are mixed over that run once (the same products as a mix per read) and
            // the span reads the mixed run, four loads per sample instead of eight.
            constexpr int maxMixedRun = 2048;

            if (pitch == nullptr && n > 0)
            {
                // The run reaches from one point before the first read to two points after the
                // last, which is what the cubic needs. Starting at index 10 with 64 samples and a
                // step of 1.5, the last read is at 104.5, so the run goes from 9 to 106 and has 98
                // points. Here first can be -1; the mask below turns that into the table's last
                // point.
                const auto first = (juce::int64) (phase >> 32) - 1;
                const auto last = (juce::int64) ((phase + (juce::uint64) (n - 1) * constantStep) >> 32) + 2;
                const auto count = last - first + 1;

                // A longer run, from a high step or a long span, does not fit the stack buffer.
                // The phase has not moved yet, so the general loop below can take over from the
                // same start.
                if (count <= maxMixedRun)
                {
                    float mixed[maxMixedRun];

                    // In pieces that do not wrap around the table's end, a vector operation each.
                    for (juce::int64 j = 0; j < count;)
                    {
                        // With a table of 2048 points and first = -1, the first piece is the
                        // single point 2047 and the next one starts at 0. A run longer than the
                        // table goes round as often as it needs to.
                        const auto index = (first + j) & mask;
                        const auto piece = (int) juce::jmin (count - j, mask + 1 - index);
                        juce::FloatVectorOperations::multiply (mixed + j, a + index, h, piece);
                        juce::FloatVectorOperations::addWithMultiply (mixed + j, b + index, g, piece);
                        j += piece;
                    }

                    for (int i = 0; i < n; ++i)
                    {
                        // The offset into the run is at least 1, because the run starts one point
                        // before the first read. That keeps o - 1 valid, and o + 2 is at most the
                        // last mixed point. No mask is needed here, since the wrapping was done
                        // while mixing.
                        const auto o = (juce::int64) (phase >> 32) - first;
                        const float d = fractionOf (phase);

                        if constexpr (HQ)
                            out[i] = cubic (mixed[o - 1], mixed[o], mixed[o + 1], mixed[o + 2], d);
                        else
                            out[i] = mixed[o] + d * (mixed[o + 1] - mixed[o]);

                        phase += constantStep;
                    }

                    return positionOf (phase0, phase);
                }
            }
        }

        // The general loop serves modulated pitch, runs that are too long and unmixed reads. It
        // masks each index, so it has no limit on the span or the step.
        for (int i = 0; i < n; ++i)
        {
            const auto p = (juce::int64) (phase >> 32);
            const float d = fractionOf (phase);

            if constexpr (HQ)
                out[i] = cubic (mix ((p - 1) & mask), mix (p & mask), mix ((p + 1) & mask), mix ((p + 2) & mask), d);
            else
            {
                const float y1 = mix (p & mask);
                out[i] = y1 + d * (mix ((p + 1) & mask) - y1);
            }

            phase += pitch != nullptr ? (juce::uint64) ((double) pitch[i] * fixedStep) : constantStep;
        }

        return positionOf (phase0, phase);
    }
} // namespace wavetableSynthHelpers

//==============================================================================
WavetableSynthVoice::WavetableSynthVoice (WavetableSynth* ownerSynth)
    : ModulatorSynthVoice (ownerSynth),
      tableOwner (*ownerSynth)
{
    voiceBuffer.setSize (2, 0);
}

// Makes s the sound that the voice reads and works out the step for it. The step doubles for every
// 12 semitones above the root note. It serves both the note start and a change of sound in the
// middle of a note, and lastStep tells the two apart.
void WavetableSynthVoice::selectSound (WavetableSound* s) noexcept
{
    currentSound = s;
    tableSize = s->getTableSize();

    const double step = std::exp2 ((double) (noteNumber - s->getRootNote()) / 12.0) * s->getPitchRatio()
                        * tableOwner.getMainController()->getGlobalPitchFactor();

    // A step is already in use, so the sound changes while the note plays. Position and increments
    // are scaled by the same ratio, which keeps the place in the cycle when the new table differs
    // in length as the step does: going from 2048 to 1024 points with half the step, position 1500
    // becomes 750. It also keeps a pitch change that uptimeDelta already contains.
    if (lastStep != 0.0)
    {
        const double ratio = step / lastStep;
        voiceUptime *= ratio;
        uptimeDelta *= ratio;
        setBaseUptimeDelta (getBaseUptimeDelta() * ratio);
    }
    else
    {
        uptimeDelta = step;
    }

    // This is the unmodulated step of the current sound. calculateBlock compares uptimeDelta with
    // it to find how far the pitch has moved from the note.
    lastStep = step;
}

// Clears the state of the previous note before choosing the sound: lastStep must be 0 by then, or
// selectSound would scale the old increments instead of setting new ones. A sound of another type
// leaves currentSound null, and the voice then renders silence.
void WavetableSynthVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound, int pitchWheelPosition)
{
    ModulatorSynthVoice::startNote (midiNoteNumber, velocity, sound, pitchWheelPosition);

    currentSound = nullptr;
    lastStep = 0.0;
    voiceUptime = 0.0;
    uptimeDelta = 0.0;

    noteNumber = midiNoteNumber + getTransposeAmount();
    noteFrequency = WavetableSound::getFrequencyForNote (noteNumber);

    if (auto* s = dynamic_cast<WavetableSound*> (sound))
        selectSound (s);

    // The new note starts at the set table position instead of joining a glide that is still under
    // way. The glide belongs to the synth, so voices that already play jump with it.
    tableOwner.jumpToTableIndexTarget();

    // This has to follow selectSound, which sets tableSize. An offset of 441 moves the start by
    // one whole table, and so back to the same phase; with 2048 points, an offset of 147 starts at
    // about 682.7, a third of the cycle.
    voiceUptime = (double) tableSize * ((double) getCurrentEvent().getStartOffset() / 441.0);
}

void WavetableSynthVoice::resetVoice()
{
    ModulatorSynthVoice::resetVoice();
    currentSound = nullptr;
    lastStep = 0.0;
}

// Renders one span: reads the tables into the voice buffer, moves the position on, may choose
// another sound for the next span, then applies gain and effects. The sound, step and position
// source are taken once at the start and hold for the whole span.
void WavetableSynthVoice::calculateBlock (int startSample, int numSamples)
{
    using namespace wavetableSynthHelpers;

    auto* s = currentSound;

    // Without a sound the buffer has to be cleared, as it may still hold an earlier block. The
    // effects run all the same, on silence.
    if (s == nullptr || tableSize < 1)
    {
        voiceBuffer.clear (startSample, numSamples);
        renderPolyphonicEffects (startSample, numSamples);
        return;
    }

    // The pitch values are indexed from the block's start; the span starts at startSample.
    const float* pitchValues = getPitchValues();

    if (pitchValues != nullptr)
        pitchValues += startSample;

    const double step = uptimeDelta;
    const int lastTable = s->getNumTables() - 1;
    const auto mask = (juce::int64) tableSize - 1;
    const bool hq = hqMode.load (std::memory_order_relaxed);
    const bool stereo = s->isStereo();
    const int voiceIndex = getVoiceIndex();
    const auto positions = tableOwner.getTablePositionSource();

    const int numChannels = stereo ? 2 : 1;

    if (positions.isHeld())
    {
        // The position does not move in this block: the two tables and their mix are taken
        // once, and each channel reads the whole span.
        const float y = positions.get (startSample) * (float) lastTable;
        // With 64 tables, lastTable is 63: a position of 0.5 gives y = 31.5, so tables 31 and 32
        // are mixed half and half. A position of 1 gives table 63 for both, and the mix is 0. The
        // limit also covers a position outside 0 to 1.
        const int k = juce::jlimit (0, lastTable, (int) y);
        const int next = juce::jmin (k + 1, lastTable);
        const float g = next == k ? 0.0f : y - (float) k;
        double position = voiceUptime;

        // Both channels read from the same voiceUptime, and the new position is stored only after
        // the loop. Storing it inside would start the right channel where the left one ended.
        for (int c = 0; c < numChannels; ++c)
        {
            const float* data = s->getWaveTableData (c);
            const float* a = data + (size_t) k * (size_t) tableSize;
            const float* b = data + (size_t) next * (size_t) tableSize;
            float* out = voiceBuffer.getWritePointer (c, startSample);

            if (g == 0.0f)
                position = hq ? readFixedTables<true, false> (out, numSamples, a, b, g, mask, voiceUptime, pitchValues, step)
                              : readFixedTables<false, false> (out, numSamples, a, b, g, mask, voiceUptime, pitchValues, step);
            else
                position = hq ? readFixedTables<true, true> (out, numSamples, a, b, g, mask, voiceUptime, pitchValues, step)
                              : readFixedTables<false, true> (out, numSamples, a, b, g, mask, voiceUptime, pitchValues, step);
        }

        voiceUptime = position;
    }
    else
    {
        // The block goes in chunks: the table positions of a chunk are worked out once for
        // both channels, then each channel reads its tables with the interpolation chosen once.
        constexpr int chunkSize = 64;
        int tableIndexes[chunkSize];
        float tableFractions[chunkSize];

        for (int chunkStart = 0; chunkStart < numSamples; chunkStart += chunkSize)
        {
            const int n = juce::jmin (chunkSize, numSamples - chunkStart);

            for (int i = 0; i < n; ++i)
            {
                // The index counts from the start of the block, not of the chunk, so both offsets
                // are added. The split into table and fraction is the same as for a held position;
                // readTables sets the mix to 0 at the last table.
                const float y = positions.get (startSample + chunkStart + i) * (float) lastTable;
                const int k = juce::jlimit (0, lastTable, (int) y);
                tableIndexes[i] = k;
                tableFractions[i] = y - (float) k;
            }

            const float* chunkPitch = pitchValues != nullptr ? pitchValues + chunkStart : nullptr;
            double position = voiceUptime;

            for (int c = 0; c < numChannels; ++c)
            {
                const float* data = s->getWaveTableData (c);
                float* out = voiceBuffer.getWritePointer (c, startSample + chunkStart);

                if (hq)
                    position = readTables<true> (out, n, data, tableIndexes, tableFractions, lastTable, mask, voiceUptime, chunkPitch, step);
                else
                    position = readTables<false> (out, n, data, tableIndexes, tableFractions, lastTable, mask, voiceUptime, chunkPitch, step);
            }

            // As above, the position moves on only when both channels of the chunk are done; the
            // next chunk starts from it.
            voiceUptime = position;
        }
    }

    // The span is already rendered, so a change of sound takes effect from the next one.
    // selectSound keeps the phase, so the waveform goes on from the same place in its cycle.
    if (refreshMipMap.load (std::memory_order_relaxed) && lastStep != 0.0)
    {
        // The factor by which the pitch now differs from the note: the modulation value at the
        // middle of the span, or else the ratio of the two steps. With a note frequency of 440 and
        // a factor of 1.5, the sound must contain 660.
        const double g = pitchValues != nullptr ? (double) pitchValues[numSamples / 2] : step / lastStep;
        const double f = g * noteFrequency;

        if (! s->containsFrequency (f))
        {
            for (int i = 0; i < tableOwner.getNumSounds(); ++i)
            {
                if (auto* candidate = dynamic_cast<WavetableSound*> (tableOwner.getSound (i).get()))
                {
                    // The first sound that contains the frequency wins, so the order of the sounds
                    // decides where ranges overlap. If none does, the voice stays with its current
                    // sound.
                    if (candidate->containsFrequency (f))
                    {
                        selectSound (candidate);
                        break;
                    }
                }
            }
        }
    }

    // This is the flag of the sound that was rendered, taken before the possible change above.
    // Asking currentSound here could treat a mono span as stereo, with a right channel that this
    // span never wrote.
    if (stereo)
    {
        applyGainModulation (startSample, numSamples);
        renderPolyphonicEffects (startSample, numSamples);
    }
    else
    {
        applyGainModulation (startSample, numSamples, 1);
        finishMonoSpan (startSample, numSamples);
    }

    // Several voices can play at different positions, so only the one started last moves the
    // display.
    if (tableOwner.getLastStartedVoice() == this)
        tableOwner.updateDisplayIndex (voiceIndex, startSample);
}

//==============================================================================
WavetableSynth::WavetableSynth (MainController* mc, const juce::String& id, int numVoices)
    : ModulatorSynth (mc, id, numVoices),
      AudioSampleProcessor (mc)
{
    followAudioFile (*this);

    // The two chains must be declared in the order of their record numbers, and before
    // finaliseModChains, because the code later fetches them by tableIndexRecord and
    // tableIndexBipolarRecord.
    modChains.addDeclaration (this, "Table Index", ModulatorChainList::Kind::Normal, Modulation::Gain);
    modChains.addDeclaration (this, "Table Index Bipolar", ModulatorChainList::Kind::Normal, Modulation::Pan);
    finaliseModChains();

    for (const auto& attributeId : wavetableSynthHelpers::attributeIds)
        addAttributeIds ({ attributeId });

    addEditorStateId ("TableIndexChainShown");

    for (int i = 0; i < numVoices; ++i)
        addModulatorSynthVoice (new WavetableSynthVoice (this));

    for (int i = tableIndexRecord; i <= tableIndexBipolarRecord; ++i)
        modChains.getChain (i)->setColour (juce::Colour (0xff4d54b3));

    triggerWaveformUpdate();
}

WavetableSynth::~WavetableSynth()
{
    // Ends what followAudioFile began in the constructor, while the members that the file
    // callbacks use still exist.
    stopFollowingAudioFile();
}

Processor* WavetableSynth::getChildProcessor (int index)
{
    // The child index and the record number of a chain are different numberings, so the two extra
    // chains are translated here and other indexes go to the base class.
    if (index == TableIndexModulation)
        return modChains.getChain (tableIndexRecord);

    if (index == TableIndexBipolarModulation)
        return modChains.getChain (tableIndexBipolarRecord);

    return ModulatorSynth::getChildProcessor (index);
}

const Processor* WavetableSynth::getChildProcessor (int index) const
{
    return const_cast<WavetableSynth*> (this)->getChildProcessor (index);
}

//==============================================================================
juce::ValueTree WavetableSynth::storeAsValueTree() const
{
    using namespace wavetableSynthHelpers;

    auto v = ModulatorSynth::storeAsValueTree();
    v.setProperty ("HqMode", (double) getAttribute (HqMode), nullptr);
    v.setProperty ("LoadedBankIndex", (double) getAttribute (LoadedBankIndex), nullptr);

    // The audio file belongs to the state only when the tables are made from it. For a bank entry
    // the index alone is enough to restore them.
    if (loadedBankIndex.load() == resynthesisIndex)
    {
        saveAudioFileState (v);
    }

    v.setProperty ("TableIndexValue", (double) getAttribute (TableIndexValue), nullptr);
    v.setProperty (refreshMipMapProperty, (double) getAttribute (RefreshMipmap), nullptr);
    return v;
}

void WavetableSynth::restoreFromValueTree (const juce::ValueTree& v)
{
    using namespace wavetableSynthHelpers;

    ModulatorSynth::restoreFromValueTree (v);

    const int index = (int) v.getProperty ("LoadedBankIndex", 0);

    if (index == resynthesisIndex)
    {
        // Both flags describe the state before the restore, so they are read before the index is
        // stored and the file state replaced. If bank entry 3 plays and the tree names the file
        // already loaded, tablesFromFile is false and sameFile true, and the load below is needed.
        const bool tablesFromFile = loadedBankIndex.load() == resynthesisIndex;
        auto* file = getAudioFileSlot();
        const bool sameFile = file != nullptr && v.getProperty ("FileName", juce::String()).toString() == file->toBase64String();

        // The index is stored directly: going through setInternalAttribute would start a load at
        // once, before the file state has been restored.
        loadedBankIndex.store (resynthesisIndex);

        // Loading the file resynthesises it (through the data event); the file already loaded
        // is kept, and so is its table. When other tables play (a bank's, or none), the kept
        // file gives no such event: the tables are made from it here.
        restoreAudioFileState (v);

        if (sameFile && ! tablesFromFile)
            loadWavetableFromIndex();
    }
    else
    {
        setInternalAttribute (LoadedBankIndex, (float) index);
    }

    setInternalAttribute (HqMode, (float) (double) v.getProperty ("HqMode", 0.0));
    setInternalAttribute (TableIndexValue, (float) (double) v.getProperty ("TableIndexValue", (double) getDefaultValue (TableIndexValue)));
    setInternalAttribute (RefreshMipmap, (float) (double) v.getProperty (refreshMipMapProperty, (double) getDefaultValue (RefreshMipmap)));
}

float WavetableSynth::getAttribute (int index) const
{
    if (index < numModulatorSynthParameters)
        return ModulatorSynth::getAttribute (index);

    switch (index)
    {
        case HqMode:            return hqMode.load() ? 1.0f : 0.0f;
        case LoadedBankIndex:   return (float) loadedBankIndex.load();
        case TableIndexValue:   return tableIndexTarget.load();
        case RefreshMipmap:     return refreshMipMap.load() ? 1.0f : 0.0f;
        default:                return -1.0f;
    }
}

float WavetableSynth::getDefaultValue (int index) const
{
    if (index < numModulatorSynthParameters)
        return ModulatorSynth::getDefaultValue (index);

    switch (index)
    {
        case HqMode:            return 1.0f;
        case LoadedBankIndex:   return -1.0f;
        case TableIndexValue:   return 1.0f;
        case RefreshMipmap:     return 0.0f;
        default:                return -1.0f;
    }
}

void WavetableSynth::setInternalAttribute (int index, float newValue)
{
    triggerWaveformUpdate();

    if (index < numModulatorSynthParameters)
    {
        ModulatorSynth::setInternalAttribute (index, newValue);
        return;
    }

    switch (index)
    {
        case HqMode:
        {
            hqMode.store (newValue > 0.5f);

            // The voices keep their own copy of the flag, which is what they read while rendering,
            // so a change has to be passed to each of them.
            for (int i = 0; i < getNumVoices(); ++i)
                if (auto* v = dynamic_cast<WavetableSynthVoice*> (getVoiceAt (i)))
                    v->setHqMode (newValue > 0.5f);

            break;
        }

        case LoadedBankIndex:
        {
            const int i = (int) newValue;

            // Setting the bank entry that is already chosen does nothing, which spares a reload.
            // The resynthesis index is let through even when unchanged, so setting it again makes
            // the tables anew from the file.
            if (i == resynthesisIndex || i != loadedBankIndex.load())
            {
                loadedBankIndex.store (i);
                loadWavetableFromIndex();
            }

            break;
        }

        case TableIndexValue:
        {
            const float c = juce::jlimit (0.0f, 1.0f, newValue);
            // The target is written before the flag. preVoiceRendering clears the flag first and
            // reads the target second, so it cannot take the flag and miss the value that came
            // with it.
            tableIndexTarget.store (c);
            tableIndexTargetChanged.store (true);

            // Only while no voice is active: a playing voice sets the display itself, from the
            // modulated position.
            if (getNumActiveVoices() == 0)
                displayIndex.store (wavetableSynthHelpers::reverse (newValue, reversed.load()));

            break;
        }

        case RefreshMipmap:
        {
            refreshMipMap.store (newValue > 0.5f);

            for (int i = 0; i < getNumVoices(); ++i)
                if (auto* v = dynamic_cast<WavetableSynthVoice*> (getVoiceAt (i)))
                    v->setRefreshMipMap (newValue > 0.5f);

            break;
        }

        default:
            break;
    }
}

//==============================================================================
void WavetableSynth::prepareToPlay (double newSampleRate, int samplesPerBlock)
{
    if (newSampleRate > -1.0)
    {
        for (int i = 0; i < getNumSounds(); ++i)
            if (auto* s = dynamic_cast<WavetableSound*> (getSound (i).get()))
                s->setPlaybackSampleRate (newSampleRate);
    }

    if (newSampleRate > 0.0 && samplesPerBlock > 0)
    {
        // A change of the table position takes 0.08 seconds: 3840 steps at 48000 Hz, 3528 at 44100
        // Hz.
        smoothingSteps = juce::roundToInt (0.08 * newSampleRate);
        smoothingFactor = smoothingSteps > 0 ? 1.0f / (float) smoothingSteps : 0.0f;

        // The buffer only grows, so a return to smaller blocks allocates nothing.
        if (glideCapacity < samplesPerBlock)
        {
            glideValues.allocate ((size_t) samplesPerBlock, true);
            glideCapacity = samplesPerBlock;
        }
    }

    ModulatorSynth::prepareToPlay (newSampleRate, samplesPerBlock);
}

// Advances the table position glide for the span before the voices render it. It is done once here
// because the voices share the glide; advancing it per voice would make it faster with each voice.
void WavetableSynth::preVoiceRendering (int startSample, int numSamples)
{
    ModulatorSynth::preVoiceRendering (startSample, numSamples);

    if (tableIndexTargetChanged.exchange (false))
    {
        const float c = tableIndexTarget.load();

        // A change during a glide starts a new one from the position reached so far, again over
        // the full number of steps. At 3840 steps, going from 0.25 to 0.75 adds 0.5 / 3840 per
        // sample.
        if (smoothingSteps > 0)
            tableIndexDelta = (c - tableIndexCurrent) * smoothingFactor;
        else
        {
            tableIndexCurrent = c;
            tableIndexDelta = 0.0f;
        }

        stepsLeft = smoothingSteps;
    }

    glideStart = startSample;
    // Taken before the loop counts down, so a span in which a glide ends still counts as moving.
    // The position is held only when the whole span has one value.
    glideHeld = stepsLeft == 0;
    const int n = juce::jmin (numSamples, glideCapacity);

    for (int i = 0; i < n; ++i)
    {
        glideValues[i] = tableIndexCurrent;

        if (stepsLeft > 0)
        {
            tableIndexCurrent += tableIndexDelta;
            --stepsLeft;
        }
    }
}

// Ends a glide at its target and drops a pending change, so preVoiceRendering does not start a
// glide to the value just reached. The held flag is cleared because the buffer may still contain
// values from before the jump; the next preVoiceRendering sets it again.
void WavetableSynth::jumpToTableIndexTarget() noexcept
{
    tableIndexTargetChanged.store (false);
    tableIndexCurrent = tableIndexTarget.load();
    tableIndexDelta = 0.0f;
    stepsLeft = 0;
    glideHeld = false;
}

// Collects what a voice needs to find its table position into one plain object, so the chains and
// atomics are looked up once per span and not for each sample. It points into the glide buffer and
// the chain values, so it is meant for the current block only.
WavetableSynth::TablePositionSource WavetableSynth::getTablePositionSource() const noexcept
{
    const auto& m = modChains[tableIndexRecord];
    const auto& b = modChains[tableIndexBipolarRecord];
    auto* bipolar = b.getChain();

    TablePositionSource s;
    s.indexValues = m.getValues();
    s.bipolarValues = b.getValues();
    s.indexConstant = m.constantValue;
    s.bipolarConstant = b.constantValue;
    // A factor of 1 or 0, so an absent, bypassed or empty bipolar chain adds nothing.
    s.bipolarEnabled = bipolar != nullptr && ! bipolar->isBypassed() && bipolar->hasActiveModulators().load() ? 1.0f : 0.0f;
    s.reversed = reversed.load (std::memory_order_relaxed);
    s.glide = glideValues.get();
    s.glideStart = glideStart;
    s.glideCapacity = glideCapacity;
    s.glideCurrent = tableIndexCurrent;
    s.glideHeld = glideHeld;
    return s;
}

float WavetableSynth::getTablePosition (int, int sampleIndex) const noexcept
{
    return getTablePositionSource().get (sampleIndex);
}

// Publishes the position that the voice uses at the start of the span. Voices call this while
// rendering, so it must not wait: it stores atomics and only tries the file's lock.
void WavetableSynth::updateDisplayIndex (int voiceIndex, int startSample) noexcept
{
    const float shown = getTablePosition (voiceIndex, startSample);
    displayIndex.store (shown, std::memory_order_relaxed);
    displayUpdatePending.exchange (true);

    // Made from the audio file, the tables come from the whole used range in order: its
    // displays show where in the file the table that plays now comes from.
    // The range is read under the file's data lock, which a load or a new range holds while
    // it writes; a block that meets one keeps the position shown before.
    if (loadedBankIndex.load (std::memory_order_relaxed) == resynthesisIndex)
    {
        if (auto* file = getAudioFileSlot())
        {
            const ReadWriteSpinLock::ScopedTryReadLock sl (file->getDataLock());

            // With a used range of 88200 samples and a position of 0.25, the display index is
            // 22050.
            if (sl.isLocked())
                file->setDisplayIndex ((double) shown * (double) file->getCurrentRange().getLength());
        }
    }
}

void WavetableSynth::getWaveformTableValues (int, const float** tableValues, int& numValues, float& normalizeValue)
{
    auto* v = dynamic_cast<WavetableSynthVoice*> (getLastStartedVoice());

    if (v == nullptr)
    {
        *tableValues = nullptr;
        numValues = 0;
        normalizeValue = 1.0f;
        return;
    }

    auto* s = v->getCurrentSound();

    // A voice without a sound leaves the caller's values as they were, unlike the case above,
    // which sets an empty table.
    if (s == nullptr)
        return;

    // The display position is where the voice reads (a reversed wavetable already turned
    // round): the table shown is the one that plays.
    const float index = displayIndex.load();
    // The display shows one table, the nearest, while the voice mixes two: with 64 tables, an
    // index of 0.3 is 18.9 and shows table 19. The first channel stands for both.
    const int table = juce::jlimit (0, s->getNumTables() - 1, (int) std::nearbyint ((float) (s->getNumTables() - 1) * index));

    *tableValues = s->getWaveTableData (0) + (size_t) table * (size_t) s->getTableSize();
    numValues = s->getTableSize();
    normalizeValue = 1.0f / s->getMaximumLevel();
}

//==============================================================================
void WavetableSynth::bufferWasLoaded()
{
    // A newly loaded file replaces whatever plays, a bank entry too, so the index changes first
    // and the load then works from the file.
    loadedBankIndex.store (resynthesisIndex);
    loadWavetableFromIndex();
}

void WavetableSynth::bufferWasLinked()
{
    // Linking another file matters only if the tables come from it; a chosen bank entry goes on
    // playing.
    if (loadedBankIndex.load() == resynthesisIndex)
        loadWavetableFromIndex();
}

void WavetableSynth::bufferWasModified()
{
    bufferWasLoaded();
}

void WavetableSynth::removeAllWavetables()
{
    // The voices are reset before the list is cleared, because a playing voice holds the sound it
    // reads from.
    resetAllVoices();

    ScopedAudioLock sl (*this);
    clearSounds();
}

juce::Result WavetableSynth::loadWavetablesFromTree (const juce::ValueTree& tree)
{
    // Every sound is made before the old ones go. A child that a voice could not play is
    // left out (and named in the result); the other children still make their sounds.
    juce::ReferenceCountedArray<WavetableSound> sounds;
    juce::StringArray leftOut;
    // Before the first prepareToPlay there is no rate yet. The sounds get the real one there,
    // through setPlaybackSampleRate.
    const double rate = getSampleRate() > 0.0 ? getSampleRate() : 44100.0;
    const auto numChildren = tree.getNumChildren();

    for (int i = 0; i < numChildren; ++i)
    {
        juce::String error;

        if (auto* s = WavetableSound::create (tree.getChild (i), rate, error))
            sounds.add (s);
        else
            leftOut.add ("Wavetable " + juce::String (i + 1) + " of " + juce::String (numChildren) + " left out: " + error);
    }

    removeAllWavetables();

    {
        // This lock is released before the audio lock is taken below, so the two are not held
        // together here.
        const juce::ScopedLock sl (dataLock);
        currentWavetableData = tree;
    }

    // A failed result does not mean that nothing was loaded: the sounds that could be made are
    // added all the same. With one bad child among three, two sounds play and the message names
    // the third.
    const auto result = leftOut.isEmpty() ? juce::Result::ok() : juce::Result::fail (leftOut.joinIntoString ("\n"));
    ScopedAudioLock sl (*this);

    for (auto* s : sounds)
    {
        // The synth has one flag for all its sounds, so the last sound added decides it.
        reversed.store (s->isReversed());
        addSound (s);
    }

    return result;
}

// The load runs on the sample loading thread, so the caller must not count on the new tables being
// there when this returns. The count goes up after the job has run, whether or not it found
// tables.
void WavetableSynth::loadWavetableFromIndex()
{
    getMainController()->getKillStateHandler().deferToThread (this, [] (Processor* p)
    {
        if (auto* synth = dynamic_cast<WavetableSynth*> (p))
        {
            WavetableLoadJob::run (*synth);
            synth->countFinishedLoad();
        }

        return SafeFunctionCall::succeeded;
    }, TargetThread::SampleLoadingThread);
}

void WavetableSynth::renderPostFX()
{
    getMainController()->getKillStateHandler().deferToThread (this, [] (Processor* p)
    {
        if (auto* synth = dynamic_cast<WavetableSynth*> (p))
            WavetableLoadJob::renderPostFX (*synth);

        return SafeFunctionCall::succeeded;
    }, TargetThread::SampleLoadingThread);
}

//==============================================================================
WavetableSynth::ResynthesisOptions WavetableSynth::getResynthesisOptions() const
{
    const juce::ScopedLock sl (dataLock);
    return options;
}

void WavetableSynth::setResynthesisOptions (const ResynthesisOptions& newOptions)
{
    const juce::ScopedLock sl (dataLock);
    options = newOptions;
}

void WavetableSynth::setErrorHandler (const ErrorHandler& handler)
{
    const juce::ScopedLock sl (dataLock);
    errorHandler = handler;
}

void WavetableSynth::reportError (const juce::Result& r)
{
    // The handler is copied under the lock and called after it is released. A slow handler would
    // otherwise keep others from the settings that dataLock guards.
    ErrorHandler handler;

    {
        const juce::ScopedLock sl (dataLock);
        handler = errorHandler;
    }

    if (handler)
        handler (r);
}

void WavetableSynth::setResynthesisCacheFolder (const juce::File& folder)
{
    const juce::ScopedLock sl (dataLock);
    cacheFolder = folder;
}

juce::File WavetableSynth::getResynthesisCacheFolder() const
{
    const juce::ScopedLock sl (dataLock);
    return cacheFolder;
}

void WavetableSynth::setPostFXProcessors (std::vector<PostFXProcessor> newProcessors)
{
    const juce::ScopedLock sl (postFXLock);
    // The swap leaves the old steps in the parameter, so they are destroyed after the lock is
    // released.
    postFXProcessors.swap (newProcessors);
}

void WavetableSynth::applyPostFX (WavetableCycleSet& set)
{
    // The lock is held for the whole run, so the steps cannot change halfway through;
    // setPostFXProcessors waits until the set is finished.
    const juce::ScopedLock sl (postFXLock);
    set.applyPostFX (postFXProcessors);
}

juce::MemoryBlock WavetableSynth::getCycleStore() const
{
    const juce::ScopedLock sl (dataLock);
    return cycleStore;
}

void WavetableSynth::setCycleStore (juce::MemoryBlock&& newStore)
{
    const juce::ScopedLock sl (dataLock);
    // The caller's block receives the old contents, and no data is copied under the lock.
    cycleStore.swapWith (newStore);
}

juce::ValueTree WavetableSynth::getCurrentWavetableData() const
{
    const juce::ScopedLock sl (dataLock);
    // The copy of a juce::ValueTree refers to the same data as the member, so the lock covers only
    // taking the reference. Callers should treat the tree as read-only.
    return currentWavetableData;
}

//==============================================================================
juce::var WavetableSynth::getResynthesisOptionsObject() const
{
    return getResynthesisOptions().toJSON();
}

void WavetableSynth::setResynthesisOptionsObject (const juce::var& object)
{
    // Starts from default options rather than the current ones, so what an object leaves out does
    // not carry over from earlier settings.
    ResynthesisOptions o;
    o.fromJSON (object);
    setResynthesisOptions (o);
}

void WavetableSynth::setResynthesisErrorCallback (const ErrorCallback& callback)
{
    // An empty callback removes the handler. Wrapped in the lambda it would look like a set
    // handler to reportError, which would then call an empty function.
    if (callback)
        setErrorHandler ([callback] (const juce::Result& r) { callback (r.getErrorMessage()); });
    else
        setErrorHandler ({});
}

void WavetableSynth::setPostFXStepsAndRender (std::vector<PostFXProcessor> steps)
{
    setPostFXProcessors (std::move (steps));
    renderPostFX();
}

bool WavetableSynth::getFirstSoundCycles (juce::AudioBuffer<float>& cycles, int& cycleLength) const
{
    // The counted pointer keeps the sound alive after the lock is released, even if a load
    // replaces the list meanwhile. The copy can therefore run without holding up the audio.
    WavetableSound::Ptr s;

    {
        // The sound list changes under the audio lock; a sound itself never changes.
        ScopedAudioLock sl (const_cast<WavetableSynth&> (*this));
        s = dynamic_cast<WavetableSound*> (getSound (0).get());
    }

    // On failure neither cycles nor cycleLength is touched, so callers must check the result
    // first.
    if (s == nullptr || s->getTableSize() < 1 || s->getNumTables() < 1)
        return false;

    const int numChannels = s->isStereo() ? 2 : 1;
    // The tables are copied as one run, cycle after cycle: 64 tables of 2048 points make 131072
    // samples, and cycleLength tells the caller where to cut.
    const int numSamples = s->getTableSize() * s->getNumTables();
    cycles.setSize (numChannels, numSamples);

    for (int c = 0; c < numChannels; ++c)
        cycles.copyFrom (c, 0, s->getWaveTableData (c), numSamples);

    cycleLength = s->getTableSize();
    return true;
}

juce::File WavetableSynth::getWavetableBankFile() const
{
    return WavetableBank::getBankFile (const_cast<WavetableSynth*> (this)->getMainController());
}

juce::Result WavetableSynth::readWavetableBankNames (juce::InputStream& bank, juce::StringArray& names) const
{
    names.clear();
    juce::Array<WavetableBank::Entry> entries;
    auto r = WavetableBank::readHeader (bank, KOBU_PRODUCT_NAME, entries);

    // The names are filled in even if reading the header failed, with whatever entries it had
    // delivered; the result tells whether the list can be used.
    for (const auto& e : entries)
        names.add (e.name);

    return r;
}

juce::Array<juce::File> WavetableSynth::getWavetableFiles() const
{
    return WavetableBank::findWavetableFiles (WavetableBank::getAudioFilesFolder (const_cast<WavetableSynth*> (this)->getMainController()));
}

} // namespace kobu
