#include "StateRestore.h"

#include "Lv2StateCheck.h"
#include "Vst3StateCheck.h"

namespace quillmere::host
{

namespace
{
    using Values = Lv2StateCheck::Values;

    /** The values of an LV2 state of one group ("port " or "state "). */
    Values getGroup (const Values& values, const juce::String& group)
    {
        Values result;

        for (const auto& [key, value] : values)
            if (key.startsWith (group))
                result[key] = value;

        return result;
    }

    /** True when every value of the first is in the second, the same. */
    bool isPartOf (const Values& part, const Values& whole)
    {
        for (const auto& [key, value] : part)
            if (auto found = whole.find (key); found == whole.end() || found->second != value)
                return false;

        return true;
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

        // JUCE's hosting trusts what it reads in a state: the state is checked first.
        const auto check = isLv2 ? Lv2StateCheck::check (state.text, state.baseUri) : Vst3StateCheck::check (state.text);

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

juce::Result StateRestore::restore (juce::AudioPluginInstance& plugin) const
{
    if (! lv2)
    {
        for (const auto& state : states)
            plugin.setStateInformation (state.text.getData(), (int) state.text.getSize());

        return juce::Result::ok();
    }

    // Nothing changes the instance between two restores: the state after one is the state
    // before the next.
    juce::MemoryBlock before;

    if (! states.empty())
        plugin.getStateInformation (before);

    for (const auto& state : states)
    {
        const auto text = Lv2StateCheck::withBase (state.text, state.baseUri);
        plugin.setStateInformation (text.getData(), (int) text.getSize());

        juce::MemoryBlock after;
        plugin.getStateInformation (after);

        if (auto r = report (checkTaken (state, before, after)); r.failed())
            return r;

        before = std::move (after);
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

juce::Result StateRestore::checkTaken (const State& state, const juce::MemoryBlock& before, const juce::MemoryBlock& after) const
{
    const auto notTaken = juce::Result::fail ("the plug-in did not take the state " + state.name
                                              + ": its state is the same as before the restore, and the file holds another");

    Values fileValues, beforeValues, afterValues;

    if (auto r = Lv2StateCheck::readValues (state.text, state.baseUri, fileValues); r.failed())
        return r;

    // What JUCE's hosting saves has absolute URIs only.
    if (Lv2StateCheck::readValues (before, {}, beforeValues).failed() || Lv2StateCheck::readValues (after, {}, afterValues).failed())
        return juce::Result::fail ("can't read the plug-in's state to check the restore of " + state.name);

    // The ports' values are the host's, the state properties the plug-in's own: either may be
    // restored while the other is dropped.
    for (const auto* group : { "port ", "state " })
    {
        const auto fromFile = getGroup (fileValues, group);

        if (! fromFile.empty() && getGroup (afterValues, group) == getGroup (beforeValues, group)
            && ! isPartOf (fromFile, getGroup (beforeValues, group)))
            return notTaken;
    }

    return juce::Result::ok();
}

} // namespace quillmere::host
