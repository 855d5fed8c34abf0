/*
 * Turns a type index into a new MIDI processor that already knows its owner. The constructors fill
 * two ordered lists, and a type's position in its list decides its index, so the list order and
 * the creation code must agree. Indexes from 4 up go to the inner factory, the lower ones to
 * MidiProcessorTypes::create(). Both paths set the owner synth before the caller takes ownership,
 * and both give null when nothing was created.
 */
#include "core/midi/MidiProcessorFactoryType.h"

#include "core/midi/MidiProcessor.h"
#include "frontend/controller/MainController.h"

namespace kobu
{

namespace midiFactoryHelpers
{
    /** Tells the owner's console that a listed type has no class in this build. */
    static void reportMissingClass (Processor* ownerProcessor, const FactoryType::ProcessorEntry& entry, const juce::String& id)
    {
        if (ownerProcessor == nullptr)
            return;

        if (auto* mc = ownerProcessor->getMainController())
            mc->getConsoleHandler().addConsoleMessage ("The MIDI processor " + id + " can't be created: the type "
                                                           + entry.type.toString() + " is not part of this build.",
                                                       MainController::CodeHandler::Error, ownerProcessor);
    }
}

//==============================================================================
HardcodedScriptFactoryType::HardcodedScriptFactoryType (Processor* ownerProcessor)
    : FactoryType (ownerProcessor)
{
    typeNames.add ({ "LegatoWithRetrigger", "Legato with Retrigger" });
    typeNames.add ({ "CCSwapper", "CC Swapper" });
    typeNames.add ({ "ReleaseTrigger", "Release Trigger" });
    typeNames.add ({ "CC2Note", "MIDI CC to Note Generator" });
    typeNames.add ({ "ChannelFilter", "MIDI Channel Filter" });
    typeNames.add ({ "ChannelSetter", "MIDI Channel Setter" });
    typeNames.add ({ "MidiMuter", "MidiMuter" });
    typeNames.add ({ "Arpeggiator", "Arpeggiator" });
}

//==============================================================================
MidiProcessorFactoryType::MidiProcessorFactoryType (Processor* ownerProcessor)
    : FactoryType (ownerProcessor),
      hardcodedScripts (std::make_unique<HardcodedScriptFactoryType> (ownerProcessor))
{
    typeNames.add ({ "ScriptProcessor", "Script Processor" });
    typeNames.add ({ "Transposer", "Transposer" });
    typeNames.add ({ "MidiPlayer", "MIDI Player" });
    typeNames.add ({ "ChokeGroupProcessor", "Choke Group Processor" });

    // Appended after the four own entries, so that the first script lands on firstOuterIndex:
    // outer index 5 is position 5 - 4 = 1 of the inner list, "CCSwapper". Another own type added
    // above would shift every script unless firstOuterIndex moves with it.
    typeNames.addArray (hardcodedScripts->getAllowedTypes());
}

MidiProcessorFactoryType::~MidiProcessorFactoryType()
{
    hardcodedScripts.reset();
}

Processor* MidiProcessorFactoryType::createProcessor (int typeIndex, const juce::String& id)
{
    if (typeIndex >= HardcodedScriptFactoryType::firstOuterIndex)
    {
        std::unique_ptr<Processor> created (hardcodedScripts->createProcessor (typeIndex, id));

        // The inner factory returns a plain Processor: one that is no MidiProcessor stays with the
        // unique_ptr, which deletes it on the way to the null return.
        if (auto* m = dynamic_cast<MidiProcessor*> (created.get()))
        {
            created.release();
            m->setOwnerSynth (getOwnerProcessor());
            return m;
        }

        return nullptr;
    }

    if (typeIndex < 0)
        return nullptr;

    auto* ownerProcessor = getOwnerProcessor();

    // The four own types need the owner's main controller.
    if (ownerProcessor == nullptr)
        return nullptr;

    // The checks above leave only 0 to 3, the own entries, so the access stays inside the list.
    const auto& entry = typeNames.getReference (typeIndex);

    if (auto* created = MidiProcessorTypes::create (entry.type, ownerProcessor->getMainController(), id))
    {
        created->setOwnerSynth (ownerProcessor);
        return created;
    }

    // A listed type that MidiProcessorTypes::create() does not make.
    midiFactoryHelpers::reportMissingClass (ownerProcessor, entry, id);
    return nullptr;
}

} // namespace kobu
