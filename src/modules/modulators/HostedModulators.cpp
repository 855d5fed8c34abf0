#include "modules/modulators/HostedModulators.h"

#include "core/modules/ProcessorHelpers.h"

namespace kobu
{

//==============================================================================
HardcodedTimeVariantModulator::HardcodedTimeVariantModulator (MainController* mc, const juce::String& id, Modulation::Mode m)
    : Modulation (m),
      BuiltInTimeVariantModulator (mc, id),
      HardcodedSwappableEffect (mc, false)
{
    getDispatcher().setNumAttributes (0);
}

HardcodedTimeVariantModulator::~HardcodedTimeVariantModulator()
{
    clearLoadedEffect();
}

juce::ValueTree HardcodedTimeVariantModulator::storeAsValueTree() const
{
    auto v = BuiltInTimeVariantModulator::storeAsValueTree();
    return writeHardcodedData (v);
}

void HardcodedTimeVariantModulator::restoreFromValueTree (const juce::ValueTree& v)
{
    BuiltInTimeVariantModulator::restoreFromValueTree (v);
    restoreHardcodedData (v);
}

void HardcodedTimeVariantModulator::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    BuiltInTimeVariantModulator::prepareToPlay (sampleRate, samplesPerBlock);
    prepareLoadedNetwork();
}

void HardcodedTimeVariantModulator::handleKobuEvent (const KobuEvent& e)
{
    forwardToNetwork (e);
}

void HardcodedTimeVariantModulator::calculateBlock (int startIndex, int numValues)
{
    ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (getNetworkLock());

    if (! sl.isLocked())
        return;

    // The events that met a network change reach it before it renders.
    forwardDeferredEventsToNetwork();

    if (! isNetworkRunnable())
        return;

    if (auto* values = getComputedValues())
        renderControlValues (values + startIndex, numValues);
}

juce::StringArray HardcodedTimeVariantModulator::getReservedParameterIds() const
{
    auto ids = HardcodedSwappableEffect::getReservedParameterIds();
    ids.add ("Intensity");
    return ids;
}

//==============================================================================
HardcodedEnvelopeModulator::HardcodedEnvelopeModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m)
    : Modulation (m),
      HardcodedModuleHost<BuiltInEnvelope> (mc, true, id, numVoices)
{
    setVoiceResetter (this);
    watchVoiceStack (voiceStack);
}

HardcodedEnvelopeModulator::~HardcodedEnvelopeModulator()
{
    clearLoadedEffect();
}

juce::ValueTree HardcodedEnvelopeModulator::storeAsValueTree() const
{
    auto v = BuiltInEnvelope::storeAsValueTree();
    return writeHardcodedData (v);
}

void HardcodedEnvelopeModulator::restoreFromValueTree (const juce::ValueTree& v)
{
    BuiltInEnvelope::restoreFromValueTree (v);
    restoreHardcodedData (v);
}

void HardcodedEnvelopeModulator::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    BuiltInEnvelope::prepareToPlay (sampleRate, samplesPerBlock);
    prepareLoadedNetwork();
}

void HardcodedEnvelopeModulator::handleKobuEvent (const KobuEvent& e)
{
    lastEvent = e;
    forwardToVoices (voiceStack, e);
}

float HardcodedEnvelopeModulator::startVoice (int voiceIndex)
{
    ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (getNetworkLock());

    // A voice that starts during a network change plays from 0 and enters the network at the
    // next call that holds it, after what came before it.
    if (! sl.isLocked())
    {
        keepVoiceStart (voiceIndex, lastEvent);
        return 0.0f;
    }

    if (! isNetworkRunnable())
        return 0.0f;

    auto& node = *getNode();

    // The voice starts from the values set until now.
    takeHandedValues();
    forwardDeferredEvents (voiceStack);

    if (! voiceStack.startVoice (node, getPolyHandler(), voiceIndex, lastEvent))
        return 0.0f;

    const brel::Types::PolyHandler::ScopedVoiceSetter voice (getPolyHandler(), voiceIndex);

    vantra::span<1> frame { 0.0f };
    node.processFrame (frame);
    return frame[0];
}

void HardcodedEnvelopeModulator::calculateBlock (int startIndex, int numValues)
{
    ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (getNetworkLock());

    if (! sl.isLocked())
        return;

    // A network that cannot run never hears of a voice whose start met the change: the voice
    // is over for it (it would otherwise play for good).
    if (! isNetworkRunnable())
    {
        forgetVoiceStart (getCurrentVoice());
        return;
    }

    forwardDeferredEvents (voiceStack);

    if (auto* values = getComputedValues())
    {
        const brel::Types::PolyHandler::ScopedVoiceSetter voice (getPolyHandler(), getCurrentVoice());
        renderControlValues (values + startIndex, numValues);
    }
}

juce::StringArray HardcodedEnvelopeModulator::getReservedParameterIds() const
{
    auto ids = HardcodedSwappableEffect::getReservedParameterIds();
    ids.addArray ({ "Intensity", "Monophonic", "Retrigger" });
    return ids;
}

void HardcodedEnvelopeModulator::onVoiceReset (bool allVoices, int voiceIndex)
{
    if (allVoices)
        ProcessorHelpers::requestAllNotesOff (getHostController());
    else if (voiceIndex >= 0)
        reset (voiceIndex);
}

} // namespace kobu
