#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace quillmere
{

//==============================================================================
/** What the instances of this plug-in binary report about themselves to a host of ours.

    A host sees a plug-in only through its format (parameters, state, audio), and none of them
    carries the overlay that an instance raises when its samples are missing: a DAW shows it in
    the plug-in's window. quillmere-host renders without a window, so the binary answers it
    through an exported function, kobu_plugin_missing_samples() (the way JUCE's LV2 manifest
    helper asks a binary for its description): the host finds the function in the binary it has
    loaded and asks it after a render. In the same way kobu_plugin_state_restores() tells it
    whether a saved state it handed over was one the plug-in could take whole, which neither
    format says (a state cut off restores the part before the cut without a word).

    Nor does a format say when the plug-in has finished what a value of the host's started: a
    choice of an effect gives the slot's knobs the effect's start values, which the plug-in
    reports to the host a moment later, from its own message thread (or with the next block), and
    a DAW shows them when they come. quillmere-host reads its copy of the parameters at once, so
    the binary says through kobu_plugin_host_work_pending() whether such work is still under
    way, and the host waits for it before it describes the parameters or saves the state.

    Every instance that createPluginFilter() makes is registered; one that is gone no longer
    counts.
*/
class PluginInstanceReports
{
public:
    /** Registers an instance that the binary has made. Message thread. */
    static void add (juce::AudioProcessor& instance);

    enum class Samples
    {
        noInstance,     ///< no instance of the binary exists
        present,        ///< the newest instance raised no missing-samples overlay
        missing         ///< it did: its samples were not found or are not installed
    };

    /** What the newest instance that still exists reports about its samples; when they are
        missing, the overlay's text goes into text.
    */
    static Samples findMissingSamples (juce::String& text);

    /** The number of states that the host has given the newest instance that still exists
        (its setStateInformation()), and why the last of them was not a whole state of the
        plug-in (empty when it was, see FrontendProcessor::getStateRestoreRecord()); -1 when
        no instance exists.
    */
    static int findStateRestores (juce::String& problem);

    enum class HostWork
    {
        noInstance,     ///< no instance of the binary exists
        done,           ///< the newest instance has passed everything to the host
        pending         ///< it still applies the host's values, or has changes to report
    };

    /** Whether the newest instance that still exists works on what the host set: a value of the
        host's waits for the script thread (or runs its control callback there), or a parameter
        has a change that has not been passed to the host's wrapper yet
        (kobu::KobuPluginParameterBase::hasChangeOnItsWay()).
    */
    static HostWork findHostWork();
};

} // namespace quillmere

/** For quillmere-host: 1 when the newest instance of this binary reports missing samples, with
    the report (UTF-8, cut to fit and ended by a zero) written into text; 0 when it does not, and
    -1 when no instance exists. Any thread, while no instance is being made or deleted.
*/
extern "C" __attribute__ ((visibility ("default"))) int kobu_plugin_missing_samples (char* text, int textSize);

/** For quillmere-host, which asks before and after it hands the plug-in a saved state: the
    number of states that the newest instance of this binary has been given, with why the last
    one was not a whole state of the plug-in (UTF-8, cut to fit and ended by a zero) written
    into text, which is empty when it was; -1 when no instance exists. Any thread, while no
    instance is being made or deleted.
*/
extern "C" __attribute__ ((visibility ("default"))) int kobu_plugin_state_restores (char* text, int textSize);

/** For quillmere-host: 1 while the newest instance of this binary works on what the host set
    (see PluginInstanceReports::findHostWork()), 0 when it has passed everything to the host's
    wrapper, -1 when no instance exists. An LV2 host gets the reports with its next block. Any
    thread, while no instance is being made or deleted.
*/
extern "C" __attribute__ ((visibility ("default"))) int kobu_plugin_host_work_pending();
