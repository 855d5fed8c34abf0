/*
 * Builds script values of many kinds, wraps them in debugger entries and checks what those entries
 * answer: names, texts, type names, child counts, locations and popups. Small factories make the
 * values, and most checks reach them through a LambdaValueInformation whose function hands back a
 * captured var. Arrays, buffers and objects are shared between copies of a var, so a test can
 * change a value in place after its entry exists and see whether the entry reads again or keeps
 * what it had. Entries live in reference-counted pointers, and several tests drop the owner on
 * purpose to see what is left. The popup creators are state shared beyond one test, so they are
 * installed and taken out around each use.
 */
#include "scripting/api/DebugableObjectInformation.h"
#include "scripting/api/LambdaValueInformation.h"
#include "scripting/api/ObjectDebugInformationWithCustomName.h"
#include "scripting/api/SettableDebugInfo.h"
#include "scripting/processors/VariantBuffer.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cctype>
#include <functional>
#include <vector>

namespace kobu::test
{

namespace
{
    /** A debuggable value that a var can hold, with a chosen child count and location. */
    struct WatchedThing : public juce::ReferenceCountedObject,
                          public DebugableObjectBase
    {
        // This name also appears where the object sits inside an array, while getValueText() is
        // used when the object is the entry's value itself.
        juce::Identifier getObjectName() const override     { return "WatchedThing"; }
        juce::String getValueText() const override          { return "thing value"; }
        juce::String getCategory() const override           { return "Thing"; }
        int getNumChildElements() const override            { return numChildren; }
        Location getLocation() const override               { return location; }

        // Gives an entry for any index and doesn't look at numChildren. The returned pointer owns
        // the new entry, and the name "child 1" for index 1 shows a test that the object itself
        // was asked for its child.
        juce::ReferenceCountedObjectPtr<DebugInformationBase> getChildElement (int index) override
        {
            auto* s = new SettableDebugInfo();
            s->name = "child " + juce::String (index);
            return s;
        }

        // Copies the expression as it stands during the call, so a test can tell whether it was
        // set before the popup was asked for. Returning null leaves no component to delete.
        juce::Component* createPopupComponent (const juce::MouseEvent&, juce::Component*) override
        {
            popupExpressionSeen = currentPopupExpression;
            return nullptr;
        }

        // An object left at -1 is expected to show 0 children in its entry, so the entry must not
        // pass the negative count on.
        int numChildren = -1;
        Location location;
        juce::String popupExpressionSeen;
    };

    // The var takes the only reference to the buffer, so the samples live as long as some copy of
    // the var does.
    juce::var makeBuffer (int numSamples)
    {
        return juce::var (new juce::VariantBuffer (numSamples));
    }

    /** The buffer of a value that makeBuffer() made. */
    juce::VariantBuffer& bufferOf (const juce::var& value)
    {
        auto* b = juce::VariantBuffer::fromVar (value);

        // A reference can't stand for "none", so a value without a buffer ends the test with an
        // exception. The reference returned otherwise is valid only while a var still holds the
        // buffer.
        if (b == nullptr)
            throw std::logic_error ("not a buffer");

        return *b;
    }

    // The returned var gets an array of its own, but elements that are arrays, buffers or objects
    // are still shared with the vars passed in.
    juce::var makeList (std::initializer_list<juce::var> elements)
    {
        juce::Array<juce::var> a;

        for (const auto& e : elements)
            a.add (e);

        return a;
    }

    juce::var makeObject (std::initializer_list<std::pair<const char*, juce::var>> properties)
    {
        auto* o = new juce::DynamicObject();
        // The var takes its reference before any property is set, so the object has an owner from
        // the start. Properties keep the order they are listed in, which the tests on names and
        // order rely on.
        juce::var v (o);

        for (const auto& p : properties)
            o->setProperty (p.first, p.second);

        return v;
    }

    // Holds the ints from 0 to size - 1, so makeRange (3) is [0, 1, 2] and a size of 0 gives an
    // empty array.
    juce::var makeRange (int size)
    {
        juce::Array<juce::var> a;

        for (int i = 0; i < size; ++i)
            a.add (i);

        return a;
    }

    /** A click on a component, as a viewer passes it to a row. */
    struct Click
    {
        // Has to be declared before the event: members are initialised in this order, and the
        // event takes this component's address both as its target and as its originator.
        juce::Component component;
        // The last two arguments make it the second click of a double-click, without a drag.
        juce::MouseEvent event { juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &component, &component, juce::Time(), {}, juce::Time(), 2, false };
    };

    /** A test name made of the case's description. */
    struct CaseName
    {
        // A template, so that one functor names the cases of every table here; the case struct
        // only needs a member called what.
        template <typename ParamInfo>
        std::string operator() (const ParamInfo& info) const
        {
            std::string name (info.param.what);

            // googletest accepts only letters, digits and underscores in these names, so "64-bit
            // int" becomes "64_bit_int". Two descriptions in one table must not become the same
            // name. The cast is needed because isalnum() is undefined for negative char values.
            for (auto& c : name)
                if (! std::isalnum ((unsigned char) c))
                    c = '_';

            return name;
        }
    };

    // The lambda keeps its own copy of the var, so the value lives at least as long as the entry.
    // For arrays, buffers and objects that copy shares the data, and changes made through the
    // caller's var reach the entry. The entry gets no namespace and an empty location.
    DebugInformationBase::Ptr entryFor (const juce::var& value, const juce::Identifier& id = "v")
    {
        return new LambdaValueInformation ([value] { return value; }, id, {}, DebugInformation::Variables, {});
    }
}

//==============================================================================
struct ChildCountCase
{
    // Serves both as the test's name, through CaseName, and as the message on a failure.
    const char* what;
    // A factory instead of a finished var: the value is made when the test body calls it, so no
    // buffer or object has to exist while the table itself is built.
    std::function<juce::var()> value;
    int expectedChildren;
};

class LambdaValueChildCountTest : public ::testing::TestWithParam<ChildCountCase> {};

TEST_P (LambdaValueChildCountTest, TheValueDecidesTheNumberOfChildren)
{
    auto entry = entryFor (GetParam().value());
    EXPECT_EQ (entry->getNumChildElements(), GetParam().expectedChildren) << GetParam().what;
}

// The two limits work differently. A buffer lists one child per sample up to 512 and none at all
// beyond that, so 513 samples give 0, while an array is cut: 200 elements give the first 128. An
// object has one child per property, and numbers and texts have none.
INSTANTIATE_TEST_SUITE_P (Values, LambdaValueChildCountTest, ::testing::Values (
    ChildCountCase { "buffer of 512 samples", [] { return makeBuffer (512); }, 512 },
    ChildCountCase { "buffer of 513 samples", [] { return makeBuffer (513); }, 0 },
    ChildCountCase { "empty buffer", [] { return makeBuffer (0); }, 0 },
    ChildCountCase { "array of 200 elements", [] { return makeRange (200); }, 128 },
    ChildCountCase { "array of 3 elements", [] { return makeRange (3); }, 3 },
    ChildCountCase { "object of 2 properties", [] { return makeObject ({ { "a", 1 }, { "b", 2 } }); }, 2 },
    ChildCountCase { "number", [] { return juce::var (5); }, 0 },
    ChildCountCase { "text", [] { return juce::var ("abc"); }, 0 },
    ChildCountCase { "debuggable object with 3 children", [] { auto* t = new WatchedThing(); t->numChildren = 3; return juce::var (t); }, 3 },
    ChildCountCase { "debuggable object without children", [] { return juce::var (new WatchedThing()); }, 0 }), CaseName());

//==============================================================================
struct ValueTextCase
{
    const char* what;
    // Called once per test, and the entry made from it is a temporary that lives until the
    // comparison is done.
    std::function<juce::var()> value;
    const char* expectedText;
};

class DebugValueTextTest : public ::testing::TestWithParam<ValueTextCase> {};

TEST_P (DebugValueTextTest, TheValueColumnShowsTheValue)
{
    EXPECT_EQ (entryFor (GetParam().value())->getTextForValue(), juce::String (GetParam().expectedText)) << GetParam().what;
}

// An array writes out at most four elements and puts one "(...)" in place of the rest, however
// many there are: five and 200 elements end alike. Inner arrays are written in full brackets. A
// debuggable object shows its value text on its own, but only its object name as an element.
INSTANTIATE_TEST_SUITE_P (Values, DebugValueTextTest, ::testing::Values (
    ValueTextCase { "empty array", [] { return makeList ({}); }, "[]" },
    ValueTextCase { "nested array", [] { return makeList ({ makeList ({ 1, 2 }), 3 }); }, "[[1, 2], 3]" },
    ValueTextCase { "four elements", [] { return makeList ({ "a", "b", "c", "d" }); }, "[a, b, c, d]" },
    ValueTextCase { "five elements", [] { return makeList ({ "a", "b", "c", "d", "e" }); }, "[a, b, c, d, (...)]" },
    ValueTextCase { "200 elements", [] { return makeRange (200); }, "[0, 1, 2, 3, (...)]" },
    ValueTextCase { "debuggable object", [] { return juce::var (new WatchedThing()); }, "thing value" },
    ValueTextCase { "debuggable object in an array", [] { return makeList ({ juce::var (new WatchedThing()) }); }, "[WatchedThing]" },
    ValueTextCase { "number", [] { return juce::var (2.5); }, "2.5" }), CaseName());

TEST (DebugValueText, ABufferShowsItsDebugText)
{
    auto buffer = makeBuffer (16);
    // The expected text is asked from the buffer itself, so the check holds whatever form
    // toDebugString() gives it.
    EXPECT_EQ (entryFor (buffer)->getTextForValue(), bufferOf (buffer).toDebugString());
}

TEST (DebugValueText, AnArrayThatHoldsItselfEndsItsText)
{
    juce::var list = makeList ({ 1 });
    // The array [1] becomes an array whose only element is itself. Its reference count can no
    // longer reach zero by itself, which is why the list is cleared at the end.
    list.getArray()->set (0, list);

    const auto text = entryFor (list)->getTextForValue();
    // Following the element gives the same array again, so the text opens one bracket after
    // another. Four are required here, and the "(...)" shows that a depth limit ended the text and
    // not the end of the data.
    EXPECT_TRUE (text.startsWith ("[[[[")) << text;
    EXPECT_TRUE (text.contains ("(...)")) << text;

    // These two walk nested lists as well, so they have to come back from a list without an end.
    // No number is ever reached, so there is nothing to draw, and the display value is still an
    // array.
    EXPECT_FALSE (isGraphViewable (list));
    EXPECT_TRUE (DebugInformation::makeDisplayValue (list).isArray());

    list.getArray()->clear();   // lets go of the cycle
}

//==============================================================================
struct VarTypeCase
{
    const char* what;
    std::function<juce::var()> value;
    // Compared exactly, upper and lower case included: "bool" and "int", but "Array" and "String".
    const char* expectedType;
};

class DebugVarTypeTest : public ::testing::TestWithParam<VarTypeCase> {};

TEST_P (DebugVarTypeTest, EachValueHasItsTypeName)
{
    EXPECT_EQ (DebugInformation::getVarType (GetParam().value()), juce::String (GetParam().expectedType)) << GetParam().what;
}

// Void and undefined share one name, and so do both int widths: 1 << 40 doesn't fit in 32 bits but
// is still "int". Buffers and debuggable objects are objects as well, yet they get "Buffer" and
// the object's own category, here "Thing", instead of "Object".
INSTANTIATE_TEST_SUITE_P (Values, DebugVarTypeTest, ::testing::Values (
    VarTypeCase { "undefined", [] { return juce::var::undefined(); }, "undefined" },
    VarTypeCase { "void", [] { return juce::var(); }, "undefined" },
    VarTypeCase { "array", [] { return makeList ({ 1 }); }, "Array" },
    VarTypeCase { "bool", [] { return juce::var (true); }, "bool" },
    VarTypeCase { "int", [] { return juce::var (3); }, "int" },
    VarTypeCase { "64-bit int", [] { return juce::var ((juce::int64) 1 << 40); }, "int" },
    VarTypeCase { "buffer", [] { return makeBuffer (4); }, "Buffer" },
    VarTypeCase { "debuggable object", [] { return juce::var (new WatchedThing()); }, "Thing" },
    VarTypeCase { "plain object", [] { return makeObject ({}); }, "Object" },
    VarTypeCase { "double", [] { return juce::var (0.5); }, "double" },
    VarTypeCase { "string", [] { return juce::var ("x"); }, "String" },
    VarTypeCase { "method", [] { return juce::var (juce::var::NativeFunction ([] (const juce::var::NativeFunctionArgs&) { return juce::var(); })); }, "function" }), CaseName());

//==============================================================================
struct GraphCase
{
    const char* what;
    std::function<juce::var()> value;
    bool expected;
};

class GraphViewableTest : public ::testing::TestWithParam<GraphCase> {};

TEST_P (GraphViewableTest, OnlyNumbersInsideListsAndBuffersCanBeDrawn)
{
    EXPECT_EQ (isGraphViewable (GetParam().value()), GetParam().expected) << GetParam().what;
}

// A number counts only as an element of a list, so 1.5 alone is refused while [1, 2.5, true] is
// accepted, the bool included. One text spoils its list. An object passes if each of its
// properties could be drawn: { l: [1, 2], n: 3 } fails because n is a bare number, and { l: [1, 2,
// 3] } passes. Nothing to refuse means yes, as for an empty list or an object without properties.
INSTANTIATE_TEST_SUITE_P (Values, GraphViewableTest, ::testing::Values (
    GraphCase { "buffer", [] { return makeBuffer (8); }, true },
    GraphCase { "plain number", [] { return juce::var (1.5); }, false },
    GraphCase { "plain bool", [] { return juce::var (true); }, false },
    GraphCase { "list of numbers", [] { return makeList ({ 1, 2.5, true }); }, true },
    GraphCase { "empty list", [] { return makeList ({}); }, true },
    GraphCase { "list with a text", [] { return makeList ({ 1, "a" }); }, false },
    GraphCase { "list of buffers", [] { return makeList ({ makeBuffer (2), makeBuffer (3) }); }, true },
    GraphCase { "object without properties", [] { return makeObject ({}); }, true },
    GraphCase { "object with a list and a number", [] { return makeObject ({ { "l", makeList ({ 1, 2 }) }, { "n", 3 } }); }, false },
    GraphCase { "object with a list holding the number", [] { return makeObject ({ { "l", makeList ({ 1, 2, 3 }) } }); }, true },
    GraphCase { "text", [] { return juce::var ("1"); }, false },
    GraphCase { "undefined", [] { return juce::var::undefined(); }, false }), CaseName());

//==============================================================================
TEST (DebugDisplayValue, TurnsBuffersAndDebuggableObjectsIntoTextsAndKeepsTheOrder)
{
    // Kept in a var of its own so that its debug text can be compared after the display value was
    // made.
    auto buffer = makeBuffer (4);
    // The properties are listed as z, a, n, which isn't alphabetical, so a conversion that sorted
    // them would be noticed.
    auto source = makeObject ({ { "z", buffer }, { "a", makeList ({ 1, juce::var (new WatchedThing()) }) }, { "n", 7 } });

    auto display = DebugInformation::makeDisplayValue (source);

    // Stops here on a null object, because the lines below go through the pointer.
    ASSERT_NE (display.getDynamicObject(), nullptr);
    EXPECT_NE (display.getDynamicObject(), source.getDynamicObject()) << "the source object is copied, not changed";

    const auto& props = display.getDynamicObject()->getProperties();
    ASSERT_EQ (props.size(), 3);
    EXPECT_EQ (props.getName (0).toString(), "z");
    EXPECT_EQ (props.getName (1).toString(), "a");
    EXPECT_EQ (props.getValueAt (0).toString(), bufferOf (buffer).toDebugString());
    // An element of the display value carries the name and the value text joined by a colon, while
    // the value column shows only the name for the same element.
    EXPECT_EQ (props.getValueAt (1)[1].toString(), "WatchedThing: thing value");
    EXPECT_EQ ((int) props.getValueAt (2), 7);
    EXPECT_TRUE (juce::VariantBuffer::isBuffer (source["z"])) << "the source keeps its buffer";
}

//==============================================================================
TEST (LambdaValueChildren, AreNamedAfterTheParentAndReadItsValue)
{
    auto buffer = makeBuffer (8);
    // Written before the child is made, because a child reads its value on creation and getValue()
    // then answers from what it kept.
    bufferOf (buffer).setSample (3, 0.25f);

    auto bufferEntry = entryFor (buffer, "buf");
    auto sample = bufferEntry->getChildElement (3);
    ASSERT_NE (sample, nullptr);
    // Children of a buffer start with a placeholder in place of the parent's name. Children of
    // lists and objects below carry the real name, such as "list[1]" or "obj.second".
    EXPECT_EQ (sample->getTextForName(), "%PARENT%[3]");
    EXPECT_DOUBLE_EQ ((double) sample->getValue(), 0.25);

    DebugInformationBase::Ptr namespacedBuffer (new LambdaValueInformation ([buffer] { return buffer; }, "buf", "Ns", 0, {}));
    EXPECT_EQ (namespacedBuffer->getChildElement (3)->getTextForName(), "%PARENT%[3]") << "the parent expression holds the namespace";

    // The same "Ns" that the buffer's child leaves out is written in front here: namespace, dot,
    // name and index make "Ns.l[0]".
    DebugInformationBase::Ptr namespacedList (new LambdaValueInformation ([] { return makeList ({ 1 }); }, "l", "Ns", 0, {}));
    EXPECT_EQ (namespacedList->getChildElement (0)->getTextForName(), "Ns.l[0]");

    auto objectEntry = entryFor (makeObject ({ { "first", 1 }, { "second", "two" } }), "obj");
    auto second = objectEntry->getChildElement (1);
    EXPECT_EQ (second->getTextForName(), "obj.second");
    EXPECT_EQ (second->getTextForValue(), "two");
    EXPECT_EQ (objectEntry->getChildElement (2)->getTextForName(), "undefined") << "past the properties: an empty entry";

    auto listEntry = entryFor (makeList ({ 10, 20 }), "list");
    EXPECT_EQ (listEntry->getChildElement (1)->getTextForName(), "list[1]");
    EXPECT_EQ (listEntry->getChildElement (1)->getTextForValue(), "20");
    // Index 5 of a two-element list still gives an entry, and its value is void. A buffer differs:
    // past its end the value is the number 0.0.
    EXPECT_TRUE (listEntry->getChildElement (5)->getValue().isVoid());

    // A bare pointer until the var made for the entry takes the first reference; from then on the
    // entry's function keeps the object alive.
    auto* thing = new WatchedThing();
    thing->numChildren = 2;
    auto thingEntry = entryFor (juce::var (thing));
    // The text comes from the object's own getChildElement(), so no parent name and no index in
    // brackets is put around it.
    EXPECT_EQ (thingEntry->getChildElement (1)->getTextForName(), "child 1");
}

TEST (LambdaValueChildren, ReadTheCurrentBufferAndZeroPastItsEnd)
{
    auto buffer = makeBuffer (4);
    auto entry = entryFor (buffer);
    // The child reads sample 2 at this point and keeps 0.0, as the sample is written only
    // afterwards.
    auto child = entry->getChildElement (2);

    // Changes the shared buffer in place. The kept 0.0 is checked first and the text second,
    // because the text reads the sample anew and finds 0.5.
    bufferOf (buffer).setSample (2, 0.5f);
    EXPECT_DOUBLE_EQ ((double) child->getValue(), 0.0) << "the kept value is not undefined, so it is not asked again";
    EXPECT_EQ (child->getTextForValue(), "0.5") << "drawing the row reads again";

    EXPECT_DOUBLE_EQ ((double) entry->getChildElement (9)->getValue(), 0.0);
}

TEST (LambdaValueChildren, AChildThatOutlivesItsParentReadsVoid)
{
    auto parent = entryFor (makeObject ({ { "a", 1 } }), "o");
    auto child = parent->getChildElement (0);
    // Shows that the child can read its value while the parent exists, so the empty text further
    // down is due to the parent's end.
    EXPECT_EQ (child->getTextForValue(), "1");

    // Drops the only reference to the parent. The child doesn't keep it alive, or the text below
    // would still be "1".
    parent = nullptr;
    // Either answer is accepted: the 1 kept from an earlier read, or void if the child let go of
    // it.
    EXPECT_TRUE (child->getValue().isVoid() || (int) child->getValue() == 1);
    EXPECT_EQ (child->getTextForValue(), "") << "a fresh read finds no parent";
}

TEST (LambdaValueInformation, AFunctionGivingUndefinedIsAskedOnEveryQuery)
{
    int calls = 0;
    // The lambda captures the counter by reference, so the counter is declared first and outlives
    // the entry.
    LambdaValueInformation::Ptr entry (new LambdaValueInformation ([&calls] { ++calls; return juce::var::undefined(); },
                                                                   "u", {}, DebugInformation::Variables, {}));
    // The constructor itself makes the first call. Undefined counts as not yet known, so each of
    // the three queries below calls again, which makes 1 + 3 = 4.
    EXPECT_EQ (calls, 1);

    entry->getValue();
    entry->getTextForTypeName();
    entry->getNumChildElements();
    EXPECT_EQ (calls, 4);

    int stableCalls = 0;
    LambdaValueInformation::Ptr stable (new LambdaValueInformation ([&stableCalls] { ++stableCalls; return juce::var (1); },
                                                                    "s", {}, DebugInformation::Variables, {}));
    // The constructor's call gave 1, a defined value, so this query and the next are answered from
    // the kept value and the count stays at 1.
    stable->getValue();
    stable->getTextForTypeName();
    EXPECT_EQ (stableCalls, 1) << "a defined value is kept";
    stable->getTextForValue();
    EXPECT_EQ (stableCalls, 2) << "drawing the value always reads it";
}

TEST (LambdaValueInformation, AnEmptyFunctionFailsTheConstruction)
{
    // The constructor calls the function to get a first value, and calling an empty std::function
    // throws. The exception leaves the constructor, so no entry without a source can come about.
    EXPECT_THROW (LambdaValueInformation ({}, "x", {}, 0, {}), std::bad_function_call);
}

TEST (LambdaValueInformation, NamesTypesAndLocations)
{
    auto* thing = new WatchedThing();
    thing->location = { "Script.js", 42 };
    // Takes the first reference to the object. The test keeps the raw pointer only for comparing,
    // and it stays valid because this var and the entry's lambda both hold the object.
    juce::var held (thing);

    // The entry is given a location of its own so that two candidates exist: "Other.js" at 7 from
    // here, and "Script.js" at 42 from the object.
    LambdaValueInformation::Ptr entry (new LambdaValueInformation ([held] { return held; }, "t", "Ns", DebugInformation::Constant,
                                                                   { "Other.js", 7 }, "a comment"));
    EXPECT_EQ (entry->getTextForName(), "Ns.t");
    EXPECT_EQ (entry->getExpression(), "Ns.t");
    EXPECT_EQ (entry->getLocation().fileName, "Script.js") << "the object's own location wins";
    EXPECT_EQ (entry->getLocation().charNumber, 42);
    EXPECT_EQ (entry->getTextForTypeName(), "Thing");
    EXPECT_EQ (entry->getTextForValueType(), "Thing");
    // The object itself comes back, not a wrapper or a copy. The read-only accessor answers null
    // for the same entry.
    EXPECT_EQ (entry->getObject(), thing);
    EXPECT_EQ (entry->getReadOnlyObject(), nullptr);
    EXPECT_TRUE (entry->getSecondFlag());
    EXPECT_EQ (entry->getDescription().getText(), "a comment");
    // Has to hold before attribute 0 is read below for its font height and colour.
    ASSERT_EQ (entry->getDescription().getNumAttributes(), 1);
    EXPECT_FLOAT_EQ (entry->getDescription().getAttribute (0).font.getHeight(), 13.0f);
    EXPECT_EQ (entry->getDescription().getAttribute (0).colour, juce::Colours::white);

    // A number has no location of its own, so the one passed in is used. It also starts with the
    // second flag off, which lets the override below be seen to turn it on. Without a comment
    // argument the description is empty.
    juce::ReferenceCountedObjectPtr<LambdaValueInformation> number (new LambdaValueInformation ([] { return juce::var (1); }, "n", {}, 0, { "Given.js", 3 }));
    EXPECT_EQ (number->getLocation().fileName, "Given.js");
    EXPECT_FALSE (number->getSecondFlag());
    number->setCompletionOverride (true);
    EXPECT_TRUE (number->getSecondFlag());
    EXPECT_EQ (number->getDescription().getText(), "");
}

//==============================================================================
TEST (DebugInformationKinds, EachKindHasItsTypeText)
{
    // The kinds are written as plain numbers, so moving a value in the enumeration makes a case
    // fail. 6 has no text, and numbers outside the known kinds, such as 9 and -1, give an empty
    // text too instead of failing.
    const std::vector<std::pair<int, const char*>> cases { { 0, "Register" }, { 1, "Variable" }, { 2, "Constant" },
                                                           { 3, "InlineFunction" }, { 4, "Globals" }, { 5, "Callback" },
                                                           { 6, "" }, { 7, "ExternalFunction" }, { 8, "Namespace" },
                                                           { 9, "" }, { -1, "" } };

    for (const auto& [kind, text] : cases)
        EXPECT_EQ (DebugInformation::getTextForType (kind), juce::String (text)) << kind;
}

// The base class can be created and asked directly. A derived entry that doesn't override a query
// shows these placeholders, and they differ by query: "undefined" for the name, "empty" for the
// value, "unknown" for the value's type.
TEST (DebugInformationBase, AnEntryWithoutObjectAnswersHarmlessDefaults)
{
    DebugInformationBase::Ptr entry (new DebugInformationBase());

    EXPECT_EQ (entry->getType(), 0);
    EXPECT_EQ (entry->getNumChildElements(), 0);
    EXPECT_EQ (entry->getChildElement (0), nullptr);
    EXPECT_EQ (entry->getTextForName(), "undefined");
    EXPECT_EQ (entry->getTextForTypeName(), "undefined");
    EXPECT_EQ (entry->getTextForValue(), "empty");
    EXPECT_EQ (entry->getTextForValueType(), "unknown");
    EXPECT_EQ (entry->getCategory(), "");
    // Both flags are on by default, so an entry type that should stay out of a list has to turn
    // them off itself.
    EXPECT_TRUE (entry->getFirstFlag());
    EXPECT_TRUE (entry->getSecondFlag());
    EXPECT_EQ (entry->getDescription().getText(), "");
    EXPECT_EQ (entry->getDescription().getJustification(), juce::Justification::left);
    EXPECT_EQ (entry->getDescription().getWordWrap(), juce::AttributedString::byWord);
    EXPECT_TRUE (entry->getValue().isVoid());
}

TEST (SettableDebugInfo, AnApiConstantEntryIsNeitherWatchedNorCompleted)
{
    // An untouched entry has both flags on, which shows that the two false answers further down
    // come from the fields set there.
    SettableDebugInfo::Ptr fresh (new SettableDebugInfo());
    EXPECT_EQ (fresh->getType(), 0);
    EXPECT_TRUE (fresh->getFirstFlag());
    EXPECT_TRUE (fresh->getSecondFlag());

    // The derived pointer is needed to set the fields, while held owns the entry and asks through
    // the base class, so the answers come from the overrides.
    auto* constant = new SettableDebugInfo();
    DebugInformationBase::Ptr held (constant);
    constant->name = "%PARENT%.Size";
    constant->insertText = "%PARENT%.Size";
    constant->value = "12";
    constant->dataType = "int";
    constant->watchEntry = false;
    constant->completionEntry = false;

    EXPECT_EQ (held->getType(), 0);
    // The placeholder comes back as it was put in: the entry does no replacing of its own.
    EXPECT_EQ (held->getTextForName(), "%PARENT%.Size");
    EXPECT_EQ (held->getExpression(), "%PARENT%.Size");
    EXPECT_EQ (held->getTextForValue(), "12");
    EXPECT_EQ (held->getTextForValueType(), "int");
    EXPECT_FALSE (held->getFirstFlag());
    EXPECT_FALSE (held->getSecondFlag());
}

TEST (DebugableObjectInformation, AnswersEmptyOnceTheObjectIsGone)
{
    // This var is the object's only owner. The entry made below doesn't add a reference, and so
    // resetting the var destroys the object.
    juce::var held (new WatchedThing());
    auto* thing = dynamic_cast<WatchedThing*> (held.getObject());

    DebugInformationBase::Ptr entry (new DebugableObjectInformation (thing, "t", DebugInformation::Object, "Ns", "about it"));
    // The name is built from the namespace and the object's own getObjectName(); the "t" passed to
    // the constructor doesn't appear in it.
    EXPECT_EQ (entry->getTextForName(), "Ns.WatchedThing");
    EXPECT_EQ (entry->getExpression(), "Ns.WatchedThing");
    EXPECT_EQ (entry->getTextForTypeName(), "Thing");
    EXPECT_EQ (entry->getTextForValueType(), "undefined");
    EXPECT_EQ (entry->getDescription().getText(), "about it");

    // From here on the entry refers to an object that is gone. Each query has to notice that and
    // answer null, an empty text, false or 0.
    held = juce::var();

    EXPECT_EQ (entry->getObject(), nullptr);
    EXPECT_EQ (entry->getTextForName(), "");
    EXPECT_EQ (entry->getTextForTypeName(), "");
    EXPECT_EQ (entry->getTextForValue(), "");
    EXPECT_FALSE (entry->getFirstFlag());
    EXPECT_EQ (entry->getNumChildElements(), 0);
}

TEST (ObjectDebugInformation, ACustomNameReplacesTheObjectsName)
{
    juce::var held (new WatchedThing());
    auto* thing = dynamic_cast<WatchedThing*> (held.getObject());

    // A kind of -1 stands for no kind: getType() answers 0 and the type name is the object's
    // category. The custom name changes only the shown name, and the expression still uses the
    // object's.
    DebugInformationBase::Ptr entry (new ObjectDebugInformationWithCustomName (thing, -1, "Shown"));
    EXPECT_EQ (entry->getTextForName(), "Shown");
    EXPECT_EQ (entry->getExpression(), "WatchedThing");
    EXPECT_EQ (entry->getType(), 0);
    EXPECT_EQ (entry->getTextForTypeName(), "Thing");
}

TEST (ObjectDebugInformation, AKindOfItsOwnGivesTheKindsTextAndNoPlaceInTheCode)
{
    juce::var held (new WatchedThing());
    auto* thing = dynamic_cast<WatchedThing*> (held.getObject());
    // The object is given a real place, so the empty file name and the 0 in the loop show that the
    // entry doesn't pass it on.
    thing->location = { "Script.js", 40 };

    struct Case { int kind; const char* text; };
    const Case cases[] = {
        { 0, "Register" }, { 1, "Variable" }, { 2, "Constant" }, { 3, "InlineFunction" }, { 4, "Globals" },
        { 5, "Callback" }, { 6, "" }, { 7, "ExternalFunction" }, { 8, "Namespace" }, { 9, "" }, { 100, "" },
    };

    // From 0 upwards the kind decides: the type text comes from the kind even when it is empty, as
    // for 6, 9 and 100, and the object's category "Thing" is never used instead.
    for (const auto& c : cases)
    {
        DebugInformationBase::Ptr entry (new ObjectDebugInformationWithCustomName (thing, c.kind, "%PARENT%.x"));
        EXPECT_EQ (entry->getType(), c.kind);
        EXPECT_EQ (entry->getTextForTypeName(), c.text) << c.kind;
        EXPECT_TRUE (entry->getLocation().fileName.isEmpty()) << c.kind;
        EXPECT_EQ (entry->getLocation().charNumber, 0) << c.kind;
        EXPECT_EQ (entry->getObject(), thing) << c.kind;
    }

    // The entry holds the object weakly: once it goes, both accessors answer none.
    DebugInformationBase::Ptr kept (new ObjectDebugInformationWithCustomName (thing, DebugInformation::Callback, "%PARENT%.f"));
    held = juce::var();
    EXPECT_EQ (kept->getObject(), nullptr);
    EXPECT_EQ (kept->getReadOnlyObject(), nullptr);
    // The name and the kind are stored in the entry itself, so they are still answered after the
    // object has gone.
    EXPECT_EQ (kept->getTextForName(), "%PARENT%.f");
    EXPECT_EQ (kept->getTextForTypeName(), "Callback");
}

//==============================================================================
class DebugPopupTest : public ::testing::Test
{
protected:
    // Installs creators that only note what was asked for. Both lambdas capture this fixture, so
    // they must not stay installed after it is destroyed; TearDown() sees to that.
    void SetUp() override
    {
        DebugInformation::PopupCreators creators;

        creators.createGraphViewer = [this] (juce::Component*, DebugInformationBase&, const juce::String& name, std::function<juce::var()> readValue) -> juce::Component*
        {
            requests.push_back ("graph " + name.toStdString());
            // Kept so that a test can call the function later, after the entry that supplied it is
            // gone.
            lastGraphSource = readValue;
            return nullptr;
        };

        creators.createJsonViewer = [this] (const juce::var& value, const juce::String& title) -> juce::Component*
        {
            // Writes the value on one line, so the whole request can be compared as a single
            // string such as json Show Array: Ns.v ["a"].
            requests.push_back ("json " + title.toStdString() + " " + juce::JSON::toString (value, true).toStdString());
            return nullptr;
        };

        DebugInformation::setPopupCreators (creators);
    }

    void TearDown() override
    {
        DebugInformation::setPopupCreators ({});
    }

    // One text per creator call, in calling order; an empty list means that no viewer was asked
    // for.
    std::vector<std::string> requests;
    std::function<juce::var()> lastGraphSource;
};

TEST_F (DebugPopupTest, TheValueChoosesTheGraphOrTheJsonView)
{
    Click click;

    struct Case { juce::var value; std::string expected; };

    // A value that can be drawn goes to the graph viewer, and the JSON viewer gets only the arrays
    // and objects that are left: [1, 2] is drawn, ["a"] is listed. A plain number or text opens
    // nothing, which the empty string stands for.
    const std::vector<Case> cases {
        { makeList ({ 1, 2 }), "graph Graph Viewer: Ns.v" },
        { makeBuffer (4), "graph Graph Viewer: Ns.v" },
        { makeList ({ "a" }), "json Show Array: Ns.v [\"a\"]" },
        { makeObject ({ { "k", "t" } }), "json Show Object: Ns.v {\"k\": \"t\"}" },
        { juce::var (5), "" },
        { juce::var ("text"), "" } };

    for (const auto& c : cases)
    {
        // All cases share the fixture's list, so requests of the case before have to go first.
        requests.clear();
        const auto value = c.value;
        DebugInformationBase::Ptr entry (new LambdaValueInformation ([value] { return value; }, "v", "Ns", 1, {}));

        EXPECT_EQ (entry->createViewerComponent (click.event, &click.component), nullptr);
        // front() on an empty vector is undefined, so the no-request case is turned into an empty
        // string first.
        EXPECT_EQ (requests.empty() ? std::string() : requests.front(), c.expected);
    }
}

TEST_F (DebugPopupTest, TheGraphReadsTheLiveValueAfterTheTableDroppedItsRow)
{
    Click click;
    const auto list = makeList ({ 1, 2 });

    {
        // The inner block destroys the entry at its end, so whatever the graph kept has to work
        // without it.
        DebugInformationBase::Ptr entry (new LambdaValueInformation ([list] { return list; }, "v", "Ns", 1, {}));
        entry->createViewerComponent (click.event, &click.component);
    }

    // The script changes its list in place; the graph's source still reaches it.
    ASSERT_TRUE (lastGraphSource != nullptr);
    // The lambda's var and this one share a single array, so the added 3 is visible through the
    // kept source.
    list.getArray()->add (3);
    EXPECT_EQ (juce::JSON::toString (lastGraphSource(), true), "[1, 2, 3]");
}

TEST_F (DebugPopupTest, TheObjectIsToldTheExpressionBeforeItsOwnPopup)
{
    Click click;
    juce::var held (new WatchedThing());
    auto* thing = dynamic_cast<WatchedThing*> (held.getObject());

    // The value is a debuggable object, so the click reaches its createPopupComponent(), which
    // notes the current expression. Had the expression been set only after that call, the noted
    // text would be empty.
    DebugInformationBase::Ptr entry (new LambdaValueInformation ([held] { return held; }, "thing", "Ns", 1, {}));
    entry->createViewerComponent (click.event, &click.component);

    EXPECT_EQ (thing->popupExpressionSeen, "Ns.thing");
}

TEST (DebugPopup, WithoutInstalledCreatorsThereIsNoPopup)
{
    // An editor made by another test of the process may have installed the interface's
    // creators: they are taken out for the check and put back after it.
    const auto installed = DebugInformation::getPopupCreators();
    DebugInformation::setPopupCreators ({});

    Click click;
    // [1, 2] would open the graph viewer if creators were installed, so the null below is due to
    // their absence.
    DebugInformationBase::Ptr entry (entryFor (makeList ({ 1, 2 })));
    // EXPECT and not ASSERT: a failing ASSERT would leave the function here, and the installed
    // creators would not be put back.
    EXPECT_EQ (entry->createViewerComponent (click.event, &click.component), nullptr);

    DebugInformation::setPopupCreators (installed);
}

} // namespace kobu::test
