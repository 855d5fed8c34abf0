// Colours written in one change leave a component as a setColour() call per colour would (the
// same properties, values and order, also over colours it had), and tell it of a change once,
// or not at all when nothing changed.

#include "ui/laf/ExplicitColours.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace kobu::test
{

namespace
{
    // JUCE's setColour() calls colourChanged() only when the stored colour really differs, so this
    // counter tells real changes from repeated writes of the same value.
    struct CountingComponent : public juce::Component
    {
        void colourChanged() override    { ++numChanges; }
        int numChanges = 0;
    };

    struct ColourSetting
    {
        int id;
        juce::uint32 argb;
    };

    struct ExplicitColoursCase
    {
        const char* name;
        std::vector<ColourSetting> before;     ///< set one by one first, on both components
        std::vector<ColourSetting> colours;    ///< then set at once on one, one by one on the other
        // The colourChanged() calls that applyTo() alone may cause: 0 or 1, however many colours
        // the case sets.
        int expectedChanges;
    };

    // AnIdSetTwice pins down order as well as value: the repeated id keeps its first place but
    // ends as 0xff404040, since a NamedValueSet overwrites a name that it already holds.
    const ExplicitColoursCase explicitColoursCases[] = {
        { "OnAFreshComponent",     {}, { { juce::Label::textColourId, 0x66ffffff }, { juce::TextEditor::highlightColourId, 0xff000000 },
                                         { juce::CaretComponent::caretColourId, 0xffffffff } }, 1 },
        { "OverOtherColours",      { { juce::Label::textColourId, 0xff101010 }, { juce::Label::backgroundColourId, 0x00000000 } },
                                   { { (int) 0xff123533, 0x66333333 }, { juce::Label::textColourId, 0xff202020 } }, 1 },
        { "TheSameColoursAgain",   { { juce::Label::textColourId, 0xff101010 }, { juce::Label::outlineColourId, 0xff303030 } },
                                   { { juce::Label::outlineColourId, 0xff303030 }, { juce::Label::textColourId, 0xff101010 } }, 0 },
        { "AnIdSetTwice",          {}, { { juce::Label::textColourId, 0xff101010 }, { (int) 0xff123535, 0x4cffffff },
                                         { juce::Label::textColourId, 0xff404040 } }, 1 },
        { "Nothing",               { { juce::Label::textColourId, 0xff101010 } }, {}, 0 },
    };

    // One line per property in stored order, so comparing two lists also catches a different
    // order.
    juce::StringArray describeProperties (const juce::Component& c)
    {
        juce::StringArray lines;

        for (const auto& p : c.getProperties())
            lines.add (p.name.toString() + "=" + p.value.toString());

        return lines;
    }
}

TEST (ExplicitColours, LeaveAComponentAsSetColourDoesAndTellItOnce)
{
    for (const auto& c : explicitColoursCases)
    {
        SCOPED_TRACE (c.name);

        CountingComponent atOnce, oneByOne;

        for (const auto& s : c.before)
        {
            atOnce.setColour (s.id, juce::Colour (s.argb));
            oneByOne.setColour (s.id, juce::Colour (s.argb));
        }

        // The colours set beforehand have been counted too: without this reset OverOtherColours
        // would end at 3, not 1.
        atOnce.numChanges = 0;
        ExplicitColours colours;

        for (const auto& s : c.colours)
        {
            colours.set (s.id, juce::Colour (s.argb));
            oneByOne.setColour (s.id, juce::Colour (s.argb));
        }

        colours.applyTo (atOnce);

        EXPECT_EQ (describeProperties (atOnce), describeProperties (oneByOne));
        EXPECT_EQ (atOnce.numChanges, c.expectedChanges);

        // findColour() looks under JUCE's own property name and otherwise falls back to the
        // look-and-feel, so this also shows that the colours can be found again.
        for (const auto& s : c.colours)
            EXPECT_EQ (atOnce.findColour (s.id), oneByOne.findColour (s.id));
    }
}

TEST (ExplicitColours, NamesAreTheOnesJuceUses)
{
    // Zero, the largest int and negative ids (0xff123536 becomes one when cast) are the ends at
    // which turning the number into a name could differ.
    for (const int id : { 0, 1, (int) juce::Label::textColourId, (int) 0xff123536, -1, std::numeric_limits<int>::max() })
    {
        // A new component for each id, so that property 0 can only be the colour just set.
        juce::Component c;
        c.setColour (id, juce::Colours::red);
        ASSERT_EQ (c.getProperties().size(), 1);
        EXPECT_EQ (ExplicitColours::getPropertyName (id), c.getProperties().getName (0)) << id;
    }
}

} // namespace kobu::test
