/*
 * Defines the names under which a node graph's trees, properties and traits are looked up, one
 * constant per name, so that code elsewhere refers to a checked C++ symbol in place of a string
 * literal. A local macro turns each name into a constant whose text is its own spelling, and a
 * table of pointers then lets code walk the whole set in a loop. The table holds addresses, not
 * copies, so its entries refer to the constants of the same unit. Both macros are removed again at
 * the end, which lets sibling headers define the same macro names without a clash.
 */
#pragma once

#include <juce_core/juce_core.h>

/*  The identifiers of the node graph: tree types and properties of networks, nodes, parameters
    and connections, and node traits. They are declared as the shared identifier constants are
    (see SharedIdentifiers.h): every unit that includes this header builds its own copy at load
    time, and all copies compare equal.
*/

#define KOBU_DECLARE_ID(name)              const juce::Identifier name (#name);
// The two macros differ in where the text comes from. The one above stringises its argument, so
// KOBU_DECLARE_ID (Node) expands to const juce::Identifier Node ("Node"); and symbol and text
// cannot drift apart. This one takes the text separately, for a text that can't be written as a
// C++ name, such as one that is a keyword or holds a hyphen: (foo, "my-foo") gives a constant foo
// with the text my-foo. The semicolon is part of both expansions, so a use carries none. The text
// must not be empty, as juce::Identifier asserts on that in debug builds.
#define KOBU_DECLARE_ID_TEXT(name, text)   const juce::Identifier name (text);


//==============================================================================================
/** Tree types and properties of networks, nodes, parameters and connections, and the traits that node types report. */
namespace vantra::NodeIds
{
    // The spelling here is also the text at run time: renaming a constant changes the key, and
    // data stored under the old text is no longer found under the new one. Comparison is exact and
    // case-sensitive, so Node and Nodes, or bypass and Bypassed, are different keys. Equal texts
    // match across namespaces too: Connection here equals the Connection of kobu::MatrixIds, and
    // only the C++ scope tells them apart. A new constant also needs an entry at the same position
    // in allIds and a new count in its comment. The compiler doesn't check this, and a loop over
    // the table would silently skip a forgotten name.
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

#undef KOBU_DECLARE_ID
#undef KOBU_DECLARE_ID_TEXT
