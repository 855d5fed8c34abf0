#pragma once

// Draw actions of the tests' own (the script graphics object records its own kinds).

#include "scripting/graphics/DrawActions.h"

namespace kobu::test
{

/** Fills a rectangle in a colour. */
struct FillRectAction : public DrawActions::ActionBase
{
    FillRectAction (juce::Rectangle<float> r, juce::Colour c) : area (r), colour (c) {}

    dispatch::HashedId getActionName() const override { return dispatch::HashedId::fromLiteral ("fillRect"); }

    void perform (juce::Graphics& g) override
    {
        g.setColour (colour);
        g.fillRect (area);
    }

    juce::Rectangle<float> area;
    juce::Colour colour;
};

/** The colours of the actions that an iterator hands out, in order. */
inline std::vector<juce::uint32> coloursOf (DrawActions::Handler& h)
{
    std::vector<juce::uint32> colours;
    DrawActions::Handler::Iterator it (&h);

    while (auto* a = it.getNextAction())
        if (auto* f = dynamic_cast<FillRectAction*> (a))
            colours.push_back (f->colour.getARGB());

    return colours;
}

} // namespace kobu::test
