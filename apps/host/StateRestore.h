#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace quillmere::host
{

/** The saved states that the host restores into every instance it makes (--state-in), in
    the order given.

    The files are read and checked before any plug-in is loaded: one that can't be read, that
    the check of its format refuses (Lv2StateCheck, Vst3StateCheck) or that holds no values (an
    LV2 preset without port values or state properties, a VST3 state without the component's
    bytes), fails the run before anything renders. An LV2 state is read as an LV2 host reads a
    state file: its relative URIs resolve against the file's URI (the subject "<>" that hosts
    write, lilv_state_save's form), and JUCE's hosting, which gives lilv the text alone, gets
    it with that base.

    A restore succeeds only when the plug-in took every value the file holds. Neither format
    says so: lilv drops what it cannot map with no more than a line on stderr, and a plug-in
    restores a state cut off inside its own bytes (a valid encoding of a part of them) as far
    as it goes. So the host asks, after each restore:
    - a plug-in built on Kobu, through its exported report (kobu_plugin_state_restores), whether
      it was given its own state and whether that was whole; for an LV2 the ports' values, which
      are the host's, must also read as the file holds them;
    - another LV2 plug-in, through its state: every port value and every property of its own
      state that the file holds must read the same afterwards (the values compared as the
      texts hold them, the ports' as numbers);
    - another VST3 plug-in cannot be asked: its state reaches it as the file holds it, and the
      bytes it saves are no measure of its values (the wrapper's own data around them, which a
      state file may lack).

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

    /** Restores every state into the instance, loaded from the bundle, in turn, and checks
        that the plug-in took each.
    */
    juce::Result restore (juce::AudioPluginInstance& plugin, const juce::File& bundle) const;

    bool isEmpty() const noexcept       { return states.empty(); }

private:
    struct State
    {
        juce::String name;           ///< the file's full path
        juce::MemoryBlock text;      ///< as the file holds it
        juce::String baseUri;        ///< an LV2 state's: the file's URI
    };

    /** What a plug-in built on Kobu says of a restore: whether it was given a state of its
        own, and what was wrong with it.
    */
    struct PluginAnswer
    {
        bool known = false, given = false;
        juce::String problem;
    };

    /** Whether the instance took the state: ok, or the reason it did not. */
    juce::Result checkTaken (const State& state, const PluginAnswer& answer, juce::AudioPluginInstance& plugin) const;

    /** The failure as the result, or, when trying, as a warning (the result is then ok). */
    juce::Result report (const juce::Result& failure) const;

    Warn warn;
    std::vector<State> states;
    bool lv2 = false;
};

} // namespace quillmere::host
