#include "ScriptRunner.h"

#include "../common/CommandLine.h"

#include "core/json/JSONWriter.h"
#include "scripting/engine/Error.h"
#include "scripting/engine/GrowthLimits.h"
#include "scripting/engine/KobuSpecialData.h"
#include "scripting/engine/RootObject.h"

namespace kobu::tool
{

namespace
{
    using RootObject = KobuJavascriptEngine::RootObject;

    constexpr const char* usage = "usage: quillmere-script FILE.js [--timeout-ms N] [--print NAME]...\n";

    const std::vector<CommandLineOption> scriptOptions {
        { "--print", "<NAME>", "prints the variable, constant or register NAME as JSON after the run", true },
        { "--timeout-ms", "<N>", "the longest time the script may run, in milliseconds (default 15000)" },
    };

    /** The value of a name the script declared at its top level: a variable, else a constant
        or a register of the root namespace. False when it declared no such name.
    */
    bool findValue (RootObject& root, const juce::Identifier& name, juce::var& value)
    {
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

        if (const auto index = data.registers.getRegisterIndex (name); index >= 0)
        {
            value = data.registers.getFromRegister (index);
            return true;
        }

        return false;
    }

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
           "1 for a script error (file:line:column: message), an unknown name or an unknown option,\n"
           "2 for any other bad command line or a file that cannot be read.\n"
           "\n"
           "options:\n"
         + CommandLine (scriptOptions).describeOptions();
}

int ScriptRunner::run (const juce::StringArray& args, juce::OutputStream& out, juce::OutputStream& err)
{
    CommandLine line (scriptOptions);

    if (auto r = line.parse (args, 1); r.failed())
    {
        // An option that no tool of ours knows is exit code 1, as in every tool; the runner's
        // other command-line faults keep their own code.
        err << "quillmere-script: " << r.getErrorMessage() << "\n";
        return line.getUnknownOption().isNotEmpty() ? 1 : 2;
    }

    if (line.isHelpAsked())
    {
        out << getHelp();
        return 0;
    }

    const auto fileName = line.getPositional()[0];
    const auto names = line.getAll ("--print");
    int timeoutMs = -1;

    for (const auto& name : names)
    {
        if (! isValidName (name))
        {
            err << "quillmere-script: not a variable name: " << name << "\n";
            return 2;
        }
    }

    if (line.has ("--timeout-ms"))
    {
        const auto value = line.get ("--timeout-ms");

        if (! value.containsOnly ("0123456789") || value.length() > 9 || value.getIntValue() <= 0)
        {
            err << "quillmere-script: --timeout-ms needs a number of milliseconds above 0, not " << value << "\n";
            return 2;
        }

        timeoutMs = value.getIntValue();
    }

    if (fileName.isEmpty())
    {
        err << usage;
        return 2;
    }

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (fileName);
    juce::String code;

    if (! file.existsAsFile() || ! file.hasReadAccess())
    {
        err << "quillmere-script: cannot read " << fileName << "\n";
        return 2;
    }

    {
        juce::MemoryBlock bytes;

        if (! file.loadFileAsData (bytes))
        {
            err << "quillmere-script: cannot read " << fileName << "\n";
            return 2;
        }

        code = juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getSize());
    }

    KobuJavascriptEngine engine;

    if (timeoutMs > 0)
        engine.setMaximumExecutionTime (juce::RelativeTime::milliseconds (timeoutMs));

    auto& root = *engine.getRootObject();

    try
    {
        root.runScriptText (code);
    }
    catch (const RootObject::Error& e)
    {
        err << (e.file.isNotEmpty() ? e.file : fileName) << ":" << juce::String (e.line) << ":"
            << juce::String (e.column) << ": " << e.message << "\n";
        return 1;
    }
    catch (const juce::String& message)
    {
        err << fileName << ": " << message << "\n";
        return 1;
    }

    int result = 0;

    for (const auto& name : names)
    {
        juce::var value;

        if (! findValue (root, name, value))
        {
            err << "quillmere-script: " << fileName << " declares no variable " << name << "\n";
            result = 1;
            continue;
        }

        juce::Result written (juce::Result::ok());
        // A value may share its parts, and its text be far longer than the value is big.
        const auto json = JSONWriter::toString (value, true, 15, &written, RootObject::GrowthLimits::maxTextBytes);

        if (written.failed())
        {
            err << "quillmere-script: " << name << ": " << written.getErrorMessage() << "\n";
            result = 1;
            continue;
        }

        out << name << "=" << json << "\n";
    }

    return result;
}

} // namespace kobu::tool
