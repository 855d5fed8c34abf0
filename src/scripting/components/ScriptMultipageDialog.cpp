#include "scripting/components/ScriptMultipageDialog.h"

#include "frontend/controller/MainController.h"
#include "identifiers/SharedIdentifiers.h"
#include "markdown/MarkdownLayout.h"
#include "scripting/api/engine/ScriptedLookAndFeel.h"
#include "scripting/components/MultipageDialogDataFile.h"
#include "scripting/engine/ColourValueFromVar.h"
#include "scripting/objects/ScriptFile.h"
#include "update/PolledAsyncUpdater.h"

#include <juce_events/juce_events.h>

namespace kobu::ScriptingApi
{

namespace dialogLiterals
{
    const juce::Identifier x ("x");
    const juce::Identifier y ("y");
    const juce::Identifier width ("width");
    const juce::Identifier height ("height");
    const juce::Identifier visible ("visible");
    const juce::Identifier saveInPreset ("saveInPreset");
    const juce::Identifier textColour ("textColour");
    const juce::Identifier bgColour ("bgColour");
    const juce::Identifier itemColour ("itemColour");
    const juce::Identifier Font ("Font");
    const juce::Identifier FontSize ("FontSize");
    const juce::Identifier EnableConsoleOutput ("EnableConsoleOutput");
    const juce::Identifier DialogWidth ("DialogWidth");
    const juce::Identifier DialogHeight ("DialogHeight");
    const juce::Identifier UseViewport ("UseViewport");
    const juce::Identifier StyleSheet ("StyleSheet");
    const juce::Identifier ConfirmClose ("ConfirmClose");
    const juce::Identifier Type ("Type");
    const juce::Identifier Children ("Children");
    const juce::Identifier Callback ("Callback");
    const juce::Identifier Code ("Code");
    const juce::Identifier ID ("ID");
    const juce::Identifier types ("types");
    const juce::Identifier ids ("ids");
} // namespace dialogLiterals

using ScriptMultipageDialog = Content::ScriptMultipageDialog;

namespace dialogHelpers
{
    juce::var createPage()
    {
        auto* page = new juce::DynamicObject();
        page->setProperty (dialogLiterals::Type, "List");
        page->setProperty (dialogLiterals::Children, juce::Array<juce::var>());
        return juce::var (page);
    }

    juce::var createTypesObject()
    {
        auto* o = new juce::DynamicObject();

        for (const auto& name : ScriptMultipageDialog::getElementTypeNames())
            o->setProperty (name, name);

        return juce::var (o);
    }

    bool isMessageThread()
    {
        auto* mm = juce::MessageManager::getInstanceWithoutCreating();
        return mm != nullptr && mm->isThisTheMessageThread();
    }

    juce::DynamicObject& objectMember (juce::DynamicObject& parent, const juce::Identifier& key)
    {
        if (parent.getProperty (key).getDynamicObject() == nullptr)
            parent.setProperty (key, juce::var (new juce::DynamicObject()));

        return *parent.getProperty (key).getDynamicObject();
    }
} // namespace dialogHelpers

//==============================================================================
void ScriptMultipageDialog::CallbackEntry::call (const juce::var* arguments, int numArguments) const
{
    if (callback == nullptr || ! callback->isValid())
        return;

    // A job of the "Tasks" thread never runs script code itself: the script thread does.
    if (mode == queued || ! dialogHelpers::isMessageThread())
        callback->call (arguments, numArguments);
    else
        callback->callSync (arguments, numArguments);
}

//==============================================================================
ScriptMultipageDialog::ScriptMultipageDialog (ProcessorWithScriptingContent* processor, const juce::Identifier& componentName, int px, int py)
    : ScriptComponent (processor, componentName, 2)
{
    namespace L = dialogLiterals;

    for (auto* id : { &L::Font, &L::FontSize, &L::EnableConsoleOutput, &L::DialogWidth, &L::DialogHeight,
                      &L::UseViewport, &L::StyleSheet, &L::ConfirmClose })
        addPropertyId (*id);

    setDefaultValue (L::x, px);
    setDefaultValue (L::y, py);
    setDefaultValue (L::width, 600);
    setDefaultValue (L::height, 500);
    setDefaultValue (L::saveInPreset, false);
    setDefaultValue (L::textColour, (juce::int64) 0xffffffff);
    setDefaultValue (L::bgColour, (juce::int64) 0x88111111);
    setDefaultValue (L::itemColour, (juce::int64) 0xff90ffb1);
    setDefaultValue (L::Font, "Default");
    setDefaultValue (L::FontSize, 16.0);
    setDefaultValue (L::EnableConsoleOutput, false);
    setDefaultValue (L::DialogWidth, 500);
    setDefaultValue (L::DialogHeight, 400);
    setDefaultValue (L::UseViewport, true);
    setDefaultValue (L::StyleSheet, "Dark");
    setDefaultValue (L::ConfirmClose, false);

    deactivateDefaultProperties();

    using D = ScriptMultipageDialog;

    registerMethod0 ("resetDialog", [] (ApiClass* o) { if (auto* d = dynamic_cast<D*> (o)) d->resetDialog(); return juce::var(); });
    registerMethod0 ("addPage", [] (ApiClass* o) { auto* d = dynamic_cast<D*> (o); return d != nullptr ? juce::var (d->addPage()) : juce::var(); });
    registerMethod0 ("addModalPage", [] (ApiClass* o) { auto* d = dynamic_cast<D*> (o); return d != nullptr ? juce::var (d->addModalPage()) : juce::var(); });

    registerMethod3 ("add", [] (ApiClass* o, const juce::var& parent, const juce::var& type, const juce::var& properties)
    {
        auto* d = dynamic_cast<D*> (o);
        return d != nullptr ? juce::var (d->add ((int) parent, type.toString(), properties)) : juce::var();
    });

    registerMethod3 ("bindCallback", [] (ApiClass* o, const juce::var& id, const juce::var& f, const juce::var& notification)
    {
        auto* d = dynamic_cast<D*> (o);
        return d != nullptr ? juce::var (d->bindCallback (id.toString(), f, notification)) : juce::var();
    });

    registerMethod1 ("setOnFinishCallback", [] (ApiClass*, const juce::var&) { return juce::var(); });
    registerMethod1 ("setOnPageLoadCallback", [] (ApiClass*, const juce::var&) { return juce::var(); });
    registerMethod1 ("show", [] (ApiClass* o, const juce::var& clear) { if (auto* d = dynamic_cast<D*> (o)) d->show ((bool) clear); return juce::var(); });

    registerMethod3 ("showModalPage", [] (ApiClass* o, const juce::var& index, const juce::var& value, const juce::var& f)
    {
        if (auto* d = dynamic_cast<D*> (o))
            d->showModalPage ((int) index, value, f);

        return juce::var();
    });

    registerMethod2 ("navigate", [] (ApiClass* o, const juce::var& page, const juce::var& submit)
    {
        auto* d = dynamic_cast<D*> (o);
        return d != nullptr ? juce::var (d->navigate ((int) page, (bool) submit)) : juce::var();
    });

    registerMethod0 ("cancel", [] (ApiClass* o) { if (auto* d = dynamic_cast<D*> (o)) d->cancel(); return juce::var(); });

    registerMethod3 ("setElementProperty", [] (ApiClass* o, const juce::var& index, const juce::var& name, const juce::var& value)
    {
        if (auto* d = dynamic_cast<D*> (o))
            d->setElementProperty ((int) index, name.toString(), value);

        return juce::var();
    });

    registerMethod2 ("setElementValue", [] (ApiClass* o, const juce::var& index, const juce::var& value)
    {
        if (auto* d = dynamic_cast<D*> (o))
            d->setElementValue ((int) index, value);

        return juce::var();
    });

    registerMethod2 ("getElementProperty", [] (ApiClass* o, const juce::var& index, const juce::var& name)
    {
        auto* d = dynamic_cast<D*> (o);
        return d != nullptr ? d->getElementProperty ((int) index, name.toString()) : juce::var();
    });
    registerMethod0 ("getState", [] (ApiClass* o) { auto* d = dynamic_cast<D*> (o); return d != nullptr ? d->getState() : juce::var(); });
    registerMethod1 ("loadFromDataFile", [] (ApiClass* o, const juce::var& f) { if (auto* d = dynamic_cast<D*> (o)) d->loadFromDataFile (f); return juce::var(); });
    registerMethod1 ("exportAsMonolith", [] (ApiClass* o, const juce::var& target) { auto* d = dynamic_cast<D*> (o); return d != nullptr ? d->exportAsMonolith (target) : juce::var(); });

    addConstant (L::types, dialogHelpers::createTypesObject());
    addConstant (L::ids, multipage::DialogIds::createPropertyNameObject());

    // Every message reaches the backdrops in order (a close before a show is not lost).
    messageBroadcaster.setEnableQueue();
    messageBroadcaster.addListener (*this, [] (ScriptMultipageDialog& d, BackdropMessage m) { d.onBackdropMessage (m); }, false);
}

ScriptMultipageDialog::~ScriptMultipageDialog()
{
    messageBroadcaster.removeAllListeners();
    resetDialog();
    masterReference.clear();
}

//==============================================================================
const juce::StringArray& ScriptMultipageDialog::getElementTypeNames()
{
    // The dialog factory's registration order (the interface's tests hold the two together).
    static const juce::StringArray names { "Branch", "FileSelector", "Choice", "ColourChooser", "Column", "Spacer",
                                           "Image", "HtmlElement", "List", "SimpleText", "MarkdownText",
                                           "Placeholder", "Button", "TextInput", "Skip", "Launch", "DummyWait",
                                           "LambdaTask", "DownloadTask", "UnzipTask", "CommandLineTask",
                                           "MavoDecoder", "AppDataFileWriter", "RelativeFileLoader",
                                           "HttpRequest", "CodeEditor", "FileAction", "ProjectInfo",
                                           "PluginDirectories", "PersistentSettings", "CopyAsset",
                                           "CopySiblingFile", "OperatingSystem", "EventLogger", "FileLogger",
                                           "JavascriptFunction", "Table", "TagList", "DirectoryScanner",
                                           "ClipboardLoader", "CoallascatedTask" };
    return names;
}

ScriptMultipageDialog::StateLink::Ptr ScriptMultipageDialog::getOrCreateStateLink()
{
    const juce::ScopedLock sl (dataLock);

    if (stateLink == nullptr)
    {
        stateLink = StateLink::create();
        stateLink->setCurrentPageIndex (currentPageIndex.load());
    }

    return stateLink;
}

juce::String ScriptMultipageDialog::getColourText (const juce::var& colour)
{
    return "0x" + juce::String::toHexString ((juce::int64) colour & 0xffffffff).paddedLeft ('0', 8).toUpperCase();
}

juce::var ScriptMultipageDialog::createDialogDescription (juce::String& error) const
{
    juce::var description;
    const auto path = getDataFilePath();

    if (path.isNotEmpty() && juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile())
    {
        const auto r = MultipageDialogDataFile::read (juce::File (path), description);

        if (r.failed())
        {
            error = r.getErrorMessage();
            return {};
        }
    }
    else
    {
        auto* o = new juce::DynamicObject();
        description = juce::var (o);
        // The markdown style of the dialog starts from the default one; colours as numbers,
        // which is how the dialog reads them back.
        o->setProperty ("StyleData", MarkdownLayout::StyleData().toDynamicObject (false));
        o->setProperty ("Properties", juce::var (new juce::DynamicObject()));
        o->setProperty ("LayoutData", juce::var (new juce::DynamicObject()));
        o->setProperty ("Children", getPages());
    }

    auto& root = *description.getDynamicObject();
    auto& properties = dialogHelpers::objectMember (root, "Properties");
    properties.setProperty ("Header", getPropertyValue ("text"));
    properties.setProperty ("Company", "Kobu");
    properties.setProperty ("ProjectName", "Quillmere");
    properties.setProperty ("Version", "1.0.0");
    properties.setProperty ("UseGlobalAppData", false);

    auto& layout = dialogHelpers::objectMember (root, "LayoutData");
    juce::String style;

    if (auto* laf = dynamic_cast<ScriptingObjects::ScriptedLookAndFeel*> (getLocalLookAndFeel().getObject()))
        style = laf->getStyleSheetCode();

    if (style.isNotEmpty())
        layout.setProperty ("Style", style);

    for (auto* id : { "DialogWidth", "DialogHeight", "ConfirmClose", "UseViewport", "StyleSheet" })
        layout.setProperty (id, getPropertyValue (id));

    auto& styleData = dialogHelpers::objectMember (root, "StyleData");
    styleData.setProperty ("textColour", (juce::int64) getColourValueFromVar (getPropertyValue ("textColour")));
    styleData.setProperty ("headlineColour", (juce::int64) getColourValueFromVar (getPropertyValue ("itemColour")));
    styleData.setProperty ("Font", getPropertyValue ("Font"));
    styleData.setProperty ("FontSize", getPropertyValue ("FontSize"));

    return description;
}

void ScriptMultipageDialog::resetDialog()
{
    StateLink::Ptr link;

    {
        const juce::ScopedLock sl (dataLock);
        boundCallbacks.clear();
        pages.clear();
        elements.clear();
        link = stateLink;
    }

    // A state that was never made has nothing to reset: its values start empty.
    if (link != nullptr)
    {
        link->reset();
        link->setValues (juce::var (new juce::DynamicObject()));
    }

    messageBroadcaster.sendMessage (juce::dontSendNotification, BackdropMessage::close);
}

int ScriptMultipageDialog::addPage()
{
    const juce::ScopedLock sl (dataLock);
    auto page = dialogHelpers::createPage();
    pages.add (page);
    elements.add (page);
    return elements.size() - 1;
}

int ScriptMultipageDialog::addModalPage()
{
    const juce::ScopedLock sl (dataLock);
    auto page = dialogHelpers::createPage();
    modalPages.add (page);
    elements.add (page);
    return elements.size() - 1;
}

int ScriptMultipageDialog::add (int parentIndex, const juce::String& type, const juce::var& properties)
{
    namespace L = dialogLiterals;

    if (! getElementTypeNames().contains (type))
        reportSilently ("Illegal type " + type);

    auto* source = properties.getDynamicObject();

    juce::var parent;

    {
        const juce::ScopedLock sl (dataLock);

        if (! isValidIndex (parentIndex) || source == nullptr)
            return -1;

        parent = elements.getReference (parentIndex);
    }

    auto* parentObject = parent.getDynamicObject();

    if (parentObject == nullptr)
        return -1;

    if (! parentObject->getProperty (L::Children).isArray())
        parentObject->setProperty (L::Children, juce::Array<juce::var>());

    juce::var element (new juce::DynamicObject());
    auto* copy = element.getDynamicObject();

    for (const auto& p : source->getProperties())
        copy->setProperty (p.name, p.value);

    if (copy->hasProperty (L::Callback))
    {
        const auto function = copy->getProperty (L::Callback);
        WeakCallbackHolder probe (getScriptProcessor(), nullptr, function, 2);

        if (probe.isValid())
        {
            const auto name = probe.getCallable()->getCallableName();
            copy->setProperty (L::Code, bindCallback (name, function, 912));
            copy->removeProperty (L::Callback);
        }
    }

    copy->setProperty (L::Type, type);

    static const auto idObject = multipage::DialogIds::createPropertyNameObject();

    for (const auto& p : copy->getProperties())
        if (! idObject.hasProperty (p.name))
            reportSilently ("unknown ID " + p.name.toString());

    const juce::ScopedLock sl (dataLock);
    parentObject->getProperty (L::Children).getArray()->add (element);
    elements.add (element);
    return elements.size() - 1;
}

juce::String ScriptMultipageDialog::bindCallback (const juce::String& id, const juce::var& function, const juce::var& notification)
{
    int mode = queued;

    if (notification.isInt() || notification.isInt64() || notification.isDouble())
    {
        switch ((int) notification)
        {
            case 911: mode = synchronous; break;
            case 912: mode = queued; break;
            case 913: mode = synchronousHighPriority; break;
            default:  mode = (bool) notification ? synchronous : queued; break;
        }
    }
    else
    {
        mode = (bool) notification ? synchronous : queued;
    }

    CallbackEntry entry;
    entry.id = id;
    entry.mode = mode;
    entry.callback = std::make_shared<WeakCallbackHolder> (getScriptProcessor(), nullptr, function, 2);
    entry.callback->holdFunctionStrongly();
    entry.callback->bindThisObject (this);

    {
        const juce::ScopedLock sl (dataLock);
        boundCallbacks.push_back (std::move (entry));
    }

    return "{BIND::" + id + "}";
}

void ScriptMultipageDialog::show (bool clearState)
{
    if (clearState)
        getOrCreateStateLink()->setValues (juce::var (new juce::DynamicObject()));

    sendBackdropMessage (BackdropMessage::show);
}

void ScriptMultipageDialog::showModalPage (int elementIndex, const juce::var& value, const juce::var& finishFunction)
{
    juce::var page;

    {
        const juce::ScopedLock sl (dataLock);

        if (isValidIndex (elementIndex) && modalPages.contains (elements.getReference (elementIndex)))
            page = elements.getReference (elementIndex);
    }

    if (page.isVoid())
    {
        reportSilently (juce::String (elementIndex) + " is not a modal page");
        return;
    }

    auto entry = std::make_unique<CallbackEntry>();
    entry->id = "onModalFinish";
    entry->mode = queued;
    entry->callback = std::make_shared<WeakCallbackHolder> (getScriptProcessor(), nullptr, finishFunction, 2);
    entry->callback->holdFunctionStrongly();
    entry->callback->bindThisObject (this);

    {
        const juce::ScopedLock sl (dataLock);
        modalFinish = std::move (entry);
    }

    const auto pageCopy = page.clone();
    const auto valueCopy = value.clone();

    forEachHost ([elementIndex, pageCopy, valueCopy] (DialogHost& h) { h.showModalPage (elementIndex, pageCopy, valueCopy); });
}

void ScriptMultipageDialog::callModalFinish (int elementIndex, const juce::var& value) const
{
    std::shared_ptr<WeakCallbackHolder> callback;

    {
        const juce::ScopedLock sl (dataLock);

        if (modalFinish != nullptr)
            callback = modalFinish->callback;
    }

    if (callback != nullptr && callback->isValid())
    {
        const juce::var args[] = { elementIndex, value };
        callback->call (args, 2);
    }
}

bool ScriptMultipageDialog::navigate (int pageIndex, bool submit)
{
    currentPageIndex.store (pageIndex);
    getOrCreateStateLink()->setCurrentPageIndex (pageIndex);

    bool first = true;
    juce::Array<juce::WeakReference<DialogHost>> targets;

    {
        const juce::ScopedLock sl (dataLock);
        targets = hosts;
    }

    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return true;

    // Only the first dialog checks and leaves the page before the target; the others show it.
    for (auto& weakHost : targets)
    {
        const auto submitHere = submit && first;
        first = false;

        // After the backdrop's messages that this thread sent before (a dialog shown or
        // rebuilt first gets the page).
        PolledAsyncUpdater::callAsyncAfterPoll ([weakHost, pageIndex, submitHere]
        {
            if (auto* h = weakHost.get())
                h->navigateTo (pageIndex, submitHere);
        });
    }

    return true;
}

void ScriptMultipageDialog::setElementProperty (int elementIndex, const juce::String& propertyName, const juce::var& value)
{
    juce::var element;

    {
        const juce::ScopedLock sl (dataLock);

        if (! isValidIndex (elementIndex))
            return;

        element = elements.getReference (elementIndex);
    }

    if (auto* o = element.getDynamicObject())
        o->setProperty (propertyName, value);

    const juce::Identifier property (propertyName.isNotEmpty() ? propertyName : juce::String ("Text"));
    forEachHost ([element, property] (DialogHost& h) { h.elementPropertyChanged (element, property); });
}

void ScriptMultipageDialog::setElementValue (int elementIndex, const juce::var& value)
{
    juce::var element;

    {
        const juce::ScopedLock sl (dataLock);

        if (! isValidIndex (elementIndex))
            return;

        element = elements.getReference (elementIndex);
    }

    const auto id = element[dialogLiterals::ID].toString();

    if (id.isNotEmpty())
        getOrCreateStateLink()->setValue (id, value);

    forEachHost ([element] (DialogHost& h) { h.elementValueChanged (element); });
}

juce::var ScriptMultipageDialog::getElementProperty (int elementIndex, const juce::String& propertyName) const
{
    const juce::ScopedLock sl (dataLock);

    if (! isValidIndex (elementIndex) || propertyName.isEmpty())
        return {};

    return elements.getReference (elementIndex).getProperty (juce::Identifier (propertyName), juce::var());
}

juce::var ScriptMultipageDialog::getState()
{
    return getOrCreateStateLink()->getValues();
}

void ScriptMultipageDialog::loadFromDataFile (const juce::var& file)
{
    if (auto* sf = ScriptingObjects::ScriptFile::fromVar (file))
    {
        const juce::ScopedLock sl (dataLock);
        dataFile = sf->getFile().getFullPathName();
    }
}

juce::var ScriptMultipageDialog::exportAsMonolith (const juce::var& target)
{
    auto link = getOrCreateStateLink();

    // A shown dialog's description lives on the message thread with its components.
    std::unique_ptr<juce::MessageManagerLock> mml;

    if (link->isShown() && ! dialogHelpers::isMessageThread() && juce::MessageManager::getInstanceWithoutCreating() != nullptr)
    {
        mml = std::make_unique<juce::MessageManagerLock> (juce::Thread::getCurrentThread());

        if (! mml->lockWasGained())
            throw juce::String ("The dialog can't be written while the interface is busy");
    }

    // The description a dialog would get, for the state that no dialog shows.
    juce::String error;
    const auto description = createDialogDescription (error);

    if (description.isVoid())
        throw error;

    if (auto* sf = ScriptingObjects::ScriptFile::fromVar (target))
    {
        // Written through a temporary file: a failed export keeps the file that was there.
        if (const auto r = link->writeMonolith (sf->getFile(), description); r.failed())
            throw r.getErrorMessage();

        return juce::String();
    }

    juce::MemoryOutputStream out (256);

    if (const auto r = link->writeMonolith (out, description); r.failed())
        throw r.getErrorMessage();

    return out.getMemoryBlock().toBase64Encoding();
}

//==============================================================================
void ScriptMultipageDialog::sendBackdropMessage (BackdropMessage message)
{
    messageBroadcaster.sendMessage (juce::sendNotificationAsync, message);
}

void ScriptMultipageDialog::onBackdropMessage (BackdropMessage message)
{
    if (message == BackdropMessage::refresh)
        return;

    const auto shouldShow = message == BackdropMessage::show;

    if ((bool) getPropertyValue (dialogLiterals::visible) == shouldShow)
        return;

    Ptr keepAlive (this);

    setScriptChangedPropertyRecording (false);
    settingVisibilityFromMessage = true;
    setScriptObjectPropertyWithChangeMessage (dialogLiterals::visible, shouldShow, juce::sendNotification);
    settingVisibilityFromMessage = false;

    if (! shouldShow)
    {
        StateLink::Ptr link;

        {
            const juce::ScopedLock sl (dataLock);
            link = stateLink;
        }

        if (link != nullptr)
            link->shutDown();
    }

    setScriptChangedPropertyRecording (true);
}

void ScriptMultipageDialog::addDialogHost (DialogHost& host)
{
    const juce::ScopedLock sl (dataLock);
    hosts.removeAllInstancesOf (nullptr);
    hosts.addIfNotAlreadyThere (&host);
}

void ScriptMultipageDialog::removeDialogHost (DialogHost& host)
{
    const juce::ScopedLock sl (dataLock);
    hosts.removeAllInstancesOf (&host);
}

void ScriptMultipageDialog::forEachHost (const std::function<void (DialogHost&)>& f)
{
    juce::Array<juce::WeakReference<DialogHost>> targets;

    {
        const juce::ScopedLock sl (dataLock);
        targets = hosts;
    }

    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;

    for (auto& weakHost : targets)
    {
        // After the backdrop's messages that this thread sent before: the change reaches the
        // dialog that they show.
        PolledAsyncUpdater::callAsyncAfterPoll ([weakHost, f]
        {
            if (auto* h = weakHost.get())
                f (*h);
        });
    }
}

//==============================================================================
juce::Array<juce::var> ScriptMultipageDialog::getPages() const              { const juce::ScopedLock sl (dataLock); return pages; }
juce::Array<juce::var> ScriptMultipageDialog::getModalPages() const         { const juce::ScopedLock sl (dataLock); return modalPages; }
juce::Array<juce::var> ScriptMultipageDialog::getElements() const           { const juce::ScopedLock sl (dataLock); return elements; }
juce::String ScriptMultipageDialog::getDataFilePath() const                 { const juce::ScopedLock sl (dataLock); return dataFile; }

std::vector<ScriptMultipageDialog::CallbackEntry> ScriptMultipageDialog::getBoundCallbacks() const
{
    const juce::ScopedLock sl (dataLock);
    return boundCallbacks;
}

//==============================================================================
bool ScriptMultipageDialog::rebuildsShownDialog (const juce::Identifier& id)
{
    for (auto* name : { "text", "textColour", "itemColour", "bgColour", "Font", "FontSize", "DialogWidth",
                        "DialogHeight", "UseViewport", "ConfirmClose", "StyleSheet" })
        if (id == juce::Identifier (name))
            return true;

    return false;
}

void ScriptMultipageDialog::setScriptObjectPropertyWithChangeMessage (const juce::Identifier& id, juce::var newValue, juce::NotificationType notify)
{
    if (! settingVisibilityFromMessage)
    {
        // "visible" true always asks for the dialog: the property may still read true while a
        // close that the script sent just before is on its way to the message thread.
        if (id == dialogLiterals::visible && (bool) newValue)
            sendBackdropMessage (BackdropMessage::show);
        else if (getLastMessage() != BackdropMessage::close && rebuildsShownDialog (id) && getPropertyValue (id) != newValue)
            sendBackdropMessage (BackdropMessage::show);
    }

    ScriptComponent::setScriptObjectPropertyWithChangeMessage (id, newValue, notify);
}

juce::StringArray ScriptMultipageDialog::getOptionsForProperty (const juce::Identifier& id) const
{
    if (id == dialogLiterals::StyleSheet)
        return { "None", "Property Editor", "RawHTML", "Dark", "Bright", "ModalPopup" };

    if (id == dialogLiterals::Font)
    {
        juce::StringArray names { "Oxygen", "Source Code Pro" };

        if (auto* mc = getMainControllerOfComponent())
            for (const auto& f : mc->getCustomTypefaces())
                names.add (f.getKey());

        return names;
    }

    return ScriptComponent::getOptionsForProperty (id);
}

void ScriptMultipageDialog::sendRepaintMessage()
{
    if (getLastMessage() != BackdropMessage::close)
        sendBackdropMessage (BackdropMessage::refresh);
}

void ScriptMultipageDialog::preRecompileCallback()
{
    ScriptComponent::preRecompileCallback();
    resetDialog();
}

void ScriptMultipageDialog::deactivateDefaultProperties()
{
    ScriptComponent::deactivateDefaultProperties();

    for (auto* name : { "saveInPreset", "macroControl", "isPluginParameter", "min", "max", "locked", "itemColour2",
                        "defaultValue", "pluginParameterName", "tooltip", "useUndoManager", "processorId",
                        "parameterId", "isMetaParameter", "linkedTo", "automationID" })
        addDeactivatedProperty (juce::Identifier (name));
}

} // namespace kobu::ScriptingApi
