#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu::test
{

/** While it exists, a look-and-feel of the type is the desktop's default, through which JUCE
    finds the typeface of every font that names no typeface of its own. The typeface cache is
    cleared on the way in and out, so that no font keeps a face the other look-and-feel found.
*/
template <typename LookAndFeelType>
struct ScopedFontLookUp
{
    ScopedFontLookUp()
        : previous (&juce::LookAndFeel::getDefaultLookAndFeel())
    {
        juce::Typeface::clearTypefaceCache();
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    }

    ~ScopedFontLookUp()
    {
        juce::LookAndFeel::setDefaultLookAndFeel (previous);
        juce::Typeface::clearTypefaceCache();
    }

    LookAndFeelType lookAndFeel;
    juce::LookAndFeel* previous;
};

} // namespace kobu::test
