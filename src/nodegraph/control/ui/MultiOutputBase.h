#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace vantra
{

/** What the editors of nodes with several outputs (the cross-fader) keep of their node: its
    value tree, whose "SwitchTargets" are the outputs. Invalid until the editor is initialised.
*/
class MultiOutputBase
{
public:
    virtual ~MultiOutputBase() = default;

    juce::ValueTree nodeTree;
};

} // namespace vantra
