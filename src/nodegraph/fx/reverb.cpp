/*
 * Wraps the reverb engine, which holds the only copy of the settings: the constructor sets up a
 * wet-only sound, and each setter copies the current settings, changes one field and hands the
 * whole set back.
 */
#include "nodegraph/fx/reverb.h"

#include "nodegraph/parameter/DefinitionBuilder.h"

#include <cmath>

namespace vantra::fx
{

reverb::reverb()
{
    juce::Reverb::Parameters p;
    p.roomSize = 0.5f;
    p.damping = 0.5f;
    p.wetLevel = 0.33f;
    p.dryLevel = 0.4f;
    p.width = 1.0f;
    p.freezeMode = 0.0f;
    engine.setParameters (p);

    engine.setSampleRate (44100.0);

    p.dryLevel = 0.0f;
    engine.setParameters (p);

    // The engine glides its gains towards new settings: without this a node processed before
    // its first prepare would let the dry signal through while the dry gain falls to 0.
    engine.setSampleRate (44100.0);
}

void reverb::prepare (PrepareSpecs specs)
{
    // A rate that is not a number fails the comparison as well, and the engine then keeps its
    // previous rate, 44100 Hz after construction.
    if (specs.sampleRate > 0.0 && specs.sampleRate <= maxSampleRate)
        engine.setSampleRate (specs.sampleRate);
}

void reverb::reset() noexcept
{
    engine.reset();
}

void reverb::process (ProcessData& data) noexcept
{
    if (data.numSamples <= 0)
        return;

    // With no channels neither branch runs, so no channel pointer is read.
    if (data.numChannels == 1)
        engine.processMono (data.channels[0], data.numSamples);
    else if (data.numChannels >= 2)
        engine.processStereo (data.channels[0], data.channels[1], data.numSamples);
}

float reverb::clampUnit (double v) noexcept
{
    // NaN is caught first because jlimit's comparisons would all be false and pass it on; 1.7
    // becomes 1 and -0.2 becomes 0.
    return std::isnan (v) ? 0.0f : (float) juce::jlimit (0.0, 1.0, v);
}

void reverb::setDamping (double v) noexcept
{
    auto p = engine.getParameters();
    p.damping = clampUnit (v);
    engine.setParameters (p);
}

void reverb::setSize (double v) noexcept
{
    auto p = engine.getParameters();
    p.roomSize = clampUnit (v);
    engine.setParameters (p);
}

void reverb::setWidth (double v) noexcept
{
    auto p = engine.getParameters();
    p.width = clampUnit (v);
    engine.setParameters (p);
}

// The indices must match the branches of setParameter, where 0 and 1 both reach setDamping and 2
// reaches setSize.
void reverb::createParameters (juce::Array<parameter::Definition>& list)
{
    parameter::DefinitionBuilder<reverb> b (*this, list);
    b.add<0> ("Damping", 0.0f, 1.0f, 0.0f, 1.0f, 0.5f, "NormalizedPercentage");
    b.add<1> ("Width", 0.0f, 1.0f, 0.0f, 1.0f, 0.5f, "NormalizedPercentage");
    b.add<2> ("Size", 0.0f, 1.0f, 0.0f, 1.0f, 0.5f, "NormalizedPercentage");
}

} // namespace vantra::fx
