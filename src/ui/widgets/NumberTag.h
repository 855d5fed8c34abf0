#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu
{

/** The badge over a widget bound to a module attribute: a transparent child that covers the
    widget and paints a number (the macro slot the widget is connected to) through its
    look-and-feel. 0 shows nothing.
*/
class NumberTag : public juce::Component
{
public:
    /** The drawing that a look-and-feel gives the tag; the default is a white rounded square
        with the number in the top-right corner, over a glow of the tag's colour.
    */
    class LookAndFeelMethods
    {
    public:
        virtual ~LookAndFeelMethods() = default;

        virtual void drawNumberTag (juce::Graphics& g, juce::Component& tag, juce::Colour& colour,
                                    juce::Rectangle<int> area, int offset, int size, int number);
    };

    /** The tag's own look-and-feel until a scripted one replaces it. */
    class DefaultLookAndFeel : public juce::LookAndFeel_V3,
                               public LookAndFeelMethods
    {
    };

    NumberTag();
    ~NumberTag() override;

    void paint (juce::Graphics& g) override;

    int number = 0;
    float offset = 3.0f;
    float size = 14.0f;
    juce::Colour tagColour { 0xff90ffb1 };

private:
    // One for all tags: most widgets give their tag a look-and-feel of their own at once.
    juce::SharedResourcePointer<DefaultLookAndFeel> defaultLookAndFeel;

    JUCE_DECLARE_NON_COPYABLE (NumberTag)
};

} // namespace kobu
