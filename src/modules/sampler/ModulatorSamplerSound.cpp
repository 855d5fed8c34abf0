/*
 * Turns one sample entry of a sampler map, held as a ValueTree, into a playable sound made of one
 * streaming sound per microphone. The constructor creates these or shares them through the pool,
 * then sends the tree's properties through updateInternalData. That method splits them: light ones
 * become cached gains, key ranges and factors, while heavyweight ones go to
 * applyToStreamingSounds, on the sample loading thread when asynchronous changes are enabled.
 * Deferred jobs hold weak references, so a sound may die before its job runs. soundArray and
 * micFiles are filled in step and share their indices.
 */
#include "modules/sampler/ModulatorSamplerSound.h"

#include "core/modules/Processor.h"
#include "frontend/controller/MainController.h"
#include "identifiers/SharedIdentifiers.h"
#include "modules/sampler/EnvelopeTable.h"
#include "modules/sampler/ModulatorSampler.h"
#include "modules/sampler/ModulatorSamplerSoundPool.h"
#include "resources/pools/PoolReference.h"
#include "streaming/loader/MonolithFileLocator.h"

#include <cmath>
#include <limits>

namespace kobu
{

namespace samplerSoundHelpers
{
    /** The position of a sample tree among the "sample" children of its map; -1 without a map. */
    int getSampleIndex (const juce::ValueTree& sampleTree)
    {
        const auto parent = sampleTree.getParent();

        if (! parent.isValid())
            return -1;

        // Children of other types are passed over without being counted, so the result can be
        // smaller than the child's position in the parent. With the children sample, other,
        // sample, the last one has index 1, not 2.
        int index = 0;

        for (const auto& child : parent)
        {
            // The match is tested before counting, so the result is the number of samples in front
            // of this one. ValueTree equality means the same underlying node, so two samples with
            // identical properties are still told apart.
            if (child == sampleTree)
                return index;

            if (child.hasType ("sample"))
                ++index;
        }

        return -1;
    }

    /** The reference of a monolith sample that was recorded with an absolute path: the file
        name (or, for a drive path, its folder and file name) below the project folder.
    */
    juce::String makeMonolithReference (const juce::String& fileName)
    {
        juce::String reference;

        if (fileName.startsWithChar ('/') || fileName.startsWithChar ('~'))
        {
            reference = fileName.fromLastOccurrenceOf ("/", false, false).replaceCharacter ('\\', '/');
        }
        else
        {
            // Backslashes are converted before splitting, so one separator is enough.
            // "C:\Samples\Drums\Kick.wav" has four parts and gives
            // "{PROJECT_FOLDER}Drums/Kick.wav", while "/Samples/Drums/Kick.wav" takes the branch
            // above and gives "{PROJECT_FOLDER}Kick.wav".
            const auto converted = fileName.replaceCharacter ('\\', '/');
            const auto parts = juce::StringArray::fromTokens (converted, "/", "");

            reference = parts.size() > 2 ? parts[parts.size() - 2] + "/" + parts[parts.size() - 1]
                                         : converted;
        }

        return "{PROJECT_FOLDER}" + reference;
    }

    /** Tells the console and the debug log of a sample whose file name resolves to no file
        (a plain name such as "Kick.wav", or a path that leaves the sample folder): its sound
        stays missing and plays nothing.
    */
    void reportUnresolvedFileName (MainController* mc, const Processor* sampler, const juce::String& fileName)
    {
        if (mc == nullptr)
            return;

        const auto message = (sampler != nullptr ? sampler->getId() + ": " : juce::String())
                             + "the sample file name \"" + fileName + "\" names no file (write \"{PROJECT_FOLDER}\" "
                             + "before a path in the sample folder, or an absolute path)";

        mc->getConsoleHandler().addConsoleMessage (message, MainController::CodeHandler::Error, sampler);
        mc->getDebugLogger().logMessage (message);
    }
}

//==============================================================================
ModulatorSamplerSound::ModulatorSamplerSound (MainController* mc, const juce::ValueTree& sampleTree, const Context& context)
    : ControlledObject (mc),
      data (sampleTree),
      undoManager (mc != nullptr ? mc->getUndoManager() : nullptr),
      pool (context.pool),
      monolith (context.monolith),
      sampler (context.sampler)
{
    // Child trees stand for microphones, each with its own file name. Without children the sample
    // tree itself carries the file name and there is a single streaming sound.
    isMultiMic = data.getNumChildren() > 0;

    if (isMultiMic)
    {
        for (const auto& child : data)
            addStreamingSoundForFile (child);
    }
    else
    {
        addStreamingSoundForFile (data);
    }

    // The gamma belongs to the map, not to the sample, so it is read from the parent. It has to be
    // known before the properties are applied, because the LoopXFade branch of
    // applyToStreamingSounds passes it on with the length.
    crossfadeGamma = (float) (double) data.getParent().getProperty ("CrossfadeGamma", 0.0);
    const int crossfadeLength = getPropertyValueWithDefault (SamplePropertyIds::LoopXFade);

    for (auto* mic : soundArray)
    {
        // A streaming sound that came shared from the pool may already have these options, and
        // then its release start isn't prepared again.
        if (mic->getReleaseStartOptions() != context.releaseStartOptions.get())
        {
            mic->setReleaseStartOptions (context.releaseStartOptions);
            mic->prepareReleaseStart();
        }

        // Several properties below ask for a preload or a loop update. Deferring holds that work
        // back until all of them are set, and the loop after the property pass does it once for
        // each microphone.
        mic->setPreloadDeferred (true);
        mic->setCrossfade (crossfadeLength, crossfadeGamma);
    }

    // With this flag off, updateInternalData applies heavyweight properties directly. Deferred
    // ones would still be waiting when the final loop applies the loop changes and reads the
    // missing state.
    const bool wasAsync = enableAsyncPropertyChange;
    enableAsyncPropertyChange = false;

    // Applying a property may add one ("NormalizedPeak"): walk the names the tree has now.
    juce::Array<juce::Identifier> names;

    for (int i = 0; i < data.getNumProperties(); ++i)
        names.add (data.getPropertyName (i));

    for (const auto& id : names)
        updateInternalData (id, data.getProperty (id));

    for (auto* mic : soundArray)
    {
        // Deferral has to end first, so that the two calls after it take effect. With
        // preloadFollows set, the preload is left to whoever passed the context.
        mic->setPreloadDeferred (false);
        mic->applyLoopChanges();

        if (! context.preloadFollows)
            mic->setPreloadSize (mic->getPreloadSize(), true);
    }

    enableAsyncPropertyChange = wasAsync;

    filesExist = true;

    for (auto* mic : soundArray)
        filesExist = filesExist && ! mic->isMissing();
}

ModulatorSamplerSound::~ModulatorSamplerSound()
{
    // The tables go first, while the sampler and controller can still be reached:
    // deleteEnvelopeTable needs both to take the AudioLock.
    for (int i = 0; i < numEnvelopeTypes; ++i)
        deleteEnvelopeTable (i);

    if (auto* p = pool.get())
    {
        // The streaming sounds may die here: not while the pool reads their weak references.
        {
            const juce::ScopedLock sl (p->getEntryLock());
            soundArray.clear();
        }

        // Requested after the block above has released the entry lock and this sound has dropped
        // its references, so streaming sounds that nobody else holds are already gone by then.
        p->requestCleanup();
    }

    // This matters when the pool no longer exists and the branch above was skipped; otherwise the
    // array is already empty.
    soundArray.clear();
    // From here on, jobs still queued by updateInternalData or loadEntireSampleIfMaxPitch get null
    // from their weak reference and do nothing.
    masterReference.clear();
}

//==============================================================================
void ModulatorSamplerSound::addStreamingSoundForFile (const juce::ValueTree& fileTree)
{
    using namespace samplerSoundHelpers;

    auto fileName = fileTree.getProperty (SamplePropertyIds::FileName).toString();

    // In a monolith map the name only tells the samples apart: an absolute path, or a plain
    // name that would resolve to nothing (and so hash like every other one), becomes a
    // project reference.
    if (monolith != nullptr && isAbsolutePathOnAnyPlatform (fileName))
        fileName = makeMonolithReference (fileName);
    else if (monolith != nullptr && fileName.isNotEmpty() && ! fileName.startsWithChar ('{'))
        fileName = "{PROJECT_FOLDER}" + fileName;

    const PoolHelpers::Reference ref (getMainController(), fileName, FileHandlerBase::Samples);

    const int micIndex = isMultiMic ? data.indexOf (fileTree) : 0;
    const int sampleIndex = getSampleIndex (data);

    // The key tells apart sounds that the file reference alone can't. Within a monolith,
    // microphones may share a reference, so their index is part of the key; for separate files the
    // reference is enough and the index stays 0.
    ModulatorSamplerSoundPool::SoundKey key;
    key.inMonolith = monolith != nullptr;
    key.monolithId = monolith != nullptr ? monolith->getId() : juce::String();
    key.micIndex = key.inMonolith ? micIndex : 0;

    static const juce::Identifier duplicate ("Duplicate");
    auto* p = pool.get();

    if (p != nullptr)
    {
        const auto lookup = p->findSharedSound (ref, key);

        if (lookup.sound != nullptr)
        {
            soundArray.add (lookup.sound);
            // Added together with the sound, here and at the end of the method, because
            // recheckMissingFiles and createReaderForMicrophone use one index for both arrays.
            micFiles.add (ref.getFile());
            data.setProperty (duplicate, true, nullptr);
            return;
        }

        // The pool holds this reference as the other kind, a monolith sample where a file is
        // wanted or the reverse. That entry is removed before the new one is added below.
        if (lookup.otherKindFound)
            p->removeEntry (ref, ! key.inMonolith);
    }

    data.setProperty (duplicate, false, nullptr);

    StreamingSamplerSound::Ptr created;

    if (monolith == nullptr)
    {
        created = new StreamingSamplerSound (ref.getFile(), p);

        // A name that resolves to no file keeps its text, so that the missing sample shows
        // (and is selected) by the name the map gives it.
        const bool unresolved = ref.getMode() == PoolHelpers::Reference::Invalid && fileName.isNotEmpty();
        created->setFileNameText (unresolved && ref.getReferenceString().isEmpty() ? fileName : ref.getReferenceString());

        if (unresolved)
            samplerSoundHelpers::reportUnresolvedFileName (getMainController(), sampler.get(), fileName);
    }
    else if (sampleIndex < 0)
    {
        // A sample outside a map has no place in the monolith's table.
        created = new StreamingSamplerSound (MavoMonolithInfo::Ptr(), micIndex, -1, p);
    }
    else
    {
        created = new StreamingSamplerSound (monolith, micIndex, sampleIndex, p);
    }

    created->setPreloadSize (0, false);
    soundArray.add (created);
    micFiles.add (ref.getFile());

    // A stand-in for a sample outside its map is not the monolith's sample: nobody shares it.
    if (p != nullptr && (monolith == nullptr || sampleIndex >= 0))
        p->addEntry (ref, key, created.get());
}

//==============================================================================
bool ModulatorSamplerSound::appliesToNote (int midiNoteNumber)
{
    if (purged.load (std::memory_order_relaxed) || ! filesExist)
        return false;

    // An empty note set has a highest bit of -1, so the upper bound check turns down every note.
    return midiNoteNumber >= 0 && midiNoteNumber <= midiNotes.getHighestBit() && midiNotes[midiNoteNumber];
}

bool ModulatorSamplerSound::appliesToVelocity (int velocity)
{
    return velocity >= 0 && velocity <= velocityRange.getHighestBit() && velocityRange[velocity];
}

// Reads the tree's properties rather than the midiNotes bits. The end of a juce::Range is
// exclusive, hence the + 1: keys 60 to 64 give [60, 65). With LoKey 64 and HiKey 60 the result is
// the empty range [64, 64) instead of a reversed one.
juce::Range<int> ModulatorSamplerSound::getNoteRange() const
{
    const int lo = getIntProperty (SamplePropertyIds::LoKey);
    const int hi = getIntProperty (SamplePropertyIds::HiKey);
    return { lo, juce::jmax (lo, hi + 1) };
}

void ModulatorSamplerSound::setBitmask (std::uint64_t newMask, bool useUndo)
{
    // The atomic is written directly so that readers see the new mask without depending on the
    // property change. The cast to int64 keeps all 64 bits, and updateInternalData casts them
    // back.
    bitmask.store (newMask, std::memory_order_relaxed);
    setSampleProperty (SamplePropertyIds::RRGroup, (juce::int64) newMask, useUndo);
}

void ModulatorSamplerSound::setPurged (bool shouldBePurged)
{
    // The base class is told on every call; the check below only spares the microphones a repeated
    // purge or reload.
    SynthSoundWithBitmask::setPurged (shouldBePurged);

    if (purgedState == shouldBePurged)
        return;

    purgedState = shouldBePurged;

    for (auto* mic : soundArray)
        mic->setPurged (shouldBePurged);
}

void ModulatorSamplerSound::setReversed (bool shouldBeReversed)
{
    if (reversed == shouldBeReversed)
        return;

    reversed = shouldBeReversed;

    for (auto* mic : soundArray)
    {
        // Checked for each microphone because a streaming sound can be shared through the pool,
        // and another sound may have reversed it already. The buffers are loaded again after the
        // switch, and the loop is applied to the new data.
        if (mic->isReversed() != shouldBeReversed)
        {
            mic->setReversed (shouldBeReversed);
            mic->setPreloadSize (mic->getPreloadSize(), true);
            mic->applyLoopChanges();
        }
    }
}

void ModulatorSamplerSound::recheckMissingFiles()
{
    filesExist = true;

    for (int i = 0; i < soundArray.size(); ++i)
    {
        auto* mic = soundArray.getObjectPointerUnchecked (i);

        if (mic == nullptr)
            continue;

        // Only files that are marked as missing are looked up on disk. Monolith samples keep their
        // state, and a file that was found before is not checked again here.
        if (! mic->getFileReader().isMonolith() && mic->isMissing())
        {
            const auto f = micFiles[i];
            mic->setMissing (f.getFullPathName().isEmpty() || ! f.existsAsFile());
        }

        filesExist = filesExist && ! mic->isMissing();
    }
}

double ModulatorSamplerSound::getHighestPitchRatio() const
{
    if (soundArray.isEmpty())
        return 1.0;

    const int hiKey = getIntProperty (SamplePropertyIds::HiKey);
    // Twelve keys double the ratio, so HiKey 96 with root 60 gives 8.0. The key comes from the
    // tree and the root from the cached field; the sample's own Pitch property is not included.
    return std::pow (2.0, (double) (hiKey - rootNote) / 12.0);
}

//==============================================================================
bool ModulatorSamplerSound::isHeavyweightProperty (const juce::Identifier& id)
{
    using namespace SamplePropertyIds;

    // These are the properties that applyToStreamingSounds handles. The two lists have to match: a
    // property named only here would be sent there and ignored, and one handled only there would
    // never reach it.
    return id == SampleStart || id == SampleEnd || id == LoopEnabled || id == LoopStart || id == LoopEnd
            || id == SampleStartMod || id == SampleState || id == LoopXFade || id == ReleaseStart;
}

void ModulatorSamplerSound::updateInternalData (const juce::Identifier& id, const juce::var& newValue)
{
    using namespace SamplePropertyIds;

    const int i = (int) newValue;

    if (id == GainTable || id == PitchTable || id == LowPassTable)
    {
        const int type = id == GainTable ? EnvelopeTable::Gain : (id == PitchTable ? EnvelopeTable::Pitch : EnvelopeTable::LowPass);
        updateEnvelopeTable (type, newValue.toString());
    }
    else if (isHeavyweightProperty (id))
    {
        auto* owner = sampler.get();

        if (! enableAsyncPropertyChange || owner == nullptr || getMainController() == nullptr)
        {
            applyToStreamingSounds (id, i);
            return;
        }

        // The sound may be deleted while the job waits, so the job holds a weak reference and its
        // own copies of the id and value. The early returns in this branch also skip the pitch
        // check at the end of the method.
        juce::WeakReference<ModulatorSamplerSound> weak (this);

        getMainController()->getKillStateHandler().deferToThread (owner, [weak, id, i] (Processor*)
        {
            if (auto* s = weak.get())
                s->applyToStreamingSounds (id, i);

            return SafeFunctionCall::succeeded;
        }, TargetThread::SampleLoadingThread);

        return;
    }
    else if (id == Root)
    {
        rootNote = i;
    }
    else if (id == HiVel || id == HiKey)
    {
        // The high and low ends may arrive in either order. HiKey 64 on an empty set gives 0 to
        // 64, and LoKey 60 then cuts it to 60 to 64; LoKey first gives 60 to 60, which HiKey
        // widens to the same range. A high end below the current low end pulls the low end down
        // with it, and a negative one leaves the set empty.
        auto& bits = id == HiVel ? velocityRange : midiNotes;
        const int lowest = bits.isZero() ? 0 : bits.findNextSetBit (0);
        const int lo = juce::jlimit (0, 127, juce::jmin (i, lowest, 127));
        const int hi = juce::jmin (i, 127);

        bits.clear();

        if (hi >= lo)
            bits.setRange (lo, hi - lo + 1, true);
    }
    else if (id == LoVel || id == LoKey)
    {
        auto& bits = id == LoVel ? velocityRange : midiNotes;
        const int lo = juce::jlimit (0, 127, i);
        // A low end above the current high end moves the high end up: LoKey 70 on 60 to 64 leaves
        // only key 70.
        const int hi = juce::jmin (127, juce::jmax (i, bits.getHighestBit(), 0));

        bits.clear();

        if (hi >= lo)
            bits.setRange (lo, hi - lo + 1, true);
    }
    else if (id == NumQuarters)
    {
        numQuarters = i < 0 ? 0.0 : (double) juce::jmin (128, i);
    }
    else if (id == Normalized)
    {
        isNormalized = i != 0;

        if (isNormalized)
        {
            // Despite its name the property holds a gain, not a peak, as written by
            // computeNormalizationGain. Using it again avoids reading the audio. Zero, infinite,
            // NaN or denormal values become a gain of 0.
            if (data.hasProperty (NormalizedPeak))
            {
                const auto stored = (float) (double) data.getProperty (NormalizedPeak);
                normalizationGain = std::isnormal (stored) ? stored : 0.0f;
            }
            else
            {
                computeNormalizationGain();
            }
        }
        else
        {
            normalizationGain = 1.0f;
        }
    }
    else if (id == RRGroup)
    {
        // Read from the var as 64 bits, because the int made at the top of the method would lose
        // the upper half of the mask.
        bitmask.store ((std::uint64_t) (juce::int64) newValue, std::memory_order_relaxed);
    }
    else if (id == Volume)
    {
        // Whole decibels: -20 gives 0.1, and anything below -99 is exact silence.
        gain.store (i < -99 ? 0.0f : (float) std::pow (10.0, (double) i / 20.0));
    }
    else if (id == Pan)
    {
        if (i == 0)
        {
            leftBalanceGain = rightBalanceGain = 1.0f;
        }
        else
        {
            // A constant power curve, scaled by the square root of 2 so that it meets the centre's
            // gain of 1. Pan 50 gives an angle of 67.5 degrees, so about 0.54 left and 1.31 right;
            // -100 gives about 1.41 left and 0 right. Values beyond 100 either way are held at the
            // ends.
            const double p = (double) i / 100.0;
            const double pi = juce::MathConstants<double>::pi;
            const double angle = p < -1.0 ? 0.0 : (p > 1.0 ? pi / 2.0 : (p + 1.0) * pi / 4.0);

            leftBalanceGain = (float) (std::cos (angle) * juce::MathConstants<double>::sqrt2);
            rightBalanceGain = (float) (std::sin (angle) * juce::MathConstants<double>::sqrt2);
        }
    }
    else if (id == Pitch)
    {
        // The value is in cents: 1200 doubles the pitch factor and -1200 halves it.
        pitchFactor.store (std::pow (2.0, (double) i / 1200.0));
    }
    else if (id == LowerVelocityXFade)
    {
        lowerVelocityXFade = i;
    }
    else if (id == UpperVelocityXFade)
    {
        upperVelocityXFade = i;
    }

    // Tested after each light property, since either HiKey or Root can raise the ratio. With root
    // 60, HiKey 96 gives exactly 8 and passes, while 97 gives about 8.48 and changes the preload.
    if (getHighestPitchRatio() > 8.0)
        loadEntireSampleIfMaxPitch();
}

void ModulatorSamplerSound::updateEnvelopeTable (int type, const juce::String& text)
{
    auto* existing = envelopeTables[(size_t) type].load();

    if (text.isEmpty())
    {
        deleteEnvelopeTable (type);
        return;
    }

    if (existing != nullptr)
    {
        // An undo or a script wrote another curve: the table follows its property.
        existing->restoreIfChanged (text);
        return;
    }

    envelopeTables[(size_t) type].store (new EnvelopeTable (*this, (EnvelopeTable::Type) type, text));

    // Filters are requested only when a low pass table is first created, after it has been stored.
    // An existing table that gets a new curve returns earlier.
    if (type == EnvelopeTable::LowPass)
        if (auto* s = dynamic_cast<ModulatorSampler*> (sampler.get()))
            s->createEnvelopeFilters();
}

void ModulatorSamplerSound::deleteEnvelopeTable (int type)
{
    // The order protects the audio thread: first the pointer is swapped for null, so new blocks
    // can't find the table, then the AudioLock is taken and released at once to wait out a running
    // block. The table is deleted when this method returns, outside the lock.
    std::unique_ptr<EnvelopeTable> old (envelopeTables[(size_t) type].exchange (nullptr));

    if (old == nullptr)
        return;

    // A block that read the table before it was unhooked ends before the AudioLock is free.
    auto* owner = sampler.get();

    // The AudioLock is the last of the order: no thread is refused it.
    if (owner != nullptr && getMainController() != nullptr)
        const LockHelpers::ScopedLock sl (getMainController()->getEngineLocks(), LockHelpers::Type::AudioLock,
                                          owner->isAttachedToTree());
}

// Doesn't test the pitch itself; updateInternalData does that before calling. With a sampler and a
// controller the work is deferred even during construction, as enableAsyncPropertyChange isn't
// consulted here.
void ModulatorSamplerSound::loadEntireSampleIfMaxPitch()
{
    auto* owner = sampler.get();

    if (owner == nullptr || getMainController() == nullptr)
    {
        for (auto* mic : soundArray)
            mic->setPreloadSize (-1, false);

        return;
    }

    juce::WeakReference<ModulatorSamplerSound> weak (this);

    getMainController()->getKillStateHandler().deferToThread (owner, [weak] (Processor*)
    {
        if (auto* s = weak.get())
            for (auto* mic : s->soundArray)
                mic->setPreloadSize (-1, false);

        return SafeFunctionCall::succeeded;
    }, TargetThread::SampleLoadingThread);
}

void ModulatorSamplerSound::reloadMicBuffers (StreamingSamplerSound& mic)
{
    // The size stays the same; the call is there to load the data again after the sample range has
    // moved. The loop is applied afterwards, on the new buffers.
    mic.setPreloadSize (mic.getPreloadSize(), true);
    mic.applyLoopChanges();
}

void ModulatorSamplerSound::applyToStreamingSounds (const juce::Identifier& id, int v)
{
    using namespace SamplePropertyIds;

    // Purging concerns the sound as a whole, and setPurged visits the microphones itself, so this
    // is handled before the loop. A value of 1 purges and any other value brings the sample back.
    if (id == SampleState)
    {
        setPurged (v == 1);
        return;
    }

    for (auto* mic : soundArray)
    {
        if (id == SampleStart)
        {
            // The start has to stay in front of an active loop: with a loop from 1000 to 5000, a
            // start of 999 is taken and 1000 is ignored. The end is treated likewise below, where
            // 5001 is taken and 5000 is not.
            if (mic->isLoopEnabled() && v >= mic->getLoopStart())
                continue;

            if (v == mic->getSampleStart())
                continue;

            mic->setSampleRange (v, mic->getSampleEnd());
            reloadMicBuffers (*mic);
        }
        else if (id == SampleEnd)
        {
            if (mic->isLoopEnabled() && v <= mic->getLoopEnd())
                continue;

            if (v == mic->getSampleEnd())
                continue;

            mic->setSampleRange (mic->getSampleStart(), v);
            reloadMicBuffers (*mic);
        }
        else if (id == SampleStartMod)
        {
            if (v == mic->getSampleStartModulation())
                continue;

            mic->setSampleStartModulation (v);
            mic->setPreloadSize (mic->getPreloadSize(), true);
        }
        else if (id == LoopEnabled)
        {
            const bool on = v == 1;

            if (on == mic->isLoopEnabled())
                continue;

            // The loop points are pulled into the sample range as the loop is switched. A loop
            // from 50 to 9000 in a sample from 100 to 8000 becomes 100 to 8000.
            mic->setLoop (on, juce::jmax (mic->getLoopStart(), mic->getSampleStart()),
                          juce::jmin (mic->getLoopEnd(), mic->getSampleEnd()));
            mic->applyLoopChanges();
        }
        else if (id == LoopStart)
        {
            mic->setLoop (mic->isLoopEnabled(), juce::jmax (v, mic->getSampleStart()), mic->getLoopEnd());
            mic->applyLoopChanges();
        }
        else if (id == LoopEnd)
        {
            mic->setLoop (mic->isLoopEnabled(), mic->getLoopStart(), juce::jmin (v, mic->getSampleEnd()));
            mic->applyLoopChanges();
        }
        else if (id == LoopXFade)
        {
            mic->setCrossfade (v, crossfadeGamma);
            mic->applyLoopChanges();
        }
        else if (id == ReleaseStart)
        {
            // The inner jmax keeps the upper limit from falling below 0, as jlimit needs its
            // limits in order. The position is set before the preload and the release preparation,
            // which both depend on it.
            const int position = juce::jlimit (0, juce::jmax (0, mic->getSampleEnd()), v);

            if (position == mic->getReleaseStartPosition())
                continue;

            mic->setReleaseStart (position);
            mic->setPreloadSize (mic->getPreloadSize(), true);
            mic->prepareReleaseStart();
        }
    }
}

void ModulatorSamplerSound::setCrossfadeGamma (float newGamma)
{
    crossfadeGamma = newGamma;

    for (auto* mic : soundArray)
    {
        if (mic->getCrossfadeGamma() == newGamma)
            continue;

        mic->setCrossfade (mic->getCrossfadeLength(), newGamma);

        // Without a crossfade the new gamma is only stored, since there is no faded loop to work
        // out again.
        if (mic->getCrossfadeLength() > 0)
            mic->applyLoopChanges();
    }
}

//==============================================================================
std::unique_ptr<juce::AudioFormatReader> ModulatorSamplerSound::createReaderForMicrophone (int micIndex) const
{
    // An index out of range gives null here, which ends in an empty reader. The caller owns the
    // reader and has to expect null, also when the pool is gone or the file can't be read.
    auto* mic = soundArray[micIndex].get();

    if (mic == nullptr)
        return {};

    if (auto* info = mic->getFileReader().isMonolith() ? monolith.get() : nullptr)
        return MonolithFileLocator::createMonolithSubsectionReader ({}, *info, samplerSoundHelpers::getSampleIndex (data),
                                                                     isMultiMic ? micIndex : 0, std::numeric_limits<int>::max());

    if (auto* p = pool.get())
        return std::unique_ptr<juce::AudioFormatReader> (p->getFormatManager().createReaderFor (micFiles[micIndex]));

    return {};
}

// Finds one peak over all microphones, so that a single gain keeps their balance. It opens each
// source through its own reader instead of using the preloaded data, and microphones without a
// reader are left out.
void ModulatorSamplerSound::computeNormalizationGain()
{
    float peak = 0.0f;

    for (int i = 0; i < soundArray.size(); ++i)
    {
        auto* mic = soundArray.getObjectPointerUnchecked (i);

        if (mic == nullptr)
            continue;

        auto reader = createReaderForMicrophone (i);

        if (reader == nullptr)
            continue;

        const auto start = (juce::int64) mic->getSampleStart();
        auto length = (juce::int64) mic->getSampleLength();

        // Without a known length, the reader's length from the sample start onwards is used; a
        // start beyond the end gives 0 rather than a negative count.
        if (mic->getSampleLength() == StreamingSamplerSound::unknownLength)
            length = juce::jmax ((juce::int64) 0, reader->lengthInSamples - start);

        float lowLeft = 0.0f, highLeft = 0.0f, lowRight = 0.0f, highRight = 0.0f;
        reader->readMaxLevels (start, length, lowLeft, highLeft, lowRight, highRight);

        peak = juce::jmax (peak, std::abs (lowLeft), std::abs (highLeft), juce::jmax (std::abs (lowRight), std::abs (highRight)));
    }

    // The gain only ever raises the level: a peak of 0.25 gives 4, a peak of 2 stays at 1, and
    // very quiet samples stop at 1024. A peak of 0, from silence or because nothing could be read,
    // gives 0 and avoids the division.
    normalizationGain = peak != 0.0f ? juce::jlimit (1.0f, 1024.0f, 1.0f / peak) : 0.0f;
    // Stored without the undo manager, so it adds no undo step. The Normalized branch of
    // updateInternalData finds it there the next time.
    data.setProperty (SamplePropertyIds::NormalizedPeak, (double) normalizationGain, nullptr);
}

} // namespace kobu
