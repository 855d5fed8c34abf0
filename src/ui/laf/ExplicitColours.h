#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>
#include <vector>

namespace kobu
{

/**
    A few colours written onto a component in one change.

    juce::Component::setColour() makes the name of the colour's property ("jcclr_" and the id
    in hex) and looks it up in JUCE's identifier pool on every call, and tells the component
    of a change each time. This class makes each name once per process and writes the
    colours as setColour() would (the same properties, in the order they were set), telling
    the component of a change once, when any colour changed.

        ExplicitColours()
            .set (juce::Label::textColourId, text)
            .set (juce::TextEditor::highlightColourId, text)
            .applyTo (label);

    Message thread only (as the components are); the names may be asked for on any thread.
*/
class ExplicitColours
{
public:
    ExplicitColours() = default;

    /** Adds the colour for the id (a later one for the same id replaces it). */
    ExplicitColours& set (int colourId, juce::Colour colour);

    /** Writes the colours onto the component: the same properties and values as a
        setColour() call per colour in the order they were set.
    */
    void applyTo (juce::Component& target) const;

    /** The name under which juce::Component keeps the colour of the id among its
        properties, as JUCE itself makes it (asked of JUCE once per id).
    */
    static juce::Identifier getPropertyName (int colourId);

private:
    std::vector<std::pair<juce::Identifier, int>> colours;
};

} // namespace kobu
