// A method call written once reaches objects of several classes in turn (an API object, a
// script object, a global object): each call finds the method of the object it has, whatever
// class the call site met before.

#include "ScriptProcessorTestHelpers.h"

namespace kobu::test
{

TEST_F (ScriptProcessorTest, OneCallSiteCallsTheMethodOfEachClassItMeets)
{
    struct Case
    {
        const char* order;        ///< k: the knob, o: a script object, g: the globals object
        const char* expected;
    };

    const Case cases[] = {
        { "kokook", "[0.25, 7, 0.25, 7, 7, 0.25]" },
        { "ookkgk", "[7, 7, 0.25, 0.25, 9, 0.25]" },
        { "kkkggo", "[0.25, 0.25, 0.25, 9, 9, 7]" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.order);

        juce::String list;

        for (auto* kind = c.order; *kind != 0; ++kind)
            list << (list.isEmpty() ? "" : ", ") << (*kind == 'k' ? "knob" : *kind == 'o' ? "plain" : "Globals");

        setCallback (Callback::onInit,
                     "const var knob = Content.addKnob(\"Knob\", 0, 0);\n"
                     "knob.setValue(0.25);\n"
                     "const var plain = { getValue: function() { return 7; } };\n"
                     "Globals.getValue = function() { return 9; };\n"
                     "const var things = [" + list + "];\n"
                     "var seen = [];\n"
                     "for (t in things) seen.push(t.getValue());\n");

        const auto r = compile();
        ASSERT_TRUE (r.r.wasOk()) << r.r.getErrorMessage();
        EXPECT_EQ (juce::JSON::toString (get ("seen"), true), c.expected);
    }
}

} // namespace kobu::test
