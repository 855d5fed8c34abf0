// Reference nodes that point straight at their storage: register slots, callback parameters
// and locals, and globals; reads copy, writes replace, and register access allocates nothing.

#include "ScriptTestHelpers.h"

#include "../support/AllocationCounter.h"
#include "scripting/engine/CallbackLocalReference.h"
#include "scripting/engine/CallbackParameterReference.h"
#include "scripting/engine/RegisterName.h"
#include "scripting/engine/Scope.h"

namespace kobu::test
{

class ScriptReferenceTest : public ScriptTest
{
protected:
    RootObject::ScriptLocation location { "x", {} };
    const RootObject::Scope& scope()
    {
        if (s == nullptr)
            s = std::make_unique<RootObject::Scope> (nullptr, root(), root());

        return *s;
    }

    std::unique_ptr<RootObject::Scope> s;
};

TEST_F (ScriptReferenceTest, RegistersReadAndWriteTheirSlot)
{
    juce::var slots[2];
    RootObject::RegisterName r0 (location, nullptr, 0, &slots[0], "r0");
    RootObject::RegisterName r1 (location, nullptr, 1, &slots[1], "r1");

    EXPECT_TRUE (r0.evaluate (scope()).isVoid());

    const juce::var values[] = { 5, 2.5, "text", juce::var (juce::Array<juce::var> { 1, 2 }), juce::var() };

    for (const auto& v : values)
    {
        r0.assign (scope(), v);
        EXPECT_TRUE (isSameValue (r0.evaluate (scope()), v)) << describe (v);
        EXPECT_TRUE (r1.evaluate (scope()).isVoid()) << "the neighbouring slot stays untouched";
    }

    r1.assign (scope(), 1);
    const auto copy = r1.evaluate (scope());
    r1.assign (scope(), 2);
    EXPECT_EQ ((int) copy, 1) << "a value read earlier does not follow later writes";
    EXPECT_EQ (r1.getVariableName().toString(), "r1");
    EXPECT_FALSE (r1.isConstant());
}

TEST_F (ScriptReferenceTest, RegisterReadsAndWritesAllocateNothing)
{
    if (! ScopedAllocationCounter::canCount())
        GTEST_SKIP() << "this build cannot count heap calls";

    juce::var slot (0);
    RootObject::RegisterName r (location, nullptr, 0, &slot, "r");
    const auto& sc = scope();
    r.assign (sc, 1);

    int heapCalls = 0;

    {
        ScopedAllocationCounter allocations;

        for (int i = 0; i < 100; ++i)
            r.assign (sc, (int) r.evaluate (sc) + 1);

        heapCalls = allocations.getCount();
    }

    EXPECT_EQ (heapCalls, 0);
    EXPECT_EQ ((int) slot, 101);
}

TEST_F (ScriptReferenceTest, CallbackParametersAreReadOnly)
{
    juce::var parameter (60);
    RootObject::CallbackParameterReference p (location, &parameter);

    EXPECT_EQ ((int) p.evaluate (scope()), 60);
    parameter = 64;
    EXPECT_EQ ((int) p.evaluate (scope()), 64);

    try
    {
        p.assign (scope(), 1);
        ADD_FAILURE() << "a parameter was assigned";
    }
    catch (const RootObject::Error& e)
    {
        EXPECT_EQ (e.message, "Cannot assign to this expression!");
    }

    EXPECT_EQ ((int) parameter, 64);
}

TEST_F (ScriptReferenceTest, CallbackLocalsLiveInTheCallbacksSet)
{
    juce::NamedValueSet locals;
    RootObject::CallbackLocalReference a (location, &locals, "a");
    RootObject::CallbackLocalReference b (location, &locals, "b");

    EXPECT_TRUE (a.evaluate (scope()).isVoid());

    struct Case { juce::var written; };
    const Case cases[] = { { 1 }, { 1 }, { "1" }, { 2.0 }, { juce::var() } };

    for (const auto& c : cases)
    {
        a.assign (scope(), c.written);
        EXPECT_TRUE (isSameValue (a.evaluate (scope()), c.written)) << describe (c.written);
        EXPECT_EQ (locals.size(), 1);
    }

    b.assign (scope(), "bee");
    EXPECT_EQ (locals.size(), 2);
    EXPECT_EQ (b.evaluate (scope()).toString(), "bee");
    EXPECT_EQ (a.getVariableName().toString(), "a");
}

TEST_F (ScriptReferenceTest, GlobalsLiveInTheObjectThatTheRootHoldsNow)
{
    // Two scripts of one program share the globals object.
    juce::DynamicObject::Ptr shared (new juce::DynamicObject());
    KobuJavascriptEngine other;
    root()->setGlobalsObject (shared.get());
    other.getRootObject()->setGlobalsObject (shared.get());

    run ("global g = 0; inline function read() { return g; } inline function write(v) { g = v; }");
    other.getRootObject()->runScriptText ("global g = \"from the other script\";");
    EXPECT_EQ (evaluate ("read()").toString(), "from the other script");
    EXPECT_EQ (shared->getProperty ("g").toString(), "from the other script");

    // The program's object given after the script was parsed is the one read and written.
    juce::DynamicObject::Ptr next (new juce::DynamicObject());
    next->setProperty ("g", "in the next object");
    root()->setGlobalsObject (next.get());

    EXPECT_EQ (evaluate ("read()").toString(), "in the next object");
    run ("write(7);");
    EXPECT_EQ ((int) next->getProperty ("g"), 7);
    EXPECT_EQ (shared->getProperty ("g").toString(), "from the other script");

    // A global that the object does not hold reads as void.
    next->removeProperty ("g");
    EXPECT_TRUE (evaluate ("read()").isVoid());
}

} // namespace kobu::test
