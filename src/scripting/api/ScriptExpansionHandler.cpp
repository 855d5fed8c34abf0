#include "scripting/api/ScriptExpansionHandler.h"

#include "frontend/controller/MainController.h"
#include "resources/expansions/Expansion.h"
#include "frontend/controller/SampleManager.h"
#include "resources/handlers/FrontendHandler.h"
#include "scripting/api/ScriptExpansionReference.h"
#include "scripting/objects/ScriptFile.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

#include <atomic>

namespace kobu
{

namespace
{
    using V = const juce::var&;

    ScriptExpansionHandler& expansionHandlerOf (ApiClass* o) noexcept   { return static_cast<ScriptExpansionHandler&> (*o); }

    namespace expansionHandlerMethods
    {
        juce::var setErrorFunction (ApiClass* o, V f)       { expansionHandlerOf (o).setErrorFunction (f); return juce::var::undefined(); }
        juce::var setErrorMessage (ApiClass* o, V m)        { expansionHandlerOf (o).setErrorMessage (m.toString()); return juce::var::undefined(); }
        juce::var getExpansionList (ApiClass* o)            { return expansionHandlerOf (o).getExpansionList(); }
        juce::var getExpansion (ApiClass* o, V name)        { return expansionHandlerOf (o).getExpansion (name.toString()); }
        juce::var setExpansionCallback (ApiClass* o, V f)   { expansionHandlerOf (o).setExpansionCallback (f); return juce::var::undefined(); }
        juce::var setCurrentExpansion (ApiClass* o, V e)    { return expansionHandlerOf (o).setCurrentExpansion (e); }
        juce::var refreshExpansions (ApiClass* o)           { return expansionHandlerOf (o).refreshExpansions(); }
        juce::var setAllowedExpansionTypes (ApiClass* o, V t) { expansionHandlerOf (o).setAllowedExpansionTypes (t); return juce::var::undefined(); }
        juce::var getCurrentExpansion (ApiClass* o)         { return expansionHandlerOf (o).getCurrentExpansion(); }
        juce::var setInstallCallback (ApiClass* o, V f)     { expansionHandlerOf (o).setInstallCallback (f); return juce::var::undefined(); }
        juce::var setInstallFullDynamics (ApiClass* o, V b) { expansionHandlerOf (o).setInstallFullDynamics ((bool) b); return juce::var::undefined(); }

        juce::var installExpansionFromPackage (ApiClass* o, V package, V samples)
        {
            return expansionHandlerOf (o).installExpansionFromPackage (package, samples);
        }

        juce::var getExpansionForInstallPackage (ApiClass* o, V package)
        {
            return expansionHandlerOf (o).getExpansionForInstallPackage (package);
        }
    } // namespace expansionHandlerMethods
} // namespace

//==============================================================================
ScriptExpansionHandler::ScriptExpansionHandler (ProcessorWithScriptingContent* processor)
    : PlaceholderApiObject (processor, 2),
      ControlledObject (ProcessorWithScriptingContent::getMainControllerOf (processor)),
      errorFunction (processor, nullptr, {}, 2),
      expansionCallback (processor, nullptr, {}, 1),
      installCallback (processor, nullptr, {}, 1)
{
    // The expansion types that setAllowedExpansionTypes() takes and the references report
    // (1 is the intermediate, packed kind).
    addConstant ("FileBased", (int) Expansion::FileBased);
    addConstant ("Intermediate", 1);

    // The methods are the same for every object of the class: registered once per process.
    static ClassMethods classMethods;

    useClassMethods (classMethods, [this]
    {
        registerMethod1 ("setErrorFunction", expansionHandlerMethods::setErrorFunction);
        registerMethod1 ("setErrorMessage", expansionHandlerMethods::setErrorMessage);
        registerMethod0 ("getExpansionList", expansionHandlerMethods::getExpansionList);
        registerMethod1 ("getExpansion", expansionHandlerMethods::getExpansion);
        registerMethod1 ("setExpansionCallback", expansionHandlerMethods::setExpansionCallback);
        registerMethod1 ("setCurrentExpansion", expansionHandlerMethods::setCurrentExpansion);
        registerMethod1 ("setInstallFullDynamics", expansionHandlerMethods::setInstallFullDynamics);
        registerMethod0 ("refreshExpansions", expansionHandlerMethods::refreshExpansions);
        registerMethod2 ("installExpansionFromPackage", expansionHandlerMethods::installExpansionFromPackage);
        registerMethod1 ("setAllowedExpansionTypes", expansionHandlerMethods::setAllowedExpansionTypes);
        registerMethod0 ("getCurrentExpansion", expansionHandlerMethods::getCurrentExpansion);
        registerMethod1 ("setInstallCallback", expansionHandlerMethods::setInstallCallback);
        registerMethod1 ("getExpansionForInstallPackage", expansionHandlerMethods::getExpansionForInstallPackage);
    });

    if (auto* h = getHandler())
        h->addListener (this);
}

ScriptExpansionHandler::~ScriptExpansionHandler()
{
    installState.reset();

    if (auto* h = getHandler())
        h->removeListener (this);
}

juce::Identifier ScriptExpansionHandler::getObjectName() const
{
    static const juce::Identifier name ("ExpansionHandler");
    return name;
}

ExpansionHandler* ScriptExpansionHandler::getHandler() const
{
    auto* mc = const_cast<ScriptExpansionHandler*> (this)->getMainController();
    return mc != nullptr ? mc->getExpansionHandler() : nullptr;
}

juce::var ScriptExpansionHandler::referenceFor (Expansion* e) const
{
    if (e == nullptr)
        return {};

    return juce::var (new ScriptExpansionReference (getScriptProcessor(), e));
}

//==============================================================================
juce::var ScriptExpansionHandler::getExpansionList() const
{
    juce::Array<juce::var> list;

    if (auto* h = getHandler(); h != nullptr && h->isEnabled())
        for (auto* e : h->getExpansionList())
            list.add (referenceFor (e));

    return list;
}

juce::var ScriptExpansionHandler::getExpansion (const juce::String& name) const
{
    if (auto* h = getHandler())
        for (auto* e : h->getExpansionList())
            if (e->getName() == name)
                return referenceFor (e);

    return {};
}

juce::var ScriptExpansionHandler::getCurrentExpansion() const
{
    auto* h = getHandler();
    return h != nullptr ? referenceFor (h->getCurrentExpansion()) : juce::var();
}

bool ScriptExpansionHandler::setCurrentExpansion (const juce::var& nameOrReference)
{
    auto* h = getHandler();

    if (h == nullptr)
        return false;

    if (nameOrReference.isString())
        return h->setCurrentExpansionByName (nameOrReference.toString());

    // A reference makes the expansion of its name current.
    if (auto* ref = dynamic_cast<ScriptExpansionReference*> (nameOrReference.getObject()))
    {
        auto* e = ref->getExpansion();
        return h->setCurrentExpansionByName (e != nullptr ? e->getName() : juce::String());
    }

    reportError ("can't find expansion");
    return false;
}

void ScriptExpansionHandler::setExpansionCallback (const juce::var& f)
{
    // A value that is no function leaves the callback as it is.
    WeakCallbackHolder callback (getScriptProcessor(), this, f, 1);

    if (callback.isValid())
    {
        expansionCallback = std::move (callback);
        expansionCallback.holdFunctionStrongly();
        expansionCallback.registerAsCallbackSource (this, "onExpansionLoad");
        expansionCallback.bindThisObject (this);
    }

    expansionCallback.setHighPriority (true);
}

void ScriptExpansionHandler::setErrorFunction (const juce::var& f)
{
    // A value that is no function leaves the function as it is.
    WeakCallbackHolder callback (getScriptProcessor(), this, f, 2);

    if (callback.isValid())
    {
        errorFunction = std::move (callback);
        errorFunction.holdFunctionStrongly();
        errorFunction.registerAsCallbackSource (this, "errorFunction");
    }

    errorFunction.setHighPriority (true);
}

void ScriptExpansionHandler::setErrorMessage (const juce::String& message)
{
    expansionMessage (message, false);
}

bool ScriptExpansionHandler::refreshExpansions()
{
    auto* h = getHandler();
    return h != nullptr && h->scanForNewExpansions();
}

void ScriptExpansionHandler::setAllowedExpansionTypes (const juce::var& types)
{
    auto* h = getHandler();
    auto* a = types.getArray();

    if (a == nullptr)
    {
        reportError ("Argument must be an array");
        return;
    }

    if (h == nullptr)
        return;

    juce::Array<int> allowed;

    for (const auto& t : *a)
        allowed.add ((int) t);

    h->setAllowedExpansionTypes (allowed);
}

//==============================================================================
void ScriptExpansionHandler::expansionPackLoaded (Expansion* currentExpansion)
{
    if (expansionCallback.isValid())
        expansionCallback.callWithOneArgument (referenceFor (currentExpansion));
}

void ScriptExpansionHandler::expansionMessage (const juce::String& message, bool isCritical)
{
    if (errorFunction.isValid())
    {
        const juce::var args[] = { message, isCritical };
        errorFunction.call (args, 2);
    }
}

//==============================================================================
/** Follows one package install and reports its steps to the install callback: the start,
    every 300 ms while it runs (message thread) and the end. A tick that meets the end being
    recorded on the install thread is skipped rather than waited for.
*/
class ScriptExpansionHandler::InstallState : private juce::Timer,
                                             public ExpansionHandler::Listener
{
public:
    explicit InstallState (ScriptExpansionHandler& p) : parent (p)
    {
        if (auto* h = parent.getHandler())
            h->addListener (this);
    }

    ~InstallState() override
    {
        stopTimer();

        if (auto* h = parent.getHandler())
            h->removeListener (this);
    }

    // A change of the list is no install step.
    void expansionListChanged (Expansion*) override {}

    void installStarted (const juce::File& target, const juce::File& package, const juce::File& samples) override
    {
        {
            const juce::SpinLock::ScopedLockType sl (stateLock);
            sourceFile = package;
            targetFolder = target;
            sampleFolder = samples;
            installedExpansion = nullptr;
            status = 0;
        }

        report();
        juce::MessageManager::callAsync ([weak = juce::WeakReference<ExpansionHandler::Listener> (this)]
        {
            if (auto* s = dynamic_cast<InstallState*> (weak.get()))
                if (s->status.load() < 2)
                    s->startTimer (300);
        });
    }

    void installFinished (Expansion* installed) override
    {
        {
            const juce::SpinLock::ScopedLockType sl (stateLock);
            status = 2;
            installedExpansion = installed != nullptr && installed->getRootFolder() == targetFolder ? installed : nullptr;
        }

        juce::MessageManager::callAsync ([weak = juce::WeakReference<ExpansionHandler::Listener> (this)]
        {
            if (auto* s = dynamic_cast<InstallState*> (weak.get()))
                s->stopTimer();
        });

        report();
    }

    int getStatus() const noexcept      { return status.load(); }

private:
    void timerCallback() override
    {
        const juce::SpinLock::ScopedTryLockType sl (stateLock);

        if (! sl.isLocked() || status.load() >= 2)
            return;

        status = 1;
        reportLocked();
    }

    void report()
    {
        const juce::SpinLock::ScopedLockType sl (stateLock);
        reportLocked();
    }

    /** Builds the state object and queues the callback with it (the state lock is held). */
    void reportLocked()
    {
        if (! parent.installCallback.isValid())
            return;

        auto* processor = parent.getScriptProcessor();
        auto* mc = parent.getMainController();
        auto* h = parent.getHandler();
        auto* o = new juce::DynamicObject();

        o->setProperty ("Status", status.load());
        o->setProperty ("Progress", mc != nullptr ? mc->getSampleManager().getPreloadProgress() : 0.0);
        o->setProperty ("TotalProgress", h != nullptr ? h->totalProgress.load() : 0.0);
        o->setProperty ("SourceFile", juce::var (new ScriptingObjects::ScriptFile (processor, sourceFile)));
        o->setProperty ("TargetFolder", juce::var (new ScriptingObjects::ScriptFile (processor, targetFolder)));
        o->setProperty ("SampleFolder", juce::var (new ScriptingObjects::ScriptFile (processor, sampleFolder)));
        o->setProperty ("Expansion", parent.referenceFor (installedExpansion.get()));

        parent.installCallback.callWithOneArgument (juce::var (o));
    }

    ScriptExpansionHandler& parent;
    std::atomic<int> status { -1 };
    juce::File sourceFile, targetFolder, sampleFolder;
    juce::WeakReference<Expansion> installedExpansion;
    juce::SpinLock stateLock;
};

void ScriptExpansionHandler::setInstallCallback (const juce::var& f)
{
    // Its calls are queued as low-priority tasks; a value that is no function changes nothing.
    WeakCallbackHolder callback (getScriptProcessor(), this, f, 1);

    if (! callback.isValid())
        return;

    installCallback = std::move (callback);
    installCallback.holdFunctionStrongly();
    installCallback.registerAsCallbackSource (this, "onExpansionInstall");
    installCallback.bindThisObject (this);
}

void ScriptExpansionHandler::setInstallFullDynamics (bool shouldInstallFullDynamics)
{
    if (auto* h = getHandler())
        h->installFullDynamics = shouldInstallFullDynamics;
}

bool ScriptExpansionHandler::installExpansionFromPackage (const juce::var& package, const juce::var& sampleDirectory)
{
    auto* h = getHandler();
    auto* file = dynamic_cast<ScriptingObjects::ScriptFile*> (package.getObject());

    if (h == nullptr || file == nullptr)
    {
        reportError ("argument is not a file");
        return false;
    }

    juce::File samples;

    if (auto* folder = dynamic_cast<ScriptingObjects::ScriptFile*> (sampleDirectory.getObject()))
    {
        samples = folder->getFile();
    }
    else if (sampleDirectory.isInt() || sampleDirectory.isInt64())
    {
        const auto kind = (int) sampleDirectory;

        if (kind == 1)
            samples = h->getExpansionFolder();
        else if (kind == 2)
            if (auto* project = getMainController()->getSampleManager().getProjectHandler())
                samples = project->getSubDirectory (FileHandlerBase::Samples);
    }

    // Without an existing sample folder nothing is installed: the samples would go to a
    // folder that nobody chose (or to the file system's root).
    if (samples == juce::File() || ! samples.isDirectory())
    {
        reportError ("The sample directory does not exist");
        return false;
    }

    if (installCallback.isValid())
        installState = std::make_unique<InstallState> (*this);

    return h->installFromResourceFile (file->getFile(), samples);
}

juce::var ScriptExpansionHandler::getExpansionForInstallPackage (const juce::var& package)
{
    auto* h = getHandler();
    auto* file = dynamic_cast<ScriptingObjects::ScriptFile*> (package.getObject());

    if (h == nullptr || file == nullptr)
    {
        reportError ("getExpansionForInstallPackage requires a file as parameter");
        return {};
    }

    const auto target = h->getExpansionTargetFolder (file->getFile());

    if (target == juce::File())
        expansionMessage ("Can't read metadata of package", false);

    for (auto* e : h->getExpansionList())
        if (e->getRootFolder() == target)
            return e->getExpansionType() != Expansion::FileBased ? referenceFor (e) : juce::var();

    return {};
}

void ScriptExpansionHandler::reportError (const juce::String& text) const
{
    // The reports of bad arguments are silent in this product: kept as the object's last
    // report, neither thrown nor printed.
    reportSilently (text);
}

} // namespace kobu
