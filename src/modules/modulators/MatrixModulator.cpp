#include "modules/modulators/MatrixModulator.h"

#include "frontend/controller/MainController.h"
#include "nodegraph/core/matrix_mod.h"

namespace kobu
{

namespace matrixModulatorHelpers
{
    void storeRange (juce::ValueTree& v, const juce::NormalisableRange<double>& r, bool withStepSize)
    {
        v.setProperty ("min", r.start, nullptr);
        v.setProperty ("max", r.end, nullptr);

        if (withStepSize)
            v.setProperty ("stepSize", r.interval, nullptr);

        v.setProperty ("middlePosition", r.convertFrom0to1 (0.5), nullptr);
    }
} // namespace matrixModulatorHelpers

MatrixModulator::MatrixModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m)
    : Modulation (m),
      BuiltInEnvelope (mc, id, numVoices)
{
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
        engine->prepare ({ sampleRate * 0.125, juce::jmax (1, samplesPerBlock / 8), 1, &engineVoice });
        engine->reset();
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

    if (e.isNoteOn())
        lastNoteOn = e;
}

float MatrixModulator::startVoice (int voiceIndex)
{
    const auto v = BuiltInEnvelope::startVoice (voiceIndex);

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

    if (engineReady && engine->isConnected())
    {
        engineVoice.setVoiceIndex (getCurrentVoice());

        if (const auto* combined = engine->processModulationBlock (numValues))
        {
            juce::FloatVectorOperations::copy (values + startIndex, combined, numValues);
            engineVoice.setVoiceIndex (-1);
            return;
        }

        engineVoice.setVoiceIndex (-1);
    }

    BuiltInEnvelope::calculateBlock (startIndex, numValues);
}

float MatrixModulator::getDefaultValue (int index) const
{
    if (index == Value)
        return (getMode() == Modulation::Pan || getMode() == Modulation::Offset) ? 0.0f : 1.0f;

    return BuiltInEnvelope::getDefaultValue (index);
}

} // namespace kobu
