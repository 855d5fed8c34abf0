/*
 * Turns a sample map into a list of playable items, taking the audio either from single files or
 * from a monolith. parse() finds the handler and the map for the reference, createLoaderFor()
 * picks the loader, and buildEntries() loads, trims, scales and loops the audio of each sample.
 * Audio found in the pool under a sample's cache key is shared between items and copied before a
 * change. Results reach the caller's list and the provider only after the last sample succeeded.
 * Editor creators live apart, in one static list with its own lock.
 */
#include "modules/sampler/import/XYZSampleMapProvider.h"

#include "frontend/controller/MainController.h"
#include "identifiers/SharedIdentifiers.h"
#include "modules/sampler/ModulatorSamplerSoundPool.h"
#include "modules/sampler/MonolithInfoLoader.h"
#include "modules/sampler/import/XYZSFZProvider.h"
#include "resources/expansions/ExpansionHandler.h"
#include "resources/handlers/FrontendHandler.h"
#include "resources/pools/PoolCollection.h"
#include "resources/pools/PoolReference.h"
#include "streaming/loader/MonolithFileLocator.h"

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace kobu
{

namespace xyzSampleMapHelpers
{
    /** The editor creators that the interface side installed, by provider id. */
    struct EditorCreators
    {
        // Guards entries; held for the search or the update, not while a creator runs.
        juce::CriticalSection lock;
        std::vector<std::pair<juce::Identifier, XYZSampleMapProvider::EditorCreator>> entries;
    };

    EditorCreators& getEditorCreators()
    {
        // Built on the first call, so a creator can be installed during static initialisation
        // whatever the order of the source files.
        static EditorCreators creators;
        return creators;
    }

    bool isSample (const juce::ValueTree& child)
    {
        static const juce::Identifier sample ("sample");
        return child.hasType (sample);
    }

    /** The file a "sample" plays: its own name, else that of its first microphone. */
    juce::String getFileName (const juce::ValueTree& sample)
    {
        auto name = sample[SamplePropertyIds::FileName].toString();

        if (name.isEmpty() && sample.getNumChildren() > 0)
            name = sample.getChild (0)[SamplePropertyIds::FileName].toString();

        return name;
    }

    /** The part [start, end) of a sample of the full length that its map plays: "SampleStart"
        to "SampleEnd" (the full length when absent), inside the sample; the whole sample when
        that part is empty.
    */
    juce::Range<juce::int64> getSampleRange (const juce::ValueTree& sample, juce::int64 fullLength)
    {
        using namespace SamplePropertyIds;

        // A missing "SampleStart" reads as 0. With a full length of 1000, start 200 and end 5000
        // give [200, 1000), while start 600 and end 400 give the whole [0, 1000).
        fullLength = juce::jmax ((juce::int64) 0, fullLength);

        const auto start = juce::jmax ((juce::int64) 0, (juce::int64) sample[SampleStart]);
        auto end = sample.hasProperty (SampleEnd) ? (juce::int64) sample[SampleEnd] : fullLength;
        end = juce::jmin (end, fullLength);

        if (start >= end)
            return { 0, fullLength };

        return { start, end };
    }

    /** A copy of the channels [start, start + length) of the audio. */
    juce::AudioSampleBuffer copyRange (const juce::AudioSampleBuffer& source, int start, int length)
    {
        juce::AudioSampleBuffer result (source.getNumChannels(), length);

        for (int ch = 0; ch < source.getNumChannels(); ++ch)
            result.copyFrom (ch, 0, source, ch, start, length);

        return result;
    }

    /** The left and right gains of a sample's normalisation, volume and pan (one gain for a
        single channel, which has no side to pan to).
    */
    std::pair<float, float> getGains (const juce::ValueTree& sample, int numChannels)
    {
        using namespace SamplePropertyIds;

        // A peak of 0, which is also what a missing property reads as, stands for "no
        // normalisation" and must not silence the sample.
        const double peak = (double) sample[NormalizedPeak];
        double left = peak != 0.0 ? peak : 1.0;
        double right = left;

        const double volume = (double) sample[Volume];

        if (volume != 0.0)
        {
            // The volume is in decibels: -6 gives about 0.501 and +6 about 1.995. From -100
            // downwards the gain is exactly 0.
            const double g = volume <= -100.0 ? 0.0 : std::pow (10.0, volume * 0.05);
            left *= g;
            right *= g;
        }

        const double pan = (double) sample[Pan];

        if (pan != 0.0 && numChannels > 1)
        {
            // Equal-power pan, scaled by the square root of 2 so that the centre has gain 1 on
            // both sides. A pan of -100 gives angle 0 and the gains 1.414 and 0; a pan of 100
            // gives a right angle and the gains 0 and 1.414. Values beyond that range are held at
            // the ends.
            const double x = pan / 100.0;
            const double angle = x < -1.0 ? 0.0
                               : x > 1.0 ? juce::MathConstants<double>::halfPi
                                         : (x + 1.0) * juce::MathConstants<double>::pi * 0.25;

            left *= std::cos (angle) * juce::MathConstants<double>::sqrt2;
            right *= std::sin (angle) * juce::MathConstants<double>::sqrt2;
        }

        return { (float) left, (float) right };
    }

    /** Bakes a linear cross-fade of n frames into the loop [loopStart, loopEnd) of every
        channel: the n frames before the loop start fade in onto the n frames before the loop
        end, which fade out.
    */
    void applyLoopCrossfade (juce::AudioSampleBuffer& audio, int loopStart, int loopEnd, int n)
    {
        // Needs 0 < n <= loopStart and n <= loopEnd - loopStart, which buildEntries() ensures. The
        // first limit keeps the fade-in inside the buffer, the second keeps the two stretches from
        // overlapping, so no frame is read after it was overwritten.
        juce::HeapBlock<float> fadeIn ((size_t) n);

        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        {
            auto* data = audio.getWritePointer (ch);
            auto* before = data + loopStart - n;
            auto* end = data + loopEnd - n;

            for (int k = 0; k < n; ++k)
            {
                // With a loop of [100, 500) and n = 4, frames 96 to 99 are mixed onto 496 to 499
                // with the weights 0, 0.25, 0.5 and 0.75. The weight would reach 1 at frame 100,
                // which is where playback continues after the jump.
                const float fade = (float) k / (float) n;
                fadeIn[k] = before[k] * fade;
                end[k] = end[k] * (1.0f - fade) + fadeIn[k];
            }
        }
    }
} // namespace xyzSampleMapHelpers

//==============================================================================
MultiChannelAudioBuffer::LoadResult XYZSampleMapProvider::SampleLoader::loadSample (const juce::ValueTree&, int, const juce::String& fileName)
{
    // By default the file name alone decides what is loaded; a loader that needs the sample's
    // properties or its position in the map overrides this.
    return loadFile (fileName);
}

juce::int64 XYZSampleMapProvider::SampleLoader::getFullLength (int, const SampleReference& audio) const
{
    return audio.buffer.getNumSamples();
}

juce::String XYZSampleMapProvider::SampleLoader::getCacheKey (const juce::ValueTree&, const juce::String& fileName) const
{
    // Samples that play different parts of one file share a key, and so the cached audio. That
    // works because this audio is the whole file and the part is cut out later in buildEntries().
    return fileName;
}

//==============================================================================
XYZSampleMapProvider::MonolithDataProvider::MonolithDataProvider (XYZSampleMapProvider& owner, const juce::ValueTree& sampleMap,
                                                                  MavoMonolithInfo::Ptr info)
    : provider (&owner),
      map (sampleMap),
      monolith (info)
{
}

MultiChannelAudioBuffer::LoadResult XYZSampleMapProvider::MonolithDataProvider::loadFile (const juce::String& reference)
{
    // Counts "sample" children only, as buildEntries() does, because the monolith is addressed by
    // this index. When several samples have the same name, the first one is loaded.
    int index = 0;

    for (const auto& child : map)
    {
        if (! xyzSampleMapHelpers::isSample (child))
            continue;

        if (xyzSampleMapHelpers::getFileName (child) == reference)
            return loadSample (child, index, reference);

        ++index;
    }

    LoadResult notFound;
    notFound.reference = reference;
    notFound.errorText = reference + " not found";
    return notFound;
}

MultiChannelAudioBuffer::LoadResult XYZSampleMapProvider::MonolithDataProvider::loadSample (const juce::ValueTree& sample, int sampleIndex,
                                                                                             const juce::String& fileName)
{
    LoadResult result;
    result.reference = fileName;
    // The error text is set ahead of the steps that can fail, so an early return already carries
    // it. It is cleared at the end, together with setting ok.
    result.errorText = fileName + " not found";

    const auto* info = monolith != nullptr ? monolith->getSampleInfo (sampleIndex) : nullptr;

    if (info == nullptr)
        return result;

    result.sampleRate = info->sampleRate;
    result.errorText = fileName + " can't be read from the monolith";

    auto reader = MonolithFileLocator::createMonolithSubsectionReader (map[SamplePropertyIds::ID].toString(), *monolith,
                                                                       sampleIndex, 0, info->length);

    if (reader == nullptr)
        return result;

    // The range is counted from the start of this sample, not from the start of the monolith.
    const auto range = xyzSampleMapHelpers::getSampleRange (sample, juce::jmax ((juce::int64) 0, info->length));

    // Buffer lengths are ints, so a longer range is refused before the cast below could cut it
    // off.
    if (range.getLength() > (juce::int64) std::numeric_limits<int>::max() || reader->numChannels <= 0)
        return result;

    const int length = (int) range.getLength();
    result.buffer.setSize ((int) reader->numChannels, length);
    // setSize() leaves the contents undefined, and frames the reader cannot supply have to be
    // silent. For the range [900, 1000) and a reader of 950 frames, 50 frames are read and the
    // last 50 stay at zero.
    result.buffer.clear();

    const auto available = juce::jlimit ((juce::int64) 0, (juce::int64) length, reader->lengthInSamples - range.getStart());

    if (available > 0 && ! reader->read (&result.buffer, 0, (int) available, range.getStart(), true, true))
        return result;

    result.errorText = {};
    result.ok = true;
    return result;
}

juce::int64 XYZSampleMapProvider::MonolithDataProvider::getFullLength (int sampleIndex, const SampleReference&) const
{
    const auto* info = monolith != nullptr ? monolith->getSampleInfo (sampleIndex) : nullptr;
    // The length of the whole sample and not of the loaded buffer, which holds just the played
    // range: "SampleStart" and "SampleEnd" are positions in the whole sample.
    return info != nullptr ? juce::jmax ((juce::int64) 0, info->length) : 0;
}

juce::String XYZSampleMapProvider::MonolithDataProvider::getCacheKey (const juce::ValueTree& sample, const juce::String& fileName) const
{
    // Monolith samples are named by bare file names that other monoliths may use for other
    // audio, and hold their own range: both are part of the key.
    const auto id = monolith != nullptr ? monolith->getId().replaceCharacter ('/', '_') : juce::String();
    // An id "a/b" with the range 100 to 900 gives "{MONOLITH::a_b}piano.wav|100|900". An absent
    // property leaves its place empty, so "piano.wav||" is the key of the unrestricted sample.
    return "{MONOLITH::" + id + "}" + fileName + "|" + sample[SamplePropertyIds::SampleStart].toString()
            + "|" + sample[SamplePropertyIds::SampleEnd].toString();
}

juce::File XYZSampleMapProvider::MonolithDataProvider::parseFileReference (const juce::String&) const
{
    // The samples lie inside the monolith, so no reference has a file of its own.
    return {};
}

//==============================================================================
XYZSampleMapProvider::FileBasedDataProvider::FileBasedDataProvider (XYZSampleMapProvider& owner)
    : provider (&owner)
{
    formatManager.registerBasicFormats();
}

juce::File XYZSampleMapProvider::FileBasedDataProvider::parseFileReference (const juce::String& reference) const
{
    auto* p = provider.get();

    // The loader can be asked after its provider is gone; it then answers with the empty file,
    // which loadFile() reports as a load failure.
    if (p == nullptr || reference.isEmpty())
        return {};

    return PoolHelpers::Reference (p->getMainController(), reference, FileHandlerBase::Samples).getFile();
}

MultiChannelAudioBuffer::LoadResult XYZSampleMapProvider::FileBasedDataProvider::loadFile (const juce::String& reference)
{
    const auto file = parseFileReference (reference);

    // A reference that names no file fails as a file of that name would.
    if (file == juce::File())
        return createLoadFailure (reference);

    return loadAbsoluteFile (file, reference);
}

//==============================================================================
XYZSampleMapProvider::XYZSampleMapProvider (MainController* mc)
    : XYZProviderBase (mc != nullptr ? mc->getXYZPool() : nullptr),
      ControlledObject (mc)
{
}

XYZSampleMapProvider::~XYZSampleMapProvider()
{
    // Weak references turn null first, so nothing can reach the provider through them while its
    // loader is being released.
    masterReference.clear();
    dataProvider = nullptr;
}

juce::Identifier XYZSampleMapProvider::getStaticId()
{
    static const juce::Identifier id ("SampleMap");
    return id;
}

ComplexDataUIBase::EditorBase* XYZSampleMapProvider::createEditor()
{
    // The creator is copied under the lock and called after the lock is released, so editor code
    // never runs while holding it. Without a creator for this id there is no editor.
    EditorCreator creator = nullptr;

    {
        auto& creators = xyzSampleMapHelpers::getEditorCreators();
        const juce::ScopedLock sl (creators.lock);

        for (const auto& [id, c] : creators.entries)
            if (id == getId())
                creator = c;
    }

    return creator != nullptr ? creator (*this) : nullptr;
}

void XYZSampleMapProvider::setEditorCreator (const juce::Identifier& providerId, EditorCreator newCreator)
{
    auto& creators = xyzSampleMapHelpers::getEditorCreators();
    const juce::ScopedLock sl (creators.lock);

    // An id has one entry at most: installing again replaces the creator, and a null creator makes
    // createEditor() return null for that id.
    for (auto& entry : creators.entries)
    {
        if (entry.first == providerId)
        {
            entry.second = newCreator;
            return;
        }
    }

    creators.entries.push_back ({ providerId, newCreator });
}

FileHandlerBase* XYZSampleMapProvider::getHandlerForName (const juce::String& name) const
{
    auto* mc = const_cast<XYZSampleMapProvider*> (this)->getMainController();

    if (mc == nullptr)
        return nullptr;

    // An expansion named in the reference comes first, then the current expansion if expansions
    // are enabled, and the project's own handler last. The order matters because the handler
    // decides which pools and which sample folder are used.
    if (auto* expansions = mc->getExpansionHandler())
    {
        if (auto* e = expansions->getExpansionForWildcardReference (name))
            return e;

        if (expansions->isEnabled())
            if (auto* e = expansions->getCurrentExpansion())
                return e;
    }

    return mc->getSampleManager().getProjectHandler();
}

//==============================================================================
XYZSampleMapProvider::SampleLoader::Ptr XYZSampleMapProvider::createLoaderFor (const juce::ValueTree& sampleMap, FileHandlerBase& handler)
{
    static const juce::Identifier saveMode ("SaveMode"), monolithReference ("MonolithReference");

    // Only the value 2 selects the monolith; any other value, or a missing property (which reads
    // as 0), means single files.
    if ((int) sampleMap[saveMode] != 2)
        return new FileBasedDataProvider (*this);

    auto* soundPool = ModulatorSamplerSoundPool::getFrom (handler.getPoolCollection());

    if (soundPool == nullptr)
        return nullptr;

    // The monolith is named as the sampler names it: by its reference, else by the map's id.
    const auto id = sampleMap.hasProperty (monolithReference) ? sampleMap[monolithReference].toString()
                                                               : sampleMap[SamplePropertyIds::ID].toString();

    // A monolith the sound pool already knows is used again; its files are searched for only when
    // the lookup finds none.
    auto monolith = soundPool->getMonolith (id);

    if (monolith == nullptr)
    {
        MonolithFileLocator locator (sampleMap);

        const auto sampleFolder = handler.getSubDirectory (FileHandlerBase::Samples);

        // An empty folder path is no place to search and is left out of the roots.
        if (sampleFolder.getFullPathName().isNotEmpty())
            locator.sampleRoots.add (sampleFolder);

        monolith = MonolithInfoLoader::createFromSampleMap (*soundPool, sampleMap, locator.getAllFiles());
    }

    if (monolith == nullptr)
        return nullptr;

    return new MonolithDataProvider (*this, sampleMap, monolith);
}

bool XYZSampleMapProvider::parse (const juce::String& reference, XYZItemList& items)
{
    const auto wildcard = getWildcard();

    if (! reference.contains (wildcard))
        return false;

    const auto name = reference.fromFirstOccurrenceOf (wildcard, false, false);
    auto* mc = getMainController();
    auto* handler = getHandlerForName (name);

    if (mc == nullptr || name.isEmpty() || handler == nullptr || handler->getPoolCollection() == nullptr)
        return false;

    juce::ValueTree map;

    {
        auto& mapPool = handler->getPoolCollection()->getSampleMapPool();
        auto handle = mapPool.loadFromReference (PoolHelpers::Reference (mc, name, FileHandlerBase::SampleMaps), CacheWeak);

        // A deep copy shares no nodes with the pool's tree, so later edits there do not reach this
        // map. A monolith loader still reads the map in loadFile() after parse() has returned.
        if (auto* entry = handle.getEntry())
            map = entry->data.createCopy();
    }

    if (! map.isValid())
        return false;

    // A juce::Result thrown in here turns into a plain false. The juce::String that buildEntries()
    // throws for a sample that cannot be loaded is not caught and reaches the caller with its
    // text.
    try
    {
        auto loader = createLoaderFor (map, *handler);

        if (loader == nullptr)
            return false;

        // Collected apart from the caller's list, so a throw halfway through leaves no partial set
        // behind.
        XYZItemList newItems;
        buildEntries (map, newItems, *loader);

        items.addArray (newItems);
        setDataProvider (loader.get());
        return true;
    }
    catch (const juce::Result&)
    {
        return false;
    }
}

void XYZSampleMapProvider::buildEntries (const juce::ValueTree& sampleMap, XYZItemList& items, SampleLoader& loader)
{
    using namespace SamplePropertyIds;
    using namespace xyzSampleMapHelpers;

    // Starts at -1 and is raised for "sample" children only, so the first sample has index 0 and
    // other children leave no gaps. MonolithDataProvider looks up its sample by this number.
    int sampleIndex = -1;

    for (const auto& sample : sampleMap)
    {
        if (! isSample (sample))
            continue;

        ++sampleIndex;

        MultiChannelAudioBuffer::XYZItem item;

        // The map's upper bounds are inclusive and the item's are one past the end: the keys 60 to
        // 64 become { 60, 65 }. An upper bound below the lower one gives an empty range instead of
        // a reversed one, for example 60 and 50 become { 60, 60 }.
        const int loKey = (int) sample[LoKey], loVel = (int) sample[LoVel];
        item.keyRange = { loKey, juce::jmax ((int) sample[HiKey] + 1, loKey) };
        item.velocityRange = { loVel, juce::jmax ((int) sample[HiVel] + 1, loVel) };
        // "Pitch" is in cents, so the root note can be fractional: root 60 with a pitch of 50
        // gives 59.5.
        item.rootNote = (double) sample[Root] - (double) sample[Pitch] / 100.0;
        item.rrGroup = (int) sample[RRGroup];

        // 1. The audio: the cache's, else loaded (and cached further down when it stays as it is).
        const auto fileName = getFileName (sample);
        const auto cacheKey = loader.getCacheKey (sample, fileName);

        // Without a pool nothing is shared, and each sample is loaded anew.
        SampleReference::Ptr audio = pool != nullptr ? pool->getSharedSample (cacheKey) : nullptr;
        bool shared = audio != nullptr;

        if (audio == nullptr)
        {
            auto loaded = loader.loadSample (sample, sampleIndex, fileName);

            if (! loaded.ok)
                throw loaded.errorText.isNotEmpty() ? loaded.errorText : fileName + " can't be loaded";

            // addSharedSample() is given the audio without a separate key, so the reference has to
            // be the key under which getSharedSample() looks for it.
            loaded.reference = cacheKey;
            audio = new SampleReference (std::move (loaded));
        }

        // Two flags go through the steps below: "shared" says that others may hold this audio,
        // "changed" that it no longer matches what its cache key promises.
        bool changed = false;

        // Audio that others hold is copied before it is changed.
        const auto makeOwn = [&]
        {
            if (shared)
            {
                LoadResult copy (*audio);
                audio = new SampleReference (std::move (copy));
                shared = false;
            }
        };

        // 2. The range and loop, counted from the start of the audio from here on.
        const auto fullLength = loader.getFullLength (sampleIndex, *audio);
        const auto range = getSampleRange (sample, fullLength);
        const auto start = range.getStart(), end = range.getEnd();

        // Forces start <= loopStart <= loopEnd for a loop that begins inside the range. With the
        // range [100, 1000), a loop from 50 to 2000 becomes 100 to 1000. A loop end before its
        // start collapses to an empty loop, which step 4 treats as no loop.
        auto loopStart = (juce::int64) sample[LoopStart];
        auto loopEnd = sample.hasProperty (LoopEnd) ? (juce::int64) sample[LoopEnd] : end;
        loopEnd = juce::jmin (end, juce::jmax (loopEnd, loopStart));
        loopStart = juce::jmax (start, loopStart);
        loopEnd = juce::jmax (loopEnd, loopStart);

        if (start != 0 || end != audio->buffer.getNumSamples())
        {
            // A loader that reads the range itself has already delivered the part, so only the
            // loop points have to move. Cutting again would drop frames twice.
            if (! loader.readsSampleRange())
            {
                const int length = (int) juce::jmin (range.getLength(), (juce::int64) audio->buffer.getNumSamples() - start);
                LoadResult cut;
                cut.reference = audio->reference;
                cut.sampleRate = audio->sampleRate;
                cut.buffer = copyRange (audio->buffer, (int) start, juce::jmax (0, length));
                cut.ok = true;
                // Replaces the pointer and leaves the old audio untouched for its other holders.
                // This makes makeOwn() unnecessary here and avoids copying the whole buffer first.
                audio = new SampleReference (std::move (cut));
                shared = false;
            }

            // The buffer now begins at "start", so a loop of 100 to 1000 in the range [100, 1000)
            // becomes 0 to 900.
            loopStart -= start;
            loopEnd -= start;
            changed = true;
        }

        const int numFrames = audio->buffer.getNumSamples();
        const int numChannels = audio->buffer.getNumChannels();
        // The buffer can be shorter than the range the map asks for. Limiting to its real length
        // guarantees 0 <= ls <= le <= numFrames, on which the cross-fade relies, and makes the
        // casts to int lossless.
        const int ls = (int) juce::jlimit ((juce::int64) 0, (juce::int64) numFrames, loopStart);
        const int le = (int) juce::jlimit ((juce::int64) ls, (juce::int64) numFrames, loopEnd);

        // 3. Normalisation, volume and pan.
        const auto [leftGain, rightGain] = getGains (sample, numChannels);

        // Unity gains skip the copy, which keeps the audio shareable between samples.
        if (leftGain != 1.0f || rightGain != 1.0f)
        {
            makeOwn();
            audio->buffer.applyGain (0, 0, numFrames, leftGain);

            if (numChannels > 1)
                audio->buffer.applyGain (1, 0, numFrames, rightGain);

            changed = true;
        }

        // 4. The loop, with its cross-fade limited to the material before the loop start and
        //    to the loop itself.
        juce::Range<int> loop;
        const bool loops = (bool) sample[LoopEnabled] && ls != le;

        if (loops)
            loop = { ls, le };

        if (loop != audio->loopRange)
        {
            makeOwn();
            audio->loopRange = loop;
        }

        if (loops)
        {
            // With ls = 200, le = 1200 and a requested fade of 500 frames, 200 frames are used
            // because no more lie before the loop. A result of 0 or less skips the fade, so it
            // never divides by zero.
            const int fade = juce::jmin ((int) sample[LoopXFade], ls, le - ls);

            if (fade > 0)
            {
                makeOwn();
                applyLoopCrossfade (audio->buffer, ls, le, fade);
                changed = true;
            }
        }

        // 5. Only audio as it was loaded joins the cache.
        if (! changed && ! shared && pool != nullptr)
            pool->addSharedSample (audio.get());

        item.data = audio;
        items.add (item);
    }
}

//==============================================================================
void SamplerSetup::registerMultiSampleProviders (MainController* mc)
{
    auto* registry = mc != nullptr ? mc->getMultiSampleRegistry() : nullptr;

    if (registry == nullptr)
        return;

    // The factories keep the plain controller pointer and create a new provider on each call, so
    // they may run only while the controller exists.
    registry->registerXYZProvider (XYZSampleMapProvider::getStaticId(), [mc] { return new XYZSampleMapProvider (mc); });
    registry->registerXYZProvider (XYZSFZProvider::getStaticId(), [mc] { return new XYZSFZProvider (mc); });
}

} // namespace kobu
