#pragma once

#include <juce_core/juce_core.h>

/** The layer and parameter names of a neural-network model description. */
namespace kobu::NeuralModelIds
{
    const juce::Identifier Sequential ("Sequential");
    const juce::Identifier Linear ("Linear");
    const juce::Identifier Tanh ("Tanh");
    const juce::Identifier ReLU ("ReLU");
    const juce::Identifier Sigmoid ("Sigmoid");
    const juce::Identifier in_features ("in_features");
    const juce::Identifier out_features ("out_features");

    /** The 7 members, in declaration order. */
    const juce::Identifier* const allIds[] =
    {
        &Sequential, &Linear, &Tanh, &ReLU, &Sigmoid, &in_features, &out_features
    };
} // namespace kobu::NeuralModelIds
