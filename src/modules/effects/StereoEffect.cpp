/*
 * Processes stereo in two separate stages. renderVoice() computes a voice's pan chain and then has
 * applyEffect() scale that voice's channels with gains from getPanGains(), while renderNextBlock()
 * changes the width of a whole buffer through mid and side. Pan gains come either per sample from
 * the chain's values or, when the chain has one constant value, from a pair kept between calls.
 * Both stages need two channels and leave other buffers alone.
 */
#include "modules/effects/StereoEffect.h"

#include "complexdata/ValueToTextConverter.h"
#include "core/modulation/ModulationBuffers.h"
#include "core/modulation/ModulationQuery.h"

#include <cmath>

namespace kobu
{

StereoEffect::StereoEffect (MainController* mc, const juce::String& id, int numVoices)
    : BuiltInEffect<VoiceEffectProcessor> (mc, id, numVoices)
{
    modChains.addDeclaration (this, "Pan Modulation", ModulatorChainList::Kind::Normal, Modulation::Pan);
    modChains.createChains();

    auto& panRecord = modChains[0];
    panRecord.expandToAudioRate = true;
    panRecord.alwaysCopyMonophonicValues = true;

    // Shows the pan that results from a modulation value, not the value itself: 0.5 with Pan at 50
    // gives the text for 25.
    panRecord.getChain()->setTextConverter (effectText::makeConverter (this, [] (StereoEffect& e, float v)
    {
        return ValueToTextHelpers::balanceToText (juce::roundToInt (v * e.getAttribute (Pan)));
    }));

    addAttribute ("Pan", 100.0f);
    addAttribute ("Width", 100.0f);

    addEditorStateId ("PanChainShown");
}

StereoEffect::~StereoEffect() = default;

ModulationDisplayValue::QueryFunction::Ptr StereoEffect::getModulationQueryFunction (int attributeIndex) const
{
    if (attributeIndex == Pan)
        return new ModulatorChain::GetModulationOutput<0>();

    return nullptr;
}

void StereoEffect::getPanGains (float pan, float& left, float& right) noexcept
{
    // The centre is answered without the trigonometry, so its gains are exactly 1 with no
    // rounding; a NaN pan also gives 1 and can't spread into the audio.
    if (pan == 0.0f || std::isnan (pan))
    {
        left = right = 1.0f;
        return;
    }

    // A pan of 50 gives x = 0.5 and an angle of about 1.178, so left is about 0.541 and right
    // about 1.307; their squares add up to 2, as at the centre. At -100 the angle is 0: left is
    // about 1.414, right 0.
    const float x = pan / 100.0f;
    const float angle = x < -1.0f ? 0.0f
                      : x > 1.0f ? juce::MathConstants<float>::halfPi
                                 : (x + 1.0f) * juce::MathConstants<float>::pi * 0.25f;

    left = std::cos (angle) * juce::MathConstants<float>::sqrt2;
    right = std::sin (angle) * juce::MathConstants<float>::sqrt2;
}

void StereoEffect::renderNextBlock (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    const float width = attributes.get (Width) / 100.0f;

    if (width == 1.0f || numSamples <= 0 || buffer.getNumChannels() < 2)
        return;

    const int start = juce::jlimit (0, buffer.getNumSamples(), startSample);
    const int n = juce::jlimit (0, buffer.getNumSamples() - start, numSamples);
    auto* l = buffer.getWritePointer (0, start);
    auto* r = buffer.getWritePointer (1, start);

    for (int i = 0; i < n; ++i)
    {
        // Both parts are computed before either channel is overwritten. With l = 1, r = 0 and a
        // width of 0.5, mid is 0.5 and side -0.25, which gives 0.75 and 0.25.
        const float mid = (l[i] + r[i]) * 0.5f;
        const float side = (r[i] - l[i]) * width * 0.5f;
        l[i] = mid - side;
        r[i] = mid + side;
    }
}

void StereoEffect::renderVoice (int voiceIndex, juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    calculateVoiceModulation (voiceIndex, startSample, numSamples);

    if (numSamples > 0)
        applyEffect (voiceIndex, buffer, startSample, numSamples);
}

void StereoEffect::applyEffect (int, juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    auto& record = modChains[0];
    auto* chain = record.getChain();

    if (chain->isBypassed() || ! chain->hasActiveModulators().load() || buffer.getNumChannels() < 2)
        return;

    const int start = juce::jlimit (0, buffer.getNumSamples(), startSample);
    const int n = juce::jlimit (0, buffer.getNumSamples() - start, numSamples);
    const float pan = attributes.get (Pan);
    auto* l = buffer.getWritePointer (0, start);
    auto* r = buffer.getWritePointer (1, start);

    if (auto* values = record.getValues())
    {
        for (int i = 0; i < n; ++i)
        {
            // The values are indexed by position in the buffer, not from the start of the span,
            // hence start + i, while l and r already point at the start.
            const float d = values[start + i] * pan;

            if (d == 0.0f)
                continue;

            float gl, gr;
            getPanGains (d, gl, gr);
            l[i] *= gl;
            r[i] *= gr;
        }

        return;
    }

    // A constant pan keeps its gains from one piece of 64 samples to the next.
    const float d = record.constantValue * pan;

    // The voices share this cache, so it is keyed by the pan itself and not by the voice. Its
    // initial state, pan 0 with gains of 1, is already a matching pair.
    if (d != constantPan)
    {
        constantPan = d;
        getPanGains (d, constantGains[0], constantGains[1]);
    }

    // Both channels in one loop.
    const float gl = constantGains[0], gr = constantGains[1];

    for (int i = 0; i < n; ++i)
    {
        l[i] *= gl;
        r[i] *= gr;
    }
}

} // namespace kobu
