#pragma once

#include "core/synth/WavetablePostFXProcessor.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <vector>

namespace kobu
{

class MultiChannelAudioBuffer;

/** The interface through which scripts drive a wavetable generator: its resynthesis options,
    the audio file it resynthesises, the post-processing steps of its cycles, its cache folder,
    its current wavetable and the wavetables its index can load.

    The generator mixes it in; the script objects reach the module through it, so that script
    code needs no generator header. Loads and re-renders run later on the sample-loading thread
    with the voices killed; the calls return first. The interface is never destroyed through
    itself.

    @code
    if (auto* w = dynamic_cast<ScriptableWavetableSynth*> (module))
        w->resynthesiseAudioFile();
    @endcode
*/
class ScriptableWavetableSynth
{
public:
    /** The loaded index of the wavetable made from the module's audio file. */
    static constexpr int audioFileTableIndex = 900000;

    using ErrorCallback = std::function<void (const juce::String& message)>;

    //==============================================================================
    /** The options as the script object of "getResynthesisOptions" (keys in their order). */
    virtual juce::var getResynthesisOptionsObject() const = 0;

    /** Replaces every option with those of a complete options object. */
    virtual void setResynthesisOptionsObject (const juce::var& options) = 0;

    /** Where failed loads are reported (an empty function drops them); called on the thread
        that ran the load.
    */
    virtual void setResynthesisErrorCallback (const ErrorCallback& callback) = 0;

    //==============================================================================
    /** The index of what plays: 0 nothing, 1 ... a bank entry or kwt file, or
        audioFileTableIndex.
    */
    virtual int getLoadedTableIndex() const = 0;

    /** Loads the wavetable of the current index again (the audio file is resynthesised with
        the current options when the index is audioFileTableIndex).
    */
    virtual void reloadCurrentTable() = 0;

    /** The audio file that the module resynthesises. */
    virtual MultiChannelAudioBuffer* getResynthesisSource() = 0;

    /** The folder of the resynthesis cache (an empty file: no cache). */
    virtual void setResynthesisCache (const juce::File& folder) = 0;

    /** Replaces the post-processing steps and renders the tables again from the stored cycles. */
    virtual void setPostFXStepsAndRender (std::vector<WavetablePostFXProcessor> steps) = 0;

    //==============================================================================
    /** The wavetable data tree the current sounds were made of (invalid when none). */
    virtual juce::ValueTree getCurrentWavetableTree() const = 0;

    /** The cycles of the first sound back to back (one or two channels) and the length of one
        cycle; false, with nothing written, when the first sound is no wavetable.
    */
    virtual bool getFirstSoundCycles (juce::AudioBuffer<float>& cycles, int& cycleLength) const = 0;

    //==============================================================================
    /** The bank file that the module's indexes load from (an empty path when there is none). */
    virtual juce::File getWavetableBankFile() const = 0;

    /** The names of the wavetables of a bank in bank order; none, with the reason, for a
        damaged bank (a bank of another product has no names and no error).
    */
    virtual juce::Result readWavetableBankNames (juce::InputStream& bank, juce::StringArray& names) const = 0;

    /** The kwt files that the indexes load when there is no bank, in index order. */
    virtual juce::Array<juce::File> getWavetableFiles() const = 0;

protected:
    virtual ~ScriptableWavetableSynth() = default;
};

} // namespace kobu
