#pragma once

// A dark parent for the reference images of editors that draw light strokes over whatever
// lies behind them, as they do in the interface.

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu::test
{

struct DarkBackdrop : public juce::Component
{
    explicit DarkBackdrop (juce::Component& content)
    {
        addAndMakeVisible (content);
        setSize (content.getWidth(), content.getHeight());
    }

    void paint (juce::Graphics& g) override     { g.fillAll (juce::Colour (0xff2b2b2b)); }
};

} // namespace kobu::test
