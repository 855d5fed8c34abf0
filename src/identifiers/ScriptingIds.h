#pragma once

#include <juce_core/juce_core.h>

/*  The identifiers of scripting: the names of the expression optimiser's passes, the type names
    of typed declarations, and the tree types and properties of dynamic and script components.
    They are declared as the shared identifier constants are (see SharedIdentifiers.h): every
    unit that includes this header builds its own copy at load time, and all copies compare
    equal.
*/

#define KOBU_DECLARE_ID(name)              const juce::Identifier name (#name);
#define KOBU_DECLARE_ID_TEXT(name, text)   const juce::Identifier name (text);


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

#undef KOBU_DECLARE_ID
#undef KOBU_DECLARE_ID_TEXT
