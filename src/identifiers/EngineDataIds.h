#pragma once

#include <juce_core/juce_core.h>

/*  The identifiers of the engine's data: ring and display buffers, the modulation matrix and
    the time signature of a MIDI sequence. They are declared as the shared identifier constants
    are (see SharedIdentifiers.h): every unit that includes this header builds its own copy at
    load time, and all copies compare equal.
*/

#define KOBU_DECLARE_ID(name)              const juce::Identifier name (#name);
#define KOBU_DECLARE_ID_TEXT(name, text)   const juce::Identifier name (text);


//==============================================================================================
/** Properties of ring buffers and display buffers. */
namespace kobu::RingBufferIds
{
    KOBU_DECLARE_ID (BufferLength)
    KOBU_DECLARE_ID (NumChannels)

    /** The 2 members, in declaration order. */
    const juce::Identifier* const allIds[] =
    {
        &BufferLength, &NumChannels
    };
} // namespace kobu::RingBufferIds

//==============================================================================================
/** Modulation-matrix connections and target settings. */
namespace kobu::MatrixIds
{
    KOBU_DECLARE_ID (Connection)
    KOBU_DECLARE_ID (TargetId)
    KOBU_DECLARE_ID (SourceIndex)
    KOBU_DECLARE_ID (Intensity)
    KOBU_DECLARE_ID (Mode)
    KOBU_DECLARE_ID (AuxIndex)
    KOBU_DECLARE_ID (AuxIntensity)
    KOBU_DECLARE_ID (Inverted)
    KOBU_DECLARE_ID (MatrixData)
    KOBU_DECLARE_ID (IsNormalized)
    KOBU_DECLARE_ID (ValueRange)
    KOBU_DECLARE_ID (IsModulator)
    KOBU_DECLARE_ID (InputRange)
    KOBU_DECLARE_ID (OutputRange)
    KOBU_DECLARE_ID (TextConverter)
    KOBU_DECLARE_ID (UseMidPositionAsZero)
    KOBU_DECLARE_ID (DefaultInitValues)
    KOBU_DECLARE_ID (SelectableSources)
    KOBU_DECLARE_ID (RangeProperties)

    /** The 19 members, in declaration order. */
    const juce::Identifier* const allIds[] =
    {
        &Connection, &TargetId, &SourceIndex, &Intensity, &Mode, &AuxIndex, &AuxIntensity,
        &Inverted, &MatrixData, &IsNormalized, &ValueRange, &IsModulator, &InputRange,
        &OutputRange, &TextConverter, &UseMidPositionAsZero, &DefaultInitValues,
        &SelectableSources, &RangeProperties
    };
} // namespace kobu::MatrixIds

//==============================================================================================
/** The time signature of a MIDI sequence. */
namespace kobu::TimeSignatureIds
{
    KOBU_DECLARE_ID (Nominator)
    KOBU_DECLARE_ID (Denominator)
    KOBU_DECLARE_ID (NumBars)
    KOBU_DECLARE_ID (LoopStart)
    KOBU_DECLARE_ID (LoopEnd)
    KOBU_DECLARE_ID (Tempo)

    /** The 6 members, in declaration order. */
    const juce::Identifier* const allIds[] =
    {
        &Nominator, &Denominator, &NumBars, &LoopStart, &LoopEnd, &Tempo
    };
} // namespace kobu::TimeSignatureIds

#undef KOBU_DECLARE_ID
#undef KOBU_DECLARE_ID_TEXT
