// Blocks with scoped statements (entry and exit actions around the block) and function
// objects as values.

#include "ScriptTestHelpers.h"

#include "update/json/JSONWriter.h"

#include "scripting/engine/BlockStatement.h"
#include "scripting/engine/FunctionObject.h"
#include "scripting/engine/LiteralValue.h"
#include "scripting/engine/Scope.h"

namespace kobu::test
{

namespace
{
    using RootObject = KobuJavascriptEngine::RootObject;

    /** A scoped statement that logs its entry and exit, and throws where it is told to. */
    struct LoggingScopedStatement : public RootObject::ScopedBlockStatement
    {
        LoggingScopedStatement (juce::StringArray& l, juce::String n, bool throwOnEntry = false, bool throwOnExit = false)
            : ScopedBlockStatement (RootObject::ScriptLocation()), log (l), name (std::move (n)), entryThrows (throwOnEntry), exitThrows (throwOnExit)
        {
        }

        PerformResult perform (const RootObject::Scope&, juce::var*) const override
        {
            log.add ("enter " + name);

            if (entryThrows)
                throw juce::String ("entry failed");

            return ok;
        }

        void performExit (const RootObject::Scope&) const override
        {
            log.add ("exit " + name);

            if (exitThrows)
                throw juce::String ("exit failed");
        }

        juce::StringArray& log;
        juce::String name;
        bool entryThrows, exitThrows;
    };

    /** A statement that throws a script error. */
    struct ThrowingStatement : public RootObject::Statement
    {
        ThrowingStatement() : Statement ({}) {}

        PerformResult perform (const RootObject::Scope&, juce::var*) const override
        {
            location.raiseError ("body failed");
        }
    };

    /** A statement that logs and returns the given result. */
    struct ResultStatement : public RootObject::Statement
    {
        ResultStatement (juce::StringArray& l, PerformResult r) : Statement ({}), log (l), result (r) {}

        PerformResult perform (const RootObject::Scope&, juce::var*) const override
        {
            log.add ("body");
            return result;
        }

        juce::StringArray& log;
        PerformResult result;
    };
}

class ScriptBlockTest : public ScriptTest
{
protected:
    RootObject::BlockStatement block { {} };
    juce::StringArray log;

    void addScoped (const juce::String& name, bool throwOnEntry = false, bool throwOnExit = false)
    {
        block.scopedStatements.push_back (std::make_unique<LoggingScopedStatement> (log, name, throwOnEntry, throwOnExit));
    }

    RootObject::Statement::PerformResult perform()
    {
        return block.perform (RootObject::Scope (nullptr, root(), root()), nullptr);
    }
};

TEST_F (ScriptBlockTest, ExitsRunInReverseOrderAfterTheBody)
{
    addScoped ("a");
    addScoped ("b");
    block.statements.push_back (std::make_unique<ResultStatement> (log, RootObject::Statement::breakHit));

    EXPECT_EQ (perform(), RootObject::Statement::breakHit);
    EXPECT_EQ (log.joinIntoString (", "), "enter a, enter b, body, exit b, exit a");
}

TEST_F (ScriptBlockTest, ExitsRunWhenTheBodyThrows)
{
    addScoped ("a");
    addScoped ("b");
    block.statements.push_back (std::make_unique<ThrowingStatement>());

    EXPECT_THROW (perform(), RootObject::Error);
    EXPECT_EQ (log.joinIntoString (", "), "enter a, enter b, exit b, exit a");
}

TEST_F (ScriptBlockTest, AnEntryThatThrowsStillGetsItsExit)
{
    addScoped ("a");
    addScoped ("b", true);
    addScoped ("c");

    EXPECT_THROW (perform(), juce::String);
    EXPECT_EQ (log.joinIntoString (", "), "enter a, enter b, exit b, exit a");
}

TEST_F (ScriptBlockTest, AnExitThatThrowsDoesNotStopTheOthers)
{
    addScoped ("a");
    addScoped ("b", false, true);

    EXPECT_EQ (perform(), RootObject::Statement::ok);
    EXPECT_EQ (log.joinIntoString (", "), "enter a, enter b, exit b, exit a");
}

TEST_F (ScriptBlockTest, ADisabledStatementHasNeitherEntryNorExit)
{
    addScoped ("a");
    addScoped ("b");
    block.scopedStatements[1]->condition = std::make_unique<RootObject::LiteralValue> (RootObject::ScriptLocation(), false);

    perform();
    EXPECT_EQ (log.joinIntoString (", "), "enter a, exit a");
}

//==============================================================================
TEST_F (ScriptTest, FunctionObjectsKeepTheirTextAndClone)
{
    run ("var first = 0; function add(a, b) { return a + b; } var anon = function (x, y) { return x * y; };");

    auto* add = dynamic_cast<RootObject::FunctionObject*> (get ("add").getObject());
    ASSERT_NE (add, nullptr);
    EXPECT_EQ (add->name, "add");
    EXPECT_EQ (add->displayName, "add(a, b)");
    EXPECT_EQ (add->functionCode, "add(a, b) { return a + b; }");
    EXPECT_EQ (add->locationFile, "onInit");

    auto* anon = dynamic_cast<RootObject::FunctionObject*> (get ("anon").getObject());
    ASSERT_NE (anon, nullptr);
    EXPECT_EQ (anon->displayName, "(x, y)");

    // Clones are read afresh from the text, the name included.
    for (auto* f : { add, anon })
    {
        auto copy = f->clone();
        root()->setProperty ("copy", copy.get());
        run ("var r = copy(3, 4);");
        EXPECT_EQ ((int) get ("r"), f == add ? 7 : 12);
    }
}

TEST_F (ScriptTest, ArrowFunctionsAreStoredAsUnusedArrow)
{
    const auto f = evaluate ("(a, b) => a + b");
    auto* fo = dynamic_cast<RootObject::FunctionObject*> (f.getObject());
    ASSERT_NE (fo, nullptr);
    EXPECT_EQ (fo->parameters.size(), 2);
    EXPECT_EQ (get ("unusedArrow").getObject(), fo);
}

TEST_F (ScriptTest, FunctionObjectsWriteTheirTextAsJSON)
{
    run ("var o = { name: \"x\", f: function (a) { return a; } };");
    EXPECT_EQ (JSONWriter::toString (get ("o"), true), "{\"name\": \"x\", \"f\": function (a) { return a; }}");
}

TEST (JSONWriterTest, CyclicValuesFailInsteadOfRecursingForever)
{
    juce::DynamicObject::Ptr o (new juce::DynamicObject());
    o->setProperty ("self", o.get());

    juce::Result result = juce::Result::ok();
    JSONWriter::toString (juce::var (o.get()), true, 15, &result);
    EXPECT_TRUE (result.failed());

    o->removeProperty ("self");
}

} // namespace kobu::test
