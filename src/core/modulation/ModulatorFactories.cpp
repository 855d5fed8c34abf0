/*
 * Lists the modulator types of three families and creates a modulator from an index into such a
 * list. Each family factory checks the index and its owner's main controller, then passes the type
 * id on to ModulatorTypes with the factory's mode. The chain's factory joins the three lists into
 * one, and finds the family again by type id when it creates. A constrainer has at most one owning
 * factory; the family factories of a chain only refer to the one set on the chain.
 */
#include "core/modulation/ModulatorFactories.h"

#include "core/modules/Processor.h"

namespace kobu
{

ModulatorFactoryType::ModulatorFactoryType (Modulation::Mode m, Processor* ownerProcessor)
    : FactoryType (ownerProcessor),
      mode (m)
{
}

// The base lets go of the constrainer first, so it never refers to one that has been deleted.
ModulatorFactoryType::~ModulatorFactoryType()
{
    FactoryType::setConstrainer (nullptr, false);
    ownedConstrainer.reset();
}

// The base is always told that it does not own the constrainer, since ownership is kept in
// ownedConstrainer. A call without ownership leaves a constrainer owned earlier alive here, though
// no longer in force.
void ModulatorFactoryType::setConstrainer (Constrainer* newConstrainer, bool takeOwnership)
{
    FactoryType::setConstrainer (newConstrainer, false);

    // Passing the owned constrainer again must not reach reset(), which would delete the object
    // just put in force. The old one is deleted only after the base has switched to the new one.
    if (takeOwnership && newConstrainer != ownedConstrainer.get())
        ownedConstrainer.reset (newConstrainer);
}

// After this call getOwnedConstrainer() returns null, and the caller has to keep the constrainer
// alive for as long as this factory uses it.
std::unique_ptr<FactoryType::Constrainer> ModulatorFactoryType::releaseOwnedConstrainer() noexcept
{
    return std::move (ownedConstrainer);
}

//==============================================================================
VoiceStartModulatorFactoryType::VoiceStartModulatorFactoryType (int voices, Modulation::Mode m, Processor* ownerProcessor)
    : ModulatorFactoryType (m, ownerProcessor),
      numVoices (voices)
{
    fillTypeNameList();
}

// An entry holds the type id, then the display name. Its position is the index that
// createProcessor() takes, so inserting an entry shifts the indices after it, here and in the
// chain's combined list.
void VoiceStartModulatorFactoryType::fillTypeNameList()
{
    // The list is the same for every factory of the family: its type ids are looked up in
    // the identifier pool once, not again for each modulator chain.
    static const juce::Array<ProcessorEntry> list {
        ProcessorEntry { "Constant", "Constant" },
        ProcessorEntry { "Velocity", "Velocity Modulator" },
        ProcessorEntry { "KeyNumber", "Notenumber Modulator" },
        ProcessorEntry { "Random", "Random Modulator" },
        ProcessorEntry { "GlobalVoiceStartModulator", "Global Voice Start Modulator" },
        ProcessorEntry { "GlobalStaticTimeVariantModulator", "Global Static Time Variant Modulator" },
        ProcessorEntry { "ArrayModulator", "Array Modulator" },
        ProcessorEntry { "ScriptVoiceStartModulator", "Script Voice Start Modulator" },
        ProcessorEntry { "EventDataModulator", "Event Data Modulator" }
    };

    // Each factory gets its own array, so getTypeNames() can return a reference to a member.
    typeNames = list;
}

// Turns the index into a type id, so index 1 creates a "Velocity". The result is null without an
// owner, without a main controller or for an index outside the list.
Processor* VoiceStartModulatorFactoryType::createProcessor (int typeIndex, const juce::String& id)
{
    auto* ownerModule = getOwnerProcessor();
    auto* mc = ownerModule != nullptr ? ownerModule->getMainController() : nullptr;

    // Must come before getReference(), which expects a valid index.
    if (mc == nullptr || ! juce::isPositiveAndBelow (typeIndex, typeNames.size()))
        return nullptr;

    return ModulatorTypes::createVoiceStart (typeNames.getReference (typeIndex).type, mc, id, numVoices, mode);
}

//==============================================================================
TimeVariantModulatorFactoryType::TimeVariantModulatorFactoryType (Modulation::Mode m, Processor* ownerProcessor)
    : ModulatorFactoryType (m, ownerProcessor)
{
    fillTypeNameList();
}

void TimeVariantModulatorFactoryType::fillTypeNameList()
{
    // The list is the same for every factory of the family: its type ids are looked up in
    // the identifier pool once, not again for each modulator chain.
    static const juce::Array<ProcessorEntry> list {
        ProcessorEntry { "LFO", "LFO Modulator" },
        ProcessorEntry { "MidiController", "Midi Controller" },
        ProcessorEntry { "PitchWheel", "Pitch Wheel Modulator" },
        ProcessorEntry { "MacroModulator", "Macro Control Modulator" },
        ProcessorEntry { "GlobalTimeVariantModulator", "Global Time Variant Modulator" },
        ProcessorEntry { "ScriptTimeVariantModulator", "Script Time Variant Modulator" },
        ProcessorEntry { "Hardcoded Timevariant Modulator", "HardcodedTimeVariantModulator" }
    };

    typeNames = list;
}

// Index 0 creates an "LFO". No voice count is passed, as this family's modulators are created
// without one.
Processor* TimeVariantModulatorFactoryType::createProcessor (int typeIndex, const juce::String& id)
{
    auto* ownerModule = getOwnerProcessor();
    auto* mc = ownerModule != nullptr ? ownerModule->getMainController() : nullptr;

    if (mc == nullptr || ! juce::isPositiveAndBelow (typeIndex, typeNames.size()))
        return nullptr;

    return ModulatorTypes::createTimeVariant (typeNames.getReference (typeIndex).type, mc, id, mode);
}

//==============================================================================
EnvelopeModulatorFactoryType::EnvelopeModulatorFactoryType (int voices, Modulation::Mode m, Processor* ownerProcessor)
    : ModulatorFactoryType (m, ownerProcessor),
      numVoices (voices)
{
    fillTypeNameList();
}

void EnvelopeModulatorFactoryType::fillTypeNameList()
{
    // The list is the same for every factory of the family: its type ids are looked up in
    // the identifier pool once, not again for each modulator chain.
    static const juce::Array<ProcessorEntry> list {
        ProcessorEntry { "SimpleEnvelope", "Simple Envelope" },
        ProcessorEntry { "AHDSR", "AHDSR Envelope" },
        ProcessorEntry { "TableEnvelope", "Table Envelope" },
        ProcessorEntry { "ScriptEnvelopeModulator", "Script Envelope Modulator" },
        ProcessorEntry { "MPEModulator", "MPE Modulator" },
        ProcessorEntry { "VantraVoiceKiller", "Vantra Voice Killer" },
        ProcessorEntry { "GlobalEnvelopeModulator", "Global Envelope Modulator" },
        ProcessorEntry { "EventDataEnvelope", "EventData Envelope" },
        ProcessorEntry { "Hardcoded Envelope Modulator", "HardcodedEnvelopeModulator" },
        ProcessorEntry { "MatrixModulator", "Matrix Modulator" },
        ProcessorEntry { "FlexAHDSR", "Flex AHDSR Envelope" }
    };

    typeNames = list;
}

// Works as in the voice-start family, with the voice count passed on: index 1 creates an "AHDSR".
Processor* EnvelopeModulatorFactoryType::createProcessor (int typeIndex, const juce::String& id)
{
    auto* ownerModule = getOwnerProcessor();
    auto* mc = ownerModule != nullptr ? ownerModule->getMainController() : nullptr;

    if (mc == nullptr || ! juce::isPositiveAndBelow (typeIndex, typeNames.size()))
        return nullptr;

    return ModulatorTypes::createEnvelope (typeNames.getReference (typeIndex).type, mc, id, numVoices, mode);
}

//==============================================================================
ModulatorChainFactoryType::ModulatorChainFactoryType (int voices, Modulation::Mode m, Processor* ownerProcessor)
    : ModulatorFactoryType (m, ownerProcessor),
      voiceStartFactory (std::make_unique<VoiceStartModulatorFactoryType> (voices, m, ownerProcessor)),
      timeVariantFactory (std::make_unique<TimeVariantModulatorFactoryType> (m, ownerProcessor)),
      envelopeFactory (std::make_unique<EnvelopeModulatorFactoryType> (voices, m, ownerProcessor))
{
    // The families' factories were made just now, with no constrainer: every listed type is
    // allowed, so their lists are taken as they are (a chain is made for every module).
    typeNames.addArray (voiceStartFactory->getTypeNames());
    // The order fixes the combined indices: voice-start types take 0 to 8, time-variant types 9 to
    // 15 and envelopes 16 to 26.
    typeNames.addArray (timeVariantFactory->getTypeNames());
    typeNames.addArray (envelopeFactory->getTypeNames());
}

// The families refer to a constrainer that the base class may own, so they go before the base
// destructor deletes it.
ModulatorChainFactoryType::~ModulatorChainFactoryType()
{
    envelopeFactory.reset();
    timeVariantFactory.reset();
    voiceStartFactory.reset();
}

// A combined index means nothing to a family factory, so it is turned into a type id and looked up
// again: index 10 is "MidiController", which the time-variant factory knows as index 1.
Processor* ModulatorChainFactoryType::createProcessor (int typeIndex, const juce::String& id)
{
    // An index out of range gives a null identifier, which the check below turns into a null
    // result.
    const auto type = juce::isPositiveAndBelow (typeIndex, typeNames.size()) ? typeNames.getReference (typeIndex).type
                                                                             : juce::Identifier();

    if (! type.isValid())
        return nullptr;

    // A negative index means that the family does not list the type, and the next one is tried.
    if (const int i = voiceStartFactory->getProcessorTypeIndex (type); i >= 0)
        return voiceStartFactory->createProcessor (i, id);

    if (const int i = timeVariantFactory->getProcessorTypeIndex (type); i >= 0)
        return timeVariantFactory->createProcessor (i, id);

    if (const int i = envelopeFactory->getProcessorTypeIndex (type); i >= 0)
        return envelopeFactory->createProcessor (i, id);

    return nullptr;
}

void ModulatorChainFactoryType::setConstrainer (Constrainer* newConstrainer, bool takeOwnership)
{
    ModulatorFactoryType::setConstrainer (newConstrainer, takeOwnership);

    // Ownership stays with the chain's factory: a family that also owned the constrainer would
    // delete it a second time.
    voiceStartFactory->setConstrainer (newConstrainer, false);
    envelopeFactory->setConstrainer (newConstrainer, false);
    timeVariantFactory->setConstrainer (newConstrainer, false);
}

//==============================================================================
bool NoGlobalEnvelopeConstrainer::allowType (const juce::Identifier& typeId)
{
    // Compares the beginning of the id, case-sensitively: "GlobalEnvelopeModulator" is refused,
    // while "GlobalTimeVariantModulator" and "GlobalVoiceStartModulator" are allowed.
    return ! typeId.toString().startsWith ("GlobalEnvelope");
}

} // namespace kobu
