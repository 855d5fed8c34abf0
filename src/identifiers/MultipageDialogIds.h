#pragma once

#include <juce_core/juce_core.h>

/*  The properties of multi-page dialog pages and actions. They are declared as the shared
    identifier constants are (see SharedIdentifiers.h): every unit that includes this header
    builds its own copy at load time, and all copies compare equal.
*/

#define KOBU_DECLARE_ID(name)              const juce::Identifier name (#name);
#define KOBU_DECLARE_ID_TEXT(name, text)   const juce::Identifier name (text);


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

    /** The object of every property key of the description format, each mapping to its own
        name ("Active", a key of the script elements only, is left out). Scripts get it as
        the dialog's "ids" and are told of a key that it does not hold.
    */
    inline juce::var createPropertyNameObject()
    {
        auto* obj = new juce::DynamicObject();

        for (const auto* id : allIds)
            if (*id != Active)
                obj->setProperty (*id, id->toString());

        return juce::var (obj);
    }
} // namespace kobu::multipage::DialogIds

#undef KOBU_DECLARE_ID
#undef KOBU_DECLARE_ID_TEXT
