// How the processor compiles its script: the snippets and included files are parsed and run in
// a new engine, the callbacks found, and the API objects and the content registered.

#include "scripting/processors/JavascriptProcessor.h"

#include "scripting/processors/JavascriptProcessorHelpers.h"

#include "core/modulation/ExternalDataOwners.h"

#include "complexdata/ComplexDataBase64.h"
#include "core/modules/ProcessorHelpers.h"
#include "core/presets/FrontInterface.h"
#include "core/presets/UserPresetHandler.h"
#include "core/settings/GlobalSettingManager.h"
#include "core/settings/KobuSettingsData.h"
#include "core/synth/ModulatorSynth.h"
#include "frontend/controller/ExternalScriptFile.h"
#include "frontend/controller/JavascriptThreadPool.h"
#include "frontend/controller/MainController.h"
#include "frontend/controller/ScriptComponentSelection.h"
#include "update/threading/LockHelpers.h"
#include "update/threading/ScopedBlockingByDesign.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/network/DspNetworkHolder.h"
#include "nodegraph/network/NetworkFile.h"
#include "scripting/api/ScriptingApiConsole.h"
#include "scripting/api/ScriptingApiEngine.h"
#include "scripting/api/ScriptingApiFileSystem.h"
#include "scripting/api/ScriptingApiSettings.h"
#include "scripting/api/ScriptingApiThreads.h"
#include "scripting/api/engine/ScriptedLookAndFeel.h"
#include "scripting/dsp/DspFactoryLibraryLoader.h"
#include "scripting/engine/Callback.h"
#include "scripting/engine/Error.h"
#include "scripting/engine/KobuJavascriptEngine.h"
#include "scripting/engine/IncludedFile.h"
#include "scripting/engine/KobuSpecialData.h"
#include "scripting/engine/RootObject.h"
#include "scripting/components/ScriptComponent.h"
#include "scripting/processors/SnippetDocument.h"
#include "scripting/processors/VariantBufferFactory.h"

#include <cmath>
#include <optional>
#include <string_view>
#include <utility>

namespace kobu
{

using namespace javascriptProcessorHelpers;

namespace
{
    /** While the engine and its debug entries are replaced: the holder's views stop their
        searches and read nothing.
    */
    struct ScopedProviderRebuild
    {
        explicit ScopedProviderRebuild (ApiProviderBase::Holder& h)
            : holder (h), wasSuspended (h.suspended.exchange (true)), lock (h.getDebugLock())
        {
        }

        ~ScopedProviderRebuild()                    { holder.suspended = wasSuspended; }

        ApiProviderBase::Holder& holder;
        const bool wasSuspended;
        const juce::ScopedWriteLock lock;
    };
} // namespace

//==============================================================================
SafeFunctionCall::Function JavascriptProcessor::prepareCompileJob (const ResultFunction& onCompiled)
{
    // What the old script kept is let go on the calling thread, before the compile is queued.
    clearAnchoredLocations();
    clearCallableObjects();

    auto* mc = scriptController;

    // A breakpoint sleeper waiting in the old script wakes up: the compile replaces it.
    if (auto* pool = mc != nullptr ? mc->getJavascriptThreadPoolIfExists() : nullptr)
        pool->setSleepAllowed (false);

    return [onCompiled, mc] (Processor* p)
    {
        auto* jp = dynamic_cast<JavascriptProcessor*> (p);

        if (jp == nullptr)
            return SafeFunctionCall::aborted;

        const auto r = jp->compileInternal();
        const auto includes = jp->collectIncludes();

        mc->getLockFreeDispatcher().callOnMessageThread (p, [r, includes, onCompiled] (Dispatchable* d)
        {
            if (auto* target = dynamic_cast<JavascriptProcessor*> (d))
                target->completeCompilation (r, includes, onCompiled);

            return Dispatchable::Status::done;
        });

        return SafeFunctionCall::succeeded;
    };
}

void JavascriptProcessor::compileScript (const ResultFunction& onCompiled)
{
    auto* module = asModule (this);

    if (scriptController == nullptr || module == nullptr)
    {
        clearAnchoredLocations();
        clearCallableObjects();
        const auto r = compileInternal();
        completeCompilation (r, collectIncludes(), onCompiled);
        return;
    }

    auto* mc = scriptController;
    const auto job = prepareCompileJob (onCompiled);

    // While audio runs, a compile asked for on a thread that may not run it goes to the script
    // thread as a compilation: it holds a kill-state ticket from now on (the voices stop), and
    // the callbacks of the old script queued before it runs are dropped. Everything else (no
    // audio, the scripting thread itself, the instance going) is the kill-state handler's.
    auto& killState = mc->getKillStateHandler();
    auto* pool = mc->getJavascriptThreadPoolIfExists();
    const auto thread = killState.getCurrentThread();

    if (pool != nullptr && killState.isAudioRunning() && ! mc->isBeingDeleted()
        && thread != TargetThread::ScriptingThread && thread != TargetThread::SampleLoadingThread)
    {
        pool->addTask (JavascriptThreadPool::TaskType::Compilation, module, [job] (Processor* p)
        {
            return job (p) == SafeFunctionCall::aborted ? juce::Result::fail ("The deferred function failed")
                                                       : juce::Result::ok();
        });

        return;
    }

    killState.deferToThread (module, job, TargetThread::ScriptingThread);
}

void JavascriptProcessor::compileScriptOnCallingThread (const ResultFunction& onCompiled)
{
    auto* module = asModule (this);

    if (scriptController == nullptr || module == nullptr)
    {
        compileScript (onCompiled);
        return;
    }

    prepareCompileJob (onCompiled) (module);
}

juce::Array<JavascriptProcessor::WatchedFile> JavascriptProcessor::collectIncludes() const
{
    juce::Array<WatchedFile> list;

    if (auto* engine = getScriptEngine())
    {
        for (auto* include : engine->getRootObject()->getSpecialData().includedFiles)
        {
            WatchedFile f;
            f.isEmbedded = include->file == juce::File();
            f.path = f.isEmbedded ? include->scriptName : include->file.getFullPathName();
            f.result = include->error.getErrorMessage();

            if (f.path.isNotEmpty())
                list.add (f);
        }
    }

    return list;
}

void JavascriptProcessor::setFileResult (const juce::String& path, const juce::Result& r)
{
    for (auto& f : watchedFiles)
        if (f.path == path)
            f.result = r.getErrorMessage();
}

int JavascriptProcessor::getCodeFontSize() const
{
    double size = 15.0;

    if (auto* settings = dynamic_cast<GlobalSettingManager*> (scriptController))
        if (auto* data = settings->getSettingsData())
            size = (double) data->getSetting ("CodeFontSize");

    return (int) juce::jmax (14.0f, (float) size);
}

void JavascriptProcessor::completeCompilation (const SnippetResult& r, const juce::Array<WatchedFile>& includes,
                                               const ResultFunction& onCompiled)
{
    // The components that were selected belong to the old script.
    if (scriptController != nullptr)
        scriptController->getScriptComponentSelection().clear();

    // The included files become the watched files, each once; the controller keeps a record
    // of every one for the editors.
    watchedFiles.clearQuick();

    for (const auto& include : includes)
    {
        if (scriptController != nullptr)
        {
            if (include.isEmbedded)
            {
                if (scriptController->getExternalScriptFile (include.path) == nullptr)
                    scriptController->addExternalScriptFile (new ExternalScriptFile (include.path, scriptController->getEmbeddedScriptContent (include.path),
                                                                                    0, ExternalScriptFile::ResourceType::EmbeddedInPlugin));
            }
            else
            {
                scriptController->getOrCreateExternalScriptFile (juce::File (include.path));
            }
        }

        bool listed = false;

        for (const auto& w : watchedFiles)
            listed = listed || w.path == include.path;

        if (! listed)
            watchedFiles.add (include);

        setFileResult (include.path, include.result.isEmpty() ? juce::Result::ok() : juce::Result::fail (include.result));
    }

    // An error in an included file names that file before " - "; one in a callback starts
    // with "Line".
    const auto message = r.r.getErrorMessage();

    if (r.r.failed() && ! message.startsWith ("Line"))
    {
        const auto dash = message.indexOfIgnoreCase ("-");
        const auto fileName = (dash >= 0 ? message.substring (0, dash) : message).trim();

        if (fileName.isNotEmpty())
            for (auto& w : watchedFiles)
                if (w.path.fromLastOccurrenceOf ("/", false, false).fromLastOccurrenceOf ("\\", false, false) == fileName)
                    w.result = message;
    }

    anchorPendingLocations();

    if (scriptController != nullptr)
        if (auto* module = asModule (this))
            scriptController->notifyCompileListeners (module);

    notifyProviderRebuilt();

    if (onCompiled)
        onCompiled (r);
}

JavascriptProcessor::SnippetResult JavascriptProcessor::compileInternal()
{
    ++numCompilations;

    auto* withContent = dynamic_cast<ProcessorWithScriptingContent*> (this);
    auto* content = withContent != nullptr ? withContent->getScriptingContent() : nullptr;

    // No change message goes out while the interface is rebuilt: the queues keep what comes
    // and deliver it when the compile ends, after the script lock is released.
    std::optional<dispatch::RootObject::ScopedGlobalSuspender> suspender;

    if (scriptController != nullptr)
        suspender.emplace (scriptController->getRootDispatcher(), "compile script");

    // Script code on other threads (the pool's panel paint jobs, timers) runs under the
    // script lock: the engine is replaced under it too, also when the compile runs at once on
    // the calling thread (no audio is running). A thread that already holds a lock after it in
    // the lock order compiles as before.
    std::optional<LockHelpers::ScopedLock> scriptLock;

    if (scriptController != nullptr)
        scriptLock.emplace (scriptController->getEngineLocks(), LockHelpers::Type::ScriptLock);

    // While the engine is replaced no event callback may run on an audio thread.
    std::optional<ScriptEngineGuard::ScopedScriptRun> running;

    if (withContent != nullptr)
        running.emplace (withContent->getEngineGuard());

    // The values on screen survive the compile, unless a restore stored values for it. A
    // content that has controls before its first good compile (made by the host side, or
    // left by a failed compile) keeps their values too. An interface whose presets hold the
    // script's own data (the custom data model) leaves its controls to the script.
    if (content != nullptr && ! restoredContentPending && (compiledOK.load() || content->getNumComponents() > 0)
        && ! usesCustomDataModel())
        withContent->setSavedValues (content->exportAsValueTree());

    // Persistent custom data is asked for while the old script still runs; a stored state
    // that is waiting for this compile has it already.
    if (! pendingCustomData.isValid() && keepsCustomData())
        pendingCustomData = exportCustomData();

    if (content != nullptr)
    {
        content->clearComponentScriptReferences();
        content->setAllowedToAddComponents (true);
        content->removeUpdateWatcher();
        content->clearVisualGuidesAndKeyPressCallbacks();
    }

    // The global look-and-feel object that the old script made goes with its engine.
    ScriptingObjects::ScriptedLookAndFeel::releaseGlobalOf (withContent);

    // The views of the watch entries (buffer viewers) let go of the old script's values. They
    // live on the message thread: a compile there tells them now, before the old engine goes;
    // a compile on another thread tells them through the dispatcher, so they let go once the
    // message thread runs it (the old engine may be gone by then), still ahead of the
    // completion that brings the new entries (posted later by this thread to the same queue).
    if (scriptController == nullptr || juce::MessageManager::existsAndIsCurrentThread())
        notifyProviderCleared();
    else if (auto* module = asModule (this))
        scriptController->getLockFreeDispatcher().callOnMessageThread (module, [] (Dispatchable* d)
        {
            if (auto* target = dynamic_cast<JavascriptProcessor*> (d))
                target->notifyProviderCleared();

            return Dispatchable::Status::done;
        });

    clearAnchoredLocations();
    locationBroadcaster.sendMessage (locationBroadcaster.getNumListeners() > 0 ? juce::sendNotificationAsync
                                                                                : juce::dontSendNotification,
                                     juce::Identifier(), -1);

    // The old engine goes (with its debug entries) under the holder's write lock.
    auto& engine = [this]() -> KobuJavascriptEngine&
    {
        const ScopedProviderRebuild rebuild (*this);
        return createScriptEngine();
    }();

    // Scripts include the files embedded in the product by name.
    engine.getRootObject()->getSpecialData().setEmbeddedScriptSource (scriptController);

    double compileTimeout = 5.0;

    if (auto* settings = dynamic_cast<GlobalSettingManager*> (scriptController))
        if (auto* data = settings->getSettingsData())
            compileTimeout = (double) data->getSetting ("CompileTimeout");

    engine.setMaximumExecutionTime (juce::RelativeTime::seconds (juce::jmax (2.0, compileTimeout)));

    registerApiObjects();

    // Every script of the instance shares one globals object: `global` declarations and the
    // name Globals both reach it (the root property alone would leave `global` on a private one).
    if (scriptController != nullptr)
        engine.getRootObject()->setGlobalsObject (scriptController->getGlobalVariableObject());

    double bufferMs = 0.0;

    if (auto* module = asModule (this); module != nullptr && module->getSampleRate() > 0.0)
        bufferMs = (double) module->getLargestBlockSize() / module->getSampleRate() * 1000.0;

    auto& callbackList = engine.getRootObject()->getSpecialData().callbacks;

    for (auto* d : callbacks)
        callbackList.add (new KobuJavascriptEngine::RootObject::Callback (d->getCallbackName(), d->getNumArgs(), bufferMs));

    // After onInit, whether it ran or failed, no component can be added and the components
    // may run their control callbacks.
    const auto finish = [content]
    {
        if (content != nullptr)
        {
            content->setAllowedToAddComponents (false);
            content->setInitialised (true);
            content->attachUpdateWatcher();
        }
    };

    for (int i = 0; i < callbacks.size(); ++i)
    {
        auto* d = callbacks[i];
        d->updateActiveState();

        if (! d->isActive() && textProcessors.empty())
            continue;

        auto text = d->getCurrentText();

        for (auto& f : textProcessors)
            f (d->getCallbackName(), text);

        if (text.isEmpty())
            continue;

        lastResult = executeCallbackText (engine, text, d->getCallbackName());

        if (lastResult.failed())
        {
            finish();

            for (int j = i; j < callbacks.size(); ++j)
                callbacks[j]->updateActiveState();

            compiledOK = false;
            engine.refreshDebugInformation();
            reportError (lastResult.getErrorMessage());
            return { lastResult, i };
        }
    }

    {
        const ScopedProviderRebuild rebuild (*this);
        engine.refreshDebugInformation();
    }

    // The control values come back, and each control's callback runs with its value.
    if (content != nullptr)
    {
        finish();

        // Custom automation slots that onInit defined late connect now.
        for (auto* c : content->getComponentsSnapshot())
        {
            const auto automationId = c->getPropertyValueByIndex (ScriptingApi::Content::ScriptComponent::automationID);

            if (automationId.toString().isNotEmpty())
                c->setScriptObjectPropertyWithChangeMessage ("automationID", automationId, juce::sendNotificationAsync);
        }

        if (! usesCustomDataModel())
            content->restoreControlValuesFromTree (withContent->getSavedValues());
    }

    // The new script has set up its custom data model: it gets the kept data back.
    if (const auto kept = std::exchange (pendingCustomData, {}); kept.isValid() && keepsCustomData())
        scriptController->getUserPresetHandler().getCustomDataModel()->restoreFromValueTree (kept);

    restoredContentPending = false;
    compiledOK = true;
    afterCompile();

    return { juce::Result::ok(), callbacks.size() };
}

juce::Result JavascriptProcessor::executeCallbackText (KobuJavascriptEngine& engine, const juce::String& text, const juce::Identifier& name)
{
    auto* root = engine.getRootObject();
    auto result = juce::Result::ok();

    try
    {
        result = engine.execute (text);
    }
    catch (Breakpoint& b)
    {
        // The variables seen at the breakpoint stay in the root for the watch table.
        Breakpoint::copyBreakpointLocals (b, root);
        engine.sendBreakpointMessage (b.index);

        static const juce::Identifier onInit ("onInit");
        auto e = KobuJavascriptEngine::RootObject::Error::makeBreakpointHitError (b);
        result = juce::Result::fail (root->formatErrorWithCallstack (e, name.isValid() ? name : onInit));
    }

    // The report changes only when a pass changed something.
    if (const auto& report = root->getLastOptimisationReport(); ! report.passNames.isEmpty())
    {
        juce::String lines;

        for (int i = 0; i < report.passNames.size(); ++i)
            lines << report.passNames[i] << ": " << report.counts[i] << "\n";

        lines << "Optimization Duration: " << (int) report.milliseconds << "ms";
        optimisationReport = lines;
    }

    return result;
}

bool JavascriptProcessor::usesCustomDataModel() const
{
    auto* front = dynamic_cast<const FrontInterface*> (this);

    return front != nullptr && front->isFront() && scriptController != nullptr
        && scriptController->getUserPresetHandler().isUsingCustomDataModel();
}

bool JavascriptProcessor::keepsCustomData() const
{
    return usesCustomDataModel() && scriptController->getUserPresetHandler().isPersistentCustomData();
}

juce::ValueTree JavascriptProcessor::exportCustomData() const
{
    auto* model = scriptController != nullptr ? scriptController->getUserPresetHandler().getCustomDataModel() : nullptr;

    if (model == nullptr)
        return {};

    // A thread that may not run the script now gets the state without the script's data.
    return model->exportAsValueTree();
}

void JavascriptProcessor::registerContentObject()
{
    auto* engine = getScriptEngine();
    auto* withContent = dynamic_cast<ProcessorWithScriptingContent*> (this);

    if (engine != nullptr && withContent != nullptr && withContent->getScriptingContent() != nullptr)
        engine->getRootObject()->setProperty ("Content", juce::var (withContent->getScriptingContent()));
}

void JavascriptProcessor::registerLibrariesAndBuffer()
{
    auto* engine = getScriptEngine();

    if (engine == nullptr)
        return;

    DspFactory::LibraryLoader::registerIn (*engine, dynamic_cast<ProcessorWithScriptingContent*> (this));
    engine->registerNativeObject ("Buffer", new juce::VariantBuffer::Factory());
}

void JavascriptProcessor::registerApiObjects()
{
    auto* engine = getScriptEngine();
    auto* withContent = dynamic_cast<ProcessorWithScriptingContent*> (this);

    if (engine == nullptr)
        return;

    registerContentObject();
    engine->registerApiObject (new ScriptingApi::Engine (withContent));
    engine->registerApiObject (new ScriptingApi::Console (withContent));
    engine->registerApiObject (new ScriptingApi::Settings (withContent));
    engine->registerApiObject (new ScriptingApi::FileSystem (withContent));
    engine->registerApiObject (new ScriptingApi::Threads (withContent));
    registerLibrariesAndBuffer();
}

} // namespace kobu
