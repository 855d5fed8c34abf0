#pragma once

#include "modules/sampler/groups/ComplexGroupManagerLayer.h"

namespace kobu
{

/** Marks the layer whose groups the sampler's own group crossfade uses: the voice reads a
    sound's group here to pick its crossfade table. It has no behaviour of its own.
*/
class ComplexGroupManager::TableFadeLayer : public ComplexGroupManager::Layer
{
public:
    TableFadeLayer (const juce::ValueTree& tree, const juce::Identifier& id, const juce::StringArray& tokens, int flags)
        : Layer (tree, id, TableFade, tokens, flags)
    {
    }
};

} // namespace kobu
