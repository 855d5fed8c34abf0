#pragma once

#include <juce_core/juce_core.h>

namespace kobu
{

class WavetableSynth;
struct WavetableCycleSet;

/** The load of a wavetable generator's sounds, run on the sample-loading thread with the
    voices killed: from "LoadedBankIndex" it removes every sound (0), loads a bank entry or
    kwt file (1 ...), or makes a wavetable from the module's audio file (900000).

    From an audio file: a selection of a power of two up to 2048 samples is one cycle; a file
    whose strongest correlation lag is a power of two is cut into cycles of that length;
    anything else (or "ForceResynthesis") is resynthesised cycle by cycle from analysis frames
    (ResynthInfo). The cycles are stored compressed in the module (and in the resynthesis
    cache folder, when one is set, so that the same file with the same options is read back
    instead of being resynthesised again), post-processed, normalised and rendered into
    mip-map levels.

    A failed load leaves the module without sounds and hands the message to its error
    handler.
*/
struct WavetableLoadJob
{
    /** "Cannot detect root pitch of this sample" */
    static const char* const noRootPitchMessage;

    /** "ERROR: Sample length is not multiple of cycle size. ..." */
    static const char* const notMultipleMessage;

    /** Runs the load that the module's index names; false when it failed. */
    static bool run (WavetableSynth& synth);

    /** Rebuilds the tables from the module's cycle store (post-processing and mip-maps). */
    static bool renderPostFX (WavetableSynth& synth);

    /** The cache file name of a source reference and the options' JSON text. */
    static juce::String getCacheFileName (const juce::String& reference, const juce::String& optionsJSON);

    /** Stores the cycles compressed in the module and, when a cache folder is set, on disk. */
    static void storeCycles (WavetableSynth& synth, const juce::String& reference, const WavetableCycleSet& set);

    /** Post-processing and mip-maps of the set, then the module's sounds. */
    static juce::Result finishCycles (WavetableSynth& synth, WavetableCycleSet& set);

private:
    static juce::Result loadFromAudioFile (WavetableSynth& synth);
    static juce::Result loadFromBank (WavetableSynth& synth, int index);

    /** Gives the module the sounds of the tree, reporting the children it leaves out. */
    static juce::Result installTree (WavetableSynth& synth, const juce::ValueTree& tree);
};

} // namespace kobu
