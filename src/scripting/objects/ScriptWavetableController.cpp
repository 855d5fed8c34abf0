/*
 * Gives scripts control over a wavetable synth: options and source audio for resynthesis, saving
 * of the result, an error function and a list of effects that reshape cycles. Calls enter through
 * the functions registered in the constructor, which hand their arguments to the member functions;
 * these fetch the synth through getSynth and do nothing without one. Option objects are filled up
 * with defaults before the synth gets them. Errors travel the other way, from the synth through a
 * shared forwarder to the script's function. The cycle functions work in place on plain float
 * arrays and reach the synth inside the effect steps.
 */
#include "scripting/objects/ScriptWavetableController.h"

#include "complexdata/MultiChannelAudioBuffer.h"
#include "complexdata/Table.h"
#include "core/modulation/ExternalDataOwners.h"
#include "core/modules/Processor.h"
#include "core/modules/ProcessorHelpers.h"
#include "core/synth/ModulatorSynthChain.h"
#include "core/synth/ScriptableWavetableSynth.h"
#include "frontend/controller/MainController.h"
#include "nodegraph/ranges/RangeHelpers.h"
#include "resources/pools/PoolReference.h"
#include "scripting/api/ScriptingApiFileSystem.h"
#include "scripting/api/WeakCallbackHolder.h"
#include "scripting/objects/ScriptFile.h"
#include "scripting/processors/VariantBuffer.h"
#include "update/FileReplacement.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

namespace kobu::ScriptingObjects
{

// Link between the synth's error callback and the script's function. The controller owns it
// through a shared pointer and the callback holds a weak one, so the synth can keep its callback
// after the controller has gone.
struct ScriptWavetableController::ErrorForwarder
{
    /** Queues the message to the script's function, when one is set. The call is made after
        the lock is left: it takes the script lock, which a script that sets a new function
        holds while it takes this one.
    */
    void forward (const juce::String& message)
    {
        // A reference of its own keeps the holder alive during the call, even if another thread
        // sets a new function or the controller is destroyed meanwhile.
        std::shared_ptr<WeakCallbackHolder> current;

        {
            const juce::ScopedLock sl (lock);
            current = callback;
        }

        if (current != nullptr && current->isValid())
            current->callWithStringArgument (message);
    }

    // Guards the callback pointer alone, not the call made through it.
    juce::CriticalSection lock;
    std::shared_ptr<WeakCallbackHolder> callback;
};

namespace
{
    using V = const juce::var&;

    // Null for an object of another class; the registered functions then return undefined without
    // doing anything.
    ScriptWavetableController* asWavetableController (ApiClass* o) noexcept
    {
        return dynamic_cast<ScriptWavetableController*> (o);
    }

    /** Rounds halves to the even neighbour (the default floating-point rounding). */
    int roundWavetableValue (double x) noexcept
    {
        // 2.5 gives 2 and 3.5 gives 4. Not-a-number and infinity give 0, and the limits keep the
        // conversion to int defined.
        return std::isfinite (x) ? (int) juce::jlimit (-2147483648.0, 2147483647.0, std::nearbyint (x)) : 0;
    }

    /** Reads a pair of thresholds: [high, low] limited to 0 ... 1, or the defaults. */
    juce::var readTransientThresholds (V value, double defaultHigh, double defaultLow)
    {
        // These stay in force for anything but an array of exactly two elements.
        double high = defaultHigh, low = defaultLow;

        if (auto* a = value.getArray(); a != nullptr && a->size() == 2)
        {
            const auto x = (double) (*a)[0];
            const auto y = (double) (*a)[1];

            // Not-a-number has no place in 0 ... 1: such a pair is no pair.
            if (! std::isnan (x) && ! std::isnan (y))
            {
                // The order in the array does not matter: [0.3, 0.9] gives high 0.9 and low 0.3,
                // and [1.5, -0.2] gives 1 and 0.
                high = juce::jlimit (0.0, 1.0, juce::jmax (x, y));
                low = juce::jlimit (0.0, 1.0, juce::jmin (x, y));
            }
        }

        return juce::Array<juce::var> { high, low };
    }

    /** A number as an int: a fraction is cut off, a value beyond the int range is limited to
        it (a plain conversion of such a double would be undefined).
    */
    int toWavetableInt (V value) noexcept
    {
        // 3.9 gives 3, -3.9 gives -3, 1e12 gives 2147483647 and not-a-number gives 0. Values of
        // other types use the conversion of juce::var.
        if (value.isDouble())
        {
            const double d = value;
            return std::isfinite (d) ? (int) juce::jlimit (-2147483648.0, 2147483647.0, d) : 0;
        }

        return (int) value;
    }

    // The default stands in for a missing property only. A property that is there but has another
    // type is converted, not replaced by the default.
    template <typename T>
    T optionOr (V object, const char* key, T defaultValue)
    {
        if (! (object.isObject() && object.hasProperty (key)))
            return defaultValue;

        if constexpr (std::is_same_v<T, int>)
            return toWavetableInt (object[key]);
        else
            return (T) object[key];
    }

    /** The folder or file of a script value (File object, absolute path or location). */
    juce::File wavetableFileOf (ProcessorWithScriptingContent* p, V value)
    {
        return ScriptingApi::FileSystem::getFileOfValue (p, value, true);
    }

    //==============================================================================
    // The cycle functions: each changes one cycle of n samples in place.

    /** Reads a copy of the cycle along a moving position, weighting the sample after the
        position with 1 - f and the one at it with f; wrap reads the neighbour of the last
        sample from the start.
    */
    template <typename Advance>
    void resampleCycle (float* s, int n, bool wrap, Advance&& advance)
    {
        // A single sample has no neighbour to blend with, and warpCycle's step divides by n - 1.
        if (n < 2)
            return;

        // The read position can fall behind i, where s already holds new values, so reading has to
        // use a copy. This allocates on every call.
        const std::vector<float> c (s, s + n);
        double p = 0.0;

        for (int i = 0; i < n; ++i)
        {
            const int j = juce::jlimit (0, n - 1, (int) p);
            const auto f = (float) (p - (double) j);
            // For n = 4 and j = 3 the neighbour is sample 0 with wrap and sample 3 itself without.
            const int next = wrap ? (j + 1) % n : juce::jmin (j + 1, n - 1);
            s[i] = c[(size_t) next] * (1.0f - f) + c[(size_t) j] * f;
            // The position moves after the sample is written, so the first output is always read
            // at position 0.
            p = advance (p, i);

            // A control value that is not-a-number passes through jlimit and fmod unchanged;
            // converting such a position to int in the next round would be undefined.
            if (! std::isfinite (p))
                p = 0.0;
        }
    }

    void warpCycle (float* s, int n, double v)
    {
        resampleCycle (s, n, false, [n, v] (double p, int i)
        {
            // The step runs in a line from 1 - 2(v - 0.5) to 1 + 2(v - 0.5). With v = 0.5 it stays
            // 1; with v = 1 it grows from 0 to 2, so the start is stretched and the end squeezed;
            // v = 0 does the reverse.
            p += 1.0 + (4.0 * (double) i / (double) (n - 1) - 2.0) * (v - 0.5);
            return juce::jlimit (0.0, (double) (n - 1), p);
        });
    }

    void syncCycle (float* s, int n, double v)
    {
        // With v = 0.75 the step is 0.25, so the output covers about the first quarter of the
        // cycle. The lower bound of 0.01 keeps the position moving for v = 1 and above.
        const double step = juce::jmax (1.0 - v, 0.01);

        resampleCycle (s, n, false, [n, step] (double p, int)
        {
            return juce::jlimit (0.0, (double) (n - 1), p + step);
        });
    }

    void fmCycle (float* s, int n, double v, int k)
    {
        resampleCycle (s, n, true, [n, v, k] (double p, int i)
        {
            // The step swings between 1 - v and 1 + v, k times per cycle. With n = 4, k = 1 and v
            // = 1 the steps are 1, 2, 1, 0: they add up to 4, so the position returns to its
            // start.
            p += 1.0 + v * std::sin (juce::MathConstants<double>::twoPi * (double) k * (double) i / (double) n);
            p = std::fmod (p, (double) n);

            // fmod keeps the sign of its first argument; with n = 8 a position of -1 becomes 7.
            if (p < 0.0)
                p += (double) n;

            // A tiny negative remainder plus n can round to n itself.
            return p >= (double) n ? 0.0 : p;
        });
    }

    void sinCycle (float* s, int n, double v)
    {
        // The factor is 1 at v = 0, so the sine shapes the cycle even then: a sample of 1.0
        // becomes about 0.84. At v = 1 it is about 7.28, which folds loud samples several times.
        const float k = (float) v * 2.0f * 3.1415927f + 1.0f;

        for (int i = 0; i < n; ++i)
            s[i] = std::sin (s[i] * k);
    }

    void rootCycle (float* s, int n, double v)
    {
        // Adds one full sine period of amplitude v. The sum is not limited: a sample of 0.8 at a
        // quarter of the cycle becomes 1.8 with v = 1.
        for (int i = 0; i < n; ++i)
            s[i] += (float) (v * std::sin (juce::MathConstants<double>::twoPi * (double) i / (double) n));
    }

    void clipCycle (float* s, int n, double v)
    {
        // The sign of v has no effect: 0.25 and -0.25 both limit to 0.75. The limit does not fall
        // below 0.01, which is also what not-a-number gives, because its comparison is false.
        const auto a = (float) std::abs (v);
        const float limit = a < 0.99f ? 1.0f - a : 0.01f;
        juce::FloatVectorOperations::clip (s, s, -limit, limit, n);
    }

    void tanhCycle (float* s, int n, double v)
    {
        // g sets both the drive and the blend. At 0 the sample is unchanged, at 1 it is tanh (10
        // s); with g = 0.5 a sample of 0.1 becomes 0.05 + 0.5 * tanh (0.5), about 0.28.
        const auto g = (float) v;

        for (int i = 0; i < n; ++i)
            s[i] = s[i] * (1.0f - g) + std::tanh (10.0f * s[i] * g) * g;
    }

    void bitcrushCycle (float* s, int n, double v)
    {
        // The step size grows from 0.0025 at v = 0 to 0.2525 at v = 1. fmod keeps the sign of the
        // sample, so values move towards zero: with v = 1, 0.6 becomes 0.505 and -0.6 becomes
        // -0.505.
        const auto q = (float) ((v + 0.01) * 0.25);

        // A step of 0 would turn every sample into not-a-number.
        if (q == 0.0f || ! std::isfinite (q))
            return;

        for (int i = 0; i < n; ++i)
            s[i] -= std::fmod (s[i], q);
    }

    void sampleAndHoldCycle (float* s, int n, double v)
    {
        // The hold length is an eighth of the cycle at v = 1: 256 of 2048 samples, which leaves 8
        // levels. At v = 0 it is raised to 1, which changes nothing and keeps the modulo below
        // from dividing by zero.
        const int h = juce::jlimit (1, juce::jmax (1, n), roundWavetableValue ((double) n * v * 0.125));
        float held = 0.0f;

        for (int i = 0; i < n; ++i)
        {
            if (i % h == 0)
                held = s[i];
            else
                s[i] = held;
        }
    }

    void foldCycle (float* s, int n, double v)
    {
        // Samples beyond the threshold are mirrored at it, once. With v = 0.4 the threshold is
        // 0.6, so 0.9 becomes 0.3 and -0.9 becomes -0.3.
        const auto b = (float) juce::jlimit (0.0, 1.0, 1.0 - v);

        for (int i = 0; i < n; ++i)
        {
            if (s[i] > b)
                s[i] = 2.0f * b - s[i];
            else if (s[i] < -b)
                s[i] = -2.0f * b - s[i];
        }
    }

    void normaliseCycle (float* s, int n, double v)
    {
        if (v == 0.0 || n < 1)
            return;

        // The peak is the larger distance from zero on either side, so a cycle that reaches
        // further down than up is measured by its lowest sample.
        const auto range = juce::FloatVectorOperations::findMinAndMax (s, n);
        const float peak = juce::jmax (std::abs (range.getStart()), std::abs (range.getEnd()));

        // A silent cycle has a peak of 0 and would be divided by it; it stays silent instead.
        if (peak == 0.0f || ! std::isfinite (peak))
            return;

        // Blends the gain between 1 and 1 / peak. A peak of 0.5 with v = 0.5 gives a gain of 0.5 /
        // 0.5 + 0.5 = 1.5 and a new peak of 0.75.
        const auto w = (float) juce::jlimit (0.0, 1.0, v);
        juce::FloatVectorOperations::multiply (s, w / peak + (1.0f - w), n);
    }

    void phaseCycle (float* s, int n, double v)
    {
        if (n < 2)
            return;

        // With n = 2048 and v = 0.25 sample 512 becomes the first one, and the 512 samples before
        // it move to the end. v = 1 is limited to a shift of n - 1, and negative values give no
        // shift.
        const int d = juce::jlimit (0, n - 1, roundWavetableValue ((double) n * v));
        std::rotate (s, s + d, s + n);
    }
} // namespace

//==============================================================================
ScriptWavetableController::ScriptWavetableController (ProcessorWithScriptingContent* processor, Processor* m)
    : ConstScriptingObject (processor, 0),
      module (dynamic_cast<ScriptableWavetableSynth*> (m) != nullptr ? m : nullptr),
      errorForwarder (std::make_shared<ErrorForwarder>())
{
    // A module of another type was turned into null by the cast above, so no name is set here and
    // the methods find no synth.
    if (auto* p = module.get())
        setInstanceName (Processor::isValidIdentifierText (p->getId()) ? juce::Identifier (p->getId()) : juce::Identifier ("WavetableController"));

    // The digit in each register call matches the number of script arguments its lambda takes. The
    // lambdas capture nothing and get the object as their first argument.
    registerMethod0 ("getResynthesisOptions", [] (ApiClass* o) -> juce::var
    {
        auto* c = asWavetableController (o);
        return c != nullptr ? c->getResynthesisOptions() : juce::var::undefined();
    });

    registerMethod1 ("setResynthesisOptions", [] (ApiClass* o, V options) -> juce::var
    {
        if (auto* c = asWavetableController (o)) c->setResynthesisOptions (options);
        return juce::var::undefined();
    });

    registerMethod0 ("resynthesise", [] (ApiClass* o) -> juce::var
    {
        if (auto* c = asWavetableController (o)) c->resynthesise();
        return juce::var::undefined();
    });

    registerMethod1 ("saveAsKwt", [] (ApiClass* o, V file) -> juce::var
    {
        if (auto* c = asWavetableController (o)) c->saveAsKwt (file);
        return juce::var::undefined();
    });

    registerMethod1 ("saveAsAudioFile", [] (ApiClass* o, V file) -> juce::var
    {
        if (auto* c = asWavetableController (o)) c->saveAsAudioFile (file);
        return juce::var::undefined();
    });

    registerMethod2 ("setEnableResynthesisCache", [] (ApiClass* o, V folder, V clear) -> juce::var
    {
        if (auto* c = asWavetableController (o)) c->setEnableResynthesisCache (folder, (bool) clear);
        return juce::var::undefined();
    });

    registerMethod1 ("setErrorHandler", [] (ApiClass* o, V callback) -> juce::var
    {
        if (auto* c = asWavetableController (o)) c->setErrorHandler (callback);
        return juce::var::undefined();
    });

    registerMethod3 ("loadData", [] (ApiClass* o, V source, V sampleRate, V loopRange) -> juce::var
    {
        if (auto* c = asWavetableController (o)) c->loadData (source, (double) sampleRate, loopRange);
        return juce::var::undefined();
    });

    registerMethod1 ("setPostFXProcessors", [] (ApiClass* o, V list) -> juce::var
    {
        if (auto* c = asWavetableController (o)) c->setPostFXProcessors (list);
        return juce::var::undefined();
    });
}

ScriptWavetableController::~ScriptWavetableController()
{
    // The generator keeps its callback; it finds the forwarder gone from now on.
    const juce::ScopedLock sl (errorForwarder->lock);
    // A message being forwarded at this moment either holds its own reference already and
    // completes its call, or finds no function.
    errorForwarder->callback.reset();
}

ScriptableWavetableSynth* ScriptWavetableController::getSynth() const
{
    // Null without a module. Callers have to check the result.
    return dynamic_cast<ScriptableWavetableSynth*> (module.get());
}

//==============================================================================
juce::var ScriptWavetableController::getResynthesisOptions() const
{
    if (auto* s = getSynth())
        return s->getResynthesisOptionsObject();

    return juce::var::undefined();
}

void ScriptWavetableController::setResynthesisOptions (const juce::var& options)
{
    auto* s = getSynth();

    if (s == nullptr)
        return;

    // The completed object replaces the former options: a key the script leaves out goes back to
    // its default, not to the value set before.
    s->setResynthesisOptionsObject (createCompleteOptions (options));

    std::weak_ptr<ErrorForwarder> forwarder = errorForwarder;

    // The forwarder is connected to the synth here, while setErrorHandler only exchanges the
    // function inside it, so the script may call the two in either order.
    s->setResynthesisErrorCallback ([forwarder] (const juce::String& message)
    {
        if (auto f = forwarder.lock())
            f->forward (message);
    });
}

void ScriptWavetableController::resynthesise()
{
    // Only the table made from the audio file is built again; while another table is loaded the
    // call has no effect.
    if (auto* s = getSynth())
        if (s->getLoadedTableIndex() == ScriptableWavetableSynth::audioFileTableIndex)
            s->reloadCurrentTable();
}

juce::MemoryBlock ScriptWavetableController::createKwtData (const juce::ValueTree& wavetableData)
{
    juce::MemoryBlock data;

    if (wavetableData.isValid())
    {
        // The block gets its final size when the stream is destroyed, so the stream has to end
        // before the block is returned. An invalid tree gives an empty block.
        juce::MemoryOutputStream out (data, false);
        wavetableData.writeToStream (out);
    }

    return data;
}

void ScriptWavetableController::saveAsKwt (const juce::var& fileObject)
{
    auto* s = getSynth();
    // Only a File object is accepted here, whereas saveAsAudioFile also takes a path.
    auto* f = ScriptFile::fromVar (fileObject);

    if (s == nullptr || f == nullptr)
        return;

    const auto tree = s->getCurrentWavetableTree();

    if (! tree.isValid())
        return;

    const auto target = f->getFile();

    if (! target.getParentDirectory().createDirectory().wasOk())
        return;

    // Written beside the target, which is replaced only after the whole tree is on disk.
    FileReplacement temporary (target, FileReplacement::productOptions());

    if (temporary.begin().failed())
        return;

    {
        // The stream lives in a block of its own so that the file is closed before commit puts it
        // in the target's place.
        juce::FileOutputStream out (temporary.getTemporary(), 16384);

        if (! out.openedOk())
            return;

        tree.writeToStream (out);
        // Buffered bytes may reach the disk only now, so the status is checked after the flush; a
        // failure leaves without commit.
        out.flush();

        if (out.getStatus().failed())
            return;
    }

    temporary.commit();
}

void ScriptWavetableController::saveAsAudioFile (const juce::var& fileValue)
{
    auto* s = getSynth();

    if (s == nullptr)
        return;

    // A value that names no file gives an empty File, which is turned away together with folders.
    const auto target = wavetableFileOf (getScriptProcessor(), fileValue);

    if (target == juce::File() || target.isDirectory())
        return;

    juce::AudioBuffer<float> cycles;
    int cycleLength = 0;

    // Without a wavetable sound there is nothing to write, and the target stays as it is.
    if (! s->getFirstSoundCycles (cycles, cycleLength) || cycles.getNumSamples() < 1)
        return;

    if (! target.getParentDirectory().createDirectory().wasOk())
        return;

    juce::StringPairArray metadata;
    metadata.set ("Loop0Start", "0");
    // The end of a sample loop is inclusive: a cycle of 2048 samples is marked 0 to 2047. The loop
    // marks the first cycle, so a reader can learn the cycle length from it.
    metadata.set ("Loop0End", juce::String (cycleLength - 1));
    metadata.set ("NumSampleLoops", "1");

    FileReplacement temporary (target, FileReplacement::productOptions());

    if (temporary.begin().failed())
        return;

    {
        auto stream = std::make_unique<juce::FileOutputStream> (temporary.getTemporary(), 16384);

        if (! stream->openedOk())
            return;

        juce::WavAudioFormat wav;
        // The writer takes over the stream only if it is created; until then the unique_ptr
        // deletes the stream on a failure.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 48000.0, (unsigned int) cycles.getNumChannels(),
                                                                              24, metadata, 5));

        if (writer == nullptr)
            return;

        stream.release();   // the writer owns it now

        if (! writer->writeFromAudioSampleBuffer (cycles, 0, cycles.getNumSamples()))
            return;
    }

    // By now the end of the block has destroyed the writer, which completes the WAV header and
    // closes the file.
    temporary.commit();
}

void ScriptWavetableController::setEnableResynthesisCache (const juce::var& folderValue, bool clearCache)
{
    auto* s = getSynth();

    if (s == nullptr)
        return;

    const auto folder = wavetableFileOf (getScriptProcessor(), folderValue);
    s->setResynthesisCache (folder);

    // Deletes only the *.tmp files directly in the folder; subfolders and other files stay.
    if (clearCache && folder != juce::File() && folder.isDirectory())
        for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, "*.tmp"))
            f.deleteFile();
}

void ScriptWavetableController::setErrorHandler (const juce::var& callback)
{
    if (getSynth() == nullptr)
        return;

    auto holder = std::make_shared<WeakCallbackHolder> (getScriptProcessor(), this, callback, 1);

    // A value that is no usable function leaves the former one in place, so passing such a value
    // does not remove the handler.
    if (! holder->isValid())
        return;

    // The holder is set up completely before it is published under the lock, since another thread
    // may forward a message through it straight away.
    holder->bindThisObject (this);
    holder->holdFunctionStrongly();

    const juce::ScopedLock sl (errorForwarder->lock);
    errorForwarder->callback = std::move (holder);
}

void ScriptWavetableController::loadData (const juce::var& source, double sampleRate, const juce::var& loopRange)
{
    auto* s = getSynth();
    auto* slot = s != nullptr ? s->getResynthesisSource() : nullptr;

    if (slot == nullptr)
        return;

    juce::Range<int> loop;

    if (auto* a = loopRange.getArray(); a != nullptr && a->size() == 2)
    {
        const int start = toWavetableInt ((*a)[0]);
        // An end before the start is raised to it: [100, 50] gives an empty range at 100. Without
        // an array of two elements the range stays empty at 0.
        loop = { start, juce::jmax (start, toWavetableInt ((*a)[1])) };
    }

    // A file is handed over as a pool reference string and not as samples; the sample rate and
    // loop range arguments play no part in this branch.
    if (auto* f = ScriptFile::fromVar (source))
    {
        auto* mc = module != nullptr ? module->getMainController() : nullptr;
        const PoolHelpers::Reference reference (mc, f->getFile().getFullPathName(), FileHandlerBase::AudioFiles);
        slot->fromBase64String (reference.getReferenceString());
        return;
    }

    std::vector<const juce::VariantBuffer*> channels;

    if (auto* list = source.getArray())
    {
        // Elements that are no buffers are skipped without leaving a silent channel: [buffer, 5,
        // buffer] gives two channels.
        for (const auto& element : *list)
            if (auto* b = juce::VariantBuffer::fromVar (element))
                channels.push_back (b);
    }
    else if (auto* b = juce::VariantBuffer::fromVar (source))
    {
        channels.push_back (b);
    }

    // A rate that is not a positive number cannot be played or analysed.
    if (channels.empty() || ! std::isfinite (sampleRate) || sampleRate <= 0.0)
        return;

    // The length of the last buffer; a shorter channel is filled up with silence.
    const int length = channels.back()->size();
    juce::AudioSampleBuffer data ((int) channels.size(), length);
    // The constructor leaves the samples uninitialised, and the copy below does not fill the rest
    // of a shorter channel. Lengths of 60 and 100 give 100 samples with 40 silent ones in the
    // first channel; 100 and 60 cut the first to 60.
    data.clear();

    for (size_t c = 0; c < channels.size(); ++c)
        if (const auto n = juce::jmin (length, channels[c]->size()); n > 0)
            data.copyFrom ((int) c, 0, channels[c]->getReadPointer(), n);

    slot->setFromAudioBuffer (data, sampleRate, loop);
}

void ScriptWavetableController::setPostFXProcessors (const juce::var& list)
{
    auto* s = getSynth();

    if (s == nullptr)
        return;

    auto* mc = module != nullptr ? module->getMainController() : nullptr;
    // A list that is no array gives the synth an empty set of steps. Without a main controller the
    // steps are still created, but no tables are looked up for them.
    s->setPostFXStepsAndRender (createPostFXSteps (list, mc != nullptr ? mc->getMainSynthChain() : nullptr));
}

//==============================================================================
juce::var ScriptWavetableController::createCompleteOptions (const juce::var& options)
{
    static const char* const phaseModes[] = { "Resample", "ZeroPhase", "StaticPhase", "DynamicPhase" };

    auto* o = new juce::DynamicObject();
    juce::var result (o);

    // The name has to match exactly, including case; anything else gives "StaticPhase".
    const auto modeName = optionOr<juce::String> (options, "PhaseMode", {});
    juce::String mode = "StaticPhase";

    for (auto* name : phaseModes)
        if (modeName == name)
            mode = name;

    int numCycles = optionOr<int> (options, "NumCycles", -1);

    // -1 passes through unchanged and other values below 1 become 0. The rest is rounded up to a
    // power of two: 100 gives 128. Limiting to 512 first keeps 513 from becoming 1024.
    if (numCycles != -1)
        numCycles = numCycles < 1 ? 0 : juce::nextPowerOfTwo (juce::jmin (numCycles, 512));

    o->setProperty ("PhaseMode", mode);
    o->setProperty ("MipMapSize", optionOr<int> (options, "MipMapSize", 12));
    o->setProperty ("CycleMultiplier", optionOr<int> (options, "CycleMultiplier", 4));
    o->setProperty ("UseTransientMode", optionOr<bool> (options, "UseTransientMode", true));
    o->setProperty ("NumCycles", numCycles);
    o->setProperty ("ForceResynthesis", optionOr<bool> (options, "ForceResynthesis", false));
    // Fixed, whatever the script's object holds for this key.
    o->setProperty ("UseLoris", false);
    o->setProperty ("ReverseOrder", optionOr<bool> (options, "ReverseOrder", false));
    o->setProperty ("RemoveNoise", optionOr<bool> (options, "RemoveNoise", true));

    const auto d = options.isObject() ? options["DenoiseSettings"] : juce::var();
    // A value that is no object becomes void, so every lookup below falls back to its default and
    // the result always has a complete DenoiseSettings object.
    const auto denoise = d.isObject() ? d : juce::var();

    auto* ds = new juce::DynamicObject();
    // The order is the exponent of the FFT size: 6 to 15 means 64 to 32768 samples, and the
    // defaults 13 and 9 mean 8192 and 512.
    ds->setProperty ("SlowFFTOrder", juce::jlimit (6, 15, optionOr<int> (denoise, "SlowFFTOrder", 13)));
    ds->setProperty ("FastFFTOrder", juce::jlimit (6, 15, optionOr<int> (denoise, "FastFFTOrder", 9)));
    ds->setProperty ("FreqResolution", optionOr<double> (denoise, "FreqResolution", 500.0));
    ds->setProperty ("TimeResolution", optionOr<double> (denoise, "TimeResolution", 0.2));
    ds->setProperty ("CalculateTransients", optionOr<bool> (denoise, "CalculateTransients", true));
    ds->setProperty ("SlowTransientTreshold", readTransientThresholds (denoise.isObject() ? denoise["SlowTransientTreshold"] : juce::var(), 0.8, 0.7));
    ds->setProperty ("FastTransientTreshold", readTransientThresholds (denoise.isObject() ? denoise["FastTransientTreshold"] : juce::var(), 0.85, 0.75));
    o->setProperty ("DenoiseSettings", juce::var (ds));

    o->setProperty ("RootNote", optionOr<int> (options, "RootNote", -1));
    return result;
}

const juce::StringArray& ScriptWavetableController::getPostFXTypeNames()
{
    // The position in this list is used as the type number in createCycleFunction, so the order
    // has to match the enum values there; a new name needs the same place in both.
    static const juce::StringArray names { "Identity", "Custom", "Sin", "Warp", "FM1", "FM2", "FM3", "FM4", "Sync", "Root",
                                           "Clip", "Tanh", "Bitcrush", "SampleAndHold", "Fold", "Normalise", "Phase" };
    return names;
}

WavetablePostFXProcessor::Function ScriptWavetableController::createCycleFunction (int type)
{
    switch (type)
    {
        case Sin:           return sinCycle;
        case Warp:          return warpCycle;
        case FM1:           return [] (float* s, int n, double v) { fmCycle (s, n, v, 1); };
        case FM2:           return [] (float* s, int n, double v) { fmCycle (s, n, v, 2); };
        case FM3:           return [] (float* s, int n, double v) { fmCycle (s, n, v, 3); };
        case FM4:           return [] (float* s, int n, double v) { fmCycle (s, n, v, 4); };
        case Sync:          return syncCycle;
        case Root:          return rootCycle;
        case Clip:          return clipCycle;
        case Tanh:          return tanhCycle;
        case Bitcrush:      return bitcrushCycle;
        case SampleAndHold: return sampleAndHoldCycle;
        case Fold:          return foldCycle;
        case Normalise:     return normaliseCycle;
        case Phase:         return phaseCycle;
        // These and unknown numbers give an empty function, which has to be checked before it is
        // called.
        case Identity:
        case Custom:
        default:            return {};
    }
}

std::vector<WavetablePostFXProcessor> ScriptWavetableController::createPostFXSteps (const juce::var& list, Processor* root)
{
    std::vector<WavetablePostFXProcessor> steps;
    auto* elements = list.getArray();

    if (elements == nullptr)
        return steps;

    // Each element adds exactly one step, even with an unknown type, so steps and list elements
    // keep the same indices.
    for (const auto& e : *elements)
    {
        WavetablePostFXProcessor step;

        const auto r = vantra::RangeHelpers::getDoubleRangeFromObject (e, vantra::RangeHelpers::IdSet::ScriptComponent);
        step.minimum = r.range.start;
        step.maximum = r.range.end;
        step.step = r.range.interval;
        step.skew = r.range.skew;
        step.inverted = r.inverted;

        // indexOf gives -1 for an unknown or missing name, which is raised to 0, "Identity".
        // "Clip" gives 10.
        const int type = juce::jmax (0, getPostFXTypeNames().indexOf (optionOr<juce::String> (e, "Type", {})));
        step.function = createCycleFunction (type);

        const auto processorId = optionOr<juce::String> (e, "TableProcessor", {});
        const auto tableIndex = optionOr<int> (e, "TableIndex", -1);

        // A table is assigned only if the processor exists, holds external data and has a table at
        // this index; otherwise the step is added without one and no error is reported. The range
        // check also keeps out negative indices other than -1.
        if (tableIndex != -1 && processorId.isNotEmpty() && root != nullptr)
            if (auto* holder = dynamic_cast<brel::ExternalDataHolder*> (ProcessorHelpers::getFirstProcessorWithId (root, processorId)))
                if (juce::isPositiveAndBelow (tableIndex, holder->getNumDataObjects (brel::ExternalData::DataType::Table)))
                    step.table = dynamic_cast<SampleLookupTable*> (holder->getTable (tableIndex));

        steps.push_back (std::move (step));
    }

    return steps;
}

} // namespace kobu::ScriptingObjects
