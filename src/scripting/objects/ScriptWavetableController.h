#pragma once

#include "core/synth/WavetablePostFXProcessor.h"
#include "scripting/api/ConstScriptingObject.h"

#include <memory>
#include <vector>

namespace kobu
{
class Processor;
class ScriptableWavetableSynth;
}

namespace kobu::ScriptingObjects
{

/** The script object "WavetableController": the handle to a wavetable generator for its
    resynthesis of audio into wavetables.

    A script sets the resynthesis options ("setResynthesisOptions", read back with
    "getResynthesisOptions"), gives the generator its source audio ("loadData": a File object,
    a Buffer, or an array of Buffers as channels, with a sample rate and a loop range),
    resynthesises it again ("resynthesise"), exports the result ("saveAsKwt": the wavetable
    data tree; "saveAsAudioFile": every cycle of the first sound back to back as a 24-bit WAV
    file at 48 kHz whose loop is one cycle), points the generator at a cache folder
    ("setEnableResynthesisCache"), hears failed resyntheses ("setErrorHandler": the message,
    queued to the script thread) and reshapes every cycle with post-processing steps
    ("setPostFXProcessors", see below).

    Options that a script sets are complete: a missing key takes its default, "PhaseMode" is
    one of "Resample", "ZeroPhase", "StaticPhase" (the default) and "DynamicPhase",
    "NumCycles" is -1 (left to the resynthesis) or rounded up to a power of two of at most 512
    (below 1: 0), "UseLoris" is always false (there is no such analysis here), the FFT orders
    of "DenoiseSettings" are limited to 6 ... 15 and its thresholds, read only as pairs, to
    0 ... 1, the larger first.

    A post-processing step is an object with "Type" (one of getPostFXTypeNames()), the range
    "min", "max", "stepSize", "middlePosition" onto which the cycle's position in the table
    (0 for the first cycle, 1 for the last) is mapped, and optionally "TableProcessor" and
    "TableIndex", a table of that module whose curve shapes the position first. The steps
    replace the generator's steps and the tables are rendered again from the stored cycles,
    on the sample-loading thread.

    The generator is held weakly. A handle made for a module that is no wavetable generator,
    or whose module is gone, does nothing: every method returns undefined and none raises a
    script error. Bad arguments change nothing either.
*/
class ScriptWavetableController : public ConstScriptingObject
{
public:
    /** The types of the post-processing steps, in index order. */
    enum PostFXType
    {
        Identity = 0, Custom, Sin, Warp, FM1, FM2, FM3, FM4, Sync, Root, Clip, Tanh, Bitcrush,
        SampleAndHold, Fold, Normalise, Phase,
        numPostFXTypes
    };

    ScriptWavetableController (ProcessorWithScriptingContent* processor, Processor* module);
    ~ScriptWavetableController() override;

    juce::Identifier getObjectName() const override     { return "WavetableController"; }

    bool objectDeleted() const override                 { return getSynth() == nullptr; }
    bool objectExists() const override                  { return getSynth() != nullptr; }

    //==============================================================================
    juce::var getResynthesisOptions() const;
    void setResynthesisOptions (const juce::var& options);
    void resynthesise();
    void saveAsKwt (const juce::var& file);
    void saveAsAudioFile (const juce::var& file);
    void setEnableResynthesisCache (const juce::var& folder, bool clearCache);
    void setErrorHandler (const juce::var& callback);
    void loadData (const juce::var& source, double sampleRate, const juce::var& loopRange);
    void setPostFXProcessors (const juce::var& list);

    //==============================================================================
    /** The complete options that an options object of a script stands for (see the class
        comment), keys in the order of "getResynthesisOptions".
    */
    static juce::var createCompleteOptions (const juce::var& options);

    /** "Identity", "Custom", "Sin", "Warp", "FM1" ... "FM4", "Sync", "Root", "Clip", "Tanh",
        "Bitcrush", "SampleAndHold", "Fold", "Normalise", "Phase".
    */
    static const juce::StringArray& getPostFXTypeNames();

    /** The function that a step of the type applies to one cycle (none for "Identity",
        "Custom" and anything else).
    */
    static WavetablePostFXProcessor::Function createCycleFunction (int type);

    /** The steps of a script's list; tables are searched from the root (may be null). */
    static std::vector<WavetablePostFXProcessor> createPostFXSteps (const juce::var& list, Processor* root);

    /** The kwt bytes of a tree (JUCE's binary value-tree form). */
    static juce::MemoryBlock createKwtData (const juce::ValueTree& wavetableData);

private:
    /** Where the generator's errors go: shared with the generator's callback, which holds it
        weakly, so that errors are dropped once this object is gone.
    */
    struct ErrorForwarder;

    /** The generator while it lives, else null. */
    ScriptableWavetableSynth* getSynth() const;

    juce::WeakReference<Processor> module;
    std::shared_ptr<ErrorForwarder> errorForwarder;

    JUCE_DECLARE_NON_COPYABLE (ScriptWavetableController)
};

} // namespace kobu::ScriptingObjects
