// Values for a state: the state fall-back, variables, keyword indexes, pixels and expressions,
// and the values of running transitions.

#include "CssTestHelpers.h"
#include "ui/css/ExpressionParser.h"
#include "ui/css/TransitionEvaluator.h"

namespace kobu::simple_css::test
{

namespace valueTests
{
    // Checks how a stored text becomes the value a component uses. The early tests call single
    // stages directly or through a sheet: choosing the entry for a state, turning texts into
    // pixels, substituting variables and finding keyword indexes. Most are tables that run many
    // texts through one function, some under a time limit because the input refers to itself. The
    // last test puts an animator item in place by hand and reads through the sheet, so that
    // progress, timing function and snapshot can be set exactly without waiting for time to pass.
    constexpr int hover = (int) PseudoClassType::Hover;
    constexpr int active = (int) PseudoClassType::Active;
    constexpr int focus = (int) PseudoClassType::Focus;

    PropertyValue valueOf (const char* text)
    {
        PropertyValue v;
        v.valueAsString = text;
        return v;
    }
} // namespace valueTests

TEST (CssValueResolution, PicksTheValueForAState)
{
    using namespace valueTests;

    // The results are those of the last entry whose bits are all set in the state. For hover and
    // focus, "hover+active" drops out because active is missing, and the second focus entry comes
    // after hover and the first focus. For active alone only the plain entry fits.
    const std::vector<std::pair<int, PropertyValue>> values {
        { 0, valueOf ("plain") }, { hover, valueOf ("hover") }, { hover | active, valueOf ("hover+active") },
        { focus, valueOf ("focus 1") }, { focus, valueOf ("focus 2") }
    };

    struct Case { int state; const char* value; };

    for (const auto& c : { Case { 0, "plain" }, Case { hover | active, "hover+active" }, Case { hover | focus, "focus 2" },
                           Case { hover, "hover" }, Case { active, "plain" }, Case { focus, "focus 2" },
                           Case { (int) PseudoClassType::Checked, "plain" } })
        EXPECT_EQ (StyleSheet::getValueForState (values, c.state).valueAsString, c.value) << c.state;

    const std::vector<std::pair<int, PropertyValue>> noPlain { { hover, valueOf ("hover") } };
    // Without a plain entry there is nothing to fall back on, and the result is an empty value
    // rather than the hover one.
    EXPECT_EQ (StyleSheet::getValueForState (noPlain, active).valueAsString, "");
}

TEST (CssValueResolution, Pixels)
{
    const auto sheet = buildFirstSheet ("p { --gap: 4px; }");
    // Width and height differ so that a percentage shows which side it was measured against: 50%
    // is 100 across and 50 down.
    const juce::Rectangle<float> area (0.0f, 0.0f, 200.0f, 100.0f);

    struct Case { const char* property; const char* value; float pixels; };

    // Some results are easy to break. A minus needs spaces around it, so "calc(100%-10px)" is 100
    // while the spaced form is 190. Plain "auto" gives -1, but inside calc it stands for the full
    // width, 200 - 10 = 190. Division by zero counts as 0, so adding 3px still gives 3. An unknown
    // function falls back to the font size, 16. In clamp the upper limit wins over a larger lower
    // one, giving 5.
    const Case cases[] = {
        { "width", "50%", 100.0f },
        { "left", "50%", 100.0f },
        { "height", "50%", 50.0f },
        { "top", "50%", 50.0f },
        { "margin-top", "50%", 50.0f },
        { "border-bottom-left-radius", "50%", 50.0f },
        { "font-size", "50%", 50.0f },
        { "width", "2em", 32.0f },
        { "width", "10vh", 10.0f },
        { "height", "10vh", 10.0f },
        { "width", "90deg", 1.5707964f },
        { "width", "12", 12.0f },
        { "width", "12px", 12.0f },
        { "width", "1e1px", 10.0f },
        { "width", "auto", -1.0f },
        { "width", "calc(auto - 10px)", 190.0f },
        { "width", "calc(100% - 10px)", 190.0f },
        { "height", "calc(100% - 10px)", 90.0f },
        { "width", "calc(100%-10px)", 100.0f },
        { "width", "calc(10px)", 10.0f },
        // Sums and products take any number of operands; "*" and "/" bind closer.
        { "width", "calc(10px + 5px + 2px)", 17.0f },
        { "width", "calc(2px * 3px * 4px)", 24.0f },
        { "width", "calc(100% - 10px - 20px)", 170.0f },
        { "width", "calc(10px + 2px * 3px)", 16.0f },
        { "width", "calc(10px / -2)", -5.0f },
        { "width", "calc(10px / 0)", 0.0f },
        { "width", "calc(10px / 0 + 3px)", 3.0f },
        { "width", "calc(10px , 3px)", 0.0f },
        { "width", "calc(min(10px, 50%) + 2px)", 12.0f },
        { "width", "min()", 0.0f },
        { "width", "min(3px, 1px, 2px)", 1.0f },
        { "width", "max(-5px, -10px)", -5.0f },
        { "width", "max()", 0.0f },
        { "width", "clamp(10px, 5px, 20px)", 10.0f },
        { "width", "clamp(10px, 20px, 5px)", 5.0f },
        { "width", "clamp(10px, 20px)", 0.0f },
        { "width", "calculate(1px)", 16.0f },
        { "width", "calc 10px", 16.0f },
        { "width", "calc", 0.0f },
        { "width", "calc(", 0.0f },
        { "width", "var(--gap)", 4.0f },
        { "width", "var(--unset)", 0.0f },
        { "width", "default", -7.0f },
    };

    for (const auto& c : cases)
    {
        // Replaces the whole property list, so no earlier case can leak in. The variables are
        // stored apart from it, which is why "var(--gap)" still resolves.
        sheet->properties[0] = { { c.property, { { 0, PropertyValue { 0, {}, 0, c.value } } } } };
        // The default of -7 is no other case's result, so getting it proves that the default was
        // used, as the keyword "default" asks.
        EXPECT_FLOAT_EQ (sheet->getPixelValue (area, { c.property, {} }, -7.0f), c.pixels) << c.property << ": " << c.value;
    }

    // With no property at all the default comes back too, not the 0 that an unset variable gives.
    sheet->properties[0].clear();
    EXPECT_EQ (sheet->getPixelValue (area, { "width", {} }, -7.0f), -7.0f);
}

TEST (CssValueResolution, DeeplyNestedExpressionsFallBack)
{
    ExpressionContext context;
    context.area = { 0.0f, 0.0f, 200.0f, 100.0f };
    context.fontSize = 16.0f;

    const auto deep = juce::String::repeatedString ("calc(", 10000) + "1px" + juce::String::repeatedString (")", 10000);
    // Nesting this deep is given up and yields the font size of the context. The 20 levels below
    // must still be evaluated, so a limit on depth has to lie between the two.
    EXPECT_EQ (ExpressionParser::evaluate (deep, context), 16.0f);

    const auto shallow = juce::String::repeatedString ("calc(", 20) + "1px" + juce::String::repeatedString (")", 20);
    EXPECT_EQ (ExpressionParser::evaluate (shallow, context), 1.0f);
}

TEST (CssValueResolution, Variables)
{
    using namespace valueTests;

    // Names are stored without the leading "--" that references carry.
    juce::DynamicObject::Ptr variables (new juce::DynamicObject());
    variables->setProperty ("c", "red");
    variables->setProperty ("w", "2px");
    // This grows by "a " with each substitution, and the next one doubles its references each
    // time, so substitution has to stop by itself.
    variables->setProperty ("self", "a var(--self)");
    variables->setProperty ("twice", "var(--twice) var(--twice)");
    variables->setProperty ("chain", "var(--w)");

    struct Case { const char* text; bool withVariables; const char* resolved; };

    // Without variables, a text with a reference becomes empty as a whole, "1px solid" included,
    // while plain text passes through. A chain is followed in turn: "1px var(--chain)" becomes
    // "1px var(--w)" and then "1px 2px".
    const Case cases[] = {
        { "var(--c)", true, "red" },
        { "var(--missing)", true, "" },
        { "var(--c)", false, "" },
        { "1px solid var(--c)", true, "1px solid red" },
        { "1px solid var(--c)", false, "" },
        { "var(--w) var(--c)", true, "" },                   // one reference, named "w) var(--c"
        { "calc(var(--w) + var(--w))", true, "calc(2px + 2px)" },
        { "1px var(--chain)", true, "1px 2px" },
        { "plain text", false, "plain text" },
        // References that cannot be resolved end the substitution and stay.
        { "1px var(--c", true, "1px var(--c" },
        { "x var(--", true, "x var(--" },
        { "1px var(--self)", true, nullptr },
        { "1px var(--twice)", true, nullptr },
    };

    for (const auto& c : cases)
    {
        const ScopedTimeLimit limit (std::string ("the substitution of ") + c.text);
        const auto resolved = StyleSheet::resolveVariables (valueOf (c.text), c.withVariables ? variables.get() : nullptr);

        // A null expectation marks a self-referring text. How far it was expanded is left open;
        // only an unresolved reference must remain.
        if (c.resolved != nullptr)
            EXPECT_EQ (resolved, c.resolved) << c.text;
        else
            EXPECT_TRUE (resolved.contains ("var(--")) << c.text;
    }

    // Through a sheet: the pixel value of a self-referring variable ends too.
    const auto sheet = buildFirstSheet ("p { --loop: 1px var(--loop); width: calc(var(--loop) + 1px); height: 3px; }");
    const ScopedTimeLimit limit ("the pixel value of a self-referring variable");
    // The number is ignored, as only the return matters; the next line shows that the sheet still
    // answers for other properties.
    sheet->getPixelValue ({ 0.0f, 0.0f, 100.0f, 100.0f }, { "width", {} }, 0.0f);
    EXPECT_EQ (sheet->getPropertyValueString ({ "height", {} }), "3px");
}

TEST (CssValueResolution, KeywordIndexes)
{
    // Holds a known keyword, "default", an unknown word and a variable whose text is a keyword of
    // another property: "row-reverse" means nothing to "align-items", so it gives -1.
    const auto sheet = buildFirstSheet ("p { flex-direction: column; font-weight: bold; text-transform: default;"
                                        "  justify-content: middle; --d: row-reverse; align-items: var(--d); }");

    struct Case { const char* property; int index; };

    for (const auto& c : { Case { "flex-direction", 2 }, Case { "font-weight", 4 }, Case { "text-transform", -1 },
                           Case { "justify-content", -1 }, Case { "missing", -1 }, Case { "align-items", -1 } })
        EXPECT_EQ (sheet->getKeywordIndex ({ c.property, {} }, -1), c.index) << c.property;

    // Adds a second property of the same name with a value for state 8. The search stops at the
    // first one, whose plain "column" gives 2, so the new entry is not reached.
    sheet->properties[0].push_back ({ "flex-direction", { { 8, PropertyValue { 0, {}, 0, "var(--d)" } } } });
    EXPECT_EQ (sheet->getKeywordIndex ({ "flex-direction", PseudoState (8) }, -1), 2);   // the first property of the name
}

TEST (CssValueResolution, FollowsARunningTransition)
{
    RootComponent root;
    root.setCSS ("p { width: 10px; } p:hover { width: 20px; } p:active { width: 40px; }");
    juce::Component target;
    target.getProperties().set ("custom-type", "p");
    target.getProperties().set ("style", "height: 1px;");   // a built, cached sheet
    root.addAndMakeVisible (target);
    const auto sheet = root.css.getForComponent (&target);
    // The getters find running items through this pointer, so the rest of the test depends on it.
    ASSERT_EQ (sheet->animator, &root.animator);

    // Made without the state watcher and never advanced, so progress stays where the test puts it.
    auto* item = root.animator.items.add (new Animator::Item());
    item->target = { &target };
    item->css = sheet;
    item->startKey = { "width", PseudoState (0) };
    item->endKey = { "width", PseudoState ((int) PseudoClassType::Hover) };
    item->transition.active = true;
    item->transition.duration = 1.0;
    // A quarter of the way from 10 to 20 is 12.5, the value expected below once the target counts
    // as painted.
    item->progress = 0.25;

    const juce::Rectangle<float> area (0.0f, 0.0f, 100.0f, 100.0f);

    // Only while the target is painted.
    EXPECT_EQ (sheet->getPixelValue (area, { "width", {} }, 0.0f), 10.0f);
    // Set by hand in place of a Renderer; the same read gave 10 just before, although the item was
    // already there.
    root.animator.currentTarget = { &target };
    EXPECT_EQ (sheet->getPixelValue (area, { "width", {} }, 0.0f), 12.5f);
    EXPECT_EQ (sheet->getPixelValue (area, { "width", PseudoState (0x10) }, 0.0f), 12.5f);   // whatever the state

    // Ignores progress and returns a half, so 15 instead of 12.5 shows that the eased number is
    // what blends the two ends.
    item->transition.timingFunction = [] (double) { return 0.5; };
    EXPECT_EQ (sheet->getPixelValue (area, { "width", {} }, 0.0f), 15.0f);

    // A retargeted transition starts from its snapshot, which collapses on first use.
    item->transition.timingFunction = {};
    // The snapshot holds start, end and fraction: halfway from 10 to 20 is 15. From there to the
    // 40 of active, at progress 0.5, gives 15 + 25 * 0.5 = 27.5.
    item->intermediateValue = "10~20~0.5";
    item->endKey.state = PseudoState ((int) PseudoClassType::Active);
    item->progress = 0.5;
    EXPECT_EQ (sheet->getPixelValue (area, { "width", {} }, 0.0f), 27.5f);
    // The first read has rewritten the snapshot to its result. The read after it starts from that
    // plain number and must agree, or the value would jump between two paints.
    EXPECT_EQ (item->intermediateValue, "15");
    EXPECT_EQ (sheet->getPixelValue (area, { "width", {} }, 0.0f), 27.5f);

    // Equal start and end: no transition.
    item->intermediateValue = "40px";
    // The start now equals the 40px of the active rule, so nothing is left to blend and the sheet
    // reports no transition, although the item is still in the list.
    EXPECT_FALSE (sheet->getTransitionValue ({ "width", {} }).active);

    EXPECT_EQ (interpolateFloat (10.0f, 20.0f, 0.25f), 12.5f);
}

} // namespace kobu::simple_css::test
