#pragma once

#include "core/modules/FactoryType.h"

#include <memory>

namespace kobu
{

class MainController;
class MidiProcessor;

/** The factory of the built-in script MIDI processors: legato, CC swapper, release trigger,
    CC to note, channel filter, channel setter, muter and arpeggiator.

    It is the inner factory of MidiProcessorFactoryType, whose type list continues its own, so
    that it is given the outer indexes 4 to 11 and creates the type at position index - 4.
*/
class HardcodedScriptFactoryType : public FactoryType
{
public:
    /** The index of the first type in the outer MIDI processor list. */
    static constexpr int firstOuterIndex = 4;

    explicit HardcodedScriptFactoryType (Processor* ownerProcessor);

    /** Creates the type at position typeIndex - 4 of this list, with the owner's main
        controller and the owner as its owner synth, runs its interface set-up and registers its
        parameters; null for another index or without an owner. Defined beside the processors
        (scripting/hardcoded/HardcodedScriptFactoryType.cpp), which the module tree does not
        include.
    */
    Processor* createProcessor (int typeIndex, const juce::String& id) override;

    const juce::Array<ProcessorEntry>& getTypeNames() const override  { return typeNames; }

private:
    juce::Array<ProcessorEntry> typeNames;

    JUCE_DECLARE_NON_COPYABLE (HardcodedScriptFactoryType)
};

//==============================================================================
/** The factory of the MIDI processor family, owned by every MIDI processor chain.

    Its type list, by index (the index that createProcessor() takes):

    | index | type id               | display name                |
    |-------|-----------------------|-----------------------------|
    | 0     | "ScriptProcessor"     | "Script Processor"          |
    | 1     | "Transposer"          | "Transposer"                |
    | 2     | "MidiPlayer"          | "MIDI Player"               |
    | 3     | "ChokeGroupProcessor" | "Choke Group Processor"     |
    | 4     | "LegatoWithRetrigger" | "Legato with Retrigger"     |
    | 5     | "CCSwapper"           | "CC Swapper"                |
    | 6     | "ReleaseTrigger"      | "Release Trigger"           |
    | 7     | "CC2Note"             | "MIDI CC to Note Generator" |
    | 8     | "ChannelFilter"       | "MIDI Channel Filter"       |
    | 9     | "ChannelSetter"       | "MIDI Channel Setter"       |
    | 10    | "MidiMuter"           | "MidiMuter"                 |
    | 11    | "Arpeggiator"         | "Arpeggiator"               |

    Rows 4 to 11 are the list of the inner HardcodedScriptFactoryType, which creates them. The
    four own types need an owner module: every created processor gets the owner as its owner
    synth. A type whose class this build does not contain is listed, but creating it gives
    null and a console message.
*/
class MidiProcessorFactoryType : public FactoryType
{
public:
    explicit MidiProcessorFactoryType (Processor* ownerProcessor);
    ~MidiProcessorFactoryType() override;

    /** Adds the allowed types among the first four as items, in list order, then a sub-menu
        "Hardcoded Scripts" with the allowed built-in script processors, sorted by display
        name. As with every factory, an item's id is the start index plus the type's position
        in getAllowedTypes(), so a label always names the type that its id creates. Returns
        the next free id.
    */
    int fillPopupMenu (juce::PopupMenu& m, int startIndex) override;

    /** Creates the processor of the type at the index, or returns null. */
    Processor* createProcessor (int typeIndex, const juce::String& id) override;

    bool allowType (const juce::Identifier& typeId) const override      { return FactoryType::allowType (typeId); }

    const juce::Array<ProcessorEntry>& getTypeNames() const override    { return typeNames; }

    /** The text of the sub-menu of the built-in script processors. */
    static juce::String getHardcodedScriptsMenuTitle()                  { return "Hardcoded Scripts"; }

private:
    juce::Array<ProcessorEntry> typeNames;
    std::unique_ptr<HardcodedScriptFactoryType> hardcodedScripts;

    JUCE_DECLARE_NON_COPYABLE (MidiProcessorFactoryType)
};

//==============================================================================
/** The creation of the MIDI processor classes of the first four types. It is defined beside
    the transposer and the choke group processor (modules/modulators/midi/MidiProcessorTypes.cpp),
    where all four classes are seen, so that the factory above lists the types but includes no
    concrete processor.
*/
namespace MidiProcessorTypes
{
    /** Creates the processor of the type id, or returns null for a type that this build does
        not contain. The caller owns the result and sets its owner synth.
    */
    MidiProcessor* create (const juce::Identifier& type, MainController* mc, const juce::String& id);
}

} // namespace kobu
