#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace kobu::tool
{

/** One option of a tool's command line, as the tool's table of options lists it. */
struct CommandLineOption
{
    /** The option as it is typed, "--output". */
    juce::String name;

    /** What its value is, as the help shows it ("out.wav"); empty for a switch. */
    juce::String valueName;

    /** One line that says what it does. */
    juce::String help;

    /** Whether it may be given more than once (each value is kept, in order). */
    bool repeatable = false;
};

//==============================================================================
/** A tool's command line, read against the table of its options.

    Every argument that begins with "-" is an option and must be one of the table; it is
    followed by its value when it takes one, whatever that value looks like ("--tail -1" gives
    "-1", which the tool then refuses as a number). Any other argument is positional. "--help"
    and "-h" are known to every tool: given anywhere an option may stand, the tool prints its
    help and nothing else.

    @code
    CommandLine line ({ { "--output", "out.wav", "the file to write" },
                        { "--set", "Name=value", "sets a parameter", true } });

    if (auto r = line.parse (args, 0); r.failed())
        return fail (r.getErrorMessage());     // "unknown option '--ouptut' (valid: --output, --set, --help)"

    if (line.isHelpAsked())
        ...print the help, exit 0...

    auto settings = line.getAll ("--set");
    @endcode
*/
class CommandLine
{
public:
    explicit CommandLine (std::vector<CommandLineOption> optionTable)
        : options (std::move (optionTable))
    {
    }

    /** Reads the arguments. Fails, with a one-line message, for an option that is not in the
        table (naming the valid ones), an option without the value it takes, an option that is
        not repeatable given twice, and more positional arguments than maxPositional (naming the
        first one too many). When the help is asked for, nothing else is checked.
    */
    juce::Result parse (const juce::StringArray& args, int maxPositional)
    {
        values.clear();
        positional.clear();
        unknownOption = {};
        helpAsked = false;

        juce::String error;

        for (int i = 0; i < args.size(); ++i)
        {
            const auto& arg = args[i];

            if (isHelpOption (arg))
            {
                helpAsked = true;
                continue;
            }

            if (! isOption (arg))
            {
                if (positional.size() >= maxPositional && error.isEmpty())
                    error = "unexpected argument '" + arg + "'" + (maxPositional == 0 ? juce::String() : " (it takes " + describeCount (maxPositional) + ")");

                positional.add (arg);
                continue;
            }

            const auto* option = find (arg);

            if (option == nullptr)
            {
                if (error.isEmpty())
                {
                    error = "unknown option '" + arg + "' (valid: " + getOptionNames().joinIntoString (", ") + ")";
                    unknownOption = arg;
                }

                continue;
            }

            juce::String value;

            if (option->valueName.isNotEmpty())
            {
                if (i + 1 >= args.size())
                {
                    if (error.isEmpty())
                        error = option->name + " needs a value (" + option->valueName + ")";

                    continue;
                }

                value = args[++i];
            }

            if (! option->repeatable && has (option->name) && error.isEmpty())
                error = option->name + " is given more than once";

            values.add ({ option->name, value });
        }

        if (helpAsked || error.isEmpty())
            return juce::Result::ok();

        return juce::Result::fail (error);
    }

    /** The option that made parse() fail when it was one the table does not hold (empty when
        the failure was another).
    */
    const juce::String& getUnknownOption() const noexcept     { return unknownOption; }

    /** True when "--help" or "-h" was given. */
    bool isHelpAsked() const noexcept                   { return helpAsked; }

    bool has (const juce::String& name) const
    {
        for (const auto& v : values)
            if (v.first == name)
                return true;

        return false;
    }

    /** The value of the option, or the fallback when it was not given. */
    juce::String get (const juce::String& name, const juce::String& fallback = {}) const
    {
        for (const auto& v : values)
            if (v.first == name)
                return v.second;

        return fallback;
    }

    /** Every value of a repeatable option, in the order given. */
    juce::StringArray getAll (const juce::String& name) const
    {
        juce::StringArray all;

        for (const auto& v : values)
            if (v.first == name)
                all.add (v.second);

        return all;
    }

    const juce::StringArray& getPositional() const noexcept   { return positional; }

    /** The option names of the table, and the help's. */
    juce::StringArray getOptionNames() const
    {
        juce::StringArray names;

        for (const auto& o : options)
            names.add (o.name);

        names.add ("--help");
        return names;
    }

    /** The table as the help shows it: one line an option, the texts in one column, and with
        includeHelp the line of "-h, --help".
    */
    juce::String describeOptions (bool includeHelp = true) const
    {
        juce::StringArray left, right;

        for (const auto& o : options)
        {
            left.add (o.name + (o.valueName.isEmpty() ? juce::String() : " " + o.valueName));
            right.add (o.help + (o.repeatable ? " (repeatable)" : ""));
        }

        if (includeHelp)
        {
            left.add ("-h, --help");
            right.add ("shows this help");
        }

        int width = 0;

        for (const auto& l : left)
            width = juce::jmax (width, l.length());

        juce::String text;

        for (int i = 0; i < left.size(); ++i)
            text << "  " << left[i].paddedRight (' ', width + 2) << right[i] << "\n";

        return text;
    }

    /** True for the arguments that ask any tool for its help. */
    static bool isHelpOption (const juce::String& arg)  { return arg == "--help" || arg == "-h"; }

    /** True for an argument that stands for an option ("-x", "--x"), not for a value. */
    static bool isOption (const juce::String& arg)      { return arg.length() > 1 && arg.startsWithChar ('-'); }

private:
    const CommandLineOption* find (const juce::String& name) const
    {
        for (const auto& o : options)
            if (o.name == name)
                return &o;

        return nullptr;
    }

    static juce::String describeCount (int n)
    {
        return n == 1 ? juce::String ("one argument") : juce::String (n) + " arguments";
    }

    std::vector<CommandLineOption> options;
    juce::Array<std::pair<juce::String, juce::String>> values;
    juce::StringArray positional;
    juce::String unknownOption;
    bool helpAsked = false;
};

//==============================================================================
/** The first word of a tool that has commands ("quillmere-codec encode ..."): the command, or
    a one-line error for a missing or unknown one that names the valid commands.
*/
inline juce::Result findCommand (const juce::StringArray& args, const juce::StringArray& commands)
{
    if (args.isEmpty())
        return juce::Result::fail ("no command given (valid: " + commands.joinIntoString (", ") + ")");

    if (! commands.contains (args[0]))
        return juce::Result::fail ("unknown command '" + args[0] + "' (valid: " + commands.joinIntoString (", ") + ")");

    return juce::Result::ok();
}

} // namespace kobu::tool
