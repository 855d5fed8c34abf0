/*
 * Answers script calls about tempo, load, memory and audio format by casting the ApiClass pointer
 * to the Engine and asking its main controller. Nothing is cached here, so live values are read
 * again on every call. A missing controller, chain or pool gives a neutral value such as 0.0, -1
 * or 120 instead of an error. The setters convert the script's number and pass it on without a
 * range check of their own.
 */
#include "scripting/api/engine/EngineHostQueries.h"

#include "core/synth/ModulatorSynth.h"
#include "frontend/controller/MainController.h"
#include "frontend/util/BuildDate.h"
#include "resources/expansions/Expansion.h"
#include "resources/expansions/ExpansionHandler.h"
#include "resources/handlers/FrontendHandler.h"
#include "resources/pools/PoolCollection.h"
#include "scripting/api/ScriptingApiEngine.h"
#include "scripting/api/ScriptingApiMessage.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "core/settings/GlobalSettingManager.h"
#include "streaming/loader/StreamingSamplerSoundPool.h"

#include <kobu_product_settings.h>
#include <kobu_build_date.h>

namespace kobu::ScriptingApi
{

namespace
{
    // The cast is unchecked, so the object handed to these functions must really be the Engine.
    Engine& hostQueryEngine (ApiClass* o)          { return static_cast<Engine&> (*o); }
    MainController* hostQueryController (ApiClass* o)      { return hostQueryEngine (o).getMainController(); }

    // Gives bytes. A null handler, a missing pool or a pool of another type counts as 0, so
    // getMemoryUsage() can add the results without checks.
    juce::int64 hostQueryStreamingMemory (FileHandlerBase* handler)
    {
        auto* collection = handler != nullptr ? handler->getPoolCollection() : nullptr;
        auto* pool = collection != nullptr ? dynamic_cast<StreamingSamplerSoundPool*> (collection->getPoolBase (FileHandlerBase::Samples))
                                           : nullptr;
        return pool != nullptr ? pool->getTotalMemoryUsage() : 0;
    }
} // namespace

juce::String EngineHostQueries::formatBuildDate (const char* compilerDate)
{
    return BuildDate::fromCompilerDate (compilerDate);
}

juce::var EngineHostQueries::getProjectInfo (ApiClass*)
{
    // The object is reference-counted: result takes hold of it at once, and info stays usable
    // while result lives.
    auto* info = new juce::DynamicObject();
    juce::var result (info);

    info->setProperty ("Company", KOBU_COMPANY_NAME);
    info->setProperty ("CompanyURL", KOBU_COMPANY_WEBSITE);
    info->setProperty ("CompanyCopyright", KOBU_COMPANY_COPYRIGHT);
    info->setProperty ("ProjectName", KOBU_PRODUCT_NAME);
    info->setProperty ("ProjectVersion", KOBU_PRODUCT_VERSION);
    info->setProperty ("KOBUBuild", KOBU_FRAMEWORK_VERSION);
    info->setProperty ("BuildDate", formatBuildDate (KOBU_BUILD_DATE));
    return result;
}

juce::var EngineHostQueries::allNotesOff (ApiClass* o)
{
    if (auto* mc = hostQueryController (o))
        mc->requestAllNotesOff();

    return juce::var::undefined();
}

juce::var EngineHostQueries::getUptime (ApiClass* o)
{
    auto* mc = hostQueryController (o);

    if (mc == nullptr)
        return 0.0;

    // The controller's time is the base in seconds; the event's timestamp is in samples and must
    // be divided by the rate. At 44100 Hz, a timestamp of 441 adds 0.01 s.
    auto uptime = mc->getUptime();

    // Inside an event callback the event's offset in the block counts too.
    if (auto* midi = dynamic_cast<JavascriptMidiProcessor*> (hostQueryEngine (o).getParentMidiProcessor()))
    {
        auto* message = midi->getMessageObject();
        auto* event = message != nullptr ? message->getReadOnlyEvent() : nullptr;
        auto* root = mc->getMainSynthChain();
        // Without a root chain, or while its rate is not positive, the offset is left out, which
        // also avoids a division by zero.
        const auto rate = root != nullptr ? root->getSampleRate() : -1.0;

        if (event != nullptr && rate > 0.0)
            uptime += (double) event->getTimestamp() / rate;
    }

    return uptime;
}

juce::var EngineHostQueries::getHostBpm (ApiClass* o)
{
    auto* mc = hostQueryController (o);
    const auto bpm = mc != nullptr ? mc->getCurrentBpm() : 0.0;
    // A tempo of 0 or below counts as none, so scripts can divide by the result.
    return bpm > 0.0 ? bpm : 120.0;
}

juce::var EngineHostQueries::setHostBpm (ApiClass* o, V bpm)
{
    if (auto* mc = hostQueryController (o))
    {
        // The global tempo replaces the host's; the tempo selection ignores 0 and below.
        mc->setBpmOverride ((double) bpm);

        // Only a controller that is also the settings manager keeps the value there. It is stored
        // as given, even when it is 0 or negative.
        if (auto* settings = dynamic_cast<GlobalSettingManager*> (mc))
            settings->globalBPM = (double) bpm;
    }

    return juce::var::undefined();
}

juce::var EngineHostQueries::getCpuUsage (ApiClass* o)
{
    auto* mc = hostQueryController (o);
    return mc != nullptr ? (double) mc->getCpuUsage() : 0.0;
}

juce::var EngineHostQueries::getNumVoices (ApiClass* o)
{
    auto* mc = hostQueryController (o);
    auto* synth = mc != nullptr ? mc->getMainSynth() : nullptr;
    return synth != nullptr ? synth->getNumActiveVoices() : 0;
}

juce::var EngineHostQueries::getMemoryUsage (ApiClass* o)
{
    auto* mc = hostQueryController (o);

    if (mc == nullptr)
        return 0.0;

    // The project's own pool comes first, then one pool for each expansion.
    auto bytes = hostQueryStreamingMemory (mc->getSampleManager().getProjectHandler());

    if (auto* expansions = mc->getExpansionHandler())
        for (int i = 0; i < expansions->getNumExpansions(); ++i)
            bytes += hostQueryStreamingMemory (expansions->getExpansion (i));

    // Dividing as double keeps the fraction: 1572864 bytes give 1.5.
    return (double) bytes / 1024.0 / 1024.0;
}

juce::var EngineHostQueries::getSampleRate (ApiClass* o)
{
    auto* mc = hostQueryController (o);
    auto* root = mc != nullptr ? mc->getMainSynthChain() : nullptr;
    return root != nullptr ? root->getSampleRate() : -1.0;
}

juce::var EngineHostQueries::getBufferSize (ApiClass* o)
{
    // The owner is asked for only when a script processor exists; otherwise the answer is -1.
    auto* p = hostQueryEngine (o).getScriptProcessor() != nullptr ? hostQueryEngine (o).getOwnerProcessor() : nullptr;
    return p != nullptr ? p->getLargestBlockSize() : -1;
}

juce::var EngineHostQueries::getNumPluginChannels (ApiClass*)
{
    return 2;
}

juce::var EngineHostQueries::setMinimumSampleRate (ApiClass* o, V rate)
{
    auto* mc = hostQueryController (o);
    // Without a controller this is false, the same answer as for a rate that changed nothing.
    return mc != nullptr && mc->setMinimumSampleRate ((double) rate);
}

juce::var EngineHostQueries::setMaximumBlockSize (ApiClass* o, V blockSize)
{
    // The conversion to int drops any fraction before the controller sees the size: 300.7 arrives
    // as 300.
    if (auto* mc = hostQueryController (o))
        mc->setMaximumBlockSize ((int) blockSize);

    return juce::var::undefined();
}

} // namespace kobu::ScriptingApi
