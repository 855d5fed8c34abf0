// The include statement: embedded scripts read into the script, their declarations known to
// the whole script, their parse errors located in them and kept on their records, a file that
// includes itself (directly or through others) read once, and too deep a chain of includes
// refused with an error at the include.

#include "ScriptTestHelpers.h"

#include "frontend/controller/GlobalScriptCompileBroadcaster.h"
#include "scripting/engine/IncludedFile.h"
#include "scripting/engine/KobuSpecialData.h"

namespace kobu::test
{

/** An engine whose embedded scripts are the ones a test adds. */
class ScriptIncludeTest : public ScriptTest
{
protected:
    // Connects the source while it is still empty. addScript() fills it later, so a test adds its
    // scripts before it runs the text that includes them.
    ScriptIncludeTest()
    {
        root()->getSpecialData().setEmbeddedScriptSource (&embedded);
    }

    // Adds to the tree of the earlier scripts and hands over the whole tree again, so scripts
    // added before stay available.
    void addScript (const juce::String& name, const juce::String& content)
    {
        juce::ValueTree file ("Script");
        file.setProperty ("FileName", name, nullptr);
        file.setProperty ("Content", content, nullptr);
        scripts.appendChild (file, nullptr);
        embedded.setExternalScriptData (scripts);
    }

    // The list belongs to the root and holds one record for each file that was read, which lets
    // the tests count reads.
    juce::OwnedArray<RootObject::IncludedFile>& records()   { return root()->getSpecialData().includedFiles; }

    GlobalScriptCompileBroadcaster embedded;
    juce::ValueTree scripts { "ExternalScripts" };
};

TEST_F (ScriptIncludeTest, AnEmbeddedScriptIsReadWithItsDeclarations)
{
    addScript ("lib.js", "const var libValue = 7;\ninline function libTwice(a) { return a * 2; }\nvar libVar = 1;");

    run ("include(\"lib.js\");\nvar r = libTwice(libValue) + libVar;");

    // The constant, the inline function and the variable of the file all take part: 7 * 2 + 1 =
    // 15.
    EXPECT_EQ ((int) get ("r"), 15);
    ASSERT_EQ (records().size(), 1);
    EXPECT_EQ (records()[0]->scriptName, "lib.js");
    EXPECT_TRUE (records()[0]->error.wasOk());
}

TEST_F (ScriptIncludeTest, ADeclarationOfAnIncludedFileIsKnownBeforeTheInclude)
{
    addScript ("lib.js", "inline function later(a) { return a + 1; }");

    // The call stands one line above the include, so it works only if the declarations of included
    // files are known before the call is resolved.
    run ("var r = later(1);\ninclude(\"lib.js\");");
    EXPECT_EQ ((int) get ("r"), 2);
}

TEST_F (ScriptIncludeTest, AFileIncludedTwiceIsReadOnce)
{
    // Counts its own runs: starting from the 0 of the main script, one read gives 1 and a second
    // would give 2.
    addScript ("lib.js", "const var once = 1;\nvar count = isDefined(count) ? count + 1 : 1;");

    run ("var count = 0;\ninclude(\"lib.js\");\ninclude(\"lib.js\");");

    EXPECT_EQ ((int) get ("count"), 1);
    EXPECT_EQ (records().size(), 1);
}

TEST_F (ScriptIncludeTest, AParseErrorIsLocatedInTheIncludedFileAndKeptOnItsRecord)
{
    addScript ("lib.js", "var fine = 1;\nvar = ;");

    const auto e = errorOf ("var before = 1;\ninclude(\"lib.js\");");

    EXPECT_EQ (e.file, "lib.js");
    EXPECT_EQ (e.line, 2);

    ASSERT_EQ (records().size(), 1);
    EXPECT_TRUE (records()[0]->error.failed());
    // The record may hold more than the bare message, so the test asks just that the message is
    // part of it.
    EXPECT_TRUE (records()[0]->error.getErrorMessage().contains (e.message)) << records()[0]->error.getErrorMessage();
}

TEST_F (ScriptIncludeTest, AFileThatIncludesItselfIsReadOnceAndTheIncludeThatMeetsItAgainReadsNothing)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, const char*>> files;
        const char* main;
        int numRecords;
    };

    // In "self" the inner include finds the record of the file being read and adds nothing, so the
    // file goes on to its last line. In "pair" the main script reads a.js, which reads b.js, whose
    // include of a.js is skipped; b.js then ends before a.js does, with two records. In "quoted"
    // the name 'q'.js resolves to q.js, so another spelling does not get past the check.
    const Case cases[] = {
        { "self",   { { "self.js", "count = count + 1;\ninclude(\"self.js\");\nvar selfEnd = 1;" } },
          "include(\"self.js\");", 1 },
        { "pair",   { { "a.js", "include(\"b.js\");\nvar aEnd = 1;" },
                      { "b.js", "count = count + 1;\ninclude(\"a.js\");\nvar bEnd = 1;" } },
          "include(\"a.js\");", 2 },
        { "quoted", { { "q.js", "count = count + 1;\ninclude(\"'q'.js\");\nvar qEnd = 1;" } },
          "include(\"q.js\");", 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // Each case gets its own engine, so neither variables nor records of the case before can
        // change its counts.
        KobuJavascriptEngine other;
        GlobalScriptCompileBroadcaster source;
        juce::ValueTree tree ("ExternalScripts");

        for (const auto& [name, content] : c.files)
        {
            juce::ValueTree file ("Script");
            file.setProperty ("FileName", name, nullptr);
            file.setProperty ("Content", content, nullptr);
            tree.appendChild (file, nullptr);
        }

        source.setExternalScriptData (tree);
        auto* otherRoot = other.getRootObject();
        otherRoot->getSpecialData().setEmbeddedScriptSource (&source);

        try
        {
            // count must exist before the include, because the files add to it. mainEnd after it
            // shows that the main script also runs to its end.
            otherRoot->runScriptText (juce::String ("var count = 0;\n") + c.main + "\nvar mainEnd = 1;");
        }
        catch (const RootObject::Error& e)
        {
            ADD_FAILURE() << e.message;
            // After an error the checks below would fail as well and hide the cause, so the next
            // case follows at once.
            continue;
        }

        EXPECT_EQ ((int) otherRoot->getProperty ("count"), 1) << "every file is read once";
        EXPECT_EQ ((int) otherRoot->getProperty ("mainEnd"), 1);

        for (const auto& [name, content] : c.files)
        {
            // "a.js" becomes "aEnd", the variable that the last line of that file sets.
            const auto endName = juce::String (name).upToFirstOccurrenceOf (".", false, false) + "End";
            EXPECT_EQ ((int) otherRoot->getProperty (juce::Identifier (endName)), 1) << endName << ": the file is read to its end";
        }

        EXPECT_EQ (otherRoot->getSpecialData().includedFiles.size(), c.numRecords);
    }
}

TEST_F (ScriptIncludeTest, AChainOfIncludesTooDeepIsRefused)
{
    // The chain reaches past the limit, so it is the depth that stops it and not a missing file.
    // With a limit of 3, d0, d1 and d2 would be read, and the include of d3 inside d2.js would be
    // refused. That is why the error is expected in the file numbered one below the limit.
    const auto depth = RootObject::KobuSpecialData::maxIncludeDepth + 2;

    for (int i = 0; i < depth; ++i)
        addScript ("d" + juce::String (i) + ".js", "include(\"d" + juce::String (i + 1) + ".js\");");

    addScript ("d" + juce::String (depth) + ".js", "var end = 1;");

    const auto e = errorOf ("include(\"d0.js\");");
    EXPECT_EQ (e.message, "Includes nested deeper than " + juce::String (RootObject::KobuSpecialData::maxIncludeDepth) + " levels");
    EXPECT_EQ (e.file, "d" + juce::String (RootObject::KobuSpecialData::maxIncludeDepth - 1) + ".js");
}

TEST_F (ScriptIncludeTest, AChainWithinTheLimitIsRead)
{
    // The files d0 up to this number make exactly as many levels as the limit allows. With a limit
    // of 3 they are d0, d1 and d2. Together with the test above this pins the limit from both
    // sides.
    const auto depth = RootObject::KobuSpecialData::maxIncludeDepth - 1;

    for (int i = 0; i < depth; ++i)
        addScript ("d" + juce::String (i) + ".js", "include(\"d" + juce::String (i + 1) + ".js\");");

    addScript ("d" + juce::String (depth) + ".js", "var end = 1;");

    run ("include(\"d0.js\");");
    EXPECT_EQ ((int) get ("end"), 1);
}

} // namespace kobu::test
