#include "core/modulation/ModulatorFactories.h"

#include "core/modules/Processor.h"

namespace kobu
{

ModulatorFactoryType::ModulatorFactoryType (Modulation::Mode m, Processor* ownerProcessor)
    : FactoryType (ownerProcessor),
      mode (m)
{
}

ModulatorFactoryType::~ModulatorFactoryType()
{
    FactoryType::setConstrainer (nullptr, false);
    ownedConstrainer.reset();
}

void ModulatorFactoryType::setConstrainer (Constrainer* newConstrainer, bool takeOwnership)
{
    FactoryType::setConstrainer (newConstrainer, false);

    if (takeOwnership && newConstrainer != ownedConstrainer.get())
        ownedConstrainer.reset (newConstrainer);
}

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

void VoiceStartModulatorFactoryType::fillTypeNameList()
{
    typeNames.add ({ "Constant", "Constant" });
    typeNames.add ({ "Velocity", "Velocity Modulator" });
    typeNames.add ({ "KeyNumber", "Notenumber Modulator" });
    typeNames.add ({ "Random", "Random Modulator" });
    typeNames.add ({ "GlobalVoiceStartModulator", "Global Voice Start Modulator" });
    typeNames.add ({ "GlobalStaticTimeVariantModulator", "Global Static Time Variant Modulator" });
    typeNames.add ({ "ArrayModulator", "Array Modulator" });
    typeNames.add ({ "ScriptVoiceStartModulator", "Script Voice Start Modulator" });
    typeNames.add ({ "EventDataModulator", "Event Data Modulator" });
}

Processor* VoiceStartModulatorFactoryType::createProcessor (int typeIndex, const juce::String& id)
{
    auto* ownerModule = getOwnerProcessor();
    auto* mc = ownerModule != nullptr ? ownerModule->getMainController() : nullptr;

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
    typeNames.add ({ "LFO", "LFO Modulator" });
    typeNames.add ({ "MidiController", "Midi Controller" });
    typeNames.add ({ "PitchWheel", "Pitch Wheel Modulator" });
    typeNames.add ({ "MacroModulator", "Macro Control Modulator" });
    typeNames.add ({ "GlobalTimeVariantModulator", "Global Time Variant Modulator" });
    typeNames.add ({ "ScriptTimeVariantModulator", "Script Time Variant Modulator" });
    typeNames.add ({ "Hardcoded Timevariant Modulator", "HardcodedTimeVariantModulator" });
}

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
    typeNames.add ({ "SimpleEnvelope", "Simple Envelope" });
    typeNames.add ({ "AHDSR", "AHDSR Envelope" });
    typeNames.add ({ "TableEnvelope", "Table Envelope" });
    typeNames.add ({ "ScriptEnvelopeModulator", "Script Envelope Modulator" });
    typeNames.add ({ "MPEModulator", "MPE Modulator" });
    typeNames.add ({ "VantraVoiceKiller", "Vantra Voice Killer" });
    typeNames.add ({ "GlobalEnvelopeModulator", "Global Envelope Modulator" });
    typeNames.add ({ "EventDataEnvelope", "EventData Envelope" });
    typeNames.add ({ "Hardcoded Envelope Modulator", "HardcodedEnvelopeModulator" });
    typeNames.add ({ "MatrixModulator", "Matrix Modulator" });
    typeNames.add ({ "FlexAHDSR", "Flex AHDSR Envelope" });
}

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
    typeNames.addArray (voiceStartFactory->getAllowedTypes());
    typeNames.addArray (timeVariantFactory->getAllowedTypes());
    typeNames.addArray (envelopeFactory->getAllowedTypes());
}

ModulatorChainFactoryType::~ModulatorChainFactoryType()
{
    envelopeFactory.reset();
    timeVariantFactory.reset();
    voiceStartFactory.reset();
}

Processor* ModulatorChainFactoryType::createProcessor (int typeIndex, const juce::String& id)
{
    const auto type = juce::isPositiveAndBelow (typeIndex, typeNames.size()) ? typeNames.getReference (typeIndex).type
                                                                             : juce::Identifier();

    if (! type.isValid())
        return nullptr;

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

    voiceStartFactory->setConstrainer (newConstrainer, false);
    envelopeFactory->setConstrainer (newConstrainer, false);
    timeVariantFactory->setConstrainer (newConstrainer, false);
}

//==============================================================================
bool NoGlobalEnvelopeConstrainer::allowType (const juce::Identifier& typeId)
{
    return ! typeId.toString().startsWith ("GlobalEnvelope");
}

} // namespace kobu
