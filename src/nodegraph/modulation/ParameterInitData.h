#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace vantra::modulation
{

/** What a network parameter that takes modulation from outside tells its host's modulation
    target about itself: its current value, its range and how it shows values as text.
*/
struct ParameterInitData
{
    juce::NormalisableRange<double> range { 0.0, 1.0 };
    double value = 0.0;
    bool isNormalised = false;
    std::function<juce::String (double)> textConverter;
};

} // namespace vantra::modulation
