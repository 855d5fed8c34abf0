/*
 * Connects a panel to a module and rebuilds its content, with the change kept as an undoable
 * action. setContentWithUndo() creates the action, which sets the module and index and then calls
 * refreshContent() to build the component and title. Loading from JSON takes the same path. The
 * loss of the module arrives by two routes, processorDeleted() and moduleDestroyed(), and both end
 * in a connection to no module. Module, index and content belong together, so refreshContent() has
 * to follow any change of the first two.
 */
#include "ui/tiles/PanelWithProcessorConnection.h"

#include "core/synth/ModulatorSynthChain.h"
#include "frontend/controller/MainController.h"
#include "ui/tiles/FloatingTile.h"
#include "ui/tiles/FloatingTileContainer.h"

namespace kobu
{

/** One change of a panel's connection, undoable. */
class PanelWithProcessorConnection::ProcessorConnection : public juce::UndoableAction
{
public:
    // The extra state is captured here, before perform() changes the panel, so it belongs to the
    // old connection.
    ProcessorConnection (PanelWithProcessorConnection& p, Processor* newP, int newI, Processor* oldP, int oldI)
        : panel (&p), newProcessor (newP), oldProcessor (oldP), newIndex (newI), oldIndex (oldI),
          extraState (p.getExtraUndoState())
    {
    }

    bool perform() override
    {
        auto* p = panel.get();

        // juce::UndoManager discards an action whose perform() fails, and clears its history when
        // an undo() fails.
        if (p == nullptr)
            return false;

        // On a redo the module may be gone; the weak reference then gives null and the panel is
        // disconnected.
        p->setCurrentProcessor (newProcessor.get());

        // Disconnecting with -1 at index 2 leaves the index at 2, so a module connected later with
        // -1 is shown at index 2.
        if (newIndex != -1)
            p->currentIndex = newIndex;

        p->refreshContent();
        return true;
    }

    bool undo() override
    {
        auto* p = panel.get();

        // A connection made from no module cannot be undone.
        if (p == nullptr || oldProcessor.get() == nullptr)
            return false;

        // Set without the -1 rule of perform(): going from -1 to 3 and back must give -1 again.
        // Module and index are both in place before the rebuild, and the extra state follows it so
        // that it meets the rebuilt content.
        p->currentIndex = oldIndex;
        p->setCurrentProcessor (oldProcessor.get());
        p->refreshContent();
        p->restoreExtraUndoState (extraState);
        return true;
    }

private:
    // Weak references, because an action on the undo stack can outlive both the panel and the
    // modules.
    juce::WeakReference<PanelWithProcessorConnection> panel;
    juce::WeakReference<Processor> newProcessor, oldProcessor;
    const int newIndex, oldIndex;
    const juce::var extraState;
};

//==============================================================================
/** Hears the root chain's announcement that a module was destroyed (sent by every module's
    destructor, on the message thread).
*/
class PanelWithProcessorConnection::DestroyedModuleWatcher : public Processor::OtherListener
{
public:
    DestroyedModuleWatcher (Processor& root, PanelWithProcessorConnection& p)
        : OtherListener (root, Processor::ProcessorDestroyed), panel (p)
    {
    }

    ~DestroyedModuleWatcher() override                  { removeOtherListener(); }

    void onOtherChange (Processor*) override            { panel.moduleDestroyed(); }

private:
    // A plain reference is enough, since the panel owns the watcher and destroys it first in its
    // destructor.
    PanelWithProcessorConnection& panel;
};

//==============================================================================
namespace panelConnectionIds
{
    const juce::Identifier ProcessorId ("ProcessorId");
    const juce::Identifier Index ("Index");
    const juce::Identifier FollowWorkspace ("FollowWorkspace");
} // namespace panelConnectionIds

PanelWithProcessorConnection::PanelWithProcessorConnection (MainController* mc, FloatingTile* parentTile)
    : FloatingTileContent (parentTile),
      ownMainController (mc)
{
    addChildComponent (followWorkspaceButton);
    followWorkspaceButton.enableSelfToggle();
    followWorkspaceButton.setWantsKeyboardFocus (false);
}

juce::Path PanelWithProcessorConnection::Factory::createPath (const juce::String& id) const
{
    iconIds.addIfNotAlreadyThere ("workspace");

    juce::Path p;

    if (id == "workspace")
    {
        // A window frame with a title strip, and a dot where the followed module sits.
        p.addRoundedRectangle (0.0f, 0.0f, 24.0f, 20.0f, 2.0f);
        p.addRectangle (2.0f, 5.0f, 20.0f, 13.0f);
        // With the even-odd rule, areas covered an odd number of times are filled: the frame is
        // covered once and filled, the inner rectangle twice and left open, the dot three times
        // and filled again.
        p.setUsingNonZeroWinding (false);
        p.addEllipse (9.0f, 8.0f, 6.0f, 6.0f);
    }

    return p;
}

PanelWithProcessorConnection::~PanelWithProcessorConnection()
{
    // The watcher goes first so that no announcement reaches a panel being torn down. The content
    // follows while the panel's members still exist, and clearing the master reference makes
    // stored undo actions see a null panel.
    destroyedModuleWatcher.reset();
    content.reset();
    masterReference.clear();
}

juce::Identifier PanelWithProcessorConnection::getDefaultablePropertyId (int index) const
{
    switch (index)
    {
        case ProcessorId:       return panelConnectionIds::ProcessorId;
        case Index:             return panelConnectionIds::Index;
        case FollowWorkspace:   return panelConnectionIds::FollowWorkspace;
        default:                return FloatingTileContent::getDefaultablePropertyId (index);
    }
}

juce::var PanelWithProcessorConnection::getDefaultProperty (int index) const
{
    switch (index)
    {
        case ProcessorId:       return juce::String();
        case Index:             return -1;
        case FollowWorkspace:   return false;
        default:                return FloatingTileContent::getDefaultProperty (index);
    }
}

juce::var PanelWithProcessorConnection::toDynamicObject() const
{
    auto obj = FloatingTileContent::toDynamicObject();
    auto* p = connectedProcessor.get();

    // No default is passed, which forces the write even for an empty id or an index of -1.
    storePropertyInObject (obj, ProcessorId, p != nullptr ? p->getId() : juce::String());
    storePropertyInObject (obj, Index, currentIndex);
    storePropertyInObject (obj, FollowWorkspace, isFollowingWorkspace());
    return obj;
}

void PanelWithProcessorConnection::fromDynamicObject (const juce::var& object)
{
    FloatingTileContent::fromDynamicObject (object);

    const auto id = object.getProperty (panelConnectionIds::ProcessorId, juce::String()).toString();
    const int index = (int) object.getProperty (panelConnectionIds::Index, -1);

    // An empty id, an unknown id or a panel without a main controller creates no connection
    // action.
    if (auto* mc = getPanelMainController(); mc != nullptr && id.isNotEmpty())
        if (auto* p = ProcessorHelpers::getFirstProcessorWithId (mc->getMainSynthChain(), id))
            setContentWithUndo (p, index);

    followWorkspaceButton.setToggleStateAndRefreshShape ((bool) object.getProperty (panelConnectionIds::FollowWorkspace, false));
}

bool PanelWithProcessorConnection::shouldFollowWorkspace (Processor*, const juce::Identifier& typeId) const
{
    return isFollowingWorkspace() && typeId == getProcessorTypeId();
}

MainController* PanelWithProcessorConnection::getPanelMainController() const noexcept
{
    if (auto* mc = getMainController())
        return mc;

    return ownMainController;
}

ProcessorHelpers::ProcessorList PanelWithProcessorConnection::collectModuleTree() const
{
    auto* mc = getPanelMainController();
    return mc != nullptr ? ProcessorHelpers::collectUnderIteratorLock (mc->getMainSynthChain()) : ProcessorHelpers::ProcessorList();
}

//==============================================================================
void PanelWithProcessorConnection::setContentWithUndo (Processor* newProcessor, int newIndex)
{
    // Building content runs panel code such as createContentComponent() and contentChanged(); a
    // connection requested from there returns here instead of nesting a second action in the
    // first.
    if (changingConnection)
        return;

    const juce::ScopedValueSetter<bool> guard (changingConnection, true);
    auto* mc = getPanelMainController();
    auto action = std::make_unique<ProcessorConnection> (*this, newProcessor, newIndex, currentProcessor.get(), currentIndex);

    // The undo manager takes ownership of the action. Without a controller it runs once, is
    // deleted on return and cannot be undone.
    if (mc != nullptr)
        mc->getControlUndoManager()->perform (action.release());
    else
        action->perform();
}

// Removes the delete listener from the old module but adds none to the new one; refreshContent()
// does that, so it must be called afterwards. An old module that is already deleted reads as null
// and needs no removal.
void PanelWithProcessorConnection::setCurrentProcessor (Processor* p)
{
    if (auto* old = currentProcessor.get())
        old->removeDeleteListener (this);

    currentProcessor = p;
    connectedProcessor = p;

    if (p != nullptr)
        watchForDestroyedModules();
}

void PanelWithProcessorConnection::watchForDestroyedModules()
{
    auto* mc = getPanelMainController();
    auto* root = mc != nullptr ? static_cast<Processor*> (mc->getMainSynthChain()) : nullptr;

    if (root == nullptr)
        return;

    // Connecting another module under the same root keeps the existing watcher.
    if (destroyedModuleWatcher == nullptr || destroyedModuleWatcher->getObservedProcessor() != root)
        destroyedModuleWatcher = std::make_unique<DestroyedModuleWatcher> (*root, *this);
}

// The action made here has a null old module, so its undo() returns false. Once the reference is
// set to null, wasObjectDeleted() is false and further announcements do nothing.
void PanelWithProcessorConnection::moduleDestroyed()
{
    // Still holding the reference of a connection whose module is gone: the module was deleted
    // without its delete notification. Its content must not outlive it.
    if (currentProcessor.wasObjectDeleted())
        setContentWithUndo (nullptr, -1);
}

void PanelWithProcessorConnection::refreshContent()
{
    // The old content is destroyed before the new one is made, and also when nothing replaces it.
    content.reset();

    // A panel with a sub-index and index -1 stays connected but gets neither content nor a delete
    // listener; the destroyed-module watcher still notices the loss of its module.
    if (auto* p = currentProcessor.get(); p != nullptr && ! (hasSubIndex() && currentIndex == -1))
    {
        p->addDeleteListener (this);
        content.reset (createContentComponent (currentIndex));

        if (content != nullptr)
            addAndMakeVisible (*content);
    }

    updateShownTitle();

    if (auto* tile = getParentTile())
    {
        tile->repaint();

        if (auto* container = dynamic_cast<juce::Component*> (tile->getParentContainer()))
        {
            // Called directly, because the layout must run again even though the container's size
            // has not changed.
            container->resized();
            container->repaint();
        }
    }

    // The new content has no bounds yet, and an unchanged panel size would not trigger resized().
    // contentChanged() comes last, so overrides find the content placed and the title set.
    resized();
    repaint();
    contentChanged();
}

void PanelWithProcessorConnection::updateShownTitle()
{
    auto t = getTitleProperty();

    if (t.isEmpty())
    {
        // The panel class's own title, called virtually (juce::Component has a getTitle too).
        t = static_cast<const FloatingTileContent*> (this)->getTitle();

        // A class title "Table" and a module id "LFO1" give "Table: LFO1"; a title set by property
        // is used without the id.
        if (auto* p = connectedProcessor.get(); p != nullptr && currentProcessor.get() != nullptr)
            t << ": " << p->getId();
    }

    setCustomTitle (t);
}

void PanelWithProcessorConnection::resized()
{
    followWorkspaceButton.setVisible (false);

    if (content != nullptr)
    {
        content->setVisible (true);
        content->setBounds (getContentArea());
    }
}

void PanelWithProcessorConnection::processorDeleted (Processor* deletedProcessor)
{
    // If the weak reference is already null this does not match, and moduleDestroyed() handles the
    // loss instead.
    if (deletedProcessor == currentProcessor.get())
        setContentWithUndo (nullptr, -1);
}

} // namespace kobu
