// The sample properties of a sampler sound: their defaults, ranges, the cascade of the sample
// range and their display texts.

#include "modules/sampler/ModulatorSamplerSound.h"

#include "identifiers/SharedIdentifiers.h"

#include <cmath>
#include <limits>

namespace kobu
{

namespace samplerPropertyHelpers
{
    // These properties are limited to 0..127 when getSampleProperty reads them, so a stored HiKey
    // of 200 is reported as 127 while the tree keeps 200.
    bool isClampedMidiValue (const juce::Identifier& id)
    {
        using namespace SamplePropertyIds;

        return id == Root || id == HiKey || id == LoKey || id == HiVel || id == LoVel
                || id == LowerVelocityXFade || id == UpperVelocityXFade;
    }

    /** The value a sound reports for a property its tree lacks (sample and loop ends aside). */
    juce::var getDefault (const juce::Identifier& id)
    {
        using namespace SamplePropertyIds;

        // The upper ends default to 127 and the lower ends fall through to 0, so a sample without
        // stored limits covers all keys and velocities.
        if (id == HiKey || id == HiVel)
            return 127;

        if (id == Normalized || id == LoopEnabled || id == SampleState)
            return false;

        return 0;
    }
}

//==============================================================================
juce::Array<juce::Identifier> ModulatorSamplerSound::getPropertyIdList()
{
    using namespace SamplePropertyIds;

    // Built once, on the first call; callers get their own copy. The three table properties that
    // setSampleProperty accepts are not part of the list.
    static const juce::Array<juce::Identifier> list {
        ID, FileName, Root, HiKey, LoKey, LoVel, HiVel, RRGroup, Volume, Pan, Normalized, Pitch,
        SampleStart, SampleEnd, SampleStartMod, LoopStart, LoopEnd, LoopXFade, LoopEnabled,
        ReleaseStart, LowerVelocityXFade, UpperVelocityXFade, SampleState, Reversed, NumQuarters
    };

    return list;
}

// Looks in three places in turn: values that are computed rather than read from the sound's own
// tree, then the stored property, then a default. A new computed property has to be handled before
// the tree is asked.
juce::var ModulatorSamplerSound::getSampleProperty (const juce::Identifier& id) const
{
    using namespace SamplePropertyIds;

    // The ID is the position among the siblings, so it shifts when an earlier sample is removed or
    // moved. A sound whose tree has no parent reports -1.
    if (id == ID)
        return data.getParent().isValid() ? data.getParent().indexOf (data) : -1;

    // With several microphones the file names sit in child trees, and the first child speaks for
    // the sound.
    if (id == FileName)
        return data.getNumChildren() > 0 ? data.getChild (0).getProperty (FileName) : data.getProperty (FileName);

    // Read from the bitmask and not from the tree. The cast is needed because a juce::var has no
    // unsigned 64-bit type.
    if (id == RRGroup)
        return (juce::int64) bitmask.load (std::memory_order_relaxed);

    juce::var value;

    if (data.hasProperty (id))
        value = data.getProperty (id);
    else if (id == SampleEnd || id == LoopEnd)
    {
        // Both ends fall back to the sample end of the first microphone's sound, or to 0 when
        // there is no sound.
        auto* first = soundArray.getFirst().get();
        value = first != nullptr ? first->getSampleEnd() : 0;
    }
    else
        value = samplerPropertyHelpers::getDefault (id);

    if (samplerPropertyHelpers::isClampedMidiValue (id))
        return juce::jlimit (0, 127, (int) value);

    return value;
}

// The length of the first microphone's file, capped to what an int holds. A range query can end up
// here and open the file, so it is not always a cheap read.
int ModulatorSamplerSound::getFirstMicLength() const
{
    auto* mic = soundArray.getFirst().get();

    if (mic == nullptr)
        return 0;
    auto& reader = mic->getFileReader();

    // A length of 0 is taken as a reader that is not open yet. Missing files are left alone, and
    // their length is returned as the reader reports it.
    if (reader.getReaderLength() == 0 && ! mic->isMissing())
        reader.openReaders();

    return (int) juce::jmin (reader.getReaderLength(), (juce::int64) std::numeric_limits<int>::max());
}

// The raw number for range calculations: unlike getSampleProperty it applies no MIDI limit and
// falls back to 0, even for HiKey. A missing LoopEnd follows SampleEnd, so with a stored SampleEnd
// of 5000 it gives 5000, and with neither stored it gives the file length.
int ModulatorSamplerSound::getPropertyValueWithDefault (const juce::Identifier& id) const
{
    using namespace SamplePropertyIds;

    if (data.hasProperty (id))
        return (int) data.getProperty (id);

    if (id == SampleEnd)
        return getFirstMicLength();

    if (id == LoopEnd)
        return getPropertyValueWithDefault (SampleEnd);

    return 0;
}

namespace
{
    int toIntRange (juce::int64 x)
    {
        return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(), (juce::int64) std::numeric_limits<int>::max(), x);
    }
}

// The range depends on the current values of the neighbouring properties, so it has to be asked
// again after any of them changes. With LoKey at 60, for example, HiKey may go from 60 to 127.
// Without a streaming sound the range is empty.
juce::Range<int> ModulatorSamplerSound::getPropertyRange (const juce::Identifier& id) const
{
    using namespace SamplePropertyIds;

    if (soundArray.isEmpty())
        return {};

    // Stored values come from outside (maps, presets, scripts): the sums and differences are
    // taken in 64 bits, so extreme values give a clamped range, never an overflow.
    juce::int64 lo = 0, hi = 0;
    const juce::int64 zero = 0;

    const auto value = [this] (const juce::Identifier& p) { return (juce::int64) getPropertyValueWithDefault (p); };
    const auto midi = [this] (const juce::Identifier& p) { return (juce::int64) getIntProperty (p); };

    if (id == ID)                       { hi = std::numeric_limits<int>::max(); }
    else if (id == Root)                { hi = 127; }
    else if (id == HiKey)               { lo = midi (LoKey); hi = 127; }
    else if (id == LoKey)               { hi = midi (HiKey); }
    else if (id == LoVel)               { hi = juce::jmax (zero, midi (HiVel) - midi (LowerVelocityXFade) - midi (UpperVelocityXFade)); }
    else if (id == HiVel)
    {
        // The velocity span has to hold both cross-fades: LoVel 20 with fades of 10 and 20 puts
        // the lowest HiVel at 50.
        lo = midi (LoVel) + midi (LowerVelocityXFade) + midi (UpperVelocityXFade);
        // Keeps the upper end from falling below the lower one when the stored values add up to
        // more than 127.
        hi = juce::jmax ((juce::int64) 127, lo);
    }
    else if (id == RRGroup)             { lo = 1; hi = 255; }
    else if (id == Volume)              { lo = -100; hi = 18; }
    else if (id == Pan || id == Pitch)  { lo = -100; hi = 100; }
    else if (id == Normalized || id == LoopEnabled) { hi = 1; }
    else if (id == SampleStart)         { hi = value (SampleEnd); }
    else if (id == SampleEnd)           { lo = value (SampleStart); hi = (juce::int64) getFirstMicLength(); }
    else if (id == SampleStartMod)      { hi = value (SampleEnd) - value (SampleStart); }
    else if (id == LoopStart)
    {
        // The cross-fade needs room before the loop start and inside the loop. With a sample start
        // of 1000, a fade of 200 and a loop end of 5000, the loop start may lie from 1200 to 4800.
        lo = value (SampleStart) + value (LoopXFade);
        hi = value (LoopEnd) - value (LoopXFade);
    }
    else if (id == LoopEnd)
    {
        lo = value (LoopStart) + value (LoopXFade);
        hi = value (SampleEnd);
    }
    else if (id == LoopXFade)
    {
        // The smaller of the two gaps decides: sample start 1000, loop start 1500 and loop end
        // 5000 leave 500 and 3500, so the fade may be 500 at most.
        hi = juce::jmin (value (LoopStart) - value (SampleStart), value (LoopEnd) - value (LoopStart));
    }
    else if (id == ReleaseStart)        { lo = value (SampleStart); hi = value (SampleEnd); }
    else if (id == LowerVelocityXFade)  { hi = juce::jmax (zero, midi (HiVel) - midi (LoVel) - upperVelocityXFade); }
    else if (id == UpperVelocityXFade)  { hi = juce::jmax (zero, midi (HiVel) - midi (LoVel) - lowerVelocityXFade); }
    else if (id == SampleState)         { hi = 2; }
    else if (id == NumQuarters)         { hi = 128; }

    // When neighbours contradict each other, the range collapses to its lower end, because
    // juce::jlimit in setSampleProperty needs ordered bounds.
    return { toIntRange (lo), toIntRange (juce::jmax (lo, hi)) };
}

// Tables and the RR group are stored directly. Other values are limited to their range, and a new
// sample start or end first moves the properties that depend on it through nested calls. Those
// calls pass useUndo on, so the dependent changes go to the same undo manager.
void ModulatorSamplerSound::setSampleProperty (const juce::Identifier& id, const juce::var& newValue, bool useUndo)
{
    using namespace SamplePropertyIds;

    // With a null manager the tree changes without an undo step.
    auto* um = useUndo ? undoManager : nullptr;

    // Table data is text, so it has to leave before the conversion to int below.
    if (id == GainTable || id == PitchTable || id == LowPassTable)
    {
        data.setProperty (id, newValue.toString(), um);
        return;
    }

    if (id == RRGroup)
    {
        // Kept in 64 bits and not limited by the property range, because the value may be a group
        // mask. Setting 0 where nothing is stored writes nothing.
        const auto v = (juce::int64) newValue;
        const auto current = (juce::int64) data.getProperty (id, (juce::int64) 0);

        if (data.hasProperty (id) || v != current)
            data.setProperty (id, v, um);

        return;
    }

    int v = (int) newValue;

    if (id == SampleStart || id == SampleEnd)
    {
        // In 64 bits, as the ranges are: stored values may be extreme.
        using I = juce::int64;
        const I zero = 0, v64 = v;
        const I loopStart = getPropertyValueWithDefault (LoopStart);
        const I startMod = getPropertyValueWithDefault (SampleStartMod);
        const I sampleEnd = getPropertyValueWithDefault (SampleEnd);
        const I loopEnd = getPropertyValueWithDefault (LoopEnd);
        const I loopXFade = getPropertyValueWithDefault (LoopXFade);
        const I releaseStart = getPropertyValueWithDefault (ReleaseStart);
        // Each nested call limits its value against what the tree holds at that moment, which is
        // why the order of the steps below matters. The values read above stay as they were before
        // the first step.
        const auto set = [this, useUndo] (const juce::Identifier& p, I x) { setSampleProperty (p, toIntRange (x), useUndo); };

        if (id == SampleStart)
        {
            if (loopStart - loopXFade < v64)    set (LoopXFade, juce::jmax (zero, loopStart - v64));
            if (loopStart < v64)                set (LoopStart, v64);
            // The start modulation may not reach past the sample end: with an end at 10000 and a
            // new start at 9500, a modulation of 1000 shrinks to 500.
            if (sampleEnd - v64 < startMod)     set (SampleStartMod, sampleEnd - v64);
            if (loopEnd - loopXFade < v64)      set (LoopXFade, juce::jmax (zero, loopEnd - v64));
            if (loopEnd < v64)                  set (LoopEnd, v64);
            // A release start of 0 is not dragged along with the sample start.
            if (releaseStart != 0 && releaseStart < v64) set (ReleaseStart, v64);
        }
        else if (v64 < loopEnd)
        {
            // The loop moves in front of the new end first, its cross-fade shrinking to fit,
            // and only then its end: the loop end's range starts at the loop start plus the
            // cross-fade, so the old order would leave the loop end beyond the sample end.
            const I newLoopStart = juce::jmin (loopStart, v64);
            const I sampleStart = getPropertyValueWithDefault (SampleStart);
            // With sample start 0, loop start 3000, fade 800 and a new end of 3500, the gaps are
            // 3000 and 500, so the fade becomes 500. The loop end's range then starts at 3500,
            // which lets the new end through.
            const I fittingXFade = juce::jmax (zero, juce::jmin (loopXFade, newLoopStart - sampleStart, v64 - newLoopStart));

            if (fittingXFade != loopXFade)      set (LoopXFade, fittingXFade);
            if (v64 < loopStart)                set (LoopStart, v64);
            set (LoopEnd, v64);
        }

        if (id == SampleEnd && v < releaseStart)
            setSampleProperty (ReleaseStart, v, useUndo);
    }

    // Values outside the range are limited, not refused: a volume of 30 is stored as 18.
    const auto range = getPropertyRange (id);
    v = juce::jlimit (range.getStart(), range.getEnd(), v);

    // A value equal to the default is still written when the property is absent.
    if (data.hasProperty (id) && (int) data.getProperty (id) == v)
        return;

    data.setProperty (id, v, um);
}

juce::String ModulatorSamplerSound::getPropertyAsText (const juce::Identifier& id) const
{
    using namespace SamplePropertyIds;

    auto* first = soundArray.getFirst().get();

    if (first == nullptr)
        return {};

    if (id == Root || id == HiKey || id == LoKey)
    {
        // Uses the stored number without the MIDI limit, so a note outside 0..127 gives an empty
        // text. Middle C counts as octave 3: note 60 reads C3.
        const int note = (int) data.getProperty (id, samplerPropertyHelpers::getDefault (id));
        return juce::isPositiveAndBelow (note, 128) ? juce::MidiMessage::getMidiNoteName (note, true, true, 3) : juce::String();
    }

    if (id == FileName)
        return first->getFileName (true);

    if (id == Volume)
    {
        // The text comes from the linear gain in use: 0.5 reads -6.0 dB. Zero is handled apart
        // because its logarithm is minus infinity.
        const float g = gain.load();
        const double db = g == 0.0f ? -100.0 : juce::jmax (-100.0, 20.0 * std::log10 ((double) g));
        return juce::String (db, 1) + " dB";
    }

    if (id == Pan)
    {
        const int pan = (int) getSampleProperty (Pan);

        if (pan == 0)
            return "C";

        // The sign becomes the side, so -30 reads "30 L".
        return juce::String (std::abs (pan)) + (pan > 0 ? " R" : " L");
    }

    if (id == Normalized)
        return (bool) getSampleProperty (Normalized) ? "Enabled" : "Disabled";

    if (id == Pitch)
        return juce::String ((int) getSampleProperty (Pitch)) + " ct";

    // The loop and sample states are asked from the first streaming sound, not from the tree.
    if (id == LoopEnabled)
        return first->isLoopEnabled() ? "Enabled" : "Disabled";

    if (id == SampleState)
        return StreamingSamplerSound::getStateText (first->isMissing(), first->isPurged());

    return getSampleProperty (id).toString();
}

} // namespace kobu
