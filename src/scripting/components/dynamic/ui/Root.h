#pragma once

#include "scripting/components/dynamic/ui/Base.h"

namespace kobu::dyncomp
{

/** The top widget of a dynamic container, built on the root node of the model: it holds the
    widgets of the top-level components and paints its CSS background ("body").

    A tree is built with the creator of its widgets: a model that has no creator yet keeps the
    one of its first tree, so every tree of the model makes its widgets through that one.
*/
class Root : public Base
{
public:
    Root (Data::Ptr data, const juce::ValueTree& node, WidgetCreator::Ptr creator);
    ~Root() override;

    void updateValue (const juce::var&) override                        {}
    void updatePosition (const juce::Identifier&, const juce::var&) override {}
    bool isWrapper() const override                                     { return false; }
    void paint (juce::Graphics& g) override;

    JUCE_DECLARE_NON_COPYABLE (Root)
};

} // namespace kobu::dyncomp
