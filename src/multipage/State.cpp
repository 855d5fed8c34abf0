/*
 * Keeps what the dialogs of one description share: global values, assets, callbacks, a script
 * engine and a thread that works through a list of jobs. addJob starts the thread when no loop is
 * running, run takes the jobs by index until the list ends or one fails, and a step posted to the
 * message thread then reports to the dialogs through finishJobs. stateLock guards the values and
 * the creation of the script engine, jobLock the job lists and dialogLock the dialog list. Dialogs
 * are notified from a copy of their list, so they may register or leave during the call. Both
 * reset and the destructor stop the thread and go through shutDown.
 */
#include "multipage/State.h"
#include "identifiers/StaticTypefaces.h"
#include "resources/images/ImageDecoder.h"
#include "update/PolledAsyncUpdater.h"
#include "update/SafeAsyncCall.h"

namespace kobu::multipage
{

namespace stateHelpers
{
    juce::String argumentsAsJSON (const juce::var::NativeFunctionArgs& args)
    {
        juce::StringArray texts;

        for (int i = 0; i < args.numArguments; ++i)
            texts.add (juce::JSON::toString (args.arguments[i], true, 15));

        return texts.joinIntoString (", ");
    }

    // Any other character ends a name: "$a.b" refers to "a" and keeps ".b" as text.
    bool isNameCharacter (juce::juce_wchar c)
    {
        return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_';
    }

    juce::String expand (const juce::String& text, const State* state, int depth, juce::StringArray* unknownNames)
    {
        // Without a state the text comes back unchanged, its references included.
        if (! text.containsChar ('$') || state == nullptr)
            return text;

        juce::String result;
        result.preallocateBytes (text.getNumBytesAsUTF8() + 16);

        auto p = text.getCharPointer();
        // runStart marks the first character not yet copied. Each reference flushes the text
        // before it and moves the mark past the name. A "$" at the very end leaves the mark alone,
        // so it is copied with the last run.
        auto runStart = p;

        while (! p.isEmpty())
        {
            if (*p != '$')
            {
                ++p;
                continue;
            }

            auto nameStart = p + 1;

            // A "$" that ends the text is kept as it is.
            if (nameStart.isEmpty())
            {
                p = nameStart;
                break;
            }

            result.appendCharPointer (runStart, p);

            auto nameEnd = nameStart;

            while (! nameEnd.isEmpty() && isNameCharacter (*nameEnd))
                ++nameEnd;

            // An Identifier must not be empty, so a "$" without a name looks nothing up.
            if (nameEnd != nameStart)
            {
                // With a = "x$b" and b = "1", "$a/y" becomes "x1/y": the value of a is expanded
                // one level deeper before "/y" is appended. A property that holds an empty text
                // counts as unknown, just like a missing one. The lock is taken per name, so two
                // values in one text may come from different moments.
                const auto value = state->getGlobalProperty (juce::Identifier (juce::String (nameStart, nameEnd))).toString();

                // Deeper references are left as they are written: a value that refers back
                // to its own name would otherwise never end.
                if (value.isNotEmpty())
                    result << (depth < State::maxExpansionDepth ? expand (value, state, depth + 1, unknownNames) : value);
                else if (unknownNames != nullptr)
                    unknownNames->addIfNotAlreadyThere (juce::String (nameStart, nameEnd));
            }

            p = nameEnd;
            runStart = p;
        }

        result.appendCharPointer (runStart, p);
        return result;
    }
}

//==============================================================================================
State::Job::Job (State& s, const juce::var& info)
    : state (s), infoObject (info)
{
}

State::Job::~Job() = default;

void State::Job::setStatusMessage (const juce::String& text)
{
    if (! reportsToState)
        return;

    {
        // Waiting threads spin, so the lock covers only the copy of the text and is released
        // before the message is sent.
        const juce::SpinLock::ScopedLockType sl (messageLock);
        message = text;
    }

    state.eventBroadcaster.sendMessage (juce::sendNotificationAsync, MessageType::ProgramStatus, text);
    state.repaintDialogs();
}

juce::String State::Job::getStatusMessage() const
{
    const juce::SpinLock::ScopedLockType sl (messageLock);
    return message;
}

//==============================================================================================
struct State::FinishGate
{
    // The state and each posted finish step share this object, so it can outlive the state. A step
    // that runs after the destructor has cleared the pointer finds null and does nothing.
    explicit FinishGate (State& s) : state (&s) {}

    juce::CriticalSection lock;
    State* state;
};

State::State (const juce::var& description)
    : juce::Thread ("Tasks"),
      finishGate (std::make_shared<FinishGate> (*this))
{
    eventBroadcaster.setEnableQueue (1023);
    eventBroadcaster.sendMessage (juce::dontSendNotification, MessageType::Clear, juce::String());
    reset (description);
}

State::~State()
{
    {
        // The last reference may go on another thread while the message thread runs the
        // finish step: this waits for that step, and no later one reaches the state.
        const juce::ScopedLock sl (finishGate->lock);
        finishGate->state = nullptr;
    }

    shutDown();

    {
        // The script objects refer to the state (an element wrapper refreshes its elements
        // when it goes): they go while it is whole.
        const juce::ScopedLock sl (stateLock);
        jsEngine.reset();
    }

    masterReference.clear();
}

void State::stopJobThread()
{
    // Jobs watch the exit flag; the state waits for the running one to return instead of
    // killing it, which could leave half-written files and held locks behind.
    signalThreadShouldExit();
    notify();
    // There is no time limit: a job that ignores the exit flag holds up a reset or the destructor
    // until it returns. It must not be called from the job thread, which would wait for itself.
    waitForThreadToExit (-1);

    // The wake-up was meant for a job of the run that has ended: left signalled, it would cut
    // short the first timed wait of the next run's first job.
    wait (0);

    const juce::ScopedLock sl (jobLock);
    loopRunning = false;
}

void State::reset (const juce::var& description)
{
    // The thread goes first, so that no job reads or writes the values while they are replaced.
    stopJobThread();

    eventBroadcaster.sendMessage (eventBroadcaster.getNumListeners() > 0 ? juce::sendNotificationSync
                                                                         : juce::dontSendNotification,
                                  MessageType::Clear, juce::String());

    // Runs while the old values are still in place, because it hands a copy of them to "onFinish".
    // It also drops the callbacks and dialogs, which have to be bound and added again after a
    // reset.
    shutDown();

    {
        const juce::ScopedLock sl (stateLock);
        const auto gs = description["GlobalState"];
        // The clone keeps later changes out of the caller's description. Anything but an object
        // gives an empty one, so globalState holds an object from here on, which setGlobalProperty
        // and the script engine rely on.
        globalState = gs.getDynamicObject() != nullptr ? gs.clone() : juce::var (new juce::DynamicObject());

        // Scripts reach the new value object, not the one the reset dropped.
        if (jsEngine != nullptr)
            jsEngine->registerNativeObject ("state", globalState.getDynamicObject());
    }

    assets.clear();

    // rootDirectory must be set by now: without an existing folder, fromJSON uses the embedded
    // data instead of reading files.
    if (auto* list = description["Assets"].getArray())
        for (const auto& entry : *list)
            assets.add (Asset::fromJSON (entry, rootDirectory));

    currentPageIndex = 0;
}

void State::addJob (Job::Ptr job, bool addFirst)
{
    if (job == nullptr)
        return;

    {
        const juce::ScopedLock sl (jobLock);

        // A job that has succeeded is not run again until shutDown empties this list. One that
        // failed was never put there and can be added again.
        if (finishedJobs.contains (job.get()))
            return;

        if (! jobs.contains (job.get()))
        {
            if (addFirst)
                jobs.insert (0, job.get());
            else
                jobs.add (job.get());
        }

        // The running loop reads the list's size anew in each round, so a job appended here needs
        // no new thread.
        if (loopRunning)
            return;

        // Claimed under the lock, so that of two threads adding a job at once only one starts the
        // loop.
        loopRunning = true;
    }

    // Dialogs hear of the start before the first job can run, on the thread that called addJob.
    for (auto& d : getDialogs())
        if (auto* dialog = d.get())
            dialog->jobsStarted();

    // A loop that has just ended may still be posting its finish step.
    waitForThreadToExit (-1);
    startThread (juce::Thread::Priority::normal);
}

void State::run()
{
    // Jobs stay in the list while the loop runs and only the index moves on.
    for (int i = 0;; ++i)
    {
        Job::Ptr job;
        bool alreadyDone = false;

        {
            const juce::ScopedLock sl (jobLock);

            // The end test and the clearing of loopRunning share one lock with addJob. A job is
            // therefore either seen by this loop, or finds loopRunning false and starts a new one.
            if (i >= jobs.size())
            {
                jobs.clear();
                loopRunning = false;
                break;
            }

            // This reference keeps the job alive while it runs outside the lock, even when the
            // lists are emptied meanwhile.
            job = jobs[i];
            currentJob = job;
            alreadyDone = finishedJobs.contains (job.get());
        }

        juce::String error;

        if (! alreadyDone)
        {
            try
            {
                // A successful Result has an empty message, so an empty error means success from
                // here on.
                error = job->run().getErrorMessage();
            }
            catch (juce::Result& r)
            {
                // A job may also throw its Result. It ends the run as a returned failure does, but
                // is logged here as well.
                error = r.failed() ? r.getErrorMessage() : juce::String();

                if (error.isNotEmpty())
                    log (MessageType::ProgramStatus, "ERROR: " + error);
            }

            repaintDialogs();
        }

        // Someone is stopping the thread: the loop leaves without the finish step, so the dialogs
        // get no jobsFinished, and the job that was running is not recorded as finished.
        if (threadShouldExit())
        {
            const juce::ScopedLock sl (jobLock);
            currentJob = nullptr;
            loopRunning = false;
            return;
        }

        const juce::ScopedLock sl (jobLock);

        if (error.isEmpty())
            finishedJobs.addIfNotAlreadyThere (job.get());

        currentJob = nullptr;

        // A failure drops the rest and cancels the navigation. With jobs A, B and C and an error
        // in B, A counts as finished and C does not run. The finish step below is still posted, so
        // the dialogs learn that the run is over.
        if (error.isNotEmpty())
        {
            navigateWhenDone = false;
            jobs.clear();
            loopRunning = false;
            break;
        }
    }

    // The end follows the job's log lines, which this thread sent asynchronously: they are
    // delivered first.
    PolledAsyncUpdater::callAsyncAfterPoll ([gate = finishGate]
    {
        const juce::ScopedLock sl (gate->lock);

        if (auto* s = gate->state)
            s->finishJobs();
    });
}

void State::finishJobs()
{
    // Reads and clears the request in one step, so one request leads to one navigation at most.
    const auto navigate = navigateWhenDone.exchange (false);

    for (auto& d : getDialogs())
        if (auto* dialog = d.get())
            dialog->jobsFinished (navigate);
}

void State::repaintDialogs()
{
    const juce::ScopedLock sl (dialogLock);

    for (auto& d : dialogs)
        if (auto* dialog = d.get())
            SafeAsyncCall::repaint (&dialog->getDialogComponent());
}

void State::shutDown()
{
    stopJobThread();

    {
        const juce::ScopedLock sl (jobLock);
        currentJob = nullptr;
        jobs.clear();
        finishedJobs.clear();
    }

    // Sent before the callbacks are cleared below, and on a reset as well as at destruction. The
    // first argument is always false, the second a copy that the callback may keep.
    juce::var args[2] = { false, getGlobalStateCopy() };
    callCustomCallback ("onFinish", juce::var::NativeFunctionArgs (juce::var(), args, 2));

    // A dialog hears of the end on the message thread: from another thread (the last
    // reference to the state let go there) the call is posted, and skipped for a dialog that
    // is gone by then.
    const auto onMessageThread = juce::MessageManager::existsAndIsCurrentThread();

    for (auto& d : getDialogs())
    {
        if (onMessageThread)
        {
            if (auto* dialog = d.get())
                dialog->onStateDestroy();
        }
        else
        {
            PolledAsyncUpdater::callAsyncAfterPoll ([d]
            {
                if (auto* dialog = d.get())
                    dialog->onStateDestroy();
            });
        }
    }

    customCallbacks.clear();

    {
        const juce::ScopedLock sl (dialogLock);
        dialogs.clear();
    }

    tempFiles.clear();
}

bool State::callCustomCallback (const juce::String& name, const juce::var::NativeFunctionArgs& args,
                                juce::var* returnValue)
{
    auto it = customCallbacks.find (name);

    // A name bound to an empty function is treated like an unbound one: it is logged, the result
    // is false and returnValue stays untouched.
    if (it != customCallbacks.end() && it->second)
    {
        auto result = it->second (args);

        if (returnValue != nullptr)
            *returnValue = result;

        return true;
    }

    log (MessageType::ActionEvent, "Firing custom callback: " + name + " - args: " + stateHelpers::argumentsAsJSON (args));
    return false;
}

void State::bindCallback (const juce::String& name, CustomCallback f)
{
    customCallbacks[name] = std::move (f);
}

void State::setLogFile (const juce::File& f)
{
    logFile = f;
    // Removing the listener first keeps a change of file from writing each line twice. An empty
    // file ends the logging here.
    eventBroadcaster.removeListener (*this);

    if (f == juce::File())
        return;

    // Every kind of message is a line of the file; a Clear (a reset) is an empty one.
    eventBroadcaster.addListener (*this, [] (State& s, MessageType, const juce::String& text)
    {
        if (s.logFile == juce::File())
            return;

        // A FileOutputStream on an existing file continues at its end. Opening it for each message
        // means that every line is on its way to disk before the next one is handled.
        juce::FileOutputStream out (s.logFile, 16384);

        if (out.openedOk())
        {
            out << text << "\n";
            out.flush();
        }
    }, false);
}

void State::log (MessageType type, const juce::String& text)
{
    eventBroadcaster.sendMessage (juce::MessageManager::existsAndIsCurrentThread() ? juce::sendNotification
                                                                                   : juce::sendNotificationAsync,
                                  type, text);
}

//==============================================================================================
juce::var State::getGlobalProperty (const juce::Identifier& id) const
{
    const juce::ScopedLock sl (stateLock);
    // An object or array comes back as a reference to the same data: the lock covers the lookup,
    // not what is done with the value later. getGlobalStateCopy gives an independent copy.
    return globalState[id];
}

void State::setGlobalProperty (const juce::Identifier& id, const juce::var& value)
{
    const juce::ScopedLock sl (stateLock);

    if (auto* obj = globalState.getDynamicObject())
    {
        // Setting a void value removes the property, after which reading it gives void again.
        if (value.isVoid())
            obj->removeProperty (id);
        else
            obj->setProperty (id, value);
    }
}

juce::var State::getGlobalStateCopy() const
{
    const juce::ScopedLock sl (stateLock);
    return globalState.clone();
}

//==============================================================================================
void State::addDialog (DialogHandle& d)
{
    const juce::ScopedLock sl (dialogLock);
    dialogs.addIfNotAlreadyThere (&d);
}

void State::removeDialog (DialogHandle& d)
{
    const juce::ScopedLock sl (dialogLock);
    dialogs.removeAllInstancesOf (&d);
    // Entries of dialogs that are gone without having been removed are swept out here. Until then
    // getNumDialogs still counts them.
    dialogs.removeIf ([] (const auto& w) { return w.get() == nullptr; });
}

int State::getNumDialogs() const
{
    const juce::ScopedLock sl (dialogLock);
    return dialogs.size();
}

State::DialogHandle* State::getFirstDialog() const
{
    // Returns the earliest added dialog that still exists. The plain pointer does not keep it
    // alive.
    for (auto& d : getDialogs())
        if (auto* dialog = d.get())
            return dialog;

    return nullptr;
}

void State::forEachDialog (const std::function<void (DialogHandle&)>& f) const
{
    for (auto& d : getDialogs())
        if (auto* dialog = d.get())
            f (*dialog);
}

juce::Array<juce::WeakReference<State::DialogHandle>> State::getDialogs() const
{
    const juce::ScopedLock sl (dialogLock);
    return dialogs;
}

State::Job::Ptr State::findJob (const std::function<bool (const Job&)>& predicate) const
{
    // The predicate runs under jobLock and must not wait for the job thread, which needs the same
    // lock to go on. Listed jobs are tried before finished ones.
    const juce::ScopedLock sl (jobLock);

    for (auto* list : { &jobs, &finishedJobs })
        for (auto* j : *list)
            if (predicate (*j))
                return j;

    return nullptr;
}

State::Job::Ptr State::getCurrentJob() const
{
    const juce::ScopedLock sl (jobLock);
    return currentJob;
}

int State::getNumPendingJobs() const
{
    const juce::ScopedLock sl (jobLock);
    // Counts the whole list of the current run, with the jobs already done: during the last of
    // three jobs it is still 3.
    return jobs.size();
}

bool State::isFinished (const Job* job) const
{
    const juce::ScopedLock sl (jobLock);
    return finishedJobs.contains (job);
}

//==============================================================================================
juce::Font State::loadFont (const juce::String& url) const
{
    if (url.startsWith ("${"))
    {
        // Cuts off "${" and the closing brace: "${logo}" has 7 characters, and 2 up to 6 is
        // "logo".
        const auto id = url.substring (2, url.length() - 1);

        for (auto* a : assets)
        {
            if (a->id == id)
            {
                // An id that matches settles the search. If that asset is no font, or its data
                // gives no typeface, the result is the default font and not the regular face used
                // below.
                if (a->type == Asset::Type::Font && a->data.getSize() > 0)
                    if (auto tf = juce::Typeface::createSystemTypefaceFor (a->data.getData(), a->data.getSize()))
                        return juce::Font (tf);

                return juce::Font (13.0f);
            }
        }
    }

    // No asset: the face that style sheets use for an unnamed family. A plain name is not
    // looked up among the installed fonts.
    if (auto regular = StaticTypefaces::getRegular())
        return juce::Font (regular).withHeight (13.0f);

    return juce::Font (13.0f);
}

juce::Component* State::createPlaceholderComponent (const juce::String& contentType) const
{
    return placeholderComponentCreator ? placeholderComponentCreator (contentType) : nullptr;
}

bool State::hasCustomCallback (const juce::String& name) const
{
    return customCallbacks.find (name) != customCallbacks.end();
}

void State::setSandboxed (bool shouldBeSandboxed) noexcept
{
    sandboxed = shouldBeSandboxed;
}

bool State::isSandboxed() const noexcept
{
    return sandboxed;
}

juce::Image State::loadImage (const juce::String& url) const
{
    // "None" stands for no image, as an empty reference does.
    if (url.isEmpty() || url == "None")
        return {};

    const auto id = url.substring (2, url.length() - 1);

    for (auto* a : assets)
        if (a->id == id)
        {
            // An embedded image comes from the dialog's file, so a damaged one must give an
            // empty image rather than reach JUCE's decoders (see ImageDecoder).
            juce::Image image;

            if (a->type == Asset::Type::Image)
                ImageDecoder::decode (a->data.getData(), a->data.getSize(), image, ImageDecoder::defaultMaxPixels);

            return image;
        }

    return {};
}

juce::String State::loadText (const juce::String& url, bool reloadFromDisk) const
{
    if (url.isEmpty() || url == "None")
        return {};

    const auto id = url.substring (2, url.length() - 1);

    for (auto* a : assets)
    {
        if (a->type != Asset::Type::Text && a->type != Asset::Type::Stylesheet)
            continue;

        // A text can also be named by the end of its file name: "style.css" finds
        // "/proj/style.css". The first match in the list wins.
        if (a->id == id || (a->filename.isNotEmpty() && a->filename.endsWith (url)))
        {
            // When the file can no longer be read, loadFromFile keeps the earlier data and the
            // last known text is returned.
            if (reloadFromDisk && (a->filename.startsWith ("~") || a->filename.startsWith ("/")))
                a->loadFromFile();

            return juce::String::fromUTF8 (static_cast<const char*> (a->data.getData()), (int) a->data.getSize());
        }
    }

    return url;
}

//==============================================================================================
namespace stateHelpers
{
    std::atomic<State::ScriptObjectInstaller> scriptObjectInstaller { nullptr };
}

void State::setScriptObjectInstaller (ScriptObjectInstaller installer) noexcept
{
    // One installer serves the states of the whole process. It is called when an engine is
    // created, so engines that exist already are not changed by it.
    stateHelpers::scriptObjectInstaller = installer;
}

juce::JavascriptEngine& State::createJavascriptEngine()
{
    const juce::ScopedLock sl (stateLock);

    // Made on first use and kept across resets, which only swap its "state" object. The lock can
    // be taken again by the same thread, so the installer may read and set global values.
    if (jsEngine == nullptr)
    {
        log (MessageType::Javascript, "Prepare Javascript execution...");
        jsEngine = std::make_unique<juce::JavascriptEngine>();

        if (auto* installer = stateHelpers::scriptObjectInstaller.load())
            installer (*this, *jsEngine);

        // Registered after the installer has run, so this object holds the name "state" even if
        // the installer used it too.
        jsEngine->registerNativeObject ("state", globalState.getDynamicObject());
    }

    return *jsEngine;
}

juce::String factory::expandStateVariables (const juce::String& text, const State* state)
{
    // Without a list for unknown names, a reference that has no value simply disappears from the
    // text.
    return stateHelpers::expand (text, state, 0, nullptr);
}

juce::Result factory::expandStatePath (const juce::String& text, const State* state, juce::String& expanded)
{
    juce::StringArray unknownNames;
    expanded = stateHelpers::expand (text, state, 0, &unknownNames);

    // A path must not lose a part unnoticed: with dir unknown, "$dir/x.txt" would turn into
    // "/x.txt", a different place.
    if (unknownNames.isEmpty())
        return juce::Result::ok();

    // Emptied so that a caller who overlooks the result does not go on with the shortened path.
    // With a and b unknown, the message ends in "$a, $b".
    expanded = {};
    return juce::Result::fail ("The path " + text.quoted() + " names an unknown value: $" + unknownNames.joinIntoString (", $"));
}

} // namespace kobu::multipage
