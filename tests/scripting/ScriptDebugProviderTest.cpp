/*
 * Runs scripts in an engine and checks what the debugger finds out about them: hover texts,
 * evaluations inside a running function, the watch list, and the objects behind a token. The
 * fixture adds one step to the script tests, which empties the watch list and builds it again from
 * the root, so tests that depend on entries call it after running their script. A lookup by token
 * gives a handle that either owns a view made for the caller or refers to an object that answers
 * for itself, and the tests check which of the two it is and how long it lasts. Further tests
 * cover the wrapper, the entries for root properties, the documented event and graphics objects,
 * and the description texts without running a script through the fixture's list.
 */
#include "ScriptTestHelpers.h"

#include "identifiers/StaticTypefaces.h"
#include "scripting/api/DynamicDebugableObjectWrapper.h"
#include "scripting/engine/DynamicObjectDebugInformation.h"
#include "scripting/engine/FunctionObject.h"
#include "scripting/engine/LocalScopeCreator.h"
#include "scripting/engine/KobuSpecialData.h"
#include "scripting/engine/ManualDebugObject.h"
#include "scripting/engine/ManualEventObject.h"
#include "scripting/engine/ManualGraphicsObject.h"

#include <vector>

namespace kobu::test
{

class ScriptDebugProviderTest : public ScriptTest
{
protected:
    // Call it after run(), because the entries are made from what the root holds at that moment.
    void rebuildWatchList()
    {
        auto& data = root()->getSpecialData();

        {
            // Guards the list while it is emptied. The block ends here on purpose to the reader's
            // eye: the lock is released before the list is built again.
            const juce::ScopedLock sl (data.debugLock);
            data.debugInformation.clear();
        }

        data.createDebugInformation (root());
    }
};

//==============================================================================
TEST_F (ScriptDebugProviderTest, HoverTextsShowTheValueOfWhatIsNotALiteral)
{
    run ("var x = 5; var s = \"abc\"; var list = [1, 2];");

    // The number literal 5 gives no text, while a quoted text shows its value. A name that isn't
    // defined is shown as undefined, but text that doesn't parse, or no text at all, gives an
    // empty answer instead of an error.
    const std::vector<std::pair<const char*, const char*>> cases {
        { "x", "x: 5" },
        { "5", "" },
        { "\"abc\"", "\"abc\": abc" },
        { "s", "s: abc" },
        { "x + 1", "x + 1: 6" },
        { "nothingDefinesThis", "nothingDefinesThis: undefined" },
        { "x +* (", "" },
        { "", "" } };

    for (const auto& [token, expected] : cases)
        EXPECT_EQ (engine.getHoverText (token), juce::String (expected)) << token;

    // An array is shown through the var's own toString(), not in the bracket form of the value
    // column, so the expected text is taken from there.
    EXPECT_EQ (engine.getHoverText ("list"), "list: " + get ("list").toString());
}

TEST_F (ScriptDebugProviderTest, AnEvaluationInsideARunningFunctionSeesItsLocalsAndParameters)
{
    // "peek" evaluates a text the way the debugger does, on the thread that runs the script.
    auto* r = root();
    r->setProperty ("peek", juce::var::NativeFunction ([r] (const juce::var::NativeFunctionArgs& a) -> juce::var
    {
        // A call without arguments evaluates an empty text, so the function never reads past the
        // arguments it was given.
        return r->evaluateText (a.numArguments > 0 ? a.arguments[0].toString() : juce::String());
    }));

    // The peeks happen while the functions run, and their results are stored in root variables,
    // because the locals can't be seen any more once run() has returned. The parameter shadow gets
    // 7 in the direct call, so an answer of 100 can only come from the root.
    run ("var shadow = 100;"
         "inline function f(a, shadow) { local b = a * 2; return [peek(\"a + b\"), peek(\"shadow\")]; }"
         "inline function g(a) { local inner = f(a + 1, 0); return [inner, peek(\"a\")]; }"
         "var direct = f(3, 7); var nested = g(1);");

    struct Case { const char* expression; juce::var expected; };

    const Case cases[] = {
        { "direct[0]", (juce::int64) 9 },       // a = 3 and the local b = 6 are both seen
        { "direct[1]", (juce::int64) 100 },     // a root property hides the parameter of that name
        { "nested[0][0]", (juce::int64) 6 },    // the inner call's own values, a = 2 and b = 4
        { "nested[1]", (juce::int64) 1 },       // after it returns, the outer call is seen again
    };

    for (const auto& c : cases)
        EXPECT_TRUE (isSameValue (evaluate (c.expression), c.expected)) << c.expression << " gave " << describe (evaluate (c.expression));

    // Outside any running function only the root is seen.
    EXPECT_TRUE (evaluate ("peek(\"typeof b\")").toString() != "number");
}

TEST_F (ScriptDebugProviderTest, EachKindHasItsLetterAndColour)
{
    // Expected colours are the base colours with alpha 0x99 and brightness 0.8, so the table needs
    // only the base.
    const auto shade = [] (juce::Colour c) { return c.withAlpha ((juce::uint8) 0x99).withBrightness (0.8f); };

    // Kinds 5 and 7 share the letter F and purple, and the numbers without an entry of their own,
    // 9 and -1, fall back to V and cyan as kind 1 has them.
    const std::vector<std::tuple<int, char, juce::Colour>> cases {
        { 0, 'R', juce::Colours::red }, { 1, 'V', juce::Colours::cyan }, { 2, 'C', juce::Colours::yellow },
        { 3, 'I', juce::Colours::blue }, { 4, 'G', juce::Colours::green }, { 5, 'F', juce::Colours::purple },
        { 6, 'A', juce::Colours::orange }, { 7, 'F', juce::Colours::purple }, { 8, 'N', juce::Colours::pink },
        { 9, 'V', juce::Colours::cyan }, { -1, 'V', juce::Colours::cyan } };

    for (const auto& [kind, letter, base] : cases)
    {
        juce::Colour colour;
        // Starts as 0, which isn't an expected letter, so an output that was not written fails the
        // comparison.
        char shownLetter = 0;
        engine.getTypeColourAndLetter (kind, colour, shownLetter);

        EXPECT_EQ (shownLetter, letter) << kind;
        EXPECT_EQ (colour, shade (base)) << kind;
        EXPECT_EQ (colour.getAlpha(), 0x99) << kind;
    }
}

TEST_F (ScriptDebugProviderTest, TheWatchListIsReadByIndex)
{
    run ("const var k = 1; var v = 2;");
    rebuildWatchList();

    const auto count = engine.getDebugEntryCount();
    // With an empty list count - 1 would be -1, and the check of the last entry would fail for the
    // wrong reason.
    ASSERT_GT (count, 0);
    EXPECT_NE (engine.getDebugEntry (0), nullptr);
    EXPECT_NE (engine.getDebugEntry (count - 1), nullptr);
    // Valid indices run from 0 to count - 1; the first one past the end and a negative one both
    // give null.
    EXPECT_EQ (engine.getDebugEntry (count), nullptr);
    EXPECT_EQ (engine.getDebugEntry (-1), nullptr);
}

TEST_F (ScriptDebugProviderTest, TokensFindTheirDebuggableObjects)
{
    // The script offers one of each sort: an object with a number, a function and an inner object,
    // a plain number, and an inline function.
    run ("var plain = { a: 1, f: function() { return 2; }, inner: { x: 1 } }; var n = 3; inline function twice(x) { return x * 2; }");
    rebuildWatchList();

    EXPECT_EQ (engine.findDebugObject (""), nullptr);
    EXPECT_EQ (engine.findDebugObject ("n"), nullptr) << "a number has no object";
    EXPECT_EQ (engine.findDebugObject ("1 +* ("), nullptr) << "a text that does not parse";

    // A plain object that no watch entry names is evaluated: its view is made for the caller,
    // who keeps it as long as it likes.
    {
        const auto first = engine.findDebugObject ("plain.inner");
        const auto second = engine.findDebugObject ("plain.inner");
        EXPECT_TRUE (first.isOwned());
        EXPECT_NE (first.get(), second.get()) << "each caller gets a view of its own";
        ASSERT_NE (first.get(), nullptr);
        EXPECT_EQ (first->getObjectName().toString(), "plain.inner") << "named after the token";
        EXPECT_EQ (first->getValueText(), "plain.inner");
    }

    // The handle is kept in a variable because the wrapper pointer below points into what it
    // refers to.
    const auto found = engine.findDebugObject ("plain");
    EXPECT_FALSE (found.isOwned()) << "the watch entry's own view";
    auto* wrapper = dynamic_cast<DynamicDebugableObjectWrapper*> (found.get());
    ASSERT_NE (wrapper, nullptr);
    EXPECT_EQ (wrapper->getObjectName().toString(), "plain");
    EXPECT_EQ (wrapper->getInstanceName().toString(), "plain");
    EXPECT_EQ (wrapper->getValueText(), "plain");

    juce::Array<juce::Identifier> constants, methods;
    wrapper->addConstantNames (constants);
    wrapper->addMethodNames (methods);
    // Both lists follow the order in which the script wrote the properties; f is left out of the
    // constants and inner, an object, counts as one.
    EXPECT_EQ (constants, juce::Array<juce::Identifier> ({ "a", "inner" }));
    EXPECT_EQ (methods, juce::Array<juce::Identifier> ({ "f" })) << "a script function is a function, as a native one is";
    EXPECT_EQ ((int) wrapper->getConstantValue (0), 1);
    // The object has three properties, a, f and inner, at 0 to 2, so index 3 is one past the end
    // and gives void.
    EXPECT_TRUE (wrapper->getConstantValue (3).isVoid());

    auto* function = engine.findDebugObject ("twice").get();
    ASSERT_NE (function, nullptr);
    EXPECT_EQ (function->getCategory(), "function");

    // Two lookups give equal handles, unlike plain.inner above, where each lookup makes a new
    // view.
    EXPECT_EQ (engine.findDebugObject ("event"), engine.findDebugObject ("event")) << "found by name in the watch list";
    EXPECT_NE (dynamic_cast<ManualEventObject*> (engine.findDebugObject ("event").get()), nullptr);
    EXPECT_NE (dynamic_cast<ManualGraphicsObject*> (engine.findDebugObject ("Graphics").get()), nullptr);
    // The same object type is reached by its object name, Graphics, and by its instance name, g.
    EXPECT_NE (dynamic_cast<ManualGraphicsObject*> (engine.findDebugObject ("g").get()), nullptr) << "by instance name";
}

namespace
{
    /** A debuggable script value that counts the instances alive. */
    struct CountedDebugObject : public juce::ReferenceCountedObject,
                                public DebugableObjectBase
    {
        // The counter goes up here and down in the destructor, so it tells whether the script or a
        // debugger handle still keeps an object alive.
        CountedDebugObject()                                 { ++numAlive; }
        ~CountedDebugObject() override                       { --numAlive; }

        juce::Identifier getObjectName() const override     { return "Counted"; }

        // Shared by all instances and never reset, so each case has to leave it at 0 for the next.
        static inline int numAlive = 0;
    };
}

// What the debugger found for a token stays valid for as long as the caller keeps it, also when
// the script lets the object go meanwhile (or the evaluation of the token made it); once the
// caller lets go, the object goes.
TEST_F (ScriptDebugProviderTest, AFoundObjectOutlivesTheScriptsLastReference)
{
    // Makes a new object on each call and keeps no reference, so its life depends only on whoever
    // takes the result.
    root()->setProperty ("makeObject", juce::var::NativeFunction ([] (const juce::var::NativeFunctionArgs&)
    {
        return juce::var (new CountedDebugObject());
    }));

    // Each case runs before, looks up token, then runs after. In the first the evaluation makes
    // the object and the script never holds it; in the other two the script puts 0 in place of its
    // only reference, once in a variable and once in a property.
    const struct { const char* name; const char* before; const char* token; const char* after; } cases[] = {
        { "made by the evaluation", "", "makeObject()", "" },
        { "replaced by the script", "var held = makeObject();", "held", "held = 0;" },
        { "replaced by the script inside an object", "var box = { item: makeObject() };", "box.item", "box.item = 0;" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // An object left from an earlier case would shift the counts below, so the loop doesn't go
        // on from there.
        ASSERT_EQ (CountedDebugObject::numAlive, 0);
        run (c.before);

        auto found = engine.findDebugObject (c.token);
        ASSERT_NE (found.get(), nullptr);
        // Not owned means that no view was made for the caller. The handle still keeps the object
        // alive, as the count of 1 after the script let go shows.
        EXPECT_FALSE (found.isOwned()) << "the object answers for itself";

        run (c.after);
        // ASSERT, because the next line calls into the object and must not do so once it is gone.
        ASSERT_EQ (CountedDebugObject::numAlive, 1) << "the object went while the debugger held it";
        EXPECT_EQ (found->getObjectName().toString(), "Counted");

        // An empty handle replaces the old one and gives up the last reference, which destroys the
        // object at once.
        found = {};
        EXPECT_EQ (CountedDebugObject::numAlive, 0) << "kept after the caller let go";
    }
}

TEST_F (ScriptDebugProviderTest, AScriptFunctionShowsAsAFunctionWithItsCommentAndParameters)
{
    run ("/** Adds two values. */\nfunction f(p, q) { return p + q; }\nvar held = { g: function(a) { return a; } };");
    rebuildWatchList();

    DebugInformationBase::Ptr entry;

    // Looks for the entry by its shown name, since the list also holds entries that the script
    // didn't define and f has no fixed index.
    for (int i = 0; i < engine.getDebugEntryCount(); ++i)
        if (auto e = engine.getDebugEntry (i); e->getTextForName() == "f")
            entry = e;

    ASSERT_NE (entry, nullptr) << "the watch table lists the function";
    EXPECT_EQ (entry->getTextForTypeName(), "function");
    EXPECT_EQ (entry->getNumChildElements(), 0) << "a function has no members to expand";

    const auto found = engine.findDebugObject ("f");
    EXPECT_FALSE (found.isOwned()) << "the function answers for itself";
    auto* f = found.get();
    ASSERT_NE (f, nullptr);
    EXPECT_EQ (f->getObjectName().toString(), "Function");
    EXPECT_EQ (f->getCategory(), "function");
    EXPECT_EQ (f->getDisplayName(), "f(p, q)");
    EXPECT_EQ (f->getValueText(), "");
    EXPECT_EQ (f->getNumChildElements(), 0);
    // The comment stands before the function in the script, so its definition can't begin at
    // character 0.
    EXPECT_GT (f->getLocation().charNumber, 0) << "where it is defined";

    const auto description = f->getDescription().getText();
    EXPECT_TRUE (description.contains ("Adds two values.")) << description;
    EXPECT_TRUE (description.contains ("p, q")) << description;

    // A function held in an object is a function too, and it gives a fresh, empty scope and
    // takes part in the reference-cycle check without walking anything.
    auto* inner = dynamic_cast<RootObject::FunctionObject*> (get ("held").getProperty ("g", {}).getObject());
    ASSERT_NE (inner, nullptr);
    EXPECT_EQ (DebugInformation::getVarType (get ("held").getProperty ("g", {})), "function");
    // The function has no name of its own, so only the parameter list at the end of the display
    // name is checked.
    EXPECT_TRUE (inner->getDisplayName().endsWith ("(a)")) << inner->getDisplayName();

    auto* scopeCreator = dynamic_cast<RootObject::LocalScopeCreator*> (inner);
    ASSERT_NE (scopeCreator, nullptr);
    // Calls the factory directly, without running the function, so no parameter or local has been
    // put into the scope.
    EXPECT_EQ (scopeCreator->createScope()->getProperties().size(), 0);

    auto* participant = dynamic_cast<KobuJavascriptEngine::CyclicReferenceCheckBase*> (inner);
    ASSERT_NE (participant, nullptr);
    KobuJavascriptEngine::CyclicReferenceCheckBase::CycleCheckState state;
    // The preparation comes before the collecting call, which must return true here: this function
    // leads to no cycle.
    participant->prepareCyclicCheck();
    EXPECT_TRUE (participant->collectCyclicReferences (state, "held.g"));
}

TEST (DynamicDebugableObjectWrapper, SortsMethodsFromConstants)
{
    juce::DynamicObject::Ptr o (new juce::DynamicObject());
    o->setProperty ("a", 1);
    o->setProperty ("f", juce::var (juce::var::NativeFunction ([] (const juce::var::NativeFunctionArgs&) { return juce::var(); })));
    o->setProperty ("b", "text");

    // Works on a bare DynamicObject, so no engine and no script take part in the sorting.
    DynamicDebugableObjectWrapper wrapper (o, "name", "id");
    juce::Array<juce::Identifier> constants, methods;
    wrapper.addConstantNames (constants);
    wrapper.addMethodNames (methods);

    EXPECT_EQ (methods, juce::Array<juce::Identifier> ({ "f" }));
    EXPECT_EQ (constants, juce::Array<juce::Identifier> ({ "a", "b" }));
    // The index counts all properties, not only the constants: 1 is f, although the list of
    // constants has b at that place. The order is a, f, b, so 3 is past the end, and like -1 it
    // gives void.
    EXPECT_TRUE (wrapper.getConstantValue (1).isMethod());
    EXPECT_TRUE (wrapper.getConstantValue (3).isVoid());
    EXPECT_TRUE (wrapper.getConstantValue (-1).isVoid());
}

//==============================================================================
TEST_F (ScriptDebugProviderTest, RootPropertyEntriesReadTheCurrentValue)
{
    run ("var list = [1, 2]; var obj = { x: 1 };");

    // The entry is given the root and the property's name, not the value, so it can look the
    // property up again on each query.
    DebugInformationBase::Ptr listEntry (new DynamicObjectDebugInformation (root(), "list", DebugInformation::Variables));
    EXPECT_EQ (listEntry->getTextForTypeName(), "Array");
    EXPECT_TRUE (listEntry->getFirstFlag());
    EXPECT_EQ (listEntry->getTextForValue(), "[1, 2]");
    EXPECT_EQ (listEntry->getObject(), nullptr);
    EXPECT_EQ (listEntry->getDescription().getText(), "");

    // Puts an int in place of the array. The same entry then answers "int" and "7", which it could
    // not do from a value read when it was made.
    run ("list = 7;");
    EXPECT_EQ (listEntry->getTextForTypeName(), "int");
    EXPECT_EQ (listEntry->getTextForValue(), "7");

    DebugInformationBase::Ptr objectEntry (new DynamicObjectDebugInformation (root(), "obj", DebugInformation::Variables));
    // A plain script object gets a view named after its property, while the array entry above has
    // no object to give.
    auto* view = objectEntry->getObject();
    ASSERT_NE (view, nullptr);
    EXPECT_EQ (view->getObjectName().toString(), "obj");
    EXPECT_EQ (view->getInstanceName().toString(), "obj");

    // These names are built into the root, and their entries have the first flag off, while the
    // script's own list above has it on.
    for (const auto* hidden : { "Array", "String", "Buffer", "Libraries" })
        EXPECT_FALSE (DynamicObjectDebugInformation (root(), hidden, 0).getFirstFlag()) << hidden;

    // Without a root there is nothing to look up. The type name says "dangling", and the other
    // queries answer empty, void or null instead of reaching through the null pointer.
    DynamicObjectDebugInformation dangling (nullptr, "gone", 0);
    EXPECT_EQ (dangling.getTextForTypeName(), "dangling");
    EXPECT_EQ (dangling.getTextForValue(), "");
    EXPECT_TRUE (dangling.getValue().isVoid());
    EXPECT_EQ (dangling.getObject(), nullptr);
}

//==============================================================================
TEST (ManualDebugObjects, TheEventObjectDocumentsItsProperties)
{
    ManualEventObject event;

    // The order matters: the loop compares constants and children by index with this list, so a
    // property added or moved has to be changed here too.
    const char* expectedNames[] = { "mouseDownX", "mouseDownY", "x", "y", "clicked", "doubleClick", "rightClick",
                                    "mouseUp", "drag", "isDragOnly", "dragX", "dragY", "insideDrag", "hover", "result",
                                    "itemText", "shiftDown", "cmdDown", "altDown", "ctrlDown" };

    ASSERT_EQ (event.getNumChildElements(), 20);

    juce::Array<juce::Identifier> constants;
    event.addConstantNames (constants);
    // Stops before the loop if the count is wrong, because the loop indexes the names from 0 to
    // 19.
    ASSERT_EQ (constants.size(), 20);

    for (int i = 0; i < 20; ++i)
    {
        EXPECT_EQ (constants[i].toString(), expectedNames[i]);
        auto child = event.getChildElement (i);
        ASSERT_NE (child, nullptr) << i;
        EXPECT_EQ (child->getTextForName(), "event." + juce::String (expectedNames[i]));
    }

    // 20 is the first index past the last property; it and -1 give null, not an empty entry.
    EXPECT_EQ (event.getChildElement (20), nullptr);
    EXPECT_EQ (event.getChildElement (-1), nullptr);

    // Looks a property up by its bare name, and the entry it gives then carries the "event."
    // prefix in its name and expression.
    auto member = event.getMemberDescription ("mouseDownX");
    ASSERT_NE (member, nullptr);
    EXPECT_EQ (member->getType(), 2);
    EXPECT_EQ (member->getTextForName(), "event.mouseDownX");
    EXPECT_EQ (member->getExpression(), "event.mouseDownX");
    EXPECT_EQ (member->getTextForTypeName(), "int");
    EXPECT_EQ (member->getCategory(), "Event Callback property");
    EXPECT_EQ (member->getTextForValue(), "");
    EXPECT_TRUE (member->getFirstFlag());
    EXPECT_TRUE (member->getSecondFlag());
    // The text begins with a line break, which belongs to the expected string.
    EXPECT_EQ (member->getDescription().getText(), "\nThe x - position of the mouse click");
    EXPECT_FLOAT_EQ (member->getDescription().getAttribute (0).font.getHeight(), 14.0f);

    EXPECT_EQ (event.getMemberDescription ("itemText")->getTextForTypeName(), "String");
    EXPECT_EQ (event.getMemberDescription ("pressure"), nullptr);
    EXPECT_EQ (event.getMemberDescription ("MouseDownX"), nullptr) << "names compare exactly";
    EXPECT_FALSE (event.isWatchEntry());
    EXPECT_EQ (event.getTypeNumber(), 2);
}

TEST (ManualDebugObjects, TheGraphicsObjectHasNoChildrenAndTheHolderTakesItsKind)
{
    ManualGraphicsObject graphics;
    // The object itself reports -1, and the holder below turns that into 0.
    EXPECT_EQ (graphics.getNumChildElements(), -1);
    EXPECT_EQ (graphics.getObjectName().toString(), "Graphics");
    EXPECT_EQ (graphics.getInstanceName().toString(), "g");

    // The holder takes over the object through the unique_ptr, and the reference-counted pointer
    // owns the holder, so both go together.
    DebugInformationBase::Ptr graphicsHolder (new ManualDebugObject::Holder (std::make_unique<ManualGraphicsObject>()));
    DebugInformationBase::Ptr eventHolder (new ManualDebugObject::Holder (std::make_unique<ManualEventObject>()));

    EXPECT_EQ (graphicsHolder->getNumChildElements(), 0);
    // The holder takes the kind from its object: 0 for graphics, and 2 for the event object, the
    // same number that getTypeNumber() gives.
    EXPECT_EQ (graphicsHolder->getType(), 0);
    EXPECT_FALSE (graphicsHolder->getFirstFlag());
    EXPECT_EQ (eventHolder->getType(), 2);
    EXPECT_EQ (eventHolder->getNumChildElements(), 20);
    EXPECT_EQ (eventHolder->getExpression(), "event");
}

//==============================================================================
TEST (FunctionDescription, ListsTheCommentAndTheParametersInRuns)
{
    struct Case
    {
        juce::Array<juce::Identifier> parameters;
        std::vector<std::string> runs;
    };

    // A run is a stretch of text with one font and colour. Two parameters give the heading, the
    // comment, the second heading, "a", the comma and "b". The comma stands only between names, so
    // a single parameter has none, and without parameters the second heading still appears with
    // nothing after it.
    const std::vector<Case> cases {
        { { "a", "b" }, { "Description: ", "adds", "\nParameters: ", "a", ", ", "b" } },
        { { "only" }, { "Description: ", "adds", "\nParameters: ", "only" } },
        { {}, { "Description: ", "adds", "\nParameters: " } } };

    for (const auto& c : cases)
    {
        // Starts with some text to show that the function replaces what is there: if it appended,
        // the old text would turn up as a run of its own.
        juce::AttributedString text ("left over");
        DebugInformation::createFunctionDescription (text, "adds", c.parameters);

        std::vector<std::string> runs;

        for (int i = 0; i < text.getNumAttributes(); ++i)
        {
            // The range's end is exclusive, as substring() expects it, so the pieces join up
            // without overlap.
            const auto& range = text.getAttribute (i).range;
            runs.push_back (text.getText().substring (range.getStart(), range.getEnd()).toStdString());
        }

        EXPECT_EQ (runs, c.runs);
    }

    juce::AttributedString text;
    DebugInformation::createFunctionDescription (text, "adds", { "a", "b" });
    // Six runs for two parameters: 0 and 2 are the headings, 1 is the comment, 3 and 5 are the
    // names and 4 is the comma. The indices read below rely on this.
    ASSERT_EQ (text.getNumAttributes(), 6);
    EXPECT_FLOAT_EQ (text.getAttribute (0).font.getHeight(), 14.0f);
    EXPECT_EQ (text.getAttribute (0).colour, juce::Colours::black);
    EXPECT_FLOAT_EQ (text.getAttribute (1).font.getHeight(), 13.0f);
    EXPECT_EQ (text.getAttribute (1).colour, juce::Colours::black.withBrightness (0.2f));
    EXPECT_EQ (text.getAttribute (3).colour, juce::Colour (0, 0, 139));
    EXPECT_FLOAT_EQ (text.getAttribute (3).font.getHeight(), 14.0f);
    EXPECT_EQ (text.getAttribute (3).font.getTypefacePtr(), StaticTypefaces::get (StaticTypefaces::Face::monospace))
        << "parameter names are set in \"Menlo\", for which the embedded monospaced face stands in";
}

TEST_F (ScriptDebugProviderTest, AnInlineFunctionDescribesItsParameters)
{
    run ("inline function add(first, second) { return first + second; }");

    auto* f = engine.findDebugObject ("add").get();
    ASSERT_NE (f, nullptr);
    // Checks only the end of the text, which leaves open what the description says before the
    // parameters when the function has no comment.
    EXPECT_TRUE (f->getDescription().getText().endsWith ("\nParameters: first, second")) << f->getDescription().getText();
}

} // namespace kobu::test
