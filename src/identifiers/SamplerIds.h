#pragma once

#include <juce_core/juce_core.h>

/*  The identifiers of the sampler: the metadata of sample monoliths, the group manager's
    layers, the actions of its editors and the properties of a sample. They are declared as the
    shared identifier constants are (see SharedIdentifiers.h): every unit that includes this
    header builds its own copy at load time, and all copies compare equal.
*/

#define KOBU_DECLARE_ID(name)              const juce::Identifier name (#name);
#define KOBU_DECLARE_ID_TEXT(name, text)   const juce::Identifier name (text);


//==============================================================================================
/** Metadata keys of sample monoliths. */
namespace kobu::MonolithIds
{
    KOBU_DECLARE_ID (MonolithSplitAmount)
    KOBU_DECLARE_ID (MonolithSplitIndex)
    KOBU_DECLARE_ID (MonolithReference)
    KOBU_DECLARE_ID (MonolitSplitParts)
    KOBU_DECLARE_ID (MonolithLength)
    KOBU_DECLARE_ID (MonolithOffset)
    KOBU_DECLARE_ID (FileName)
    KOBU_DECLARE_ID (SampleRate)

    /** The 8 members, in declaration order. */
    const juce::Identifier* const allIds[] =
    {
        &MonolithSplitAmount, &MonolithSplitIndex, &MonolithReference, &MonolitSplitParts,
        &MonolithLength, &MonolithOffset, &FileName, &SampleRate
    };
} // namespace kobu::MonolithIds

//==============================================================================================
/** Layers of the sampler's group manager. */
namespace kobu::GroupManagerIds
{
    KOBU_DECLARE_ID (Layers)
    KOBU_DECLARE_ID (Layer)
    KOBU_DECLARE_ID (type)
    KOBU_DECLARE_ID (colour)
    KOBU_DECLARE_ID (id)
    KOBU_DECLARE_ID (folded)
    KOBU_DECLARE_ID (tokens)
    KOBU_DECLARE_ID (ignorable)
    KOBU_DECLARE_ID (cached)
    KOBU_DECLARE_ID (purgable)
    KOBU_DECLARE_ID (fader)
    KOBU_DECLARE_ID (slotIndex)
    KOBU_DECLARE_ID (sourceType)
    KOBU_DECLARE_ID (matrixString)
    KOBU_DECLARE_ID (isChromatic)
    KOBU_DECLARE_ID (matchGain)
    KOBU_DECLARE_ID (accuracy)
    KOBU_DECLARE_ID (fadeTime)
    KOBU_DECLARE_ID (groupStart)
    KOBU_DECLARE_ID (gainMod)

    /** The 20 members, in declaration order. */
    const juce::Identifier* const allIds[] =
    {
        &Layers, &Layer, &type, &colour, &id, &folded, &tokens, &ignorable, &cached, &purgable,
        &fader, &slotIndex, &sourceType, &matrixString, &isChromatic, &matchGain, &accuracy,
        &fadeTime, &groupStart, &gainMod
    };
} // namespace kobu::GroupManagerIds

//==============================================================================================
/** Actions of the sampler's editors. */
namespace kobu::SamplerShortcutIds
{
    KOBU_DECLARE_ID (toggle_sample_preview)

    /** The 1 members, in declaration order. */
    const juce::Identifier* const allIds[] =
    {
        &toggle_sample_preview
    };
} // namespace kobu::SamplerShortcutIds

//==============================================================================================
/** Properties of a sample in a sample map, in the order of the sampler's list of all sample properties. */
namespace kobu::SamplePropertyIds
{
    KOBU_DECLARE_ID (Unused)
    KOBU_DECLARE_ID (ID)
    KOBU_DECLARE_ID (FileName)
    KOBU_DECLARE_ID (Root)
    KOBU_DECLARE_ID (HiKey)
    KOBU_DECLARE_ID (LoKey)
    KOBU_DECLARE_ID (LoVel)
    KOBU_DECLARE_ID (HiVel)
    KOBU_DECLARE_ID (RRGroup)
    KOBU_DECLARE_ID (Volume)
    KOBU_DECLARE_ID (Pan)
    KOBU_DECLARE_ID (Normalized)
    KOBU_DECLARE_ID (NormalizedPeak)
    KOBU_DECLARE_ID (Pitch)
    KOBU_DECLARE_ID (SampleStart)
    KOBU_DECLARE_ID (SampleEnd)
    KOBU_DECLARE_ID (SampleStartMod)
    KOBU_DECLARE_ID (LoopStart)
    KOBU_DECLARE_ID (LoopEnd)
    KOBU_DECLARE_ID (LoopXFade)
    KOBU_DECLARE_ID (LoopEnabled)
    KOBU_DECLARE_ID (ReleaseStart)
    KOBU_DECLARE_ID (LowerVelocityXFade)
    KOBU_DECLARE_ID (UpperVelocityXFade)
    KOBU_DECLARE_ID (SampleState)
    KOBU_DECLARE_ID (Reversed)
    KOBU_DECLARE_ID (GainTable)
    KOBU_DECLARE_ID (PitchTable)
    KOBU_DECLARE_ID (LowPassTable)
    KOBU_DECLARE_ID (NumQuarters)

    /** The 30 members, in declaration order. */
    const juce::Identifier* const allIds[] =
    {
        &Unused, &ID, &FileName, &Root, &HiKey, &LoKey, &LoVel, &HiVel, &RRGroup, &Volume, &Pan,
        &Normalized, &NormalizedPeak, &Pitch, &SampleStart, &SampleEnd, &SampleStartMod,
        &LoopStart, &LoopEnd, &LoopXFade, &LoopEnabled, &ReleaseStart, &LowerVelocityXFade,
        &UpperVelocityXFade, &SampleState, &Reversed, &GainTable, &PitchTable, &LowPassTable,
        &NumQuarters
    };
} // namespace kobu::SamplePropertyIds

#undef KOBU_DECLARE_ID
#undef KOBU_DECLARE_ID_TEXT
