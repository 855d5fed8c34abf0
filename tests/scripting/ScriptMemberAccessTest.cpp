// Reading and writing the members of objects: plain objects of the script, objects that
// native code handed over (a plain DynamicObject, and one of a class derived from it), nested
// members and containers stored into members. Each script's last value is compared, and the
// native objects are checked to hold what the script wrote into them.

#include "ScriptTestHelpers.h"

#include "scripting/api/ConstScriptingObject.h"
#include "scripting/engine/BlockStatement.h"
#include "scripting/engine/DotOperator.h"
#include "scripting/engine/LiteralValue.h"
#include "scripting/engine/Parser.h"

namespace kobu::test
{

namespace memberTable
{
    struct MemberCase
    {
        const char* script;       // run first
        const char* expression;   // then evaluated
        juce::var expected;
    };

    const MemberCase memberCases[] = {
        // the script's own objects
        { "var o = { x: 0, y: 1 }; for (var i = 0; i < 5; i++) { o.x = o.x + o.y; }", "o.x", (juce::int64) 5 },
        { "var o = { x: 1 }; o.x = \"text\";",                                     "o.x", "text" },
        // a missing member reads as undefined, as for every other kind of value
        { "var o = { x: 1 };",                                                     "o.missing", juce::var::undefined() },
        { "var o = { a: { b: 2 } }; o.a.b = o.a.b * 5;",                           "o.a.b", (juce::int64) 10 },
        { "var o = {}; o.c = [4, 5]; o.c[1] = 7;",                                 "o.c[0] + o.c[1]", (juce::int64) 11 },
        { "var o = {}; o.n = { v: 3 }; var m = o.n; m.v = 9;",                     "o.n.v", (juce::int64) 9 },
        { "var l = [1, 2, 3];",                                                    "l.length", 3 },
        { "var t = \"abcd\";",                                                     "t.length", 4 },
        // objects from native code
        { "plain.x = plain.x + plain.y;",                                          "plain.x", (juce::int64) 3 },
        { "derived.x = derived.x + derived.y;",                                    "derived.x", (juce::int64) 3 },
        { "derived.z = { w: 8 };",                                                 "derived.z.w", (juce::int64) 8 },
        { "",                                                                      "derived.missing", juce::var::undefined() },
        // a member of a function with a capture list as a key: the function is made in the
        // script's scope, also where the key is asked whether it is constant
        { "var a = 1; var o = { x: 3 };",                                          "o[(function[a]() { return a; }).length]", juce::var() },
    };
}

/** An object of a class of its own: member access must find its properties as a
    DynamicObject's, although its type is not DynamicObject itself. */
class DerivedNativeObject : public juce::DynamicObject
{
};

class ScriptMemberAccessTest : public ScriptTest, public ::testing::WithParamInterface<memberTable::MemberCase>
{
protected:
    void SetUp() override
    {
        for (auto* o : { plain.get(), derived.get() })
        {
            o->setProperty ("x", 1);
            o->setProperty ("y", 2);
        }

        root()->setProperty ("plain", juce::var (plain.get()));
        root()->setProperty ("derived", juce::var (derived.get()));
    }

    juce::DynamicObject::Ptr plain { new juce::DynamicObject() };
    juce::DynamicObject::Ptr derived { new DerivedNativeObject() };
};

TEST_P (ScriptMemberAccessTest, ReadsAndWritesTheMembersOfEveryKindOfObject)
{
    const auto& c = GetParam();
    run (c.script);
    const auto value = evaluate (c.expression);

    EXPECT_TRUE (isSameValue (value, c.expected))
        << c.script << " then " << c.expression << " gave " << describe (value) << ", expected " << describe (c.expected);

    // The comparison of script values takes void and undefined as equal; the two differ here.
    EXPECT_EQ (value.isUndefined(), c.expected.isUndefined()) << c.expression << " gave " << describe (value);

    // What the script wrote reached the native objects themselves.
    const juce::String expression (c.expression);

    if (expression.startsWith ("plain.x"))
    {
        EXPECT_EQ ((int) plain->getProperty ("x"), 3);
    }

    if (expression.startsWith ("derived.x"))
    {
        EXPECT_EQ ((int) derived->getProperty ("x"), 3);
    }
}

INSTANTIATE_TEST_SUITE_P (Table, ScriptMemberAccessTest, ::testing::ValuesIn (memberTable::memberCases));

TEST_F (ScriptTest, AMemberIsConstantWhenAConstantParentGivesANativeObjectWithThatConstant)
{
    struct WithRoot : public ConstScriptingObject
    {
        WithRoot() : ConstScriptingObject (nullptr, 1)     { addConstant ("Root", 2); }
        juce::Identifier getObjectName() const override      { return "WithRoot"; }
    };

    const juce::String code ("x.Root; x.Other; y.Root;");
    RootObject::Parser parser (code, {});
    parser.setRoot (root());
    parser.preparse (code, {});
    const auto program = parser.readProgram();
    ASSERT_EQ (program->statements.size(), 3u);

    std::vector<RootObject::DotOperator*> members;

    for (auto& s : program->statements)
        members.push_back (dynamic_cast<RootObject::DotOperator*> (s.get()));

    ASSERT_TRUE (std::all_of (members.begin(), members.end(), [] (auto* m) { return m != nullptr; }));

    // The first two read a native object that a constant expression gives; y stays a name.
    const juce::var object (new WithRoot());

    for (auto* m : { members[0], members[1] })
        m->parent = std::make_unique<RootObject::LiteralValue> (m->parent->location, object);

    EXPECT_TRUE (members[0]->isConstant()) << "a constant of the object";
    EXPECT_FALSE (members[1]->isConstant()) << "a name the object has no constant of";
    EXPECT_FALSE (members[2]->isConstant()) << "a parent that is not constant";
}

} // namespace kobu::test
