#include "nodegraph/ranges/RangePresets.h"

#include "nodegraph/parameter/Descriptor.h"
#include "nodegraph/ranges/RangeHelpers.h"

namespace vantra
{

RangePresets::RangePresets()
{
    auto make = [] (double start, double end, double interval, bool inverted = false)
    {
        ParameterRange r;
        r.range = juce::NormalisableRange<double> (start, end, interval);
        r.inverted = inverted;
        r.checkIfIdentity();
        return r;
    };

    addPreset ("0-1", make (0.0, 1.0, 0.0), 5, 0.5);
    addPreset ("Inverted 0-1", make (0.0, 1.0, 0.0, true), 5, -1.0);
    addPreset ("Decibel Gain", make (-100.0, 0.0, 0.1), 6, -12.0);
    addPreset ("1-16 steps", make (1.0, 16.0, 1.0), 0, -10000000.0);
    addPreset ("Osc LFO", make (0.0, 10.0, 0.0), 0, 1.0);
    addPreset ("Osc Freq", make (20.0, 20000.0, 0.0), 1, 1000.0);
    addPreset ("Linear 0-20k Hz", make (0.0, 20000.0, 0.0), 1, -1.0);
    addPreset ("Freq Ratio Harmonics", make (1.0, 16.0, 1.0), 0, -10000000.0);
    addPreset ("Freq Ratio Detune Coarse", make (0.5, 2.0, 0.0), 5, 1.0);
    addPreset ("Freq Ratio Detune Fine", make (1.0 / 1.1, 1.1, 0.0), 0, 1.0);
}

void RangePresets::addPreset (const juce::String& name, ParameterRange range, int modeIndex, double middle)
{
    const auto& nr = range.range;

    if (nr.start <= middle && middle < juce::jmax (nr.end, nr.start))
    {
        range.range.skew = RangeHelpers::skewForMiddle (nr.start, nr.end, middle);
        range.range.symmetricSkew = false;
        range.checkIfIdentity();
    }

    Preset p;
    p.range = range;
    p.name = name;
    p.id = presets.size() + 1;
    p.textConverterMode = parameter::Descriptor::getTextConverterModeName (modeIndex);
    presets.add (p);
}

} // namespace vantra
