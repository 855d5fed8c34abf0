#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu
{

/** The 4000 x 4000 content of a plain script viewport until the content component puts the
    viewport's child component in its place: a faint gradient from white at the top left to
    black at the bottom right, outlined in white.
*/
class DummyComponent : public juce::Component
{
public:
    DummyComponent();

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE (DummyComponent)
};

} // namespace kobu
