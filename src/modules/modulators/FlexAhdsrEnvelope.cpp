/*
 * Drives an envelope engine that holds a state per voice and runs at an eighth of the sample rate.
 * setInternalAttribute() publishes a value and raises its version; startVoice(), stopVoice(),
 * reset() and calculateBlock() each select their voice in polyHandler and then call
 * takeUpPublishedValues(), so that the engine works with current values. prepareToPlay() instead
 * applies the values to all voices at once. In monophonic mode the number of pressed keys decides
 * whether a start triggers the envelope and whether a stop or reset gets through to it.
 */
#include "modules/modulators/FlexAhdsrEnvelope.h"

#include "core/synth/ModulatorSynth.h"
#include "nodegraph/envelope/flex_ahdsr.h"

#include <array>

namespace kobu
{

//==============================================================================
bool FlexAhdsrEnvelope::AttributeDragHandler::setParameterValue (int index, double value)
{
    // The engine counts its parameters from 0, while the module's attributes begin with those of
    // the base class, hence the offset.
    if (module != nullptr)
        module->setAttribute (index + numEnvelopeAttributes, (float) value, dispatch::dispatchAsync);

    return true;
}

//==============================================================================
juce::Array<FlexAhdsrEnvelope::ParameterDescription> FlexAhdsrEnvelope::createParameterList()
{
    // The time controls put 2000 ms at their middle.
    const double timeSkew = std::log (0.5) / std::log (2000.0 / 30000.0);

    auto timeRange = [timeSkew]
    {
        juce::NormalisableRange<double> r (0.0, 30000.0);
        r.skew = timeSkew;
        return r;
    };

    // The order is part of the contract: the constructor registers the ids in this order and hands
    // entry i to the engine as parameter i.
    juce::Array<ParameterDescription> list;
    list.add ({ "Attack", timeRange(), 5.0 });
    list.add ({ "Hold", timeRange(), 0.0 });
    list.add ({ "Decay", timeRange(), 100.0 });
    list.add ({ "Sustain", { 0.0, 1.0 }, 0.5 });
    list.add ({ "Release", timeRange(), 300.0 });
    list.add ({ "Mode", { 0.0, 2.0, 1.0 }, 1.0 });
    list.add ({ "AttackLevel", { 0.0, 1.0 }, 1.0 });
    list.add ({ "AttackCurve", { 0.0, 1.0 }, 0.5 });
    list.add ({ "DecayCurve", { 0.0, 1.0 }, 0.5 });
    list.add ({ "ReleaseCurve", { 0.0, 1.0 }, 0.5 });
    return list;
}

FlexAhdsrEnvelope::FlexAhdsrEnvelope (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m)
    : Modulation (m),
      EnvelopeModulator (mc, id, numVoices),
      ProcessorWithSingleStaticExternalData (mc, DataType::DisplayBuffer, 1),
      engine (std::make_unique<Engine>())
{
    const auto parameters = createParameterList();

    for (const auto& p : parameters)
        addAttributeIds ({ juce::Identifier (p.name) });

    engine->getDragHandler().module = this;

    // A new module's envelope runs the attributes' defaults (the engine itself starts with a
    // decay of 300 ms).
    for (int i = 0; i < numEngineParameters; ++i)
    {
        values[i].store ((float) parameters[i].defaultValue);
        engine->applyValue (i, parameters[i].defaultValue);
    }

    if (auto* buffer = getDisplayBuffer (0))
    {
        {
            // The lock is held only while the buffer is connected. The inner block releases it
            // before the change is announced below.
            ReadWriteSpinLock::ScopedWriteLock sl (buffer->getDataLock());
            engine->setExternalData (brel::ExternalData (buffer), 0);
        }

        buffer->sendEvent (ComplexDataUIUpdaterBase::EventType::ContentChange, -1, juce::sendNotificationAsync, true);
    }
}

FlexAhdsrEnvelope::~FlexAhdsrEnvelope()
{
    // The engine is a member and is destroyed only after this body, so its drag handler must let
    // go of the module first. A drag without a module changes nothing.
    engine->getDragHandler().module = nullptr;
}

//==============================================================================
float FlexAhdsrEnvelope::getAttribute (int index) const
{
    if (index < numEnvelopeAttributes)
        return EnvelopeModulator::getAttribute (index);

    if (index < numParameters)
        return values[index - numEnvelopeAttributes].load();

    return 0.0f;
}

float FlexAhdsrEnvelope::getDefaultValue (int index) const
{
    return index == Monophonic ? EnvelopeModulator::getDefaultValue (index) : 1.0f;
}

void FlexAhdsrEnvelope::setInternalAttribute (int index, float newValue)
{
    if (index < numEnvelopeAttributes)
    {
        EnvelopeModulator::setInternalAttribute (index, newValue);
        return;
    }

    if (index >= numParameters)
        return;

    const int p = index - numEnvelopeAttributes;
    values[p].store (newValue, std::memory_order_relaxed);
    // The value has to be stored before the version is raised. The other way round, a voice could
    // note the new version while reading the old value and then miss the change.
    engine->keepValue (p, (double) newValue);

    // Every voice takes the value up at its next call on the audio thread, so that a change
    // never waits for a voice being rendered, nor the audio thread for the change.
    versions[p].fetch_add (1, std::memory_order_release);
}

// Brings one voice up to date; the caller must have selected that voice in polyHandler. Each voice
// remembers the versions it has seen, so a change reaches voices at different times but none twice
// without need. Three changes to one parameter between two calls raise its version by 3 and are
// applied once, with the last value.
void FlexAhdsrEnvelope::takeUpPublishedValues (int engineVoice) noexcept
{
    auto& seen = seenVersions[engineVoice];

    for (int p = 0; p < numEngineParameters; ++p)
    {
        // Loaded before the value, and with acquire to pair with the release in
        // setInternalAttribute(), so the value read is at least as new as this version. A change
        // that slips in between raises the version again and is picked up at the next call.
        const auto version = versions[p].load (std::memory_order_acquire);

        if (version != seen[p])
        {
            seen[p] = version;
            engine->applyToStates (p, (double) values[p].load (std::memory_order_relaxed));
        }
    }
}

void FlexAhdsrEnvelope::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    EnvelopeModulator::prepareToPlay (sampleRate, samplesPerBlock);

    // One envelope value stands for eight samples: 48000 Hz gives the engine a rate of 6000, and a
    // block of 512 samples gives 64 values. Blocks shorter than eight samples still count as one
    // value.
    const double rate = sampleRate * 0.125;

    if (! (rate > 0.0))
        return;

    // Every voice with every value there is; the engine's prepare then lets the levels and
    // curves jump to them.
    polyHandler.setVoiceIndex (-1);

    for (int p = 0; p < numEngineParameters; ++p)
    {
        const auto version = versions[p].load (std::memory_order_acquire);
        engine->applyToStates (p, (double) values[p].load (std::memory_order_relaxed));

        // The value has just gone to all voices, so all of them are marked as having seen it and
        // will not apply it again at their next call.
        for (auto& seen : seenVersions)
            seen[p] = version;
    }

    vantra::PrepareSpecs specs;
    specs.sampleRate = rate;
    specs.blockSize = juce::jmax (1, samplesPerBlock / 8);
    specs.numChannels = 1;
    specs.voiceIndex = &polyHandler;

    polyHandler.setVoiceIndex (-1);
    engine->prepare (specs);
}

//==============================================================================
float FlexAhdsrEnvelope::startVoice (int voiceIndex)
{
    const int v = getEngineVoice (voiceIndex);

    if (! juce::isPositiveAndBelow (v, numEngineVoices))
        return 0.0f;

    const brel::Types::PolyHandler::ScopedVoiceSetter voice (polyHandler, v);
    takeUpPublishedValues (v);

    // A polyphonic voice triggers at each start. A monophonic envelope does so only when
    // retriggering is on or this is the single key pressed; otherwise a further key played legato
    // lets the curve run on.
    const bool trigger = ! isInMonophonicMode() || shouldRetrigger() || getNumPressedKeys() == 1;

    if (trigger)
    {
        ModulatorSynth* synth = nullptr;

        for (auto* p = getCachedParent(); p != nullptr && synth == nullptr; p = p->getCachedParent())
            synth = dynamic_cast<ModulatorSynth*> (p);

        // The gate follows the event that started the voice; without a generator (a chain
        // of its own) the start is a note-on.
        KobuEvent e (KobuEvent::Type::NoteOn, 1, 60, 127);
        // The monophonic envelope takes its event from the generator's first voice, whichever
        // index was passed in.
        const int synthVoice = isInMonophonicMode() ? 0 : voiceIndex;

        if (synth != nullptr && juce::isPositiveAndBelow (synthVoice, synth->getNumVoices()))
            if (auto* sv = synth->getVoiceAt (synthVoice))
                e = sv->getCurrentEvent();

        engine->handleKobuEvent (e);
    }

    // The engine works in place: the frame goes in as 1 and whatever it holds afterwards is the
    // start value.
    std::array<float, 1> frame { 1.0f };
    engine->processFrame (frame);
    return frame[0];
}

void FlexAhdsrEnvelope::stopVoice (int voiceIndex)
{
    // Comes before the early return, so the base class learns of each stop, and the key count
    // below is read after it has done its work.
    EnvelopeModulator::stopVoice (voiceIndex);

    // The monophonic envelope is shared, so it is released only when no key is left: with a count
    // of 1 the call ends here, with 0 the note-off goes to the engine.
    if (isInMonophonicMode() && getNumPressedKeys() > 0)
        return;

    const int v = getEngineVoice (voiceIndex);

    if (! juce::isPositiveAndBelow (v, numEngineVoices))
        return;

    const brel::Types::PolyHandler::ScopedVoiceSetter voice (polyHandler, v);
    takeUpPublishedValues (v);

    KobuEvent e (KobuEvent::Type::NoteOff, 1, 60, 0);
    engine->handleKobuEvent (e);
}

void FlexAhdsrEnvelope::reset (int voiceIndex)
{
    // A generator voice may end while another key still holds the shared envelope; resetting it
    // then would cut off the sounding note.
    if (isInMonophonicMode() && getNumPressedKeys() > 0)
        return;

    const int v = getEngineVoice (voiceIndex);

    if (! juce::isPositiveAndBelow (v, numEngineVoices))
        return;

    if (voiceIndex == getLastStartedVoice())
        setDisplayValue (1, 0.0f);

    const brel::Types::PolyHandler::ScopedVoiceSetter voice (polyHandler, v);
    takeUpPublishedValues (v);
    engine->reset();
}

bool FlexAhdsrEnvelope::isPlaying (int voiceIndex) const
{
    const int v = getEngineVoice (voiceIndex);

    if (! juce::isPositiveAndBelow (v, numEngineVoices))
        return false;

    // Reads the state by its index instead of selecting the voice in polyHandler, so a query
    // leaves the selected voice as it is.
    return engine->getState (v).isActive();
}

void FlexAhdsrEnvelope::calculateBlock (int startIndex, int numValues)
{
    // This local name hides the member array of attribute values for the rest of the method.
    auto* values = getComputedValues();
    const int v = getEngineVoice (getCurrentVoice());

    if (values == nullptr || numValues <= 0 || ! juce::isPositiveAndBelow (v, numEngineVoices))
        return;

    float* out = values + startIndex;
    // The engine processes the output in place, so the block is filled with its input of 1 first.
    juce::FloatVectorOperations::fill (out, 1.0f, numValues);

    const brel::Types::PolyHandler::ScopedVoiceSetter voice (polyHandler, v);
    takeUpPublishedValues (v);

    // Set anew for each block, since the engine is shared by the voices and only the displayed one
    // may show its position.
    engine->displayPositionOn = isDisplayingCurrentVoice();

    float* channels[1] = { out };
    vantra::ProcessData data;
    data.channels = channels;
    data.numChannels = 1;
    data.numSamples = numValues;
    engine->process (data);
}

//==============================================================================
juce::ValueTree FlexAhdsrEnvelope::storeAsValueTree() const
{
    auto v = EnvelopeModulator::storeAsValueTree();

    // Properties are named by attribute id, so renaming an entry of createParameterList() would
    // lose that value in trees already stored.
    for (int i = Attack; i < numParameters; ++i)
        v.setProperty (getAttributeId (i), getAttribute (i), nullptr);

    return v;
}

void FlexAhdsrEnvelope::restoreFromValueTree (const juce::ValueTree& v)
{
    EnvelopeModulator::restoreFromValueTree (v);

    // Every value is applied; a missing one applies 0 (a missing "Mode" plays as Trigger).
    for (int i = Attack; i < numParameters; ++i)
        setInternalAttribute (i, (float) v.getProperty (getAttributeId (i), false));
}

} // namespace kobu
