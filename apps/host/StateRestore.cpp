#include "StateRestore.h"

#include "Lv2StateCheck.h"
#include "PluginBinaryReport.h"
#include "Vst3StateCheck.h"

#include <algorithm>
#include <cmath>

namespace quillmere::host
{

namespace
{
    using Values = Lv2StateCheck::Values;

    constexpr const char* portGroup = "port ";
    constexpr const char* stateGroup = "state ";

    bool holdsGroup (const Values& values, const char* group)
    {
        return std::any_of (values.begin(), values.end(), [group] (const auto& v) { return v.first.startsWith (group); });
    }

    /** A port's value as the file and the plug-in's state write it: the same number, whatever
        its digits ("1", "1.0", "1.000000").
    */
    bool isSameNumber (const juce::String& a, const juce::String& b)
    {
        const auto x = a.trim().getDoubleValue(), y = b.trim().getDoubleValue();
        return std::abs (x - y) <= 1.0e-6 * juce::jmax (1.0, std::abs (x), std::abs (y));
    }

    /** The first value of the group that the file holds and the plug-in's state does not: its
        description, empty when there is none.
    */
    juce::String findValueNotTaken (const Values& file, const Values& after, const char* group)
    {
        const bool isPort = juce::String (group) == portGroup;

        for (const auto& [key, value] : file)
        {
            if (! key.startsWith (group))
                continue;

            const auto found = after.find (key);
            const auto name = key.fromFirstOccurrenceOf (" ", false, false);
            const auto what = isPort ? "the port \"" + name + "\"" : "the property <" + name + ">";

            if (found == after.end())
                return what + ", which the file holds, is not in the plug-in's state";

            if (isPort ? ! isSameNumber (found->second, value) : found->second != value)
                return what + " reads " + (isPort ? found->second : juce::String ("another value")) + ", and the file holds "
                     + (isPort ? value : juce::String ("its own"));
        }

        return {};
    }

    /** The number of states the plug-in was given, as its report says; -1 when it has none. */
    int askStateRestores (const juce::File& bundle, juce::String& problem)
    {
        return PluginBinaryReport::ask (bundle, "kobu_plugin_state_restores", problem).value_or (-1);
    }
} // namespace

juce::Result StateRestore::read (const juce::StringArray& fileNames, const juce::File& folder, bool isLv2)
{
    states.clear();
    lv2 = isLv2;

    for (const auto& name : fileNames)
    {
        const auto file = folder.getChildFile (name);
        State state { file.getFullPathName(), {}, isLv2 ? Lv2StateCheck::getFileUri (file) : juce::String() };

        if (! file.existsAsFile() || ! file.loadFileAsData (state.text))
        {
            if (auto r = report (juce::Result::fail ("can't read the state '" + state.name + "'")); r.failed())
                return r;

            continue;
        }

        // JUCE's hosting trusts what it reads in a state: the state is checked first. A state
        // without values would restore nothing.
        auto check = isLv2 ? Lv2StateCheck::check (state.text, state.baseUri) : Vst3StateCheck::check (state.text);

        if (check.wasOk() && isLv2)
        {
            Values values;

            if (Lv2StateCheck::readValues (state.text, state.baseUri, values).wasOk() && values.empty())
                check = juce::Result::fail ("it holds no values: no port value and no property of the plug-in's state");
        }

        if (check.failed())
        {
            if (auto r = report (juce::Result::fail ("refused the state " + state.name + ": " + check.getErrorMessage())); r.failed())
                return r;

            continue;
        }

        states.push_back (std::move (state));
    }

    return juce::Result::ok();
}

juce::Result StateRestore::restore (juce::AudioPluginInstance& plugin, const juce::File& bundle) const
{
    for (const auto& state : states)
    {
        juce::String problem;
        const auto restoresBefore = askStateRestores (bundle, problem);

        if (lv2)
        {
            const auto text = Lv2StateCheck::withBase (state.text, state.baseUri);
            plugin.setStateInformation (text.getData(), (int) text.getSize());
        }
        else
        {
            plugin.setStateInformation (state.text.getData(), (int) state.text.getSize());
        }

        const auto restoresAfter = askStateRestores (bundle, problem);
        const PluginAnswer answer { restoresBefore >= 0 && restoresAfter >= 0, restoresAfter > restoresBefore, problem };

        if (auto r = report (checkTaken (state, answer, plugin)); r.failed())
            return r;
    }

    return juce::Result::ok();
}

juce::Result StateRestore::report (const juce::Result& failure) const
{
    if (failure.wasOk() || ! warn)
        return failure;

    warn (failure.getErrorMessage());
    return juce::Result::ok();
}

juce::Result StateRestore::checkTaken (const State& state, const PluginAnswer& answer, juce::AudioPluginInstance& plugin) const
{
    const auto notTaken = [&state] (const juce::String& why)
    {
        return juce::Result::fail ("the plug-in did not take the state " + state.name + ": " + why);
    };

    Values fileValues;

    if (lv2)
        if (auto r = Lv2StateCheck::readValues (state.text, state.baseUri, fileValues); r.failed())
            return r;

    // A state of the plug-in's own, which it says it took whole or not. A VST3 state holds one
    // (the check made sure); an LV2 state in its properties, which lilv hands over.
    if (answer.known && (! lv2 || holdsGroup (fileValues, stateGroup)))
    {
        if (! answer.given)
            return notTaken (lv2 ? "it was given none of the properties of its state that the file holds"
                                 : "it was given none of its own bytes that the file holds");

        if (answer.problem.isNotEmpty())
            return notTaken (answer.problem);
    }

    if (! lv2)
        return juce::Result::ok();

    // What JUCE's hosting saves has absolute URIs only.
    juce::MemoryBlock after;
    plugin.getStateInformation (after);
    Values afterValues;

    if (Lv2StateCheck::readValues (after, {}, afterValues).failed())
        return juce::Result::fail ("can't read the plug-in's state to check the restore of " + state.name);

    // The ports' values are the host's: the plug-in can't vouch for them. Its own properties
    // are compared only when it can't say whether it took them.
    for (const auto* group : { portGroup, stateGroup })
    {
        if (group == stateGroup && answer.known)
            continue;

        if (const auto missing = findValueNotTaken (fileValues, afterValues, group); missing.isNotEmpty())
            return notTaken (missing);
    }

    return juce::Result::ok();
}

} // namespace quillmere::host
