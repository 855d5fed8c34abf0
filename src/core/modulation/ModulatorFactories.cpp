#include "core/modulation/ModulatorFactories.h"

#include "core/modules/Processor.h"
#include "modules/modulators/Envelopes.h"
#include "modules/modulators/GlobalModulators.h"
#include "modules/modulators/HostedModulators.h"
#include "modules/modulators/TimeVariantModulators.h"
#include "modules/modulators/VoiceStartModulators.h"

#include <juce_gui_basics/juce_gui_basics.h>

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

    if (mc == nullptr)
        return nullptr;

    switch (typeIndex)
    {
        case 0: return new ConstantModulator (mc, id, numVoices, mode);
        case 1: return new VelocityModulator (mc, id, numVoices, mode);
        case 2: return new KeyModulator (mc, id, numVoices, mode);
        case 3: return new RandomModulator (mc, id, numVoices, mode);
        case 4: return new GlobalVoiceStartModulator (mc, id, numVoices, mode);
        case 5: return new GlobalStaticTimeVariantModulator (mc, id, numVoices, mode);
        case 6: return new ArrayModulator (mc, id, numVoices, mode);
        case 7: return new JavascriptVoiceStartModulator (mc, id, numVoices, mode);
        case 8: return new EventDataModulator (mc, id, numVoices, mode);
        default: return nullptr;
    }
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

    if (mc == nullptr)
        return nullptr;

    switch (typeIndex)
    {
        case 0: return new LfoModulator (mc, id, mode);
        case 1: return new ControlModulator (mc, id, mode);
        case 2: return new PitchwheelModulator (mc, id, mode);
        case 3: return new MacroModulator (mc, id, mode);
        case 4: return new GlobalTimeVariantModulator (mc, id, mode);
        case 5: return new JavascriptTimeVariantModulator (mc, id, mode);
        case 6: return new HardcodedTimeVariantModulator (mc, id, mode);
        default: return nullptr;
    }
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

    if (mc == nullptr)
        return nullptr;

    switch (typeIndex)
    {
        case 0:  return new SimpleEnvelope (mc, id, numVoices, mode);
        case 1:  return new AhdsrEnvelope (mc, id, numVoices, mode);
        case 2:  return new TableEnvelope (mc, id, numVoices, mode);
        case 3:  return new JavascriptEnvelopeModulator (mc, id, numVoices, mode);
        case 4:  return new MPEModulator (mc, id, numVoices, mode);
        case 5:  return new VantraVoiceKiller (mc, id, numVoices, mode);
        case 6:  return new GlobalEnvelopeModulator (mc, id, numVoices, mode);
        case 7:  return new EventDataEnvelope (mc, id, numVoices, mode);
        case 8:  return new HardcodedEnvelopeModulator (mc, id, numVoices, mode);
        case 9:  return new MatrixModulator (mc, id, numVoices, mode);
        case 10: return new FlexAhdsrEnvelope (mc, id, numVoices, mode);
        default: return nullptr;
    }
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

int ModulatorChainFactoryType::fillPopupMenu (juce::PopupMenu& m, int startIndex)
{
    juce::PopupMenu voiceStartMenu, timeVariantMenu, envelopeMenu;

    int index = voiceStartFactory->fillPopupMenu (voiceStartMenu, startIndex);
    m.addSubMenu ("VoiceStart", voiceStartMenu);

    index = timeVariantFactory->fillPopupMenu (timeVariantMenu, index);
    m.addSubMenu ("TimeVariant", timeVariantMenu);

    index = envelopeFactory->fillPopupMenu (envelopeMenu, index);
    m.addSubMenu ("Envelopes", envelopeMenu);

    return index;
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
