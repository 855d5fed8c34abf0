#include "scripting/api/ScriptingApiEngine.h"

#include "core/modules/ProcessorHelpers.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "scripting/engine/RootObject.h"
#include "scripting/engine/KobuJavascriptEngine.h"
#include "scripting/api/GlobalRoutingManagerReference.h"
#include "scripting/api/ScriptBroadcaster.h"
#include "scripting/api/WeakCallbackHolder.h"
#include "update/PresetHandler.h"
#include "frontend/controller/MainController.h"
#include "identifiers/StaticTypefaces.h"
#include "nodegraph/network/DspNetworkHolder.h"
#include "scripting/api/engine/AudioRenderer.h"
#include "scripting/api/engine/EngineAudioFiles.h"
#include "scripting/api/engine/EngineWavetableList.h"
#include "scripting/api/engine/EngineEncodedData.h"
#include "scripting/api/engine/EngineHostQueries.h"
#include "scripting/api/engine/EngineKeyboardAndMacros.h"
#include "scripting/api/engine/EngineMessages.h"
#include "scripting/api/engine/EnginePreviewHandler.h"
#include "scripting/api/engine/EngineSystemQueries.h"
#include "scripting/api/engine/EngineTextHelpers.h"
#include "scripting/api/engine/EngineUnitConversions.h"
#include "scripting/api/engine/EngineUndo.h"
#include "scripting/api/engine/EngineUserPresets.h"
#include "scripting/api/engine/FilterModeObject.h"
#include "scripting/api/engine/ScriptRegex.h"
#include "scripting/api/engine/ScriptedLookAndFeel.h"
#include "scripting/objects/MidiList.h"
#include "scripting/objects/ScriptErrorHandler.h"
#include "scripting/api/ScriptingApiTransportHandler.h"
#include "scripting/objects/ScriptAudioFile.h"
#include "scripting/objects/ScriptFFT.h"
#include "scripting/objects/ScriptModulationMatrix.h"
#include "scripting/objects/ScriptNeuralNetwork.h"
#include "scripting/objects/ScriptRingBuffer.h"
#include "scripting/objects/ScriptSliderPackData.h"
#include "scripting/objects/ScriptTableData.h"
#include "scripting/objects/ScriptThreadSafeStorage.h"
#include "scripting/objects/ScriptUnorderedStack.h"
#include "scripting/objects/ScriptingMessageHolder.h"
#include "scripting/objects/TimerObject.h"
#include "scripting/objects/ScriptBackgroundTask.h"
#include "scripting/objects/fixobj/Factory.h"
#include "scripting/processors/ScriptBaseMidiProcessor.h"
#include "update/PatternSearch.h"

#include <vector>

namespace kobu::ScriptingApi
{

namespace
{
    using V = const juce::var&;

    /** The bodies that live with the Engine itself. */
    namespace engineOwn
    {
        Engine& engineOf (ApiClass* o)      { return static_cast<Engine&> (*o); }

        /** The main controller of the script's processor, or nullptr once the processor is gone
            (a script object can outlive it).
        */
        MainController* controllerOf (ApiClass* o)
        {
            return ProcessorWithScriptingContent::getMainControllerOf (engineOf (o).getScriptProcessor());
        }

        juce::var getFilterModeList (ApiClass* o)
        {
            return juce::var (new ScriptingObjects::FilterModeObject (engineOf (o).getScriptProcessor()));
        }

        // Fonts come with the product's embedded data: a script cannot load one.
        juce::var loadFont (ApiClass*, V)               { return juce::var::undefined(); }
        juce::var loadFontAs (ApiClass*, V, V)          { return juce::var::undefined(); }

        /** A worker thread of the script, named by the argument. */
        juce::var createBackgroundTask (ApiClass* o, V name)
        {
            return juce::var (new ScriptingObjects::ScriptBackgroundTask (engineOf (o).getScriptProcessor(), name.toString()));
        }

        /** A new object of the type for the Engine's script processor. */
        template <typename ObjectType>
        juce::var create (ApiClass* o)
        {
            return juce::var (new ObjectType (engineOf (o).getScriptProcessor()));
        }

        /** A reference to the complex data of the Engine's script processor at the index
            (the processor holds the data and makes it on first use).
        */
        template <typename ReferenceType>
        juce::var createDataReference (ApiClass* o, V index)
        {
            return juce::var (new ReferenceType (engineOf (o).getScriptProcessor(), (int) index));
        }

        /** A new reference to the instance's one routing manager. */
        juce::var getGlobalRoutingManager (ApiClass* o)
        {
            return ScriptingObjects::GlobalRoutingManagerReference::create (engineOf (o).getScriptProcessor());
        }

        /** The modulation matrix of the global modulator container with that id. An id that
            names none (or a module of another kind) is reported by the object, which then
            reads and changes nothing.
        */
        juce::var createModulationMatrix (ApiClass* o, V containerId)
        {
            return juce::var (new ScriptingObjects::ScriptModulationMatrix (engineOf (o).getScriptProcessor(), containerId.toString()));
        }

        // This build has no partial-analysis manager.
        juce::var getLorisManager (ApiClass*)           { return juce::var(); }

        /** The main controller's global look-and-feel object; the first call makes it. */
        juce::var createGlobalScriptLookAndFeel (ApiClass* o)
        {
            return ScriptingObjects::ScriptedLookAndFeel::getOrCreateGlobal (engineOf (o).getScriptProcessor());
        }

        juce::var createBroadcaster (ApiClass* o, V defaultValues)
        {
            return juce::var (new ScriptingObjects::ScriptBroadcaster (engineOf (o).getScriptProcessor(), defaultValues));
        }

        juce::var createFixObjectFactory (ApiClass* o, V prototype)
        {
            return engineOf (o).createFixObjectFactory (prototype);
        }

        juce::var createNeuralNetwork (ApiClass* o, V id)
        {
            return juce::var (new ScriptingObjects::ScriptNeuralNetwork (engineOf (o).getScriptProcessor(), id.toString()));
        }

        /** A display buffer of the script processor itself at the index (made when the
            processor has none there yet), as the script's reference to it.
        */
        juce::var createAndRegisterRingBuffer (ApiClass* o, V index)
        {
            return juce::var (new ScriptingObjects::ScriptRingBuffer (engineOf (o).getScriptProcessor(), (int) index));
        }

        juce::var createDspNetwork (ApiClass* o, V id)
        {
            return engineOf (o).createDspNetwork (id.toString());
        }

        juce::var getComplexDataReference (ApiClass* o, V dataType, V moduleId, V index)
        {
            return engineOf (o).getComplexDataReference (dataType.toString(), moduleId.toString(), (int) index);
        }

        juce::var getDspNetworkReference (ApiClass* o, V processorId, V networkId)
        {
            return engineOf (o).getDspNetworkReference (processorId.toString(), networkId.toString());
        }

        juce::var renderAudio (ApiClass* o, V eventList, V finishFunction)
        {
            engineOf (o).renderAudio (eventList, finishFunction);
            return juce::var::undefined();
        }

        juce::var playBuffer (ApiClass* o, V buffers, V stateFunction, V sampleRate)
        {
            engineOf (o).playBuffer (buffers, stateFunction, (double) sampleRate);
            return juce::var::undefined();
        }
        juce::var setLatencySamples (ApiClass* o, V samples)
        {
            if (auto* mc = controllerOf (o))
                if (mc->getReportedLatencySamples() != (int) samples)
                    mc->setReportedLatencySamples ((int) samples);

            return juce::var::undefined();
        }

        juce::var getLatencySamples (ApiClass* o)
        {
            auto* mc = controllerOf (o);
            return mc != nullptr ? mc->getReportedLatencySamples() : 0;
        }

        /** A named font at height 14 ("Default": the current one), or the default typeface at
            height 13 for no name.
        */
        juce::var setGlobalFont (ApiClass* o, V name)
        {
            if (auto* mc = controllerOf (o))
            {
                const auto text = name.toString();
                mc->setGlobalFont (text.isEmpty() ? StaticTypefaces::getDefaultFont (13.0f) : mc->getFontFromString (text, 14.0f));
            }

            return juce::var::undefined();
        }

        /** Moves the running callback's deadline by the milliseconds (which may be negative). */
        juce::var extendTimeOut (ApiClass* o, V milliseconds)
        {
            if (auto* jp = dynamic_cast<JavascriptProcessor*> (engineOf (o).getScriptProcessor()))
                jp->extendTimeLimit ((juce::int64) milliseconds);

            return juce::var::undefined();
        }

        juce::var showMessageBox (ApiClass*, V title, V text, V iconType)
        {
            PresetHandler::showMessageWindow (title.toString(), text.toString(), (int) iconType);
            return juce::var::undefined();
        }

        /** Asks on the message thread; the answer reaches the function as a queued call. */
        juce::var showYesNoWindow (ApiClass* o, V title, V text, V function)
        {
            auto holder = std::make_shared<WeakCallbackHolder> (engineOf (o).getScriptProcessor(), o, function, 1);
            holder->holdFunctionStrongly();

            PresetHandler::showYesNoWindowAsync (title.toString(), text.toString(), PresetHandler::Question, [holder] (bool ok)
            {
                holder->callWithBoolArgument (ok);
            });

            return juce::var::undefined();
        }

        // Answers that describe this build.
        juce::var isKOBU (ApiClass*)                    { return false; }
        juce::var getControlRateDownsamplingFactor (ApiClass*) { return 8.0; }
        juce::var quit (ApiClass*)                      { return juce::var::undefined(); }
        juce::var getExtraDefinitionsInBackend (ApiClass*) { return {}; }

        /** The local time as ISO 8601 text, with or without its dividers. */
        juce::var getSystemTime (ApiClass*, V withDividers)
        {
            return juce::Time::getCurrentTime().toISO8601 ((bool) withDividers);
        }
    } // namespace engineOwn

    /** One row of the method table: a body, or none yet. */
    struct EngineMethodRow
    {
        juce::Identifier id;
        int numArguments = 0;
        ApiClass::Function0 f0 = nullptr;
        ApiClass::Function1 f1 = nullptr;
        ApiClass::Function2 f2 = nullptr;
        ApiClass::Function3 f3 = nullptr;
        ApiClass::Function4 f4 = nullptr;

        bool hasBody() const noexcept   { return f0 != nullptr || f1 != nullptr || f2 != nullptr || f3 != nullptr || f4 != nullptr; }
    };

    EngineMethodRow engineMethod (const char* name, ApiClass::Function0 f)     { EngineMethodRow m { name, 0 }; m.f0 = f; return m; }
    EngineMethodRow engineMethod (const char* name, ApiClass::Function1 f)     { EngineMethodRow m { name, 1 }; m.f1 = f; return m; }
    EngineMethodRow engineMethod (const char* name, ApiClass::Function2 f)     { EngineMethodRow m { name, 2 }; m.f2 = f; return m; }
    EngineMethodRow engineMethod (const char* name, ApiClass::Function3 f)     { EngineMethodRow m { name, 3 }; m.f3 = f; return m; }
    EngineMethodRow engineMethod (const char* name, ApiClass::Function4 f)     { EngineMethodRow m { name, 4 }; m.f4 = f; return m; }

    /** The whole table, in registration order; its identifiers are made once per process. */
    const std::vector<EngineMethodRow>& getEngineMethodTable()
    {
        static const std::vector<EngineMethodRow> table
        {
        engineMethod ("getProjectInfo", &EngineHostQueries::getProjectInfo),
        engineMethod ("allNotesOff", &EngineHostQueries::allNotesOff),
        engineMethod ("getUptime", &EngineHostQueries::getUptime),
        engineMethod ("getHostBpm", &EngineHostQueries::getHostBpm),
        engineMethod ("setHostBpm", &EngineHostQueries::setHostBpm),
        engineMethod ("getCpuUsage", &EngineHostQueries::getCpuUsage),
        engineMethod ("getNumVoices", &EngineHostQueries::getNumVoices),
        engineMethod ("getMemoryUsage", &EngineHostQueries::getMemoryUsage),
        engineMethod ("getTempoName", &EngineUnitConversions::getTempoName),
        engineMethod ("getMilliSecondsForTempo", &EngineUnitConversions::getMilliSecondsForTempo),
        engineMethod ("getSamplesForMilliSeconds", &EngineUnitConversions::getSamplesForMilliSeconds),
        engineMethod ("getMilliSecondsForSamples", &EngineUnitConversions::getMilliSecondsForSamples),
        engineMethod ("getQuarterBeatsForMilliSeconds", &EngineUnitConversions::getQuarterBeatsForMilliSeconds),
        engineMethod ("getQuarterBeatsForSamples", &EngineUnitConversions::getQuarterBeatsForSamples),
        engineMethod ("getSamplesForQuarterBeats", &EngineUnitConversions::getSamplesForQuarterBeats),
        engineMethod ("getMilliSecondsForQuarterBeats", &EngineUnitConversions::getMilliSecondsForQuarterBeats),
        engineMethod ("getQuarterBeatsForMilliSecondsWithTempo", &EngineUnitConversions::getQuarterBeatsForMilliSecondsWithTempo),
        engineMethod ("getQuarterBeatsForSamplesWithTempo", &EngineUnitConversions::getQuarterBeatsForSamplesWithTempo),
        engineMethod ("getSamplesForQuarterBeatsWithTempo", &EngineUnitConversions::getSamplesForQuarterBeatsWithTempo),
        engineMethod ("getMilliSecondsForQuarterBeatsWithTempo", &EngineUnitConversions::getMilliSecondsForQuarterBeatsWithTempo),
        engineMethod ("getGainFactorForDecibels", &EngineUnitConversions::getGainFactorForDecibels),
        engineMethod ("getDecibelsForGainFactor", &EngineUnitConversions::getDecibelsForGainFactor),
        engineMethod ("getFrequencyForMidiNoteNumber", &EngineUnitConversions::getFrequencyForMidiNoteNumber),
        engineMethod ("getPitchRatioFromSemitones", &EngineUnitConversions::getPitchRatioFromSemitones),
        engineMethod ("getSemitonesFromPitchRatio", &EngineUnitConversions::getSemitonesFromPitchRatio),
        engineMethod ("addModuleStateToUserPreset", &EngineUserPresets::addModuleStateToUserPreset),
        engineMethod ("getSampleRate", &EngineHostQueries::getSampleRate),
        engineMethod ("getBufferSize", &EngineHostQueries::getBufferSize),
        engineMethod ("getNumPluginChannels", &EngineHostQueries::getNumPluginChannels),
        engineMethod ("setMinimumSampleRate", &EngineHostQueries::setMinimumSampleRate),
        engineMethod ("setMaximumBlockSize", &EngineHostQueries::setMaximumBlockSize),
        engineMethod ("createThreadSafeStorage", &engineOwn::create<ScriptingObjects::ScriptThreadSafeStorage>),
        engineMethod ("getMidiNoteName", &EngineKeyboardAndMacros::getMidiNoteName),
        engineMethod ("getMidiNoteFromName", &EngineKeyboardAndMacros::getMidiNoteFromName),
        engineMethod ("getMacroName", &EngineKeyboardAndMacros::getMacroName),
        engineMethod ("getWavetableList", &EngineWavetableList::getWavetableList),
        engineMethod ("setFrontendMacros", &EngineKeyboardAndMacros::setFrontendMacros),
        engineMethod ("setKeyColour", &EngineKeyboardAndMacros::setKeyColour),
        engineMethod ("showErrorMessage", &EngineMessages::showErrorMessage),
        engineMethod ("showMessage", &EngineMessages::showMessage),
        engineMethod ("setLowestKeyToDisplay", &EngineKeyboardAndMacros::setLowestKeyToDisplay),
        engineMethod ("getComplexDataReference", &engineOwn::getComplexDataReference),
        engineMethod ("openWebsite", &EngineMessages::openWebsite),
        engineMethod ("createUserPresetHandler", &EngineUserPresets::createUserPresetHandler),
        engineMethod ("createMidiAutomationHandler", &EngineUserPresets::createMidiAutomationHandler),
        engineMethod ("createMacroHandler", &EngineUserPresets::createMacroHandler),
        engineMethod ("createNKSManager", &EngineUserPresets::createNKSManager),
        engineMethod ("loadNextUserPreset", &EngineUserPresets::loadNextUserPreset),
        engineMethod ("loadPreviousUserPreset", &EngineUserPresets::loadPreviousUserPreset),
        engineMethod ("isUserPresetReadOnly", &EngineUserPresets::isUserPresetReadOnly),
        engineMethod ("getExpansionList", &EngineUserPresets::getExpansionList),
        engineMethod ("setCurrentExpansion", &EngineUserPresets::setCurrentExpansion),
        engineMethod ("setUserPresetTagList", &EngineUserPresets::setUserPresetTagList),
        engineMethod ("getCurrentUserPresetName", &EngineUserPresets::getCurrentUserPresetName),
        engineMethod ("getGlobalPitchFactor", &EngineUserPresets::getGlobalPitchFactor),
        engineMethod ("setGlobalPitchFactor", &EngineUserPresets::setGlobalPitchFactor),
        engineMethod ("saveUserPreset", &EngineUserPresets::saveUserPreset),
        engineMethod ("loadUserPreset", &EngineUserPresets::loadUserPreset),
        engineMethod ("getUserPresetList", &EngineUserPresets::getUserPresetList),
        engineMethod ("isMpeEnabled", &EngineUserPresets::isMpeEnabled),
        engineMethod ("createMidiList", &engineOwn::create<ScriptingObjects::MidiList>),
        engineMethod ("createUnorderedStack", &engineOwn::create<ScriptingObjects::ScriptUnorderedStack>),
        engineMethod ("createBackgroundTask", &engineOwn::createBackgroundTask),
        engineMethod ("createFFT", &engineOwn::create<ScriptingObjects::ScriptFFT>),
        engineMethod ("createNeuralNetwork", &engineOwn::createNeuralNetwork),
        engineMethod ("createBroadcaster", &engineOwn::createBroadcaster),
        engineMethod ("getPlayHead", &EngineSystemQueries::getPlayHead),
        engineMethod ("dumpAsJSON", &EngineTextHelpers::dumpAsJSON),
        engineMethod ("loadFromJSON", &EngineTextHelpers::loadFromJSON),
        engineMethod ("matchesRegex", &ScriptRegex::matchesRegex),
        engineMethod ("getRegexMatches", &ScriptRegex::getRegexMatches),
        engineMethod ("doubleToString", &EngineTextHelpers::doubleToString),
        engineMethod ("intToHexString", &EngineTextHelpers::intToHexString),
        engineMethod ("getStringWidth", &EngineTextHelpers::getStringWidth),
        engineMethod ("getMasterPeakLevel", &EngineSystemQueries::getMasterPeakLevel),
        engineMethod ("getOS", &EngineSystemQueries::getOS),
        engineMethod ("getSystemStats", &EngineSystemQueries::getSystemStats),
        engineMethod ("getDeviceType", &EngineSystemQueries::getDeviceType),
        engineMethod ("getDeviceResolution", &EngineSystemQueries::getDeviceResolution),
        engineMethod ("isPlugin", &EngineSystemQueries::isPlugin),
        engineMethod ("getPreloadProgress", &EngineSystemQueries::getPreloadProgress),
        engineMethod ("getPreloadMessage", &EngineSystemQueries::getPreloadMessage),
        engineMethod ("setPreloadMessage", &EngineSystemQueries::setPreloadMessage),
        engineMethod ("getZoomLevel", &EngineSystemQueries::getZoomLevel),
        engineMethod ("setZoomLevel", &EngineSystemQueries::setZoomLevel),
        engineMethod ("setDiskMode", &EngineSystemQueries::setDiskMode),
        engineMethod ("getVersion", &EngineSystemQueries::getVersion),
        engineMethod ("getName", &EngineSystemQueries::getName),
        engineMethod ("getFilterModeList", &engineOwn::getFilterModeList),
        engineMethod ("sortWithFunction", &EngineTextHelpers::sortWithFunction),
        engineMethod ("createGlobalScriptLookAndFeel", &engineOwn::createGlobalScriptLookAndFeel),
        engineMethod ("setAllowDuplicateSamples", &EngineSystemQueries::setAllowDuplicateSamples),
        engineMethod ("isControllerUsedByAutomation", &EngineSystemQueries::isControllerUsedByAutomation),
        engineMethod ("getSettingsWindowObject", &EngineSystemQueries::getSettingsWindowObject),
        engineMethod ("getTextForValue", &EngineTextHelpers::getTextForValue),
        engineMethod ("getValueForText", &EngineTextHelpers::getValueForText),
        engineMethod ("createTimerObject", &engineOwn::create<ScriptingObjects::TimerObject>),
        engineMethod ("createMessageHolder", &engineOwn::create<ScriptingObjects::ScriptingMessageHolder>),
        engineMethod ("createAndRegisterSliderPackData", &engineOwn::createDataReference<ScriptingObjects::ScriptSliderPackData>),
        engineMethod ("createAndRegisterTableData", &engineOwn::createDataReference<ScriptingObjects::ScriptTableData>),
        engineMethod ("createAndRegisterAudioFile", &engineOwn::createDataReference<ScriptingObjects::ScriptAudioFile>),
        engineMethod ("createAndRegisterRingBuffer", &engineOwn::createAndRegisterRingBuffer),
        engineMethod ("getGlobalRoutingManager", &engineOwn::getGlobalRoutingManager),
        engineMethod ("getLorisManager", &engineOwn::getLorisManager),
        engineMethod ("loadFont", &engineOwn::loadFont),
        engineMethod ("loadFontAs", &engineOwn::loadFontAs),
        engineMethod ("loadAudioFileIntoBufferArray", &EngineAudioFiles::loadAudioFileIntoBufferArray),
        engineMethod ("setGlobalFont", &engineOwn::setGlobalFont),
        engineMethod ("extendTimeOut", &engineOwn::extendTimeOut),
        engineMethod ("getControlRateDownsamplingFactor", &engineOwn::getControlRateDownsamplingFactor),
        engineMethod ("createFixObjectFactory", &engineOwn::createFixObjectFactory),
        engineMethod ("quit", &engineOwn::quit),
        engineMethod ("undo", &EngineUndo::undo),
        engineMethod ("redo", &EngineUndo::redo),
        engineMethod ("clearUndoHistory", &EngineUndo::clearUndoHistory),
        engineMethod ("performUndoAction", &EngineUndo::performUndoAction),
        engineMethod ("getExtraDefinitionsInBackend", &engineOwn::getExtraDefinitionsInBackend),
        engineMethod ("loadAudioFilesIntoPool", &EngineAudioFiles::loadAudioFilesIntoPool),
        engineMethod ("clearMidiFilePool", &EngineAudioFiles::doNothing),
        engineMethod ("clearSampleMapPool", &EngineAudioFiles::doNothing),
        engineMethod ("getSampleFilesFromDirectory", &EngineAudioFiles::getSampleFilesFromDirectory),
        engineMethod ("rebuildCachedPools", &EngineAudioFiles::doNothing),
        engineMethod ("loadImageIntoPool", &EngineAudioFiles::doNothingWith),
        engineMethod ("createDspNetwork", &engineOwn::createDspNetwork),
        engineMethod ("createTransportHandler", &engineOwn::create<ScriptingApi::TransportHandler>),
        engineMethod ("createErrorHandler", &engineOwn::create<ScriptingObjects::ScriptErrorHandler>),
        engineMethod ("setLatencySamples", &engineOwn::setLatencySamples),
        engineMethod ("getLatencySamples", &engineOwn::getLatencySamples),
        engineMethod ("getDspNetworkReference", &engineOwn::getDspNetworkReference),
        engineMethod ("createExpansionHandler", &EngineUserPresets::createExpansionHandler),
        engineMethod ("createModulationMatrix", &engineOwn::createModulationMatrix),
        engineMethod ("showYesNoWindow", &engineOwn::showYesNoWindow),
        engineMethod ("showMessageBox", &engineOwn::showMessageBox),
        engineMethod ("getSystemTime", &engineOwn::getSystemTime),
        engineMethod ("getClipboardContent", &EngineEncodedData::getClipboardContent),
        engineMethod ("copyToClipboard", &EngineEncodedData::copyToClipboard),
        engineMethod ("isKOBU", &engineOwn::isKOBU),
        engineMethod ("reloadAllSamples", &EngineAudioFiles::reloadAllSamples),
        engineMethod ("decodeBase64ValueTree", &EngineEncodedData::decodeBase64ValueTree),
        engineMethod ("renderAudio", &engineOwn::renderAudio),
        engineMethod ("playBuffer", &engineOwn::playBuffer),
        engineMethod ("compressJSON", &EngineEncodedData::compressJSON),
        engineMethod ("uncompressJSON", &EngineEncodedData::uncompressJSON),
        };

        return table;
    }
} // namespace

//==============================================================================
Engine::Engine (ProcessorWithScriptingContent* processor)
    : PlaceholderApiObject (processor, 0),
      parentMidiProcessor (dynamic_cast<ScriptBaseMidiProcessor*> (processor)),
      audioThreadSearch (std::make_unique<PatternSearch> (PatternSearch::realtimeLimits, PatternSearch::realtimeBlockBytes))
{
    for (const auto& m : getEngineMethodTable())
    {
        if (! m.hasBody())
        {
            addMethodWithoutBody (m.id, m.numArguments);
            continue;
        }

        switch (m.numArguments)
        {
            case 0:  registerMethod0 (m.id, m.f0); break;
            case 1:  registerMethod1 (m.id, m.f1); break;
            case 2:  registerMethod2 (m.id, m.f2); break;
            case 3:  registerMethod3 (m.id, m.f3); break;
            default: registerMethod4 (m.id, m.f4); break;
        }
    }
}

Engine::~Engine() = default;

juce::Identifier Engine::getObjectName() const
{
    static const juce::Identifier name ("Engine");
    return name;
}

MainController* Engine::getMainController() const
{
    return ProcessorWithScriptingContent::getMainControllerOf (getScriptProcessor());
}

ScriptBaseMidiProcessor* Engine::getParentMidiProcessor() const
{
    return getScriptProcessor() != nullptr ? parentMidiProcessor : nullptr;
}

PatternSearch* Engine::takeAudioThreadSearch() noexcept
{
    return audioThreadSearchInUse.exchange (true) ? nullptr : audioThreadSearch.get();
}

void Engine::releaseAudioThreadSearch() noexcept
{
    audioThreadSearchInUse.store (false);
}

juce::var Engine::createFixObjectFactory (const juce::var& prototype)
{
    return juce::var (new fixobj::Factory (getScriptProcessor(), prototype));
}

//==============================================================================
juce::var Engine::createDspNetwork (const juce::String& id)
{
    auto* holder = getScriptProcessor() != nullptr ? dynamic_cast<vantra::DspNetwork::Holder*> (getOwnerProcessor()) : nullptr;

    if (holder == nullptr)
    {
        reportSilently ("Not available on this script processor");
        return {};
    }

    auto result = juce::Result::ok();

    if (auto* network = holder->getOrCreate (id, &result))
        return juce::var (network);

    reportSilently (result.getErrorMessage());
    return {};
}

juce::var Engine::getComplexDataReference (const juce::String& dataType, const juce::String& moduleId, int index)
{
    auto* mc = getMainController();

    if (mc == nullptr)
        return {};

    brel::ExternalDataHolder* holder = nullptr;

    // The modules are collected under the iterator lock and looked at after it.
    for (auto& p : ProcessorHelpers::collectUnderIteratorLock (mc->getMainSynthChain()))
    {
        if (auto* module = p.get(); module != nullptr && module->getId() == moduleId)
        {
            holder = dynamic_cast<brel::ExternalDataHolder*> (module);
            break;
        }
    }

    if (holder == nullptr)
    {
        reportSilently ("Can't find module with ID " + moduleId);
        return {};
    }

    static const juce::StringArray names { "Table", "SliderPack", "AudioFile", "FilterCoefficients", "DisplayBuffer" };
    const auto type = names.indexOf (dataType);

    if (type < 0)
    {
        reportSilently ("Illegal data type. Must be Table, SliderPack, AudioFile or DisplayBuffer");
        return {};
    }

    using DataType = brel::ExternalData::DataType;

    // Only a slot that the module has: asking a holder that makes its objects on demand for
    // one beyond them would make every object up to it.
    if (! juce::isPositiveAndBelow (index, holder->getNumDataObjects ((DataType) type))
        || holder->getComplexBaseType ((DataType) type, index) == nullptr)
        return {};

    switch ((DataType) type)
    {
        case DataType::DisplayBuffer: return juce::var (new ScriptingObjects::ScriptRingBuffer (getScriptProcessor(), index, holder));
        case DataType::Table:       return juce::var (new ScriptingObjects::ScriptTableData (getScriptProcessor(), index, holder));
        case DataType::SliderPack:  return juce::var (new ScriptingObjects::ScriptSliderPackData (getScriptProcessor(), index, holder));
        case DataType::AudioFile:   return juce::var (new ScriptingObjects::ScriptAudioFile (getScriptProcessor(), index, holder));
        default:                    return {};
    }
}

juce::var Engine::getDspNetworkReference (const juce::String& processorId, const juce::String& networkId)
{
    auto* mc = getMainController();

    if (mc == nullptr)
        return {};

    // The modules are collected under the iterator lock and looked at after it.
    for (auto& p : ProcessorHelpers::collectUnderIteratorLock (mc->getMainSynthChain()))
    {
        auto* module = p.get();
        auto* holder = dynamic_cast<vantra::DspNetwork::Holder*> (module);

        if (holder == nullptr || module == nullptr || module->getId() != processorId)
            continue;

        for (int i = 0; i < holder->getNumNetworks(); ++i)
            if (auto* n = holder->getNetwork (i); n != nullptr && n->getValueTree()["ID"].toString() == networkId)
                return juce::var (holder->getOrCreate (networkId));

        reportSilently ("Can't find DSP network with given ID");
    }

    return {};
}

//==============================================================================
void Engine::renderAudio (const juce::var& eventList, const juce::var& finishFunction)
{
    if (getMainController() == nullptr)
        return;

    auto renderer = std::make_unique<AudioRenderer> (getScriptProcessor(), finishFunction);
    renderer->addEvents (eventList);
    renderer->initAfterFillingEventBuffer();

    // The previous render stops (its thread ends before it goes) without its final call.
    std::swap (renderer, currentRenderer);
    renderer.reset();
}

void Engine::playBuffer (const juce::var& buffers, const juce::var& stateFunction, double sampleRate)
{
    if (getMainController() == nullptr)
        return;

    if (previewHandler == nullptr)
        previewHandler = std::make_unique<PreviewHandler> (getScriptProcessor());

    previewHandler->play (buffers, stateFunction, sampleRate);
}

} // namespace kobu::ScriptingApi
