#pragma once

#include <juce_core/juce_core.h>

/*  The shared identifier constants: the names of value-tree types and properties, JSON keys,
    settings keys, editor actions and script type names that the whole framework uses.

    The constants are declared here with internal linkage, so every unit that includes this
    header builds its own copy of every set when the plug-in is loaded, before any code of
    the unit runs; a static object of a unit can therefore use them during its own
    construction. The copies of different units are distinct objects, but juce::Identifier
    pools its text, so identifiers with equal text compare equal (by pointer) whichever unit
    built them and whichever set declares them: "Name" of the node properties equals "Name" of
    the project settings. Texts are case-sensitive: "SampleRate" and "Samplerate" differ.

    The texts are stored in module states, presets, settings files, network files and dialogs:
    never change one, even where it is misspelt ("MonolitSplitParts", "Coallescated").

    A constant is named by its text; the three texts that are C++ keywords are named with a
    trailing underscore (ScriptTypeIds::int_ is "int"). Each set also lists its members in
    declaration order as allIds (allNames for the string set).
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
/** Names of the dispatch system's source managers. */
namespace kobu::dispatch::SourceManagerIds
{
    KOBU_DECLARE_ID (modules)
    KOBU_DECLARE_ID (automation)
    KOBU_DECLARE_ID (samplemap)
    KOBU_DECLARE_ID (content)
    KOBU_DECLARE_ID (broadcaster)
    KOBU_DECLARE_ID (complex_data)

    /** The 6 members, in declaration order. */
    const juce::Identifier* const allIds[] =
    {
        &modules, &automation, &samplemap, &content, &broadcaster, &complex_data
    };
} // namespace kobu::dispatch::SourceManagerIds

//==============================================================================================
/** Names of dispatch slots: the kinds of change that a dispatch source sends. */
namespace kobu::dispatch::SlotIds
{
    KOBU_DECLARE_ID (attribute)
    KOBU_DECLARE_ID (bypassed)
    KOBU_DECLARE_ID (other)
    KOBU_DECLARE_ID (value)
    KOBU_DECLARE_ID (property)
    KOBU_DECLARE_ID (repaint)
    KOBU_DECLARE_ID (intensity)
    KOBU_DECLARE_ID (othermod)
    KOBU_DECLARE_ID (namecolour)

    /** The 9 members, in declaration order. */
    const juce::Identifier* const allIds[] =
    {
        &attribute, &bypassed, &other, &value, &property, &repaint, &intensity, &othermod,
        &namecolour
    };
} // namespace kobu::dispatch::SlotIds

//==============================================================================================
/** Keys of a markdown style object. */
namespace kobu::MarkdownStyleIds
{
    KOBU_DECLARE_ID (Font)
    KOBU_DECLARE_ID (BoldFont)
    KOBU_DECLARE_ID (FontSize)
    KOBU_DECLARE_ID (bgColour)
    KOBU_DECLARE_ID (codeBgColour)
    KOBU_DECLARE_ID (linkBgColour)
    KOBU_DECLARE_ID (textColour)
    KOBU_DECLARE_ID (codeColour)
    KOBU_DECLARE_ID (linkColour)
    KOBU_DECLARE_ID (headlineColour)
    KOBU_DECLARE_ID (tableBgColour)
    KOBU_DECLARE_ID (tableHeaderBgColour)
    KOBU_DECLARE_ID (tableLineColour)
    KOBU_DECLARE_ID (UseSpecialBoldFont)

    /** The 14 members, in declaration order. */
    const juce::Identifier* const allIds[] =
    {
        &Font, &BoldFont, &FontSize, &bgColour, &codeBgColour, &linkBgColour, &textColour,
        &codeColour, &linkColour, &headlineColour, &tableBgColour, &tableHeaderBgColour,
        &tableLineColour, &UseSpecialBoldFont
    };
} // namespace kobu::MarkdownStyleIds

//==============================================================================================
/** Keys of documentation entries and links. */
namespace kobu::MarkdownDatabaseIds
{
    KOBU_DECLARE_ID (URL)
    KOBU_DECLARE_ID (LinkType)
    KOBU_DECLARE_ID (Content)
    KOBU_DECLARE_ID (Data)
    KOBU_DECLARE_ID (FilePath)

    /** The 5 members, in declaration order. */
    const juce::Identifier* const allIds[] =
    {
        &URL, &LinkType, &Content, &Data, &FilePath
    };
} // namespace kobu::MarkdownDatabaseIds

//==============================================================================================
/** Languages of code blocks. */
namespace kobu::CodeLanguageIds
{
    KOBU_DECLARE_ID (XML)
    KOBU_DECLARE_ID (Markdown)
    KOBU_DECLARE_ID (KobuScript)
    KOBU_DECLARE_ID (BREL)
    KOBU_DECLARE_ID (Faust)
    KOBU_DECLARE_ID (GLSL)

    /** The 6 members, in declaration order. */
    const juce::Identifier* const allIds[] =
    {
        &XML, &Markdown, &KobuScript, &BREL, &Faust, &GLSL
    };
} // namespace kobu::CodeLanguageIds

//==============================================================================================
/** Settings of the code editor. */
namespace kobu::CodeEditorSettingIds
{
    KOBU_DECLARE_ID (MapWidth)
    KOBU_DECLARE_ID (EnableMap)
    KOBU_DECLARE_ID (LineBreaks)
    KOBU_DECLARE_ID (EnableHover)
    KOBU_DECLARE_ID (AutoAutocomplete)
    KOBU_DECLARE_ID (ShowStickyLines)
    KOBU_DECLARE_ID (FixWeirdTab)

    /** The 7 members, in declaration order. */
    const juce::Identifier* const allIds[] =
    {
        &MapWidth, &EnableMap, &LineBreaks, &EnableHover, &AutoAutocomplete, &ShowStickyLines,
        &FixWeirdTab
    };
} // namespace kobu::CodeEditorSettingIds

//==============================================================================================
/** Actions of the code editor. */
namespace kobu::CodeEditorShortcutIds
{
    KOBU_DECLARE_ID (show_fold_map)
    KOBU_DECLARE_ID (show_autocomplete)
    KOBU_DECLARE_ID (goto_definition)
    KOBU_DECLARE_ID (goto_file)
    KOBU_DECLARE_ID (show_search)
    KOBU_DECLARE_ID (show_full_search)
    KOBU_DECLARE_ID (breakpoint_resume)
    KOBU_DECLARE_ID (show_search_replace)
    KOBU_DECLARE_ID (add_autocomplete_template)
    KOBU_DECLARE_ID (clear_autocomplete_templates)
    KOBU_DECLARE_ID (select_token)
    KOBU_DECLARE_ID (comment_line)
    KOBU_DECLARE_ID (beautify)
    KOBU_DECLARE_ID (goto_undo)
    KOBU_DECLARE_ID (goto_redo)

    /** The 15 members, in declaration order. */
    const juce::Identifier* const allIds[] =
    {
        &show_fold_map, &show_autocomplete, &goto_definition, &goto_file, &show_search,
        &show_full_search, &breakpoint_resume, &show_search_replace, &add_autocomplete_template,
        &clear_autocomplete_templates, &select_token, &comment_line, &beautify, &goto_undo,
        &goto_redo
    };
} // namespace kobu::CodeEditorShortcutIds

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
/** Properties of multi-page dialog pages and actions. */
namespace kobu::multipage::DialogIds
{
    KOBU_DECLARE_ID (Active)
    KOBU_DECLARE_ID (ActionType)
    KOBU_DECLARE_ID (Assets)
    KOBU_DECLARE_ID (Args)
    KOBU_DECLARE_ID (Autofocus)
    KOBU_DECLARE_ID (ButtonType)
    KOBU_DECLARE_ID (BinaryName)
    KOBU_DECLARE_ID (CallOnTyping)
    KOBU_DECLARE_ID (CheckSubmit)
    KOBU_DECLARE_ID (Cleanup)
    KOBU_DECLARE_ID (Class)
    KOBU_DECLARE_ID (CloseMessage)
    KOBU_DECLARE_ID (ContentType)
    KOBU_DECLARE_ID (ConfirmClose)
    KOBU_DECLARE_ID (Code)
    KOBU_DECLARE_ID (Columns)
    KOBU_DECLARE_ID (Children)
    KOBU_DECLARE_ID (Company)
    KOBU_DECLARE_ID (Custom)
    KOBU_DECLARE_ID (Data)
    KOBU_DECLARE_ID (Directory)
    KOBU_DECLARE_ID (DecodeFlac)
    KOBU_DECLARE_ID (EmptyText)
    KOBU_DECLARE_ID (Enabled)
    KOBU_DECLARE_ID (EventTrigger)
    KOBU_DECLARE_ID (ExtraHeaders)
    KOBU_DECLARE_ID (FailIndex)
    KOBU_DECLARE_ID (Filename)
    KOBU_DECLARE_ID (FilterFunction)
    KOBU_DECLARE_ID (Foldable)
    KOBU_DECLARE_ID (Folded)
    KOBU_DECLARE_ID (Function)
    KOBU_DECLARE_ID (GlobalState)
    KOBU_DECLARE_ID (Header)
    KOBU_DECLARE_ID (Help)
    KOBU_DECLARE_ID (Height)
    KOBU_DECLARE_ID (Icon)
    KOBU_DECLARE_ID (Image)
    KOBU_DECLARE_ID (Inverted)
    KOBU_DECLARE_ID (ID)
    KOBU_DECLARE_ID (InitValue)
    KOBU_DECLARE_ID (Items)
    KOBU_DECLARE_ID (LayoutData)
    KOBU_DECLARE_ID (Multiline)
    KOBU_DECLARE_ID (NumTodo)
    KOBU_DECLARE_ID (NoLabel)
    KOBU_DECLARE_ID (Overwrite)
    KOBU_DECLARE_ID (OperatingSystem)
    KOBU_DECLARE_ID (Parameters)
    KOBU_DECLARE_ID (ParseArray)
    KOBU_DECLARE_ID (ParseJSON)
    KOBU_DECLARE_ID (Product)
    KOBU_DECLARE_ID (ProjectName)
    KOBU_DECLARE_ID (Properties)
    KOBU_DECLARE_ID (Required)
    KOBU_DECLARE_ID (RelativePath)
    KOBU_DECLARE_ID (SaveFile)
    KOBU_DECLARE_ID (SelectOnClick)
    KOBU_DECLARE_ID (SimulateFileAction)
    KOBU_DECLARE_ID (SkipIfNoSource)
    KOBU_DECLARE_ID (SkipFirstFolder)
    KOBU_DECLARE_ID (SkipIfTrue)
    KOBU_DECLARE_ID (Source)
    KOBU_DECLARE_ID (SpecialLocation)
    KOBU_DECLARE_ID (StyleData)
    KOBU_DECLARE_ID (Style)
    KOBU_DECLARE_ID (StyleSheet)
    KOBU_DECLARE_ID (Subtitle)
    KOBU_DECLARE_ID (SupportFullDynamics)
    KOBU_DECLARE_ID (Syntax)
    KOBU_DECLARE_ID (Target)
    KOBU_DECLARE_ID (Tooltip)
    KOBU_DECLARE_ID (Text)
    KOBU_DECLARE_ID (Trigger)
    KOBU_DECLARE_ID (Type)
    KOBU_DECLARE_ID (UseChildState)
    KOBU_DECLARE_ID (UseGlobalAppData)
    KOBU_DECLARE_ID (UseInitValue)
    KOBU_DECLARE_ID (UseLabel)
    KOBU_DECLARE_ID (UsePost)
    KOBU_DECLARE_ID (UseProject)
    KOBU_DECLARE_ID (UseTotalProgress)
    KOBU_DECLARE_ID (UseViewport)
    KOBU_DECLARE_ID (Value)
    KOBU_DECLARE_ID (ValueMode)
    KOBU_DECLARE_ID (Version)
    KOBU_DECLARE_ID (Visibility)
    KOBU_DECLARE_ID (WaitTime)
    KOBU_DECLARE_ID (Width)
    KOBU_DECLARE_ID (Wildcard)

    /** The 90 members, in declaration order. */
    const juce::Identifier* const allIds[] =
    {
        &Active, &ActionType, &Assets, &Args, &Autofocus, &ButtonType, &BinaryName, &CallOnTyping,
        &CheckSubmit, &Cleanup, &Class, &CloseMessage, &ContentType, &ConfirmClose, &Code,
        &Columns, &Children, &Company, &Custom, &Data, &Directory, &DecodeFlac, &EmptyText,
        &Enabled, &EventTrigger, &ExtraHeaders, &FailIndex, &Filename, &FilterFunction, &Foldable,
        &Folded, &Function, &GlobalState, &Header, &Help, &Height, &Icon, &Image, &Inverted, &ID,
        &InitValue, &Items, &LayoutData, &Multiline, &NumTodo, &NoLabel, &Overwrite,
        &OperatingSystem, &Parameters, &ParseArray, &ParseJSON, &Product, &ProjectName,
        &Properties, &Required, &RelativePath, &SaveFile, &SelectOnClick, &SimulateFileAction,
        &SkipIfNoSource, &SkipFirstFolder, &SkipIfTrue, &Source, &SpecialLocation, &StyleData,
        &Style, &StyleSheet, &Subtitle, &SupportFullDynamics, &Syntax, &Target, &Tooltip, &Text,
        &Trigger, &Type, &UseChildState, &UseGlobalAppData, &UseInitValue, &UseLabel, &UsePost,
        &UseProject, &UseTotalProgress, &UseViewport, &Value, &ValueMode, &Version, &Visibility,
        &WaitTime, &Width, &Wildcard
    };
} // namespace kobu::multipage::DialogIds

//==============================================================================================
/** Tree types and properties of networks, nodes, parameters and connections, and the traits that node types report. */
namespace vantra::NodeIds
{
    KOBU_DECLARE_ID (wr)
    KOBU_DECLARE_ID (one)
    KOBU_DECLARE_ID (multi)
    KOBU_DECLARE_ID (bypass)
    KOBU_DECLARE_ID (Coallescated)
    KOBU_DECLARE_ID (Network)
    KOBU_DECLARE_ID (Node)
    KOBU_DECLARE_ID (Name)
    KOBU_DECLARE_ID (Nodes)
    KOBU_DECLARE_ID (NodeColour)
    KOBU_DECLARE_ID (Comment)
    KOBU_DECLARE_ID (Parameter)
    KOBU_DECLARE_ID (Parameters)
    KOBU_DECLARE_ID (Connections)
    KOBU_DECLARE_ID (Connection)
    KOBU_DECLARE_ID (Properties)
    KOBU_DECLARE_ID (Property)
    KOBU_DECLARE_ID (StepSize)
    KOBU_DECLARE_ID (MidPoint)
    KOBU_DECLARE_ID (Inverted)
    KOBU_DECLARE_ID (Bookmark)
    KOBU_DECLARE_ID (Bookmarks)
    KOBU_DECLARE_ID (MinValue)
    KOBU_DECLARE_ID (MaxValue)
    KOBU_DECLARE_ID (UpperLimit)
    KOBU_DECLARE_ID (SkewFactor)
    KOBU_DECLARE_ID (ShowParameters)
    KOBU_DECLARE_ID (ShowComments)
    KOBU_DECLARE_ID (ShowClones)
    KOBU_DECLARE_ID (DisplayedClones)
    KOBU_DECLARE_ID (Bypassed)
    KOBU_DECLARE_ID (Debug)
    KOBU_DECLARE_ID (NumParameters)
    KOBU_DECLARE_ID (Value)
    KOBU_DECLARE_ID (DefaultValue)
    KOBU_DECLARE_ID (ID)
    KOBU_DECLARE_ID (Page)
    KOBU_DECLARE_ID (CurrentPageIndex)
    KOBU_DECLARE_ID (SubGroup)
    KOBU_DECLARE_ID (Index)
    KOBU_DECLARE_ID (NodeId)
    KOBU_DECLARE_ID (NumClones)
    KOBU_DECLARE_ID (LocalId)
    KOBU_DECLARE_ID (ParameterId)
    KOBU_DECLARE_ID (Type)
    KOBU_DECLARE_ID (Folded)
    KOBU_DECLARE_ID (Locked)
    KOBU_DECLARE_ID (FactoryPath)
    KOBU_DECLARE_ID (Frozen)
    KOBU_DECLARE_ID (EmbeddedData)
    KOBU_DECLARE_ID (SwitchTargets)
    KOBU_DECLARE_ID (SwitchTarget)
    KOBU_DECLARE_ID (ModulationTargets)
    KOBU_DECLARE_ID (ModulationTarget)
    KOBU_DECLARE_ID (Automated)
    KOBU_DECLARE_ID (SmoothingTime)
    KOBU_DECLARE_ID (ModulationChain)
    KOBU_DECLARE_ID (SplitSignal)
    KOBU_DECLARE_ID (ValueTarget)
    KOBU_DECLARE_ID (Expression)
    KOBU_DECLARE_ID (Callback)
    KOBU_DECLARE_ID (undefined)
    KOBU_DECLARE_ID (FillMode)
    KOBU_DECLARE_ID (OutsideSignalPath)
    KOBU_DECLARE_ID (AddToSignal)
    KOBU_DECLARE_ID (UseFreqDomain)
    KOBU_DECLARE_ID (IsVertical)
    KOBU_DECLARE_ID (ResetValue)
    KOBU_DECLARE_ID (UseResetValue)
    KOBU_DECLARE_ID (RoutingMatrix)
    KOBU_DECLARE_ID (SampleIndex)
    KOBU_DECLARE_ID (File)
    KOBU_DECLARE_ID (PublicComponent)
    KOBU_DECLARE_ID (Code)
    KOBU_DECLARE_ID (ComplexData)
    KOBU_DECLARE_ID (Table)
    KOBU_DECLARE_ID (SliderPack)
    KOBU_DECLARE_ID (AudioFile)
    KOBU_DECLARE_ID (CodeLibrary)
    KOBU_DECLARE_ID (ClassId)
    KOBU_DECLARE_ID (AllowSubBlocks)
    KOBU_DECLARE_ID (Mode)
    KOBU_DECLARE_ID (Model)
    KOBU_DECLARE_ID (HpfFreq)
    KOBU_DECLARE_ID (BlockSize)
    KOBU_DECLARE_ID (IsPolyphonic)
    KOBU_DECLARE_ID (HasFixedParameters)
    KOBU_DECLARE_ID (UseRingBuffer)
    KOBU_DECLARE_ID (IsProcessingKobuEvent)
    KOBU_DECLARE_ID (IsControlNode)
    KOBU_DECLARE_ID (HasModeTemplateArgument)
    KOBU_DECLARE_ID (ModeNamespaces)
    KOBU_DECLARE_ID (IsOptionalBrelNode)
    KOBU_DECLARE_ID (TemplateArgumentIsPolyphonic)
    KOBU_DECLARE_ID (IsCloneCableNode)
    KOBU_DECLARE_ID (IsRoutingNode)
    KOBU_DECLARE_ID (IsFixRuntimeTarget)
    KOBU_DECLARE_ID (IsDynamicRuntimeTarget)
    KOBU_DECLARE_ID (NeedsModConfig)
    KOBU_DECLARE_ID (IsPublicMod)
    KOBU_DECLARE_ID (UseUnnormalisedModulation)
    KOBU_DECLARE_ID (AllowPolyphonic)
    KOBU_DECLARE_ID (AllowCompilation)
    KOBU_DECLARE_ID (UncompileableNode)
    KOBU_DECLARE_ID (CompileChannelAmount)
    KOBU_DECLARE_ID (HasTail)
    KOBU_DECLARE_ID (SourceId)
    KOBU_DECLARE_ID (SuspendOnSilence)
    KOBU_DECLARE_ID (TextToValueConverter)
    KOBU_DECLARE_ID (ModulationBlockSize)
    KOBU_DECLARE_ID (ExternalModulation)
    KOBU_DECLARE_ID (ModColour)
    KOBU_DECLARE_ID (ReceiveTargets)

    /** The 113 members, in declaration order. */
    const juce::Identifier* const allIds[] =
    {
        &wr, &one, &multi, &bypass, &Coallescated, &Network, &Node, &Name, &Nodes, &NodeColour,
        &Comment, &Parameter, &Parameters, &Connections, &Connection, &Properties, &Property,
        &StepSize, &MidPoint, &Inverted, &Bookmark, &Bookmarks, &MinValue, &MaxValue, &UpperLimit,
        &SkewFactor, &ShowParameters, &ShowComments, &ShowClones, &DisplayedClones, &Bypassed,
        &Debug, &NumParameters, &Value, &DefaultValue, &ID, &Page, &CurrentPageIndex, &SubGroup,
        &Index, &NodeId, &NumClones, &LocalId, &ParameterId, &Type, &Folded, &Locked, &FactoryPath,
        &Frozen, &EmbeddedData, &SwitchTargets, &SwitchTarget, &ModulationTargets,
        &ModulationTarget, &Automated, &SmoothingTime, &ModulationChain, &SplitSignal,
        &ValueTarget, &Expression, &Callback, &undefined, &FillMode, &OutsideSignalPath,
        &AddToSignal, &UseFreqDomain, &IsVertical, &ResetValue, &UseResetValue, &RoutingMatrix,
        &SampleIndex, &File, &PublicComponent, &Code, &ComplexData, &Table, &SliderPack,
        &AudioFile, &CodeLibrary, &ClassId, &AllowSubBlocks, &Mode, &Model, &HpfFreq, &BlockSize,
        &IsPolyphonic, &HasFixedParameters, &UseRingBuffer, &IsProcessingKobuEvent, &IsControlNode,
        &HasModeTemplateArgument, &ModeNamespaces, &IsOptionalBrelNode,
        &TemplateArgumentIsPolyphonic, &IsCloneCableNode, &IsRoutingNode, &IsFixRuntimeTarget,
        &IsDynamicRuntimeTarget, &NeedsModConfig, &IsPublicMod, &UseUnnormalisedModulation,
        &AllowPolyphonic, &AllowCompilation, &UncompileableNode, &CompileChannelAmount, &HasTail,
        &SourceId, &SuspendOnSilence, &TextToValueConverter, &ModulationBlockSize,
        &ExternalModulation, &ModColour, &ReceiveTargets
    };
} // namespace vantra::NodeIds

//==============================================================================================
/** The settings groups. */
namespace kobu::KobuSettings::GroupIds
{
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
    KOBU_DECLARE_ID (PlayOnRecompile)
    KOBU_DECLARE_ID (AddFade)

    /** The 2 members, in declaration order. */
    const juce::Identifier* const allIds[] =
    {
        &PlayOnRecompile, &AddFade
    };
} // namespace kobu::KobuSettings::BrelWorkbenchIds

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

//==============================================================================================
/** Actions of the main window. */
namespace kobu::MainShortcutIds
{
    KOBU_DECLARE_ID (fold_editor)
    KOBU_DECLARE_ID (fold_interface)
    KOBU_DECLARE_ID (fold_browser)
    KOBU_DECLARE_ID (focus_editor)
    KOBU_DECLARE_ID (fold_watch)
    KOBU_DECLARE_ID (fold_map)
    KOBU_DECLARE_ID (fold_list)
    KOBU_DECLARE_ID (fold_console)
    KOBU_DECLARE_ID (fold_properties)
    KOBU_DECLARE_ID (focus_interface)
    KOBU_DECLARE_ID (focus_browser)
    KOBU_DECLARE_ID (cycle_editor)
    KOBU_DECLARE_ID (cycle_browser)
    KOBU_DECLARE_ID (save_kip)
    KOBU_DECLARE_ID (save_xml)

    /** The 15 members, in declaration order. */
    const juce::Identifier* const allIds[] =
    {
        &fold_editor, &fold_interface, &fold_browser, &focus_editor, &fold_watch, &fold_map,
        &fold_list, &fold_console, &fold_properties, &focus_interface, &focus_browser,
        &cycle_editor, &cycle_browser, &save_kip, &save_xml
    };
} // namespace kobu::MainShortcutIds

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

//==============================================================================================
/** Names of the expression optimiser's passes (texts, not identifiers). */
namespace brel::OptimisationPassNames
{
    const juce::String SmallObjectOptimisation ("SmallObjectOptimisation");
    const juce::String ConstantFolding ("ConstantFolding");
    const juce::String Inlining ("Inlining");
    const juce::String AutoVectorisation ("AutoVectorisation");
    const juce::String DeadCodeElimination ("DeadCodeElimination");
    const juce::String BinaryOpOptimisation ("BinaryOpOptimisation");
    const juce::String LoopOptimisation ("LoopOptimisation");
    const juce::String AsmOptimisation ("AsmOptimisation");
    const juce::String NoSafeChecks ("NoSafeChecks");

    /** The 9 members, in declaration order. */
    const juce::String* const allNames[] =
    {
        &SmallObjectOptimisation, &ConstantFolding, &Inlining, &AutoVectorisation,
        &DeadCodeElimination, &BinaryOpOptimisation, &LoopOptimisation, &AsmOptimisation,
        &NoSafeChecks
    };
} // namespace brel::OptimisationPassNames

//==============================================================================================
/** Type names that typed script declarations accept. */
namespace kobu::ScriptTypeIds
{
    KOBU_DECLARE_ID (undefined)
    KOBU_DECLARE_ID_TEXT (int_, "int")
    KOBU_DECLARE_ID_TEXT (double_, "double")
    KOBU_DECLARE_ID (number)
    KOBU_DECLARE_ID (string)
    KOBU_DECLARE_ID (Colour)
    KOBU_DECLARE_ID (Array)
    KOBU_DECLARE_ID (Buffer)
    KOBU_DECLARE_ID (ObjectWithLength)
    KOBU_DECLARE_ID (JSON)
    KOBU_DECLARE_ID (ScriptObject)
    KOBU_DECLARE_ID (IndexOrArray)
    KOBU_DECLARE_ID (object)
    KOBU_DECLARE_ID (AudioData)
    KOBU_DECLARE_ID (Function)
    KOBU_DECLARE_ID (ComplexType)
    KOBU_DECLARE_ID (NotUndefined)

    /** The 17 members, in declaration order. */
    const juce::Identifier* const allIds[] =
    {
        &undefined, &int_, &double_, &number, &string, &Colour, &Array, &Buffer, &ObjectWithLength,
        &JSON, &ScriptObject, &IndexOrArray, &object, &AudioData, &Function, &ComplexType,
        &NotUndefined
    };
} // namespace kobu::ScriptTypeIds

//==============================================================================================
/** Tree types and properties of dynamic and script components. */
namespace kobu::dyncomp::ComponentIds
{
    KOBU_DECLARE_ID (ContentProperties)
    KOBU_DECLARE_ID (Root)
    KOBU_DECLARE_ID (Component)
    KOBU_DECLARE_ID (id)
    KOBU_DECLARE_ID (type)
    KOBU_DECLARE_ID (text)
    KOBU_DECLARE_ID (enabled)
    KOBU_DECLARE_ID (visible)
    KOBU_DECLARE_ID (tooltip)
    KOBU_DECLARE_ID (defaultValue)
    KOBU_DECLARE_ID (useUndoManager)
    KOBU_DECLARE_ID_TEXT (class_, "class")
    KOBU_DECLARE_ID (elementStyle)
    KOBU_DECLARE_ID (parentComponent)
    KOBU_DECLARE_ID (bounds)
    KOBU_DECLARE_ID (x)
    KOBU_DECLARE_ID (y)
    KOBU_DECLARE_ID (width)
    KOBU_DECLARE_ID (height)
    KOBU_DECLARE_ID (isMomentary)
    KOBU_DECLARE_ID (radioGroupId)
    KOBU_DECLARE_ID (setValueOnClick)
    KOBU_DECLARE_ID (popupMenuAlign)
    KOBU_DECLARE_ID (useCustomPopup)
    KOBU_DECLARE_ID (items)
    KOBU_DECLARE_ID (editable)
    KOBU_DECLARE_ID (multiline)
    KOBU_DECLARE_ID (updateEachKey)
    KOBU_DECLARE_ID (min)
    KOBU_DECLARE_ID (max)
    KOBU_DECLARE_ID (middlePosition)
    KOBU_DECLARE_ID (stepSize)
    KOBU_DECLARE_ID (mode)
    KOBU_DECLARE_ID (suffix)
    KOBU_DECLARE_ID (style)
    KOBU_DECLARE_ID (showValuePopup)
    KOBU_DECLARE_ID (processorId)
    KOBU_DECLARE_ID (parameterId)
    KOBU_DECLARE_ID (filmstripImage)
    KOBU_DECLARE_ID (numStrips)
    KOBU_DECLARE_ID (isVertical)
    KOBU_DECLARE_ID (scaleFactor)
    KOBU_DECLARE_ID (animationSpeed)
    KOBU_DECLARE_ID (dragMargin)
    KOBU_DECLARE_ID (polyFX)
    KOBU_DECLARE_ID (FloatingTileData)
    KOBU_DECLARE_ID (bgColour)
    KOBU_DECLARE_ID (itemColour)
    KOBU_DECLARE_ID (itemColour2)
    KOBU_DECLARE_ID (textColour)
    KOBU_DECLARE_ID (index)

    /** The 51 members, in declaration order. */
    const juce::Identifier* const allIds[] =
    {
        &ContentProperties, &Root, &Component, &id, &type, &text, &enabled, &visible, &tooltip,
        &defaultValue, &useUndoManager, &class_, &elementStyle, &parentComponent, &bounds, &x, &y,
        &width, &height, &isMomentary, &radioGroupId, &setValueOnClick, &popupMenuAlign,
        &useCustomPopup, &items, &editable, &multiline, &updateEachKey, &min, &max,
        &middlePosition, &stepSize, &mode, &suffix, &style, &showValuePopup, &processorId,
        &parameterId, &filmstripImage, &numStrips, &isVertical, &scaleFactor, &animationSpeed,
        &dragMargin, &polyFX, &FloatingTileData, &bgColour, &itemColour, &itemColour2, &textColour,
        &index
    };
} // namespace kobu::dyncomp::ComponentIds

//==============================================================================================
/** The fields of a rectangle. */
namespace kobu::BoundsIds
{
    KOBU_DECLARE_ID (x)
    KOBU_DECLARE_ID (y)
    KOBU_DECLARE_ID (width)
    KOBU_DECLARE_ID (height)

    /** The 4 members, in declaration order. */
    const juce::Identifier* const allIds[] =
    {
        &x, &y, &width, &height
    };
} // namespace kobu::BoundsIds

#undef KOBU_DECLARE_ID
#undef KOBU_DECLARE_ID_TEXT
