#pragma once

#include <juce_core/juce_core.h>

/*  The identifiers of presets and resources: the child trees of a user preset, the metadata of
    pooled audio files and expansion information. They are declared as the shared identifier
    constants are (see SharedIdentifiers.h): every unit that includes this header builds its own
    copy at load time, and all copies compare equal.
*/

#define KOBU_DECLARE_ID(name)              const juce::Identifier name (#name);
#define KOBU_DECLARE_ID_TEXT(name, text)   const juce::Identifier name (text);


//==============================================================================================
/** Child trees of a user preset. */
namespace kobu::UserPresetStateIds
{
    KOBU_DECLARE_ID (MPEData)
    KOBU_DECLARE_ID (MidiAutomation)
    KOBU_DECLARE_ID (Modules)
    KOBU_DECLARE_ID (Preset)
    KOBU_DECLARE_ID (CustomJSON)
    KOBU_DECLARE_ID (AdditionalStates)

    /** The 6 members, in declaration order. */
    const juce::Identifier* const allIds[] =
    {
        &MPEData, &MidiAutomation, &Modules, &Preset, &CustomJSON, &AdditionalStates
    };
} // namespace kobu::UserPresetStateIds

//==============================================================================================
/** Metadata of pooled audio files. */
namespace kobu::PoolAudioMetadataIds
{
    KOBU_DECLARE_ID (SampleRate)
    KOBU_DECLARE_ID (LoopEnabled)
    KOBU_DECLARE_ID (LoopStart)
    KOBU_DECLARE_ID (LoopEnd)

    /** The 4 members, in declaration order. */
    const juce::Identifier* const allIds[] =
    {
        &SampleRate, &LoopEnabled, &LoopStart, &LoopEnd
    };
} // namespace kobu::PoolAudioMetadataIds

//==============================================================================================
/** Expansion information. */
namespace kobu::ExpansionInfoIds
{
    KOBU_DECLARE_ID (ExpansionInfo)
    KOBU_DECLARE_ID (FullData)
    KOBU_DECLARE_ID (Preset)
    KOBU_DECLARE_ID (Scripts)
    KOBU_DECLARE_ID (Script)
    KOBU_DECLARE_ID (HeaderData)
    KOBU_DECLARE_ID (Fonts)
    KOBU_DECLARE_ID (Icon)
    KOBU_DECLARE_ID (KobuVersion)
    KOBU_DECLARE_ID (Name)
    KOBU_DECLARE_ID (ProjectName)
    KOBU_DECLARE_ID (ProjectVersion)
    KOBU_DECLARE_ID (Version)
    KOBU_DECLARE_ID (Tags)
    KOBU_DECLARE_ID (PoolData)
    KOBU_DECLARE_ID (Data)
    KOBU_DECLARE_ID (URL)
    KOBU_DECLARE_ID (UUID)
    KOBU_DECLARE_ID (Description)
    KOBU_DECLARE_ID (Company)
    KOBU_DECLARE_ID (CompanyURL)

    /** The 21 members, in declaration order. */
    const juce::Identifier* const allIds[] =
    {
        &ExpansionInfo, &FullData, &Preset, &Scripts, &Script, &HeaderData, &Fonts, &Icon,
        &KobuVersion, &Name, &ProjectName, &ProjectVersion, &Version, &Tags, &PoolData, &Data,
        &URL, &UUID, &Description, &Company, &CompanyURL
    };
} // namespace kobu::ExpansionInfoIds

#undef KOBU_DECLARE_ID
#undef KOBU_DECLARE_ID_TEXT
