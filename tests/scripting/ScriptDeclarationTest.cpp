// Declarations and names resolved at parse time: namespaces, constants, registers, globals and
// inline functions; the errors that refuse a declaration; the order in which a name is looked up.

#include "ScriptTestHelpers.h"

#include "scripting/engine/BlockStatement.h"
#include "scripting/engine/ConstReference.h"
#include "scripting/engine/Error.h"
#include "scripting/engine/KobuSpecialData.h"
#include "scripting/engine/Parser.h"
#include "scripting/engine/RegisterVarStatement.h"
#include "scripting/engine/Scope.h"

namespace kobu::test
{

namespace declarationTable
{
    // One row of the refusal table: a script that must fail and the error it must fail with. The
    // members are plain pointers to string literals, so a row owns nothing and can be copied
    // freely.
    struct ErrorCase
    {
        // Becomes the last part of the test's name, so it has to be unique in the table and made
        // of letters, digits or underscores, as googletest demands.
        const char* name;
        const char* code;
        // Compared as a whole, punctuation included. Close wordings are not interchangeable:
        // assigning to a constant reports "Can't assign", assigning to an inline parameter reports
        // "Cannot assign".
        const char* message;
    };

    // googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
    // ErrorCase. Without it a failing row would be printed as raw bytes instead of its name.
    void PrintTo (const ErrorCase& c, std::ostream* os)    { *os << c.name; }

    // The order inside a script matters. VarBeforeConst expects the same message as VarAfterConst,
    // because constants are registered in a pass before the statements are parsed, so the earlier
    // var already collides. A const var inside a function has two messages, one for a function at
    // root and one for a function in a namespace.
    const ErrorCase errorCases[] = {
        { "NestedNamespace",            "namespace A { namespace B {} }",                    "Nesting of namespaces is not allowed" },
        { "RepeatedNamespace",          "namespace A {} namespace A {}",                     "Duplicate namespace A" },
        { "OpenNamespace",              "namespace A { const var x = 1;",                    "Parsing error (open namespace)" },
        { "IllegalNamespaceName",       "namespace Engine { }",                              "Illegal namespace ID" },
        { "RepeatedConst",              "const var x = 1; const var x = 2;",                 "Duplicate const var declaration." },
        { "RepeatedConstAmongOthers",   "const var x = \"y\"; var y = x; const var z = 'x'; const var x = 2;", "Duplicate const var declaration." },
        { "ConstInFunctionAtRoot",      "function f() { const var z = 1; }",                 "const var declaration must be on global level" },
        { "ConstInFunctionInNamespace", "namespace N { function f() { const var z = 1; } }", "Can't declare const var statement inside function body" },
        { "ConstWithoutName",           "const var = 1;",                                    "Expected identifier for const var declaration" },
        { "VarAfterRegister",           "reg x; var x;",                                     "Identifier x is already defined as register variable" },
        { "RegisterAfterConst",         "const var x = 1; reg x;",                           "Identifier x is already defined as const variable" },
        { "VarAfterConst",              "const var x = 1; var x = 2;",                       "Identifier x is already defined as const variable" },
        { "VarBeforeConst",             "var x = 1; const var x = 2;",                       "Identifier x is already defined as const variable" },
        { "VarAfterGlobal",             "global g; var g = 1;",                              "Identifier g is already defined as global variable" },
        { "RegisterTwiceAtRoot",        "reg x; reg x;",                                     "root.x: error at definition" },
        { "RegisterTwiceInNamespace",   "namespace Ns { reg x; reg x; }",                    "Ns.x: error at definition" },
        { "AssignToConst",              "const var c = 1; c = 2;",                           "Can't assign to this expression!" },
        { "AssignToInlineParameter",    "inline function f(a) { a = 2; } f(1);",             "Cannot assign to this expression!" },
        { "InlineCallWithTooMany",      "inline function f(a, b) { return a; } f(1,2,3);",   "Inline function call f: parameter amount mismatch: 3 (Expected: 2)" },
        { "InlineCallWithTooFew",       "inline function f(a, b) { return a; } f(1);",       "Inline function call f: parameter amount mismatch: 1 (Expected: 2)" },
        { "NestedInlineFunction",       "inline function f() { inline function g() {} }",    "No nested inline functions allowed." },
        { "VarInInlineFunction",        "inline function f() { var x = 1; }",                "Can't declare var statement in inline function" },
        { "LocalCommaListInInline",     "inline function f() { local a = 1, b = 2; }",       "Can't declare var statement in inline function" },
        { "LocalAtRoot",                "local x = 1;",                                      "Cannot define local variables outside of inline functions or callbacks." },
        { "LocalInPlainFunction",       "function f() { local x = 1; }",                     "Cannot define local variables outside of inline functions or callbacks." },
        { "ParameterInNestedFunction",  "inline function f(a) { return function() { return a; }; }", "Can't reference inline function parameters in nested function body" },
        { "LocalInNestedFunction",      "inline function f() { local l = 1; return function() { return l; }; }", "Can't reference local variables in nested function body" },
        { "New",                        "var x = new X();",                                  "new is not supported anymore" },
        { "IncludeInNamespace",         "namespace N { include(\"lib.js\"); }",              "Including files inside namespaces is not supported" },
        { "NamedFunctionLiteral",       "var f = function g() {};",                          "Inline functions definitions cannot have a name" },
    };
}

// googletest builds a new fixture object for each row. WithParamInterface supplies GetParam, and
// its type argument ties this suite to the rows of errorCases.
class ScriptDeclarationErrorTest : public ScriptTest,
                                   public ::testing::WithParamInterface<declarationTable::ErrorCase> {};

TEST_P (ScriptDeclarationErrorTest, IsRefusedWithItsMessage)
{
    const auto& c = GetParam();
    const auto e = errorOf (c.code);
    EXPECT_EQ (e.message, c.message);
    // Asks only that the error carries a position, since line numbers count from 1; the table does
    // not pin which line it is.
    EXPECT_GT (e.line, 0);
}

// The lambda turns the row's name into the test's suffix, so a failure reads as
// IsRefusedWithItsMessage/RepeatedConst rather than a bare index. Two rows of one name would make
// googletest stop at registration.
INSTANTIATE_TEST_SUITE_P (Table, ScriptDeclarationErrorTest, ::testing::ValuesIn (declarationTable::errorCases),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (ScriptTest, AConstantKeepsItsValueWhenAnAssignmentIsRefused)
{
    errorOf ("const var c = 1; c = 2;");
    // Reads what the refused script left behind. A result of 1 rules out the assigned 2, and also
    // the text placeholder that a constant has before its declaration takes effect, which would
    // convert to 0.
    EXPECT_EQ ((int) evaluate ("c"), 1);
}

// Checks both sides of the limit: 32 registers are accepted, one more is refused.
TEST_F (ScriptTest, TheThirtyThirdRegisterOfANamespaceIsRefused)
{
    juce::String code;

    // Builds r0 to r31, each holding its own index, so a value read back also tells which register
    // it came from.
    for (int i = 0; i < 32; ++i)
        code << "reg r" << i << " = " << i << ";\n";

    run (code);

    auto& data = root()->getSpecialData();
    EXPECT_EQ (data.registers.getNumUsedRegisters(), 32);
    // The last register still has its own value, so filling the final slot neither dropped nor
    // overwrote it.
    EXPECT_EQ ((int) evaluate ("r31"), 31);

    // A new engine starts with no registers. In the first one r0 to r31 already exist, and
    // declaring them again could fail before r32 is reached.
    KobuJavascriptEngine second;
    const auto result = second.execute (code + "reg r32 = 32;");
    // The wording is the same as for a register declared twice, so the name r32 is what shows that
    // the first 32 passed. Here the text comes from a Result, not from a caught Error, and may
    // hold more than the message.
    EXPECT_TRUE (result.getErrorMessage().contains ("root.r32: error at definition")) << result.getErrorMessage();
}

// Parses and performs by hand instead of calling run, because the syntax tree has to be changed
// between the two steps.
TEST_F (ScriptTest, ATextThrownWhileARegisterIsDeclaredIsAScriptErrorAtTheDeclaration)
{
    // A value whose making throws a text, as native code does.
    struct ThrowingValue : RootObject::Expression
    {
        using Expression::Expression;
        // Throws a bare juce::String, which carries no position. The declaration that evaluates
        // this node has to add one.
        juce::var evaluate (const RootObject::Scope&) const override   { throw juce::String ("no value"); }
    };

    const juce::String code ("var a = 1;\n  reg r = 2;");
    RootObject::Parser parser (code, {});
    // The root has to be set before preparse, which files the names it finds in the root's special
    // data.
    parser.setRoot (root());
    parser.preparse (code, {});
    const auto program = parser.readProgram();

    // The register is the last statement of the code, hence back(). The cast gives null if the
    // parser produced another type, and the assertion then stops the test before the pointer is
    // used.
    auto* declaration = dynamic_cast<RootObject::RegisterVarStatement*> (program->statements.back().get());
    ASSERT_NE (declaration, nullptr);
    // The replacement is fully built before the old initialiser is destroyed, so reading the old
    // one's location in the same statement is valid.
    declaration->initialiser = std::make_unique<ThrowingValue> (declaration->initialiser->location);

    try
    {
        // perform is called directly on the tree, so the time limit is started here rather than by
        // an execute call.
        root()->startTimeLimit();
        program->perform (RootObject::Scope (nullptr, root(), root()), nullptr);
        // Reached only if perform returns without throwing, which would mean that the thrown text
        // was swallowed.
        FAIL() << "the declaration ran";
    }
    catch (const RootObject::Error& e)
    {
        EXPECT_EQ (e.message, "no value");
        EXPECT_EQ (e.line, 2);
        // The literal 2 stands at column 11, so 7 shows that the position comes from the
        // declaration and not from its initialiser.
        EXPECT_EQ (e.column, 7) << "at the declared name";
    }
    catch (const juce::String& s)
    {
        // Runs if the text leaves the statement untranslated. Without this handler it would show
        // up as an unknown exception, without its content.
        FAIL() << "the text passed as it was: " << s;
    }
}

namespace resolutionTable
{
    // One row of the lookup table: code is run first, then expression is evaluated in the same
    // engine and compared with expected.
    struct Case
    {
        const char* name;
        const char* code;
        const char* expression;
        // A juce::var, so that one table can hold integers, booleans and text.
        juce::var expected;
    };

    void PrintTo (const Case& c, std::ostream* os)    { *os << c.name; }

    // Values are chosen so that a wrong lookup changes the result. RootPrefixFromNamespace gives 1
    // * 10 + 5 = 15, one digit for each x. LoopVariableInInlineIsLocal sums 0 to 4 to 10 and adds
    // leaked, so a loop variable visible at root would make it 11. MutuallyRecursiveInline gives 1
    // * 10 + 1 = 11, since 10 is even and 7 is odd.
    const Case cases[] = {
        { "NamespaceConstantAndRegister",   "namespace Ns { const var x = 3; reg y = 4; }", "Ns.x + Ns.y", 7 },
        { "NamespaceNamesItself",           "namespace Ns { const var x = 3; var r = Ns.x + x; }", "r", 6 },
        { "RootPrefixFromNamespace",        "const var x = 1; namespace Ns { const var x = 5; var r = root.x * 10 + x; }", "r", 15 },
        { "NamespaceFallsBackToRoot",       "reg y = 2; namespace Ns { var r = y + 1; }", "r", 3 },
        { "ConstUsedBeforeDeclaration",     "inline function f() { return c; } const var c = 8; var r = f();", "r", 8 },
        { "InlineCalledBeforeDefinition",   "var r = f(2); inline function f(a) { return a * 21; }", "r", 42 },
        { "InlineFunctionInNamespace",      "namespace Ns { inline function twice(a) { return a * 2; } } var r = Ns.twice(5);", "r", 10 },
        { "InlineWithTypeAnnotations",      "inline function :int f(a :double, b) { return a - b; } var r = f(5, 2);", "r", 3 },
        { "InlineWithoutCallIsAValue",      "inline function f() { return 1; } var r = typeof(f);", "r", "object" },
        { "ParameterShadowsConstant",       "const var a = 100; inline function f(a) { return a; } var r = f(3);", "r", 3 },
        { "ParameterShadowsRegister",       "reg a = 100; inline function f(a) { return a; } var r = f(4);", "r", 4 },
        { "LoopVariableInInlineIsLocal",    "inline function f(n) { local s = 0; for (i = 0; i < n; i++) s += i; return s; } var r = f(5); var leaked = isDefined(i);", "r + leaked", 10 },
        { "LocalVariable",                  "inline function f(a) { local t = a * 2; return t + 1; } var r = f(4);", "r", 9 },
        { "CapturedParameterInLiteral",     "inline function f(a) { local g = function [a] () { return a; }; return g(); } var r = f(7);", "r", 7 },
        { "ConstCommaDeclaresVar",          "const var a = 1, b = 2; var r = a + b;", "r", 3 },
        { "ConstWithoutVar",                "const x = 1; var r = x;", "r", 1 },
        { "RegisterWithType",               "reg :int x = 5; x += 2;", "x", 7 },
        { "RegisterWrittenByPostIncrement", "reg n = 1; n++; n++;", "n", 3 },
        { "GlobalResolvesBeforeItsStatement","global g; g = 5;", "Globals.g", 5 },
        { "GlobalOnTheGlobalsObject",       "global g = 3; var r = Globals.g;", "r", 3 },
        { "TrueIsAnInteger",                "var r = true + true;", "r", 2 },
        { "IsDefinedUndefined",             "var r = isDefined(undefined);", "r", false },
        { "IsDefinedVoid",                  "var r = isDefined(null);", "r", false },
        { "IsDefinedZero",                  "var r = isDefined(0);", "r", true },
        { "IsDefinedEmptyString",           "var r = isDefined(\"\");", "r", true },
        { "NamespaceRootReadsAtRoot",       "namespace root { reg k = 9; } var r = k;", "r", 9 },
        { "ConstantInNamespaceRoot",        "namespace root { const var k = 3; inline function f() { return k; } } var r = f() + k;", "r", 6 },
        { "DeclarationsBackAtRoot",         "namespace A { const var x = 1; } const var y = 2; var r = y;", "r", 2 },
        { "RecursiveInlineFunction",        "inline function fact(n) { if (n <= 1) return 1; return n * fact(n - 1); } var r = fact(6);", "r", 720 },
        { "MutuallyRecursiveInline",        "inline function ev(n) { return n == 0 ? 1 : od(n - 1); } inline function od(n) { return n == 0 ? 0 : ev(n - 1); } var r = ev(10) * 10 + od(7);", "r", 11 },
    };
}

// A suite of its own, because the type that GetParam returns is fixed by the base class. Rows can
// reuse names such as x, f and r, as each runs in a new fixture.
class ScriptNameResolutionTest : public ScriptTest,
                                 public ::testing::WithParamInterface<resolutionTable::Case> {};

TEST_P (ScriptNameResolutionTest, GivesTheDeclaredValue)
{
    const auto& c = GetParam();
    run (c.code);
    // Either kind of match passes. The == of juce::var compares numbers across types, so 3 and 3.0
    // count as equal. The expression is evaluated again for each use, so it should only read and
    // not change state.
    EXPECT_TRUE (isSameValue (evaluate (c.expression), c.expected) || evaluate (c.expression) == c.expected)
        << describe (evaluate (c.expression)) << " instead of " << describe (c.expected);
}

INSTANTIATE_TEST_SUITE_P (Table, ScriptNameResolutionTest, ::testing::ValuesIn (resolutionTable::cases),
                          [] (const auto& info) { return std::string (info.param.name); });

// Runs the pre-pass without parsing statements or performing anything, so what the root holds
// afterwards comes from preparse alone.
TEST_F (ScriptTest, ThePrePassRegistersNamespacesAndConstantsWithAPlaceholder)
{
    RootObject::Parser parser ("", "");
    parser.setRoot (root());
    // The source is passed here; the parser itself was built on an empty text.
    parser.preparse ("namespace A { const var x = 1; } const var y = 2;", {});

    auto& data = root()->getSpecialData();
    // An assertion rather than an expectation, because the next lines index the first namespace.
    ASSERT_EQ (data.namespaces.size(), 1);
    EXPECT_EQ (data.namespaces[0]->id.toString(), "A");
    // The name is known but its initialiser has not run, so the slot holds a text instead of 1.
    // This early entry is what lets a function refer to a constant declared further down.
    EXPECT_EQ (data.namespaces[0]->constObjects["x"].toString(), "undeclared");
    EXPECT_EQ (data.constObjects["y"].toString(), "undeclared");
    // A namespace's constant is filed with that namespace only and does not show up among the
    // root's.
    EXPECT_FALSE (data.constObjects.contains ("x"));
}

TEST_F (ScriptTest, AnApiObjectWinsOverAGlobalOfTheSameName)
{
    juce::DynamicObject::Ptr api (new juce::DynamicObject());
    // Reads two arguments without looking at the argument count, so the script has to pass both.
    api->setProperty ("add", juce::var::NativeFunction ([] (const juce::var::NativeFunctionArgs& a) -> juce::var
    {
        return (int) a.arguments[0] + (int) a.arguments[1];
    }));

    root()->getSpecialData().registerApiObject ("T", api.get());
    // The competing global is a plain number with no add method, so the call below can succeed
    // only if T resolves to the API object.
    root()->getSpecialData().globals->setProperty ("T", 5);

    run ("var r = T.add(2, 3);");
    EXPECT_EQ ((int) get ("r"), 5);
}

TEST_F (ScriptTest, TheGlobalsObjectIsSharedBetweenScripts)
{
    juce::DynamicObject::Ptr shared (new juce::DynamicObject());

    KobuJavascriptEngine other;
    // Both engines are given the object before either script runs, so that g is written to and
    // looked up in the same place.
    root()->setGlobalsObject (shared.get());
    other.getRootObject()->setGlobalsObject (shared.get());

    run ("global g = 41;");
    // This script never declares g. The name resolves through the shared object, giving 41 + 1 =
    // 42.
    EXPECT_TRUE (other.execute ("var r = g + 1;").wasOk());
    EXPECT_EQ ((int) other.getRootObject()->getProperty ("r"), 42);
}

// A parsed reference can outlive the namespace it points into; it must then read void and not
// touch the freed constants.
TEST_F (ScriptTest, AConstantReadsVoidOnceItsNamespaceIsGone)
{
    run ("namespace Ns { const var x = 3; }");
    // A counted reference taken by the test, so that it decides when the namespace goes.
    RootObject::JavascriptNamespace::Ptr ns (root()->getSpecialData().namespaces[0]);
    // Built by hand with the index of the constant: x is the first and only one in Ns, so its
    // index is 0.
    auto node = std::make_unique<RootObject::ConstReference> (RootObject::ScriptLocation(), ns.get(), 0);

    const RootObject::Scope scope (nullptr, root(), root());
    EXPECT_EQ ((int) node->evaluate (scope), 3);

    // Clearing the list drops the root's reference, and resetting ns drops the test's. Both are
    // needed, as either one alone would keep the namespace alive. If the node held a counted
    // reference too, it would still read 3 below.
    root()->getSpecialData().namespaces.clear();
    ns = nullptr;
    EXPECT_TRUE (node->evaluate (scope).isVoid());
}

} // namespace kobu::test
