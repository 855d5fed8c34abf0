/*
 * Sets up the LFO, control, pitch wheel and macro modulators: their constructors register
 * attributes with the shared base class and install the texts their tables show. The LFO also owns
 * two modulation chains and overrides attribute access, because its frequency is either a rate or
 * a tempo index depending on the tempo sync switch. Its setter updates the members first and then
 * passes the value on to the base class, while its getter answers some attributes from those
 * members or from the slider pack. A smoothing time set before the sample rate is known waits
 * until prepareToPlay().
 */
#include "modules/modulators/TimeVariantModulators.h"

#include "frontend/controller/MainController.h"

#include "core/modulation/ModulatorFactories.h"
#include "modules/modulators/VoiceStartModulators.h"
#include "complexdata/ValueToTextConverter.h"

namespace kobu
{

LfoModulator::LfoModulator (MainController* mc, const juce::String& id, Modulation::Mode m)
    : Modulation (m),
      BuiltInTimeVariantModulator (mc, id),
      ProcessorWithStaticExternalData (mc, 1, 1),
      random (juce::Random().nextInt64())
{
    // The chains are fetched by index below, so the order of the declarations has to match
    // IntensityChain and FrequencyChain, and createChains() has to run before getChain().
    chains.addDeclaration (this, "LFO Intensity Mod", ModulatorChainList::Kind::Normal, Modulation::Gain);
    chains.addDeclaration (this, "LFO Frequency Mod", ModulatorChainList::Kind::Normal, Modulation::Gain);
    chains.createChains();

    intensityChain = chains.getChain (IntensityChain);
    frequencyChain = chains.getChain (FrequencyChain);

    addEditorStateId ("IntensityChainShown");
    addEditorStateId ("FrequencyChainShown");

    // The initial value follows the real pack, while the default stays fixed; without a pack both
    // are the same.
    const int numSteps = getSliderPack (0) != nullptr ? getSliderPack (0)->getNumSliders() : SliderPackData::defaultNumSliders;

    // addAttribute() takes no index, so the order of these calls ties each entry to its attribute.
    addAttribute ("Frequency", 3.0f, 3.0f);
    addAttribute ("FadeIn", 1000.0f, 1000.0f);
    addAttribute ("WaveFormType", 1.0f, 1.0f);
    addAttribute ("Legato", 1.0f, 1.0f);
    addAttribute ("TempoSync", 0.0f, 0.0f);
    addAttribute ("SmoothingTime", 5.0f, 5.0f);
    addAttribute ("NumSteps", (float) numSteps, (float) SliderPackData::defaultNumSliders);
    addAttribute ("LoopEnabled", 1.0f, 1.0f);
    addAttribute ("PhaseOffset", 0.0f, 0.0f);
    addAttribute ("SyncToMasterClock", 0.0f, 0.0f);
    addAttribute ("IgnoreNoteOn", 0.0f, 0.0f);

    mc->addTempoListener (this);

    frequencyChain->getFactoryType()->setConstrainer (new NoGlobalEnvelopeConstrainer(), true);
    intensityChain->getFactoryType()->setConstrainer (new NoGlobalEnvelopeConstrainer(), true);

    // The text functions may be called after the LFO is gone, so they hold a weak reference and
    // have a fallback for that case.
    const juce::WeakReference<Processor> weakLfo (this);

    intensityChain->setTextConverter ([weakLfo] (float v)
    {
        auto* lfo = dynamic_cast<LfoModulator*> (weakLfo.get());
        const float intensity = lfo != nullptr ? lfo->getIntensity() : 1.0f;
        // Scales by the intensity at the time of the call: a value of 0.5 at intensity 0.5 reads
        // "25%".
        return juce::String (juce::roundToInt (v * intensity * 100.0f)) + "%";
    });

    auto frequencyText = [weakLfo] (float v)
    {
        if (auto* lfo = dynamic_cast<LfoModulator*> (weakLfo.get()))
            return lfo->getFrequencyText (v);

        return Table::defaultValueToText (v);
    };

    frequencyChain->setTextConverter (frequencyText);

    if (auto* t = getTable (0))
        t->setYTextConverter (frequencyText);
}

// Undoes the registration made in the constructor, so that no tempo change is sent to a deleted
// LFO.
LfoModulator::~LfoModulator()
{
    if (auto* mc = getMainController())
        mc->removeTempoListener (this);
}

juce::String LfoModulator::getFrequencyText (float value) const
{
    // The tempo index is limited to the list, so one out of range shows the nearest end instead of
    // reading outside it. With sync on, the value plays no part; otherwise 3.0 scaled by 0.5 shows
    // the text for 1.5.
    if (tempoSync)
        return ValueToTextHelpers::getTempoNames()[juce::jlimit (0, ValueToTextHelpers::getTempoNames().size() - 1, tempoIndex)];

    return ValueToTextHelpers::frequencyToText ((double) (frequency * value));
}

float LfoModulator::getAttribute (int index) const
{
    switch (index)
    {
        case Frequency:     return tempoSync ? (float) tempoIndex : frequency;
        case TempoSync:     return tempoSync ? 1.0f : 0.0f;
        // Reports the time in use, which can differ from a requested one until prepareToPlay() has
        // run.
        case SmoothingTime: return appliedSmoothingTime;
        case NumSteps:
        {
            auto* pack = sliderPacks.getFirst().get();
            return pack != nullptr ? (float) pack->getNumSliders() : 0.0f;
        }

        default:            return BuiltInTimeVariantModulator::getAttribute (index);
    }
}

float LfoModulator::getDefaultValue (int index) const
{
    if (index == Frequency)
        return tempoSync ? (float) defaultTempoIndex : 3.0f;

    return BuiltInTimeVariantModulator::getDefaultValue (index);
}

void LfoModulator::setInternalAttribute (int index, float newValue)
{
    switch (index)
    {
        case Frequency:
            // Rate and tempo index are kept apart, so switching tempo sync off brings back the
            // earlier rate. The meaning of the new value depends on the switch at this moment.
            if (tempoSync)
                tempoIndex = juce::roundToInt (newValue);
            else
                frequency = newValue;
            break;

        case TempoSync:
            tempoSync = newValue > 0.5f;
            break;

        case SmoothingTime:
            requestedSmoothingTime = newValue;

            if (getSampleRate() > 0.0)
                appliedSmoothingTime = newValue;

            break;

        case NumSteps:
            // The pack holds the real count: a value of 200 makes 128 sliders, and getAttribute()
            // then answers 128.
            if (auto* pack = getSliderPack (0))
                pack->setNumSliders (juce::jlimit (1, 128, juce::roundToInt (newValue)));
            break;

        default:
            break;
    }

    BuiltInTimeVariantModulator::setInternalAttribute (index, newValue);
}

void LfoModulator::restoreFromValueTree (const juce::ValueTree& v)
{
    // "Frequency" holds a tempo index when tempo sync is on: the switch comes first.
    setInternalAttribute (TempoSync, (float) v.getProperty ("TempoSync", 0.0f));
    BuiltInTimeVariantModulator::restoreFromValueTree (v);
}

void LfoModulator::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    BuiltInTimeVariantModulator::prepareToPlay (sampleRate, samplesPerBlock);
    chains.prepareToPlay (sampleRate, samplesPerBlock);
    // Takes over a smoothing time that was set while the sample rate was unknown.
    appliedSmoothingTime = requestedSmoothingTime;
}

//==============================================================================
ControlModulator::ControlModulator (MainController* mc, const juce::String& id, Modulation::Mode m)
    : Modulation (m),
      BuiltInTimeVariantModulator (mc, id),
      LookupTableProcessor (mc, 1)
{
    table = getTable (0);

    if (table != nullptr)
        table->setXTextConverter (ModulatorTableTexts::velocityText);

    for (auto& v : storedValues)
        v = -1.0f;

    addAttribute ("Inverted", 0.0f, 0.0f);
    addAttribute ("UseTable", 0.0f, 0.0f);
    addAttribute ("ControllerNumber", 1.0f, 1.0f);
    addAttribute ("SmoothTime", 200.0f, 200.0f);
    addAttribute ("DefaultValue", 0.0f, 0.0f);
}

//==============================================================================
PitchwheelModulator::PitchwheelModulator (MainController* mc, const juce::String& id, Modulation::Mode m)
    : Modulation (m),
      BuiltInTimeVariantModulator (mc, id),
      LookupTableProcessor (mc, 1)
{
    if (auto* t = getTable (0))
        t->setXTextConverter (ModulatorTableTexts::pitchWheelText);

    addAttribute ("Inverted", 0.0f, 0.0f);
    addAttribute ("UseTable", 0.0f, 0.0f);
    addAttribute ("SmoothTime", 200.0f, 200.0f);
}

//==============================================================================
MacroModulator::MacroModulator (MainController* mc, const juce::String& id, Modulation::Mode m)
    : Modulation (m),
      BuiltInTimeVariantModulator (mc, id),
      LookupTableProcessor (mc, 1)
{
    addAttribute ("MacroIndex", -1.0f, -1.0f);
    addAttribute ("SmoothTime", 200.0f, 200.0f);
    addAttribute ("UseTable", 0.0f, 0.0f);
    // Marked as not stored, so it stays out of the state tree and a restore leaves it as it is.
    addAttribute ("MacroValue", 1.0f, 1.0f, false);
}

} // namespace kobu
