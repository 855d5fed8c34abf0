#pragma once

#include "core/modulation/Modulation.h"
#include "core/modules/FactoryType.h"

#include <memory>

namespace kobu
{

class MainController;

//==============================================================================
/** The common part of the modulator factories: the mode every modulator they build gets, and
    a constrainer that the factory owns in a way that lets a modulator chain hand it on when it
    replaces the factory.
*/
class ModulatorFactoryType : public FactoryType
{
public:
    ModulatorFactoryType (Modulation::Mode m, Processor* owner);
    ~ModulatorFactoryType() override;

    /** As the base does; a constrainer given with ownership is kept by this factory. */
    void setConstrainer (Constrainer* newConstrainer, bool takeOwnership = true) override;

    /** The constrainer this factory owns, or null. */
    Constrainer* getOwnedConstrainer() const noexcept   { return ownedConstrainer.get(); }

    /** Gives up the ownership of the owned constrainer (it stays in force). */
    std::unique_ptr<Constrainer> releaseOwnedConstrainer() noexcept;

    Modulation::Mode getMode() const noexcept           { return mode; }

protected:
    const Modulation::Mode mode;

private:
    std::unique_ptr<Constrainer> ownedConstrainer;
};

//==============================================================================
/** Builds voice-start modulators: "Constant", "Velocity", "KeyNumber", "Random",
    "GlobalVoiceStartModulator", "GlobalStaticTimeVariantModulator", "ArrayModulator",
    "ScriptVoiceStartModulator", "EventDataModulator".
*/
class VoiceStartModulatorFactoryType : public ModulatorFactoryType
{
public:
    VoiceStartModulatorFactoryType (int numVoices, Modulation::Mode m, Processor* owner);

    Processor* createProcessor (int typeIndex, const juce::String& id) override;
    const juce::Array<ProcessorEntry>& getTypeNames() const override   { return typeNames; }

private:
    void fillTypeNameList();

    const int numVoices;
    juce::Array<ProcessorEntry> typeNames;
};

//==============================================================================
/** Builds time-variant modulators: "LFO", "MidiController", "PitchWheel", "MacroModulator",
    "GlobalTimeVariantModulator", "ScriptTimeVariantModulator",
    "Hardcoded Timevariant Modulator".
*/
class TimeVariantModulatorFactoryType : public ModulatorFactoryType
{
public:
    TimeVariantModulatorFactoryType (Modulation::Mode m, Processor* owner);

    Processor* createProcessor (int typeIndex, const juce::String& id) override;
    const juce::Array<ProcessorEntry>& getTypeNames() const override   { return typeNames; }

private:
    void fillTypeNameList();

    juce::Array<ProcessorEntry> typeNames;
};

//==============================================================================
/** Builds envelopes: "SimpleEnvelope", "AHDSR", "TableEnvelope", "ScriptEnvelopeModulator",
    "MPEModulator", "VantraVoiceKiller", "GlobalEnvelopeModulator", "EventDataEnvelope",
    "Hardcoded Envelope Modulator", "MatrixModulator", "FlexAHDSR".
*/
class EnvelopeModulatorFactoryType : public ModulatorFactoryType
{
public:
    EnvelopeModulatorFactoryType (int numVoices, Modulation::Mode m, Processor* owner);

    Processor* createProcessor (int typeIndex, const juce::String& id) override;
    const juce::Array<ProcessorEntry>& getTypeNames() const override   { return typeNames; }

private:
    void fillTypeNameList();

    const int numVoices;
    juce::Array<ProcessorEntry> typeNames;
};

//==============================================================================
/** The factory of a modulator chain: the types of all three families (voice-start, then
    time-variant, then envelopes), in one list, and a menu with one sub-menu per family
    ("VoiceStart", "TimeVariant", "Envelopes").

    A constrainer set here applies to the three family factories too, so refused types leave
    the menus and getAllowedTypes() while the combined list keeps them.
*/
class ModulatorChainFactoryType : public ModulatorFactoryType
{
public:
    ModulatorChainFactoryType (int numVoices, Modulation::Mode m, Processor* owner);
    ~ModulatorChainFactoryType() override;

    int fillPopupMenu (juce::PopupMenu& m, int startIndex) override;
    Processor* createProcessor (int typeIndex, const juce::String& id) override;
    void setConstrainer (Constrainer* newConstrainer, bool takeOwnership = true) override;
    const juce::Array<ProcessorEntry>& getTypeNames() const override   { return typeNames; }

    VoiceStartModulatorFactoryType& getVoiceStartFactory() noexcept     { return *voiceStartFactory; }
    TimeVariantModulatorFactoryType& getTimeVariantFactory() noexcept   { return *timeVariantFactory; }
    EnvelopeModulatorFactoryType& getEnvelopeFactory() noexcept         { return *envelopeFactory; }

private:
    juce::Array<ProcessorEntry> typeNames;
    std::unique_ptr<VoiceStartModulatorFactoryType> voiceStartFactory;
    std::unique_ptr<TimeVariantModulatorFactoryType> timeVariantFactory;
    std::unique_ptr<EnvelopeModulatorFactoryType> envelopeFactory;
};

//==============================================================================
/** Refuses every type whose id begins with "GlobalEnvelope" (the internal chains of an LFO
    cannot host global envelopes).
*/
class NoGlobalEnvelopeConstrainer : public FactoryType::Constrainer
{
public:
    bool allowType (const juce::Identifier& typeId) override;
    juce::String getDescription() const override        { return "No global modulators"; }
};

/** The constrainer of the global modulator container's chain: it admits every type (which
    types the chain offers at all is its factory's choice).
*/
class NoGlobalsConstrainer : public FactoryType::Constrainer
{
public:
    bool allowType (const juce::Identifier&) override    { return true; }
    juce::String getDescription() const override        { return "No global modulators"; }
};

//==============================================================================
/** The creation of the modulator classes by type id, one function a family. It is defined
    beside the modulators (modules/modulators/ModulatorTypes.cpp), so that the factories above
    list the types but include no concrete modulator. Each function returns null for a type id
    outside its family; the caller owns the result.
*/
namespace ModulatorTypes
{
    Processor* createVoiceStart (const juce::Identifier& type, MainController* mc, const juce::String& id,
                                 int numVoices, Modulation::Mode mode);

    Processor* createTimeVariant (const juce::Identifier& type, MainController* mc, const juce::String& id,
                                  Modulation::Mode mode);

    Processor* createEnvelope (const juce::Identifier& type, MainController* mc, const juce::String& id,
                               int numVoices, Modulation::Mode mode);
}

} // namespace kobu
