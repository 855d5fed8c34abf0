#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace quillmere::host
{

/** The saved states that the host restores into every instance it makes (--state-in), in
    the order given.

    The files are read and checked before any plug-in is loaded: one that can't be read, or
    that the check of its format refuses (Lv2StateCheck, Vst3StateCheck), fails the run before
    anything renders. An LV2 state is read as an LV2 host reads a state file: its relative URIs
    resolve against the file's URI (the subject "<>" that hosts write, lilv_state_save's form),
    and JUCE's hosting, which gives lilv the text alone, gets it with that base.

    The restore of an LV2 state is checked afterwards, for the text goes through lilv, which
    drops what it cannot map and says no more than a line on stderr: when the plug-in's state
    is the same as before while the file holds other values, the plug-in did not take it (lilv
    dropped it, or the plug-in ignored it), and the restore fails, naming the file. The values
    are compared as the state texts hold them, the ports' and the plug-in's own state
    properties apart. A VST3 state reaches the plug-in as the file holds it; its bytes are no
    measure of its values (the wrapper's own data around them, which a state file may lack),
    and it is not compared.

    A host that tries states (damaged ones, to see that the plug-in survives them) goes on past
    each that fails instead: given a function for warnings, every failure goes there, and the
    file is left out or its restore counted as done.
*/
class StateRestore
{
public:
    using Warn = std::function<void (const juce::String&)>;

    /** Without a function for warnings, a state that fails is an error. */
    explicit StateRestore (Warn warnAndGoOn = {}) : warn (std::move (warnAndGoOn)) {}

    /** Reads and checks the files, named relative to the folder. */
    juce::Result read (const juce::StringArray& fileNames, const juce::File& folder, bool isLv2);

    /** Restores every state into the instance in turn and checks that each LV2 state took. */
    juce::Result restore (juce::AudioPluginInstance& plugin) const;

    bool isEmpty() const noexcept       { return states.empty(); }

private:
    struct State
    {
        juce::String name;           ///< the file's full path
        juce::MemoryBlock text;      ///< as the file holds it
        juce::String baseUri;        ///< an LV2 state's: the file's URI
    };

    /** Whether the instance took the LV2 state: ok, or the reason it did not. */
    juce::Result checkTaken (const State& state, const juce::MemoryBlock& before, const juce::MemoryBlock& after) const;

    /** The failure as the result, or, when trying, as a warning (the result is then ok). */
    juce::Result report (const juce::Result& failure) const;

    Warn warn;
    std::vector<State> states;
    bool lv2 = false;
};

} // namespace quillmere::host
