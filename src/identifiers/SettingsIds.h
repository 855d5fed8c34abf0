/*
 * Names the settings groups and the keys inside them as juce::Identifier constants, with a
 * namespace for the groups and further namespaces for the keys of a group. The declaring macro
 * turns the constant's own name into its text, so the C++ name is also the stored key. The allIds
 * arrays hold the addresses of their namespace's constants, for code that walks a whole set. They
 * are written by hand: a new key needs both a declaration and an array entry, and the count in the
 * array's comment. Both macros are undefined at the end, so neither name reaches the including
 * unit.
 */
#pragma once

#include <juce_core/juce_core.h>

/*  The settings keys: the settings groups and the settings of each. They are declared as the
    shared identifier constants are (see SharedIdentifiers.h): every unit that includes this
    header builds its own copy at load time, and all copies compare equal.
*/

#define KOBU_DECLARE_ID(name)              const juce::Identifier name (#name);
#define KOBU_DECLARE_ID_TEXT(name, text)   const juce::Identifier name (text);


//==============================================================================================
/** The settings groups. */
namespace kobu::KobuSettings::GroupIds
{
    // A group's namespace cannot be worked out from its text by a rule: ProjectSettings goes with
    // ProjectIds, but DocSettings goes with DocumentationIds. The order here also differs from the
    // order of the namespaces below, so a position in allIds (0 for ProjectSettings, 10 for
    // BrelWorkbenchSettings) says nothing about where the group's keys are declared. The array
    // entries are addresses of this unit's copies; compare the identifiers they point to, not the
    // pointers, when they may come from another unit.
    KOBU_DECLARE_ID (ProjectSettings)
    KOBU_DECLARE_ID (UserSettings)
    KOBU_DECLARE_ID (CompilerSettings)
    KOBU_DECLARE_ID (GeneralSettings)
    KOBU_DECLARE_ID (ExpansionSettings)
    KOBU_DECLARE_ID (AudioSettings)
    KOBU_DECLARE_ID (MidiSettings)
    KOBU_DECLARE_ID (ScriptingSettings)
    KOBU_DECLARE_ID (OtherSettings)
    KOBU_DECLARE_ID (DocSettings)
    KOBU_DECLARE_ID (BrelWorkbenchSettings)

    /** The 11 members, in declaration order. */
    const juce::Identifier* const allIds[] =
    {
        &ProjectSettings, &UserSettings, &CompilerSettings, &GeneralSettings, &ExpansionSettings,
        &AudioSettings, &MidiSettings, &ScriptingSettings, &OtherSettings, &DocSettings,
        &BrelWorkbenchSettings
    };
} // namespace kobu::KobuSettings::GroupIds

//==============================================================================================
/** Settings of the group "ProjectSettings". */
namespace kobu::KobuSettings::ProjectIds
{
    // Renaming a constant here changes the key text, so a value stored under the old name is no
    // longer found by the new one. The platform part of a key is not uniform: macOS is "OSX" in
    // OSXStaticLibs and ExtraDefinitionsOSX but "MacOS" in UseGlobalAppDataFolderMacOS, so keys
    // cannot be composed from a single platform name. An insertion in the middle moves the later
    // entries of allIds: Name is at index 0 and ProjectType at 40.
    KOBU_DECLARE_ID (Name)
    KOBU_DECLARE_ID (Version)
    KOBU_DECLARE_ID (Description)
    KOBU_DECLARE_ID (BundleIdentifier)
    KOBU_DECLARE_ID (PluginCode)
    KOBU_DECLARE_ID (EmbedAudioFiles)
    KOBU_DECLARE_ID (EmbedImageFiles)
    KOBU_DECLARE_ID (SupportFullDynamicsMAVO)
    KOBU_DECLARE_ID (AdditionalDspLibraries)
    KOBU_DECLARE_ID (OSXStaticLibs)
    KOBU_DECLARE_ID (WindowsStaticLibFolder)
    KOBU_DECLARE_ID (ExtraDefinitionsWindows)
    KOBU_DECLARE_ID (ExtraDefinitionsOSX)
    KOBU_DECLARE_ID (ExtraDefinitionsIOS)
    KOBU_DECLARE_ID (ExtraDefinitionsLinux)
    KOBU_DECLARE_ID (ExtraDefinitionsNetworkDll)
    KOBU_DECLARE_ID (AppGroupID)
    KOBU_DECLARE_ID (RedirectSampleFolder)
    KOBU_DECLARE_ID (AAXCategoryFX)
    KOBU_DECLARE_ID (VST3Category)
    KOBU_DECLARE_ID (SupportMonoFX)
    KOBU_DECLARE_ID (EnableSoundGeneratorsFX)
    KOBU_DECLARE_ID (EnableMidiInputFX)
    KOBU_DECLARE_ID (EnableMidiOut)
    KOBU_DECLARE_ID (EnableGlobalPreprocessor)
    KOBU_DECLARE_ID (UseRawFrontend)
    KOBU_DECLARE_ID (VST3Support)
    KOBU_DECLARE_ID (ExpansionType)
    KOBU_DECLARE_ID (LinkExpansionsToProject)
    KOBU_DECLARE_ID (ReadOnlyFactoryPresets)
    KOBU_DECLARE_ID (ForceStereoOutput)
    KOBU_DECLARE_ID (AdminPermissions)
    KOBU_DECLARE_ID (EmbedUserPresets)
    KOBU_DECLARE_ID (OverwriteOldUserPresets)
    KOBU_DECLARE_ID (UseGlobalAppDataFolderWindows)
    KOBU_DECLARE_ID (UseGlobalAppDataFolderMacOS)
    KOBU_DECLARE_ID (DefaultUserPreset)
    KOBU_DECLARE_ID (CompileWithPerfetto)
    KOBU_DECLARE_ID (CompileWithDebugSymbols)
    KOBU_DECLARE_ID (IncludeLorisInFrontend)
    KOBU_DECLARE_ID (ProjectType)

    /** The 41 members, in declaration order. */
    const juce::Identifier* const allIds[] =
    {
        &Name, &Version, &Description, &BundleIdentifier, &PluginCode, &EmbedAudioFiles,
        &EmbedImageFiles, &SupportFullDynamicsMAVO, &AdditionalDspLibraries, &OSXStaticLibs,
        &WindowsStaticLibFolder, &ExtraDefinitionsWindows, &ExtraDefinitionsOSX,
        &ExtraDefinitionsIOS, &ExtraDefinitionsLinux, &ExtraDefinitionsNetworkDll, &AppGroupID,
        &RedirectSampleFolder, &AAXCategoryFX, &VST3Category, &SupportMonoFX,
        &EnableSoundGeneratorsFX, &EnableMidiInputFX, &EnableMidiOut, &EnableGlobalPreprocessor,
        &UseRawFrontend, &VST3Support, &ExpansionType, &LinkExpansionsToProject,
        &ReadOnlyFactoryPresets, &ForceStereoOutput, &AdminPermissions, &EmbedUserPresets,
        &OverwriteOldUserPresets, &UseGlobalAppDataFolderWindows, &UseGlobalAppDataFolderMacOS,
        &DefaultUserPreset, &CompileWithPerfetto, &CompileWithDebugSymbols,
        &IncludeLorisInFrontend, &ProjectType
    };
} // namespace kobu::KobuSettings::ProjectIds

//==============================================================================================
/** Settings of the group "CompilerSettings". */
namespace kobu::KobuSettings::CompilerIds
{
    // EnableLoris here and IncludeLorisInFrontend in ProjectIds are different texts in different
    // groups, so setting one leaves the other as it is. Support32BitMacOS shows the limit of the
    // plain macro: digits may stand inside a key but not at its start, because the key must also
    // be a valid C++ name.
    KOBU_DECLARE_ID (KobuPath)
    KOBU_DECLARE_ID (VisualStudioVersion)
    KOBU_DECLARE_ID (UseIPP)
    KOBU_DECLARE_ID (LegacyCPUSupport)
    KOBU_DECLARE_ID (RebuildPoolFiles)
    KOBU_DECLARE_ID (Support32BitMacOS)
    KOBU_DECLARE_ID (CustomNodePath)
    KOBU_DECLARE_ID (FaustPath)
    KOBU_DECLARE_ID (FaustExternalEditor)
    KOBU_DECLARE_ID (EnableLoris)
    KOBU_DECLARE_ID (ExportSetup)
    KOBU_DECLARE_ID (DefaultProjectFolder)

    /** The 12 members, in declaration order. */
    const juce::Identifier* const allIds[] =
    {
        &KobuPath, &VisualStudioVersion, &UseIPP, &LegacyCPUSupport, &RebuildPoolFiles,
        &Support32BitMacOS, &CustomNodePath, &FaustPath, &FaustExternalEditor, &EnableLoris,
        &ExportSetup, &DefaultProjectFolder
    };
} // namespace kobu::KobuSettings::CompilerIds

//==============================================================================================
/** Settings of the group "ExpansionSettings". */
namespace kobu::KobuSettings::ExpansionIds
{
    // Description has the same text as ProjectIds::Description, and the two compare equal. The
    // identifier alone therefore cannot tell a project's description from an expansion's; the
    // lookup has to start from the right group. Code that opens both namespaces with using
    // directives must still qualify Description, and allIds too, or the name is ambiguous.
    KOBU_DECLARE_ID (UUID)
    KOBU_DECLARE_ID (Tags)
    KOBU_DECLARE_ID (Description)

    /** The 3 members, in declaration order. */
    const juce::Identifier* const allIds[] =
    {
        &UUID, &Tags, &Description
    };
} // namespace kobu::KobuSettings::ExpansionIds

//==============================================================================================
/** Settings of the group "UserSettings". */
namespace kobu::KobuSettings::UserIds
{
    // Identifiers compare by their whole text, so Company does not match CompanyCode, CompanyURL
    // or CompanyCopyright although it is their common beginning.
    KOBU_DECLARE_ID (Company)
    KOBU_DECLARE_ID (CompanyCode)
    KOBU_DECLARE_ID (CompanyURL)
    KOBU_DECLARE_ID (CompanyCopyright)
    KOBU_DECLARE_ID (TeamDevelopmentID)

    /** The 5 members, in declaration order. */
    const juce::Identifier* const allIds[] =
    {
        &Company, &CompanyCode, &CompanyURL, &CompanyCopyright, &TeamDevelopmentID
    };
} // namespace kobu::KobuSettings::UserIds

//==============================================================================================
/** Settings of the group "ScriptingSettings". */
namespace kobu::KobuSettings::ScriptingIds
{
    // EnableOptimizations is spelt with a z, while the pass names in ScriptingIds.h use
    // "Optimisation" with an s. The spelling is part of the key, so making the two alike would
    // change the key. CompileTimeout and CodeFontSize carry no unit in their names; a reader and a
    // writer of the value have to agree on one.
    KOBU_DECLARE_ID (EnableCallstack)
    KOBU_DECLARE_ID (GlobalScriptPath)
    KOBU_DECLARE_ID (CompileTimeout)
    KOBU_DECLARE_ID (CodeFontSize)
    KOBU_DECLARE_ID (EnableOptimizations)
    KOBU_DECLARE_ID (EnableDebugMode)
    KOBU_DECLARE_ID (WarnIfUndefinedParameters)
    KOBU_DECLARE_ID (SaveConnectedFilesOnCompile)
    KOBU_DECLARE_ID (RecompileOnFileChange)
    KOBU_DECLARE_ID (EnableMousePositioning)

    /** The 10 members, in declaration order. */
    const juce::Identifier* const allIds[] =
    {
        &EnableCallstack, &GlobalScriptPath, &CompileTimeout, &CodeFontSize, &EnableOptimizations,
        &EnableDebugMode, &WarnIfUndefinedParameters, &SaveConnectedFilesOnCompile,
        &RecompileOnFileChange, &EnableMousePositioning
    };
} // namespace kobu::KobuSettings::ScriptingIds

//==============================================================================================
/** Settings of the group "OtherSettings". */
namespace kobu::KobuSettings::OtherIds
{
    // GlobalSamplePath belongs to this group, whereas the similarly named GlobalScriptPath is in
    // ScriptingIds. EnableAutosave and AutosaveInterval are separate keys, so the switch and the
    // interval can be stored independently.
    KOBU_DECLARE_ID (GlobalSamplePath)
    KOBU_DECLARE_ID (UseOpenGL)
    KOBU_DECLARE_ID (ShowWelcomeScreen)
    KOBU_DECLARE_ID (GlobalKobuScaleFactor)
    KOBU_DECLARE_ID (EnableShaderLineNumbers)
    KOBU_DECLARE_ID (EnableAutosave)
    KOBU_DECLARE_ID (AutosaveInterval)
    KOBU_DECLARE_ID (AudioThreadGuardEnabled)
    KOBU_DECLARE_ID (ExternalEditorPath)
    KOBU_DECLARE_ID (AutoShowWorkspace)

    /** The 10 members, in declaration order. */
    const juce::Identifier* const allIds[] =
    {
        &GlobalSamplePath, &UseOpenGL, &ShowWelcomeScreen, &GlobalKobuScaleFactor,
        &EnableShaderLineNumbers, &EnableAutosave, &AutosaveInterval, &AudioThreadGuardEnabled,
        &ExternalEditorPath, &AutoShowWorkspace
    };
} // namespace kobu::KobuSettings::OtherIds

//==============================================================================================
/** Settings of the group "DocSettings". */
namespace kobu::KobuSettings::DocumentationIds
{
    // These keys belong to the group whose text is "DocSettings"; the namespace name is longer and
    // is not itself a key.
    KOBU_DECLARE_ID (DocRepository)
    KOBU_DECLARE_ID (RefreshOnStartup)

    /** The 2 members, in declaration order. */
    const juce::Identifier* const allIds[] =
    {
        &DocRepository, &RefreshOnStartup
    };
} // namespace kobu::KobuSettings::DocumentationIds

//==============================================================================================
/** Settings of the audio device. */
namespace kobu::KobuSettings::AudioIds
{
    // The group's text is "AudioSettings". Samplerate has a small r, and since texts are
    // case-sensitive, a lookup with "SampleRate" misses it.
    KOBU_DECLARE_ID (Driver)
    KOBU_DECLARE_ID (Device)
    KOBU_DECLARE_ID (Output)
    KOBU_DECLARE_ID (Samplerate)
    KOBU_DECLARE_ID (BufferSize)

    /** The 5 members, in declaration order. */
    const juce::Identifier* const allIds[] =
    {
        &Driver, &Device, &Output, &Samplerate, &BufferSize
    };
} // namespace kobu::KobuSettings::AudioIds

//==============================================================================================
/** Settings of the MIDI input. */
namespace kobu::KobuSettings::MidiIds
{
    // The group's text is "MidiSettings". MidiInput and MidiChannels repeat the prefix within the
    // keys, so a lookup for "Input" or "Channels" finds neither.
    KOBU_DECLARE_ID (MidiInput)
    KOBU_DECLARE_ID (MidiChannels)

    /** The 2 members, in declaration order. */
    const juce::Identifier* const allIds[] =
    {
        &MidiInput, &MidiChannels
    };
} // namespace kobu::KobuSettings::MidiIds

//==============================================================================================
/** Settings of the brel workbench. */
namespace kobu::KobuSettings::BrelWorkbenchIds
{
    // The group's text is "BrelWorkbenchSettings". As in the sets above, the constants must stand
    // before allIds, which takes their addresses.
    KOBU_DECLARE_ID (PlayOnRecompile)
    KOBU_DECLARE_ID (AddFade)

    /** The 2 members, in declaration order. */
    const juce::Identifier* const allIds[] =
    {
        &PlayOnRecompile, &AddFade
    };
} // namespace kobu::KobuSettings::BrelWorkbenchIds

#undef KOBU_DECLARE_ID
#undef KOBU_DECLARE_ID_TEXT
