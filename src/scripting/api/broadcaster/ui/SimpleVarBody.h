#pragma once

#include "ui/viewers/ComponentWithPreferredSize.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu
{

/** The plain body of a value in a broadcaster's map: its text (a script object's name, an
    object or an array as one line of JSON, else the value as text), centred. A click on an object or an array opens it in a JSON viewer
    in the popup of the enclosing floating tile; without one, and for other values, a click
    does nothing.
*/
class SimpleVarBody : public ComponentWithPreferredSize,
                      public juce::Component
{
public:
    explicit SimpleVarBody (const juce::var& value);

    int getPreferredHeight() const override                     { return 32; }
    int getPreferredWidth() const override                      { return 128; }

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;

    /** The text a value shows: a script object's name, an object or an array as one line of
        JSON, else the value as text.
    */
    static juce::String getTextOf (const juce::var& value);

    /** True when a click shows the value in the JSON viewer (an object or an array). */
    bool opensViewer() const;

    const juce::var& getValue() const noexcept                  { return value; }
    const juce::String& getText() const noexcept                { return text; }

protected:
    juce::var value;
    juce::String text;
};

} // namespace kobu
