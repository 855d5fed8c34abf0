/*
 * Turns a command line into one run of a script in a fresh engine, followed by the output asked
 * for. Problems with the command line, the file or the script end the run at once, before results
 * are written. After the script has succeeded, a name that can't be printed only sets the exit
 * code, and the remaining names and the cycle check still follow. The lookup and the check's
 * worker thread both read the root object of the engine that run() owns, so they work only while
 * it lives.
 */
#include "ScriptRunner.h"

#include "../common/CommandLine.h"
#include "../common/ToolMessages.h"

#include "update/json/JSONWriter.h"
#include "scripting/engine/CyclicReferenceCheckBase.h"
#include "scripting/engine/Error.h"
#include "scripting/engine/GrowthLimits.h"
#include "scripting/engine/KobuSpecialData.h"
#include "scripting/engine/RootObject.h"

namespace kobu::tool
{

namespace
{
    using RootObject = KobuJavascriptEngine::RootObject;

    constexpr const char* usage = "usage: quillmere-script FILE.js [--timeout-ms N] [--print NAME]... [--check-cycles]\n";

    const std::vector<CommandLineOption> scriptOptions {
        { "--print", "<NAME>", "prints the variable, constant or register NAME as JSON after the run", true },
        { "--timeout-ms", "<N>", "the longest time the script may run, in milliseconds (default 15000)" },
        { "--check-cycles", "", "after the run, looks for values that reach themselves (never released) and prints the first" },
    };

    /** Runs the reference-cycle check over what a script holds on a worker thread of its own,
        as the check expects: the worker's stop request ends it.
    */
    class CycleCheckWorker : public juce::Thread
    {
    public:
        // Keeps a reference, so the root object must outlive the worker.
        explicit CycleCheckWorker (RootObject& r) : juce::Thread ("Cyclic reference check"), root (r) {}

        /** Runs the check and waits for it. */
        void runCheck()
        {
            // The state is filled in before the thread starts, since run() reads it there. The
            // wait has no time limit and comes before stopThread(), whose exit request would
            // otherwise cut the check short through shouldStop. Once this returns, the caller can
            // read the state without a lock.
            state.progress = &progress;
            state.shouldStop = [this] { return threadShouldExit(); };
            startThread();
            done.wait (-1);
            stopThread (1000);
        }

        KobuJavascriptEngine::CyclicReferenceCheckBase::CycleCheckState state;

    private:
        void run() override
        {
            root.checkForCyclicReferences (state);
            done.signal();
        }

        RootObject& root;
        double progress = 0.0;
        juce::WaitableEvent done;
    };

    /** The value of a name the script declared at its top level: a variable, else a constant
        or a register of the root namespace. False when it declared no such name.
    */
    bool findValue (RootObject& root, const juce::Identifier& name, juce::var& value)
    {
        // Variables come first, so one that shares its name with a constant or register is the one
        // printed.
        if (auto* v = root.getProperties().getVarPointer (name))
        {
            value = *v;
            return true;
        }

        auto& data = root.getSpecialData();

        if (auto* v = data.constObjects.getVarPointer (name))
        {
            value = *v;
            return true;
        }

        // A negative index means there is no register of that name.
        if (const auto index = data.registers.getRegisterIndex (name); index >= 0)
        {
            value = data.registers.getFromRegister (index);
            return true;
        }

        return false;
    }

    // Accepts plain names only: "total" and "$x1" pass, while "1x", "a.b" and "list[0]" are
    // refused, because findValue() looks up whole names and evaluates no expressions.
    bool isValidName (const juce::String& name)
    {
        if (name.isEmpty() || juce::CharacterFunctions::isDigit (name[0]))
            return false;

        for (auto c : name)
            if (! (juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '$'))
                return false;

        return true;
    }
} // namespace

juce::String ScriptRunner::getHelp()
{
    return juce::String (usage)
         + "\n"
           "Runs a script file with the plug-in's script engine, outside the plug-in (no module, no\n"
           "interface objects; statements that begin with Console are not run), then prints one line\n"
           "NAME=<value as JSON> for each name asked for, in the order given. Exit codes: 0 on success,\n"
           "1 for a script error (quillmere-script: file:line:column: message), a file that can't be\n"
           "read, an unknown name, an unknown option or a cyclic reference that --check-cycles found,\n"
           "2 for any other bad command line. --check-cycles prints \"cyclic references: none\", or\n"
           "\"cyclic reference: \" and the path of the first one, or that the values nest too deep.\n"
           "\n"
           "options:\n"
         + CommandLine (scriptOptions).describeOptions();
}

int ScriptRunner::run (const juce::StringArray& args, juce::OutputStream& out, juce::OutputStream& err)
{
    const ToolMessages messages ("quillmere-script", err);
    CommandLine line (scriptOptions);

    // A command line the runner can't use is exit code 2, but an option that no tool of ours
    // knows is 1, as in every tool.
    const auto usageError = [&messages] (const juce::String& message)
    {
        messages.fail (message);
        return 2;
    };

    if (auto r = line.parse (args, 1); r.failed())
        return line.getUnknownOption().isNotEmpty() ? messages.fail (r.getErrorMessage()) : usageError (r.getErrorMessage());

    if (line.isHelpAsked())
    {
        out << getHelp();
        return 0;
    }

    const auto fileName = line.getPositional()[0];
    const auto names = line.getAll ("--print");
    // Stays at -1 when the option is not given, which leaves the engine's own time limit in place.
    int timeoutMs = -1;

    // Checked before the script runs, so a mistyped name does not cost a whole run.
    for (const auto& name : names)
    {
        if (! isValidName (name))
            return usageError ("not a variable name: " + name);
    }

    if (line.has ("--timeout-ms"))
    {
        const auto value = line.get ("--timeout-ms");

        // Nine digits at most keep the number within an int. An empty value passes containsOnly()
        // but reads as 0, so the last test refuses it, as it does "000"; "-5" and "1.5" fail on
        // their characters.
        if (! value.containsOnly ("0123456789") || value.length() > 9 || value.getIntValue() <= 0)
            return usageError ("--timeout-ms needs a number of milliseconds above 0, not " + value);

        timeoutMs = value.getIntValue();
    }

    // Tested after the options, so a bad name or timeout is reported ahead of a missing file.
    if (fileName.isEmpty())
        return usageError ("no script file given (" + juce::String (usage).upToFirstOccurrenceOf ("\n", false, false) + ")");

    // A relative path counts from the working directory; an absolute one is taken as it stands.
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (fileName);
    juce::String code;

    {
        // The scope frees the raw bytes before the script runs. The size is passed on to
        // fromUTF8() because the block has no terminating zero.
        juce::MemoryBlock bytes;

        if (! file.existsAsFile() || ! file.loadFileAsData (bytes))
            return messages.fail ("can't read '" + file.getFullPathName() + "'");

        code = juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getSize());
    }

    KobuJavascriptEngine engine;

    if (timeoutMs > 0)
        engine.setMaximumExecutionTime (juce::RelativeTime::milliseconds (timeoutMs));

    auto& root = *engine.getRootObject();
    const auto checkCycles = line.has ("--check-cycles");
    root.setCyclicReferenceCheckEnabled (checkCycles);

    try
    {
        root.runScriptText (code);
    }
    catch (const RootObject::Error& e)
    {
        // The error names its own file when it has one, else the script as typed, for example
        // main.js:3:5: and the message.
        return messages.fail ((e.file.isNotEmpty() ? e.file : fileName) + ":" + juce::String (e.line) + ":"
                              + juce::String (e.column) + ": " + e.message);
    }
    catch (const juce::String& message)
    {
        return messages.fail (fileName + ": " + message);
    }

    // Later steps only ever raise this to a failure, so a name that prints well does not hide an
    // earlier one that didn't.
    int result = 0;

    for (const auto& name : names)
    {
        juce::var value;

        if (! findValue (root, name, value))
        {
            result = messages.fail (fileName + " declares no variable " + name);
            continue;
        }

        // The limit on the text matters because shared parts are written out in full each time:
        // with thirty arrays that each hold the one before twice, the innermost would be written
        // 2^29 times.
        juce::Result written (juce::Result::ok());
        // A value may share its parts, and its text be far longer than the value is big.
        const auto json = JSONWriter::toString (value, true, 15, &written, RootObject::GrowthLimits::maxTextBytes);

        // A value that could not be written in full prints no line at all, so a reader of the
        // output never gets cut-off JSON.
        if (written.failed())
        {
            result = messages.fail (name + ": " + written.getErrorMessage());
            continue;
        }

        out << name << "=" << json << "\n";
    }

    if (checkCycles)
    {
        CycleCheckWorker worker (root);
        worker.runCheck();

        // A path that was found is reported ahead of the depth limit, as it is the more definite
        // answer.
        if (worker.state.resultText.isNotEmpty())
        {
            out << "cyclic reference: " << worker.state.resultText << "\n";
            result = 1;
        }
        else if (worker.state.depthExceeded)
        {
            out << "cyclic reference check stopped: values nested more than "
                << juce::String (KobuJavascriptEngine::CyclicReferenceCheckBase::maxCheckDepth) << " levels deep\n";
            // A check that stopped early has not ruled a cycle out, so it can't count as success.
            result = 1;
        }
        else
        {
            out << "cyclic references: none\n";
        }
    }

    return result;
}

} // namespace kobu::tool
