#include "scripting/api/engine/EngineAudioFiles.h"

#include "core/modules/ProcessorHelpers.h"
#include "core/synth/ModulatorSynth.h"
#include "core/synth/ScriptableSampler.h"
#include "frontend/controller/KillStateHandler.h"
#include "frontend/controller/MainController.h"
#include "update/threading/LockHelpers.h"
#include "resources/expansions/Expansion.h"
#include "resources/expansions/ExpansionHandler.h"
#include "resources/expansions/FullInstrumentExpansion.h"
#include "resources/handlers/FrontendHandler.h"
#include "resources/pools/PoolCollection.h"
#include "resources/pools/PoolReference.h"
#include "resources/pools/SharedAudioSamples.h"
#include "scripting/api/ScriptingApiEngine.h"
#include "scripting/processors/VariantBuffer.h"

namespace kobu::ScriptingApi
{

namespace
{
    MainController* audioFileController (ApiClass* o)   { return static_cast<Engine&> (*o).getMainController(); }

    /** What the script's buffers over a pooled file keep alive: the pool's entry, and the
        memory of the samples they show.
    */
    struct PooledSamplesKeeper : public juce::ReferenceCountedObject
    {
        explicit PooledSamplesKeeper (PoolEntry<juce::AudioSampleBuffer>* e)
            : entry (e),
              samples (SharedAudioSamples::getHolder (*e))
        {
        }

        PoolEntry<juce::AudioSampleBuffer>::Ptr entry;
        SharedAudioSamples::Ptr samples;
    };

    PoolCollection* projectPools (MainController* mc)
    {
        auto* project = mc != nullptr ? mc->getSampleManager().getProjectHandler() : nullptr;
        return project != nullptr ? project->getPoolCollection() : nullptr;
    }
} // namespace

juce::var EngineAudioFiles::loadAudioFileIntoBufferArray (ApiClass* o, V reference)
{
    auto* mc = audioFileController (o);
    auto* collection = projectPools (mc);

    if (collection == nullptr)
        return {};

    const auto text = reference.toString();

    if (auto* expansions = mc->getExpansionHandler())
        if (auto* e = expansions->getExpansionForWildcardReference (text))
            if (auto* c = e->getPoolCollection())
                collection = c;

    // A reference that resolves to nothing, or to a file that cannot be read.
    const auto cannotLoad = [o, &text]
    {
        static_cast<Engine&> (*o).reportSilently ("Can't load audio file " + text);
        return juce::var();
    };

    const PoolHelpers::Reference ref (mc, text, FileHandlerBase::AudioFiles);

    if (! ref.isValid())
        return cannotLoad();

    auto entry = collection->getAudioSampleBufferPool().loadFromReference (ref, CacheStrong);
    auto* buffer = entry.getData();

    // A file that could not be read leaves an entry without channels; a readable file of no
    // samples still gives its channels, each of length 0.
    if (buffer == nullptr || buffer->getNumChannels() == 0)
        return cannotLoad();

    // The buffers show the pooled samples themselves and keep the pool's entry and the memory
    // of those samples alive while they do: a script may hold them after the pool let the
    // entry go (cleared, or gone with its project), or after a reload of the file at another
    // length or channel count gave the entry new memory.
    const juce::ReferenceCountedObjectPtr<PooledSamplesKeeper> keeper (new PooledSamplesKeeper (entry.getEntry()));
    auto& samples = keeper->samples->getSamples();
    juce::Array<juce::var> channels;

    for (int ch = 0; ch < samples.getNumChannels(); ++ch)
        channels.add (juce::var (new juce::VariantBuffer (samples.getWritePointer (ch), samples.getNumSamples(), keeper.get())));

    return channels;
}

juce::var EngineAudioFiles::reloadAllSamples (ApiClass* o)
{
    auto* mc = audioFileController (o);

    if (mc == nullptr)
        return juce::var::undefined();

    if (auto* project = mc->getSampleManager().getProjectHandler())
        project->checkAllSampleReferences();

    mc->getKillStateHandler().deferToThread (mc->getMainSynthChain(), [] (Processor* root)
    {
        ProcessorHelpers::ProcessorList synths;

        {
            // The lock only while the list is made: a sample map loads without it.
            LockHelpers::ScopedLock sl (root->getMainController()->getEngineLocks(), LockHelpers::Type::IteratorLock);
            ProcessorHelpers::collectAllOfType<ModulatorSynth> (synths, root);
        }

        // A sampler removed meanwhile is skipped.
        for (auto& ref : synths)
            if (auto* sampler = dynamic_cast<ScriptableSampler*> (ref.get()))
                sampler->reloadSampleMap();

        return SafeFunctionCall::succeeded;
    }, TargetThread::SampleLoadingThread);

    return juce::var::undefined();
}

juce::var EngineAudioFiles::loadAudioFilesIntoPool (ApiClass* o)
{
    auto* mc = audioFileController (o);
    auto* collection = projectPools (mc);

    if (FullInstrumentExpansion::isFullExpansionType())
        if (auto* expansions = mc != nullptr ? mc->getExpansionHandler() : nullptr)
            if (auto* e = expansions->getCurrentExpansion())
                if (auto* c = e->getPoolCollection())
                    collection = c;

    juce::Array<juce::var> list;

    if (collection != nullptr)
        for (const auto& r : collection->getAudioSampleBufferPool().collectAllReferences())
            list.add (r.getReferenceString());

    return list;
}

juce::var EngineAudioFiles::doNothing (ApiClass*)                         { return juce::var::undefined(); }
juce::var EngineAudioFiles::doNothingWith (ApiClass*, V)                  { return juce::var::undefined(); }
juce::var EngineAudioFiles::getSampleFilesFromDirectory (ApiClass*, V, V) { return {}; }

} // namespace kobu::ScriptingApi
