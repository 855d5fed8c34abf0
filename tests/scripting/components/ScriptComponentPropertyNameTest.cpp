// Scripts name a component's properties by text in get() and set(): every name of the
// component's own properties reads and writes that property, any other text (a near name, a
// name in another case, an empty one) reads void and writes nothing.

#include "ComponentTestHelpers.h"

namespace kobu::test
{

TEST_F (ContentTest, PropertiesNamedByTextAreReadAndWrittenAndOtherTextsTouchNothing)
{
    runInit ("const var Knob = Content.addKnob(\"Knob\", 0, 0);\n");
    auto* knob = component ("Knob");
    ASSERT_NE (knob, nullptr);

    const struct { const char* name; const char* value; bool exists; } cases[] = {
        { "text",        "\"Cutoff\"", true },
        { "tooltip",     "\"Tip\"",    true },
        { "x",           "40",         true },
        { "max",         "5",          true },
        { "Text",        "\"No\"",     false },   // names compare with their case
        { "tex",         "\"No\"",     false },   // a prefix of a name
        { "texts",       "\"No\"",     false },
        { "",            "1",          false },
        { "noSuchThing", "1",          false },
    };

    for (const auto& c : cases)
    {
        const auto before = knob->getPropertyValueTree().toXmlString();
        const juce::String name (c.name);
        ASSERT_TRUE (run ("Knob.set(\"" + name + "\", " + c.value + ");\nvar read = Knob.get(\"" + name + "\");").wasOk()) << c.name;

        const auto read = eval ("read");

        if (c.exists)
        {
            EXPECT_EQ (read.toString(), juce::String (c.value).unquoted()) << c.name;
            EXPECT_EQ (knob->getPropertyValue (juce::Identifier (name)).toString(), read.toString()) << c.name;
        }
        else
        {
            EXPECT_TRUE (read.isVoid() || read.isUndefined()) << c.name;
            EXPECT_EQ (knob->getPropertyValueTree().toXmlString(), before) << c.name;
        }
    }
}

} // namespace kobu::test
