/*
 * Sets up the built-in envelopes: their attributes, voice states, child chains, tables and display
 * data. Attributes are added in index order behind the two of the base envelope. AhdsrEnvelope
 * works from settings and copies its values to the display, while TableEnvelope owns two chains
 * and labels its tables in milliseconds. MatrixModulator hands voice starts and blocks to an
 * engine, which must have been prepared before it renders; until then the neutral fill of
 * BuiltInEnvelope is the output. VantraVoiceKiller looks for its sound generator only some time
 * after it was made.
 */
#include "modules/modulators/Envelopes.h"

#include "core/modules/ProcessorHelpers.h"
#include "core/synth/ModulatorSynth.h"
#include "frontend/controller/MainController.h"
#include "modules/modulators/VoiceStartModulators.h"
#include "nodegraph/core/matrix_mod.h"
#include "nodegraph/data/AhdsrRingBufferProperties.h"
#include "complexdata/ValueToTextConverter.h"

namespace kobu
{

// Modulation is a virtual base, so the mode given here is the one that counts, not the Gain named
// by BuiltInEnvelope.
AhdsrEnvelope::AhdsrEnvelope (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m)
    : Modulation (m),
      BuiltInEnvelope (mc, id, numVoices)
{
    // The order of these calls fixes the indices, which must match the parameter constants used in
    // the switches below; with two base attributes, Attack is index 2.
    addAttribute ("Attack", 20.0f, 20.0f);
    addAttribute ("AttackLevel", 0.0f, 0.0f);
    addAttribute ("Hold", 10.0f, 10.0f);
    addAttribute ("Decay", 300.0f, 300.0f);
    addAttribute ("Sustain", 0.0f, 0.0f);
    addAttribute ("Release", 20.0f, 20.0f);
    addAttribute ("AttackCurve", 0.0f, 1.0f);
    addAttribute ("DecayCurve", 0.0f, 1.0f);
    addAttribute ("EcoMode", 1.0f, 1.0f);

    displayBuffer = new SimpleRingBuffer();
    displayBuffer->setGlobalUIUpdater (mc->getGlobalUIUpdater());
    displayBuffer->setPropertyObject (new vantra::envelope::pimpl::ahdsr_base::AhdsrRingBufferProperties (displayBuffer.get(), &settings));
    updateDisplayValues();

    createVoiceStates();

    addEditorStateId ("AttackTimeChainShown");
    addEditorStateId ("AttackLevelChainShown");
    addEditorStateId ("DecayTimeChainShown");
    addEditorStateId ("SustainLevelChainShown");
    addEditorStateId ("ReleaseTimeChainShown");

    for (auto* name : { "Attack Time", "Attack Level", "Decay Time", "Sustain Level", "Release Time" })
        chains.addDeclaration (this, name, ModulatorChainList::Kind::VoiceStartOnly, Modulation::Gain);

    chains.createChains();
}

AhdsrEnvelope::~AhdsrEnvelope() = default;

float AhdsrEnvelope::getAttribute (int index) const
{
    // Levels are held as gains but read in decibels: a gain of 0.5 reads about -6, and 0 reads
    // -100, which also avoids the logarithm of zero.
    auto toDecibels = [] (float gain) { return gain > 0.0f ? juce::jmax (-100.0f, 20.0f * std::log10 (gain)) : -100.0f; };

    switch (index)
    {
        case Attack:        return settings.attackTime;
        case AttackLevel:   return toDecibels (settings.attackLevel);
        case Hold:          return settings.holdTime;
        case Decay:         return settings.decayTime;
        case Sustain:       return toDecibels (settings.sustainLevel);
        case Release:       return settings.releaseTime;
        case AttackCurve:   return settings.attackCurve;
        case DecayCurve:    return settings.decayCurve;
        // EcoMode and the two base attributes have no case here and come from the base class.
        default:            return BuiltInEnvelope::getAttribute (index);
    }
}

void AhdsrEnvelope::setInternalAttribute (int index, float newValue)
{
    // Decay, sustain and release call setCurvedStageTime again with the present decay curve, so
    // that what it derives from them is not left stale. A level of -100 dB or less becomes a gain
    // of 0.
    switch (index)
    {
        case Attack:        settings.attackTime = juce::jlimit (0.0f, 30000.0f, newValue); break;
        case AttackLevel:   settings.attackLevel = juce::Decibels::decibelsToGain (newValue, -100.0f); break;
        case Hold:          settings.holdTime = juce::jlimit (0.0f, 30000.0f, newValue); updateHoldLength(); break;
        case Decay:         settings.decayTime = newValue; settings.setCurvedStageTime (settings.decayCurve); break;
        case Sustain:       settings.sustainLevel = juce::Decibels::decibelsToGain (newValue, -100.0f); settings.setCurvedStageTime (settings.decayCurve); break;
        case Release:       settings.releaseTime = newValue; settings.setCurvedStageTime (settings.decayCurve); break;
        case AttackCurve:   settings.setAttackCurve (newValue); break;
        case DecayCurve:    settings.setCurvedStageTime (newValue); break;
        default:            BuiltInEnvelope::setInternalAttribute (index, newValue); return;
    }

    // The base gets the value as it came, while getAttribute answers from settings: an attack of
    // 40000 reads back as 30000.
    BuiltInEnvelope::setInternalAttribute (index, newValue);
    updateDisplayValues();
}

void AhdsrEnvelope::updateHoldLength()
{
    // Milliseconds to samples: 10 ms at 44100 Hz gives 441. It has to run again after either
    // factor changes.
    settings.holdLength = (float) (settings.holdTime * settings.sampleRate / 1000.0);
}

void AhdsrEnvelope::updateDisplayValues()
{
    // The display array starts with the first own attribute, so Attack at index 2 goes to slot 0;
    // levels arrive there in decibels.
    for (int i = (int) numEnvelopeAttributes; i < (int) numParameters; ++i)
        settings.displayValues[i - (int) numEnvelopeAttributes] = getAttribute (i);

    if (displayBuffer != nullptr)
        displayBuffer->sendEvent (ComplexDataUIUpdaterBase::EventType::ContentChange, -1, juce::sendNotificationAsync, true);
}

void AhdsrEnvelope::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    BuiltInEnvelope::prepareToPlay (sampleRate, samplesPerBlock);
    // The new rate must be in settings before updateHoldLength turns milliseconds into samples.
    settings.sampleRate = sampleRate;
    settings.setCurvedStageTime (settings.decayCurve);
    updateHoldLength();
    chains.prepareToPlay (sampleRate, samplesPerBlock);
}

//==============================================================================
TableEnvelope::TableEnvelope (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m)
    : Modulation (m),
      BuiltInEnvelope (mc, id, numVoices),
      LookupTableProcessor (mc, 2)
{
    addAttribute ("Attack", 20.0f, 20.0f);
    addAttribute ("Release", 20.0f, 20.0f);

    createVoiceStates();

    attackChain = std::make_unique<ModulatorChain> (mc, "AttackTime Modulation", numVoices, Modulation::Gain, this);
    releaseChain = std::make_unique<ModulatorChain> (mc, "ReleaseTime Modulation", numVoices, Modulation::Gain, this);
    attackChain->setVoiceStartOnly();
    releaseChain->setVoiceStartOnly();
    attackChain->setParentProcessor (this);
    releaseChain->setParentProcessor (this);

    addEditorStateId ("AttackChainShown");
    addEditorStateId ("ReleaseChainShown");

    // The release table starts as a fall from 1 to 0, while the attack table keeps the shape it
    // was made with.
    if (auto* releaseTable = getTable (1))
    {
        const Table::GraphPoint points[] = { { 0.0f, 1.0f, 0.5f }, { 1.0f, 0.0f, 0.5f } };
        releaseTable->setGraphPoints (points, 2, juce::dontSendNotification);
    }

    updateTables();

    setAttribute (Attack, 20.0f, dispatch::dontDispatch);
    setAttribute (Release, 20.0f, dispatch::dontDispatch);
}

TableEnvelope::~TableEnvelope()
{
    // Destroys the chains while the envelope they were given as parent is still whole.
    releaseChain.reset();
    attackChain.reset();
}

Processor* TableEnvelope::getChildProcessor (int index)
{
    return index == AttackChain ? attackChain.get() : (index == ReleaseChain ? releaseChain.get() : nullptr);
}

const Processor* TableEnvelope::getChildProcessor (int index) const
{
    return index == AttackChain ? attackChain.get() : (index == ReleaseChain ? releaseChain.get() : nullptr);
}

void TableEnvelope::setInternalAttribute (int index, float newValue)
{
    BuiltInEnvelope::setInternalAttribute (index, newValue);

    if (index == Attack || index == Release)
        updateTables();
}

void TableEnvelope::updateTables()
{
    // A converter left in a table after the envelope is gone finds null here and answers "0 ms"
    // instead of reading a deleted object.
    const juce::WeakReference<Processor> weakEnvelope (this);

    auto timeText = [weakEnvelope] (int attributeIndex)
    {
        return [weakEnvelope, attributeIndex] (float x)
        {
            auto* e = weakEnvelope.get();
            // x is the share of the stage's length: with Attack at 20, x = 0.5 reads "10 ms". The
            // attribute is read at each call, so the text follows later changes.
            const float ms = e != nullptr ? e->getAttribute (attributeIndex) * x : 0.0f;
            return juce::String (juce::roundToInt (ms)) + " ms";
        };
    };

    if (auto* t = getTable (0))
        t->setXTextConverter (timeText (Attack));

    if (auto* t = getTable (1))
        t->setXTextConverter (timeText (Release));
}

void TableEnvelope::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    BuiltInEnvelope::prepareToPlay (sampleRate, samplesPerBlock);
    attackChain->prepareToPlay (sampleRate, samplesPerBlock);
    releaseChain->prepareToPlay (sampleRate, samplesPerBlock);
}

//==============================================================================
float MPEModulator::getDefaultValueForGesture (int gesture, Modulation::Mode m)
{
    if (m == Modulation::Pitch)
        return 0.0f;

    // Entry 0 belongs to gesture 1. Gestures 2 and 3 default to 0.5, the others to 0, and a
    // gesture outside 1 ... 6 also gives 0.
    static const float defaults[] = { 0.0f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f };
    return juce::isPositiveAndBelow (gesture - 1, 6) ? defaults[gesture - 1] : 0.0f;
}

MPEModulator::MPEModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m)
    : Modulation (m),
      BuiltInEnvelope (mc, id, numVoices),
      LookupTableProcessor (mc, 1)
{
    // Gain starts with gesture 1, a default of 0 and a smoothed intensity of 1; other modes start
    // with gesture 3, whose default is 0.5, or 0 for pitch, and an intensity of 0.
    const int gesture = m == Modulation::Gain ? 1 : 3;
    const float defaultValue = getDefaultValueForGesture (gesture, m);
    const float smoothedIntensity = m == Modulation::Gain ? 1.0f : 0.0f;

    if (auto* t = getTable (0))
        t->setXTextConverter (ModulatorTableTexts::velocityText);

    addAttribute ("GestureCC", (float) gesture, (float) gesture);
    addAttribute ("SmoothingTime", 200.0f, 200.0f);
    addAttribute ("DefaultValue", defaultValue, defaultValue);
    addAttribute ("SmoothedIntensity", smoothedIntensity, smoothedIntensity);

    createVoiceStates();
}

//==============================================================================
VantraVoiceKiller::VantraVoiceKiller (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode)
    : Modulation (Modulation::Gain),
      BuiltInEnvelope (mc, id, numVoices)
{
    // The mode argument is unnamed and unused: the killer is in Gain mode wherever it is put.
    createVoiceStates (false);

    // The constructor is given no parent, so the search for one is put off. The module may be
    // deleted before the timer fires; the weak reference is then null, the cast gives null and
    // nothing happens.
    juce::Timer::callAfterDelay (attachDelayMilliseconds, [killer = juce::WeakReference<Processor> (this)]
    {
        if (auto* k = dynamic_cast<VantraVoiceKiller*> (killer.get()))
            k->attachToNetworkHolder();
    });
}

void VantraVoiceKiller::attachToNetworkHolder()
{
    // Once attached is set, parent is null and a later call ends here, as it does for a killer
    // without a parent.
    auto* parent = attached ? nullptr : ProcessorHelpers::findParentProcessor (this);

    if (parent == nullptr)
        return;

    ModulatorSynth* synth = nullptr;

    for (auto* p = parent; p != nullptr && synth == nullptr; p = ProcessorHelpers::findParentProcessor (p))
        synth = dynamic_cast<ModulatorSynth*> (p);

    if (synth == nullptr)
        return;

    // Only the gain chain ends voices: in any other chain the killer has nothing to do.
    if (synth->getChildProcessor (ModulatorSynth::GainModulation) != parent)
    {
        attached = true;
        return;
    }

    // A sound generator that hosts node networks is to reset its voices through the killer.
    // No sound generator hosts networks yet, and the network holder takes no voice resetter
    // yet: the killer stays unattached until they do.
}

//==============================================================================
EventDataEnvelope::EventDataEnvelope (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m)
    : Modulation (m),
      BuiltInEnvelope (mc, id, numVoices)
{
    addAttribute ("SlotIndex", 0.0f, 0.0f);
    addAttribute ("DefaultValue", 0.0f, 0.0f);
    addAttribute ("SmoothingTime", 0.0f, 0.0f);

    createVoiceStates();
}

//==============================================================================
namespace matrixModulatorHelpers
{
    void storeRange (juce::ValueTree& v, const juce::NormalisableRange<double>& r, bool withStepSize)
    {
        v.setProperty ("min", r.start, nullptr);
        v.setProperty ("max", r.end, nullptr);

        if (withStepSize)
            v.setProperty ("stepSize", r.interval, nullptr);

        // The value at half of the normalised range: 0 for -1 ... 1 and 0.5 for 0 ... 1. A skewed
        // range gives another point than its arithmetic centre.
        v.setProperty ("middlePosition", r.convertFrom0to1 (0.5), nullptr);
    }
} // namespace matrixModulatorHelpers

MatrixModulator::MatrixModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m)
    : Modulation (m),
      BuiltInEnvelope (mc, id, numVoices)
{
    // This relies on the order of the mode constants: every mode from Pitch to Offset counts as
    // bipolar.
    const bool bipolarOutput = m >= Modulation::Pitch && m <= Modulation::Offset;
    targetData.outputRange = bipolarOutput ? juce::NormalisableRange<double> (-1.0, 1.0) : juce::NormalisableRange<double> (0.0, 1.0);
    targetData.outputIsPlainRange = ! bipolarOutput;

    valueRange = juce::ValueTree ("ValueRange");

    juce::ValueTree inputRange ("InputRange");
    matrixModulatorHelpers::storeRange (inputRange, targetData.inputRange, true);
    inputRange.setProperty ("TextConverter", targetData.textMode, nullptr);

    juce::ValueTree outputRange ("OutputRange");
    matrixModulatorHelpers::storeRange (outputRange, targetData.outputRange, false);
    outputRange.setProperty ("UseMidPositionAsZero", false, nullptr);

    valueRange.addChild (inputRange, -1, nullptr);
    valueRange.addChild (outputRange, -1, nullptr);

    if (auto* root = mc->getMainSynthChain())
    {
        if (auto* rootChain = dynamic_cast<Chain*> (root))
        {
            if (auto* h = rootChain->getHandler())
            {
                h->addListener (this);
                // The root is remembered so that the destructor can remove the listener from the
                // handler it was added to.
                observedRoot = root;
            }
        }
    }

    addAttribute ("Value", 0.0f, 0.0f);
    addAttribute ("SmoothingTime", 50.0f, 200.0f);

    engine = std::make_unique<vantra::core::matrix_mod<256>>();
}

MatrixModulator::~MatrixModulator()
{
    if (auto* rootChain = dynamic_cast<Chain*> (observedRoot.get()))
        if (auto* h = rootChain->getHandler())
            h->removeListener (this);
}

void MatrixModulator::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    BuiltInEnvelope::prepareToPlay (sampleRate, samplesPerBlock);

    // The engine runs at the control rate, one value per 8 samples, as the global modulators
    // it reads; a source at another rate leaves it unprepared and the modulator neutral.
    try
    {
        // At 44100 Hz and 512 samples this gives 5512.5 Hz and 64 values; jmax keeps a block of
        // fewer than 8 samples from giving size 0.
        engine->prepare ({ sampleRate * 0.125, juce::jmax (1, samplesPerBlock / 8), 1, &engineVoice });
        engine->reset();
        // Reached only when both calls succeed, so calculateBlock does not render with an engine
        // that refused its settings.
        engineReady = true;
    }
    catch (const vantra::Error&)
    {
        engineReady = false;
    }
}

void MatrixModulator::handleKobuEvent (const KobuEvent& e)
{
    BuiltInEnvelope::handleKobuEvent (e);

    // startVoice gets only a voice index, so the note has to be kept here, and it must arrive
    // before the voice starts.
    if (e.isNoteOn())
        lastNoteOn = e;
}

float MatrixModulator::startVoice (int voiceIndex)
{
    const auto v = BuiltInEnvelope::startVoice (voiceIndex);

    // Names the voice the note belongs to for the length of the engine call; -1 afterwards means
    // that no voice is selected.
    engineVoice.setVoiceIndex (voiceIndex);
    auto e = lastNoteOn;
    engine->handleKobuEvent (e);
    engineVoice.setVoiceIndex (-1);
    return v;
}

void MatrixModulator::calculateBlock (int startIndex, int numValues)
{
    auto* values = getComputedValues();

    if (values == nullptr || numValues <= 0)
        return;

    // Without a prepared engine, a connection or a result, control falls through to the neutral
    // fill at the end.
    if (engineReady && engine->isConnected())
    {
        engineVoice.setVoiceIndex (getCurrentVoice());

        if (const auto* combined = engine->processModulationBlock (numValues))
        {
            juce::FloatVectorOperations::copy (values + startIndex, combined, numValues);
            engineVoice.setVoiceIndex (-1);
            return;
        }

        // The index is cleared on this path too, so no voice stays selected between calls.
        engineVoice.setVoiceIndex (-1);
    }

    BuiltInEnvelope::calculateBlock (startIndex, numValues);
}

float MatrixModulator::getDefaultValue (int index) const
{
    // Pan and Offset report 0 and every other mode 1, whatever default addAttribute was given for
    // Value.
    if (index == Value)
        return (getMode() == Modulation::Pan || getMode() == Modulation::Offset) ? 0.0f : 1.0f;

    return BuiltInEnvelope::getDefaultValue (index);
}

//==============================================================================
juce::Array<FlexAhdsrEnvelope::ParameterDescription> FlexAhdsrEnvelope::createParameterList()
{
    // Puts 2000 ms at the middle of the range: the skew is about 0.256, and 0.5 raised to 1 /
    // 0.256 is about 0.067, which is 2000 / 30000.
    const double timeSkew = std::log (0.5) / std::log (2000.0 / 30000.0);

    auto timeRange = [timeSkew]
    {
        juce::NormalisableRange<double> r (0.0, 30000.0);
        r.skew = timeSkew;
        return r;
    };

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
      BuiltInEnvelope (mc, id, numVoices),
      ProcessorWithSingleStaticExternalData (mc, DataType::DisplayBuffer, 1)
{
    if (auto* buffer = getDisplayBuffer (0))
        buffer->setRingBufferSize (1, 9);

    // The list order sets the attribute indices, with Attack at 2; initial and default value are
    // the same.
    for (const auto& p : createParameterList())
        addAttribute (juce::Identifier (p.name), (float) p.defaultValue, (float) p.defaultValue);

    if (auto* buffer = getDisplayBuffer (0))
        buffer->sendEvent (ComplexDataUIUpdaterBase::EventType::ContentChange, -1, juce::sendNotificationAsync, true);
}

} // namespace kobu
