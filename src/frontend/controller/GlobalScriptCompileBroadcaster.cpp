/*
 * Holds what scripts share across compilations: web view data by id, the current script
 * look-and-feel, the compile listeners, and the embedded and external script files. Web views and
 * the look-and-feel each have their own lock, and replaced objects are released after that lock is
 * left, since their destructors may call back. Listeners sit in two lists of weak references, told
 * one after the other. External files are looked up by path before a record is added, so that
 * scripts naming the same path share one record.
 */
#include "frontend/controller/GlobalScriptCompileBroadcaster.h"

#include "frontend/controller/KobuWebResourceProvider.h"
#include "frontend/controller/MainController.h"
#include "tools/webview/WebViewData.h"

namespace kobu
{

GlobalScriptCompileBroadcaster::GlobalScriptCompileBroadcaster() = default;

GlobalScriptCompileBroadcaster::~GlobalScriptCompileBroadcaster()
{
    externalScriptFiles.clear();
    // Goes through the setter so that the reference is dropped outside the spin lock.
    setScriptLookAndFeelObject (nullptr);
    deferredRelease = nullptr;
    webViews.clear();
}

juce::ReferenceCountedObjectPtr<WebViewData> GlobalScriptCompileBroadcaster::findOrAddWebViewData (const juce::Identifier& id)
{
    // Script components ask for their data while the script compiles, which may be on a
    // script thread while an interface on the message thread looks its data up.
    const juce::ScopedLock sl (webViewLock);

    // Search and insertion happen under one lock, so two threads asking for the same new id get
    // the same object.
    for (const auto& entry : webViews)
        if (entry.first == id)
            return entry.second;

    auto* mc = dynamic_cast<MainController*> (this);
    // juce::File expects an absolute path; an empty or relative folder setting gives an empty File
    // instead.
    const auto baseFolder = juce::File::isAbsolutePath (webViewBaseFolder) ? juce::File (webViewBaseFolder) : juce::File();

    juce::ReferenceCountedObjectPtr<WebViewData> data (new WebViewData (mc, baseFolder));

    // Its constructor already serves "/favicon.ico" (an empty "image"); the pooled images
    // come from the controller's provider.
    data->addResourceProvider (std::make_unique<KobuWebResourceProvider> (mc));

    webViews.emplace_back (id, data);
    return data;
}

void GlobalScriptCompileBroadcaster::clearWebViewData()
{
    // Released outside the list and its lock: a destructor's log function might look at it.
    std::vector<std::pair<juce::Identifier, juce::ReferenceCountedObjectPtr<WebViewData>>> old;

    {
        const juce::ScopedLock sl (webViewLock);
        old = std::move (webViews);
        // A moved-from vector need not be empty, so it is cleared explicitly before others can
        // search it.
        webViews.clear();
    }

    old.clear();
}

void GlobalScriptCompileBroadcaster::restoreWebViewResources (const juce::ValueTree& storedWebViews)
{
    static const juce::Identifier webViewResources ("WebViewResources"), idProperty ("ID");

    // Code that still holds old data keeps that object alive, but from here on the ids lead to new
    // ones.
    clearWebViewData();

    for (const auto& child : storedWebViews)
    {
        const auto id = child.getProperty (idProperty).toString();

        if (id.isEmpty())
            continue;

        auto data = findOrAddWebViewData (id);

        // A child of another type still gets an entry for its id, only without restored resources.
        if (child.hasType (webViewResources))
            data->restoreResources (child);
    }
}

void GlobalScriptCompileBroadcaster::setScriptLookAndFeelObject (juce::ReferenceCountedObject* newObject)
{
    juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject> previous (newObject);

    {
        const juce::SpinLock::ScopedLockType sl (scriptLookAndFeelLock);
        // Only two pointers change hands under the spin lock; the reference to the new object was
        // already counted above. A null object simply empties the slot.
        std::swap (previous, currentScriptLookAndFeel);
    }

    // Released here, outside the lock: its destructor may wait for the drawing lock, whose
    // readers ask for the object.
    previous = nullptr;
}

void GlobalScriptCompileBroadcaster::clearScriptLookAndFeelObjectIf (const juce::ReferenceCountedObject* expected)
{
    juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject> previous;

    {
        const juce::SpinLock::ScopedLockType sl (scriptLookAndFeelLock);

        // Comparing and swapping under one lock leaves alone an object that another thread has set
        // in the meantime.
        if (expected == nullptr || currentScriptLookAndFeel.get() != expected)
            return;

        std::swap (previous, currentScriptLookAndFeel);
    }

    previous = nullptr;
}

juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject> GlobalScriptCompileBroadcaster::getScriptLookAndFeelObject() const
{
    const juce::SpinLock::ScopedLockType sl (scriptLookAndFeelLock);
    // The returned pointer is counted while the lock is held, so the object cannot be released
    // between reading and counting.
    return currentScriptLookAndFeel;
}

bool GlobalScriptCompileBroadcaster::hasScriptLookAndFeelObject() const noexcept
{
    return getUncountedScriptLookAndFeelObject() != nullptr;
}

juce::ReferenceCountedObject* GlobalScriptCompileBroadcaster::getUncountedScriptLookAndFeelObject() const noexcept
{
    const juce::SpinLock::ScopedLockType sl (scriptLookAndFeelLock);
    // Adds no reference: the result stays valid only while something else holds the object, though
    // a comparison with null needs no more than that.
    return currentScriptLookAndFeel.get();
}

//==============================================================================
void GlobalScriptCompileBroadcaster::addScriptCompileListener (GlobalScriptCompileListener* listener, bool addToFirstList)
{
    if (listener == nullptr)
        return;

    auto& list = addToFirstList ? firstListeners : listeners;

    // Only the chosen list is searched, so a listener added to both lists is told twice.
    for (auto& ref : list)
        if (ref.get() == listener)
            return;

    list.add (listener);
}

void GlobalScriptCompileBroadcaster::removeFrom (juce::Array<juce::WeakReference<GlobalScriptCompileListener>>& list,
                                                 GlobalScriptCompileListener* listener)
{
    // Runs backwards so that a removal does not shift entries still to be visited. Entries whose
    // listener is gone are dropped on the way.
    for (int i = list.size(); --i >= 0;)
    {
        auto* existing = list.getReference (i).get();

        if (existing == listener || existing == nullptr)
            list.remove (i);
    }
}

void GlobalScriptCompileBroadcaster::removeScriptCompileListener (GlobalScriptCompileListener* listener)
{
    removeFrom (firstListeners, listener);
    removeFrom (listeners, listener);
}

void GlobalScriptCompileBroadcaster::notify (juce::Array<juce::WeakReference<GlobalScriptCompileListener>>& list, Processor* p)
{
    // A listener may register others while it is told: the list is read by index each time.
    for (int i = 0; i < list.size();)
    {
        if (auto* l = list.getReference (i).get())
        {
            l->scriptWasCompiled (p);
            ++i;
        }
        else
        {
            // The next entry moves into this index, so it is not advanced: in A, gone, B the
            // second entry is removed and B is then told at index 1.
            list.remove (i);
        }
    }
}

void GlobalScriptCompileBroadcaster::notifyCompileListeners (Processor* scriptProcessor)
{
    // A message suppressed here is dropped, not kept for later.
    if (! compileMessagesEnabled)
        return;

    notify (firstListeners, scriptProcessor);
    notify (listeners, scriptProcessor);
}

//==============================================================================
juce::String GlobalScriptCompileBroadcaster::getEmbeddedScriptContent (const juce::String& fileName) const
{
    const auto name = fileName.replace ("{DEVICE}", "Desktop");

    if (! externalScripts.isValid())
        return {};

    // Backslashes are turned only in the stored name, so a request must use forward slashes:
    // "{DEVICE}/Main.js" finds a stored "Desktop\Main.js". The first match wins.
    for (const auto& child : externalScripts)
        if (child["FileName"].toString().replaceCharacter ('\\', '/') == name)
            return child["Content"].toString();

    return {};
}

//==============================================================================
ExternalScriptFile::Ptr GlobalScriptCompileBroadcaster::getExternalScriptFile (const juce::String& filePath) const
{
    for (auto* f : externalScriptFiles)
        if (f->getFilePath() == filePath)
            return f;

    return nullptr;
}

ExternalScriptFile::Ptr GlobalScriptCompileBroadcaster::getOrCreateExternalScriptFile (const juce::File& file)
{
    if (auto existing = getExternalScriptFile (file.getFullPathName()))
        return existing;

    // A file that does not exist gets a record too, with empty text.
    return addExternalScriptFile (ExternalScriptFile::fromFile (file));
}

void GlobalScriptCompileBroadcaster::writeBackExternalScriptFiles()
{
    // Backwards, because records may be removed during the walk.
    for (int i = externalScriptFiles.size(); --i >= 0;)
    {
        auto f = externalScriptFiles.getUnchecked (i);

        // Embedded scripts have no file to write and keep their records.
        if (f->getResourceType() == ExternalScriptFile::ResourceType::EmbeddedInPlugin)
            continue;

        // A file that has disappeared is not created again; its record leaves the list, and a
        // later request for the path makes a new one.
        if (juce::File (f->getFilePath()).existsAsFile())
            f->writeBackToFile();
        else
            externalScriptFiles.remove (i);
    }

    externalScriptFiles.minimiseStorageOverheads();
}

ExternalScriptFile::Ptr GlobalScriptCompileBroadcaster::addExternalScriptFile (ExternalScriptFile::Ptr newFile)
{
    if (newFile == nullptr)
        return nullptr;

    // The first record of a path wins, so callers must go on with the returned record, which may
    // not be the one they passed.
    if (auto existing = getExternalScriptFile (newFile->getFilePath()))
        return existing;

    externalScriptFiles.add (newFile);
    return newFile;
}

} // namespace kobu
