#include "ScriptRunner.h"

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

int ScriptRunner::run (const juce::StringArray& args, juce::OutputStream& out, juce::OutputStream& err)
{
    juce::String fileName;
    juce::StringArray names;
    int timeoutMs = -1;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];

        if (a == "--timeout-ms" || a == "--print")
        {
            if (i + 1 >= args.size())
            {
                err << "quillmere-script: " << a << " needs a value\n" << usage;
                return 2;
            }

            const auto value = args[++i];

            if (a == "--print")
            {
                if (! isValidName (value))
                {
                    err << "quillmere-script: not a variable name: " << value << "\n";
                    return 2;
                }

                names.add (value);
                continue;
            }

            if (! value.containsOnly ("0123456789") || value.length() > 9 || value.getIntValue() <= 0)
            {
                err << "quillmere-script: --timeout-ms needs a number of milliseconds above 0, not " << value << "\n";
                return 2;
            }

            timeoutMs = value.getIntValue();
        }
        else if (a.startsWith ("--") || fileName.isNotEmpty())
        {
            err << "quillmere-script: unexpected argument " << a << "\n" << usage;
            return 2;
        }
        else
        {
            fileName = a;
        }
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
