/*
 * Turns eight modulator chains into macro values, one value per chain and span, while the voices
 * stay silent. The constructor declares the chains behind the base's first two, and the later
 * look-ups rely on that offset of 2. For each span preVoiceRendering() computes the chains in use,
 * compares each result with the one it last recorded and passes on only a difference. The records
 * persist from span to span, so a steady modulator causes no macro update.
 */
#include "modules/generators/MacroModulationSource.h"

#include "core/presets/MacroControlBroadcaster.h"
#include "frontend/controller/MainController.h"

namespace kobu
{

MacroModulationSource::MacroModulationSource (MainController* mc, const juce::String& id, int numVoices)
    : ModulatorSynth (mc, id, numVoices)
{
    // Declared before finaliseModChains() runs; the loop order fixes the pairing, so "Macro 1" is
    // entry 2 and "Macro 8" entry 9.
    for (int i = 0; i < numMacroChains; ++i)
        modChains.addDeclaration (this, "Macro " + juce::String (i + 1), ModulatorChainList::Kind::Normal, Modulation::Gain);

    finaliseModChains();

    const auto colour = juce::Colour (0xFF90FFB1).withSaturation (0.4f);

    for (int i = 0; i < numMacroChains; ++i)
    {
        auto& record = modChains[2 + i];
        record.expandToAudioRate = true;
        record.getChain()->setColour (colour.withBrightness (colour.getBrightness() * 0.9f));
    }

    for (int i = 0; i < numVoices; ++i)
        addModulatorSynthVoice (new MacroModulationSourceVoice (this));

    addModulatorSynthSound (new MacroModulationSourceSound());

    for (auto chain : { GainModulation, PitchModulation, EffectChain })
        getDisabledChains().setBit (chain);

    getGainChain()->setBypassed (true, dispatch::dontDispatch);
    getPitchChain()->setBypassed (true, dispatch::dontDispatch);
}

MacroModulationSource::~MacroModulationSource() = default;

ModulatorChain* MacroModulationSource::getMacroChain (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, numMacroChains) ? modChains.getChain (2 + index) : nullptr;
}

Processor* MacroModulationSource::getChildProcessor (int index)
{
    if (index < numInternalChains)
        return ModulatorSynth::getChildProcessor (index);

    // With four internal chains, index 4 gives macro chain 0, while index 12 gives 8, for which
    // getMacroChain() returns null.
    return getMacroChain (index - numInternalChains);
}

const Processor* MacroModulationSource::getChildProcessor (int index) const
{
    return const_cast<MacroModulationSource*> (this)->getChildProcessor (index);
}

void MacroModulationSource::resetAllVoices()
{
    for (int i = 0; i < getNumVoices(); ++i)
        if (auto* v = getVoiceAt (i); v != nullptr && v->isActive())
            v->resetVoice();
}

void MacroModulationSource::preVoiceRendering (int startSample, int numSamples)
{
    auto* mc = getMainController();
    auto* macros = mc->getMacroManager();
    const int i0 = startSample / 8;

    // Macros moved by modulation are no automation of the host's: the parameters they move
    // do not report to it meanwhile.
    const bool wasNotifying = mc->areHostNotificationsEnabled();
    mc->setHostNotificationsEnabled (false);
    // Puts back the state found on entry instead of switching on, so notifications that were
    // already off stay off.
    const juce::ScopeGuard restoreNotifications { [mc, wasNotifying] { mc->setHostNotificationsEnabled (wasNotifying); } };

    for (int i = 0; i < numMacroChains; ++i)
    {
        auto& record = modChains[2 + i];
        auto* chain = record.getChain();

        if (chain == nullptr || chain->isBypassed() || ! chain->hasActiveModulators().load())
            continue;

        record.calculateMonophonicBlock (startSample, numSamples);

        auto& h = chain->getModulatorChainHandler();
        const bool hasMonophonic = h.anyTimeVariantInUse.load() || h.anyMonoEnvelopeInUse.load();
        auto* mono = record.getMonophonicValues();

        // The monophonic factor is 1 when no time-variant modulator or monophonic envelope is in
        // use, or when the index lies past the buffer.
        const float m = hasMonophonic && mono != nullptr && i0 < record.getBufferBlockSize() ? mono[i0] : 1.0f;
        const float f = record.getValues() != nullptr && i0 < record.getBufferBlockSize() ? record.getValues()[i0]
                                                                                          : record.constantValue;
        // A monophonic value of 0.5 and a constant of 0.8 give 0.4, which sets the macro to 50.8.
        const float v = m * f;

        // The comparison is exact and the records start at 0, so a chain whose first result is 0
        // sends nothing.
        if (v != lastValues[i])
        {
            if (macros != nullptr)
            {
                if (auto* macro = macros->getMacroControlData (i))
                    macro->setValue (v * 127.0f);

                // The macro panel follows the new value (slot 1 of the root's other sender).
                macros->getOwnerProcessor().getDispatcher().getOtherSender().sendChangeMessage (1, dispatch::dispatchAsync);
            }

            lastValues[i] = v;
        }

        chain->setDisplayValue (0, v);
    }
}

} // namespace kobu
