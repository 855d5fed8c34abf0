#pragma once

#include "core/modules/Processor.h"
#include "core/modules/ProcessorHelpers.h"
#include "ui/laf/KobuShapeButton.h"
#include "ui/laf/PathFactory.h"
#include "ui/tiles/FloatingTile.h"

#include <memory>

namespace kobu
{

/** The base of the floating-tile panels that show one module of the module tree (an
    envelope, a table, a meter): it remembers the connected module and, for modules that hold
    several data objects, which one (the index), stores both in the panel's JSON, and builds
    its content component again whenever the connection changes.

    A panel supplies the content for the connected module and index (createContentComponent()),
    the module type it accepts (getProcessorTypeId()) and the ids its module selector offers
    (fillModuleList()). Its properties beyond the tile base's seven are "ProcessorId" (7, ""),
    "Index" (8, -1) and "FollowWorkspace" (9, false). Every change of the connection through
    setContentWithUndo() lies on the main controller's undo stack; a panel may keep state of
    its own with each action (getExtraUndoState(), restoreExtraUndoState()).

    "FollowWorkspace" is the toggle state of a workspace button that the panel owns but never
    shows. The shown title is "Title", else getTitle() followed by ": " and the module's id
    while a module is connected.

    The content fills the tile's content area (the whole panel when it sits in no tile). A
    panel made without a tile is given the main controller it looks modules up in; inside a
    tile it uses the tile's. A deleted module disconnects the panel. Message thread.
*/
class PanelWithProcessorConnection : public juce::Component,
                                     public FloatingTileContent,
                                     public Processor::DeleteListener
{
public:
    enum PanelPropertyId
    {
        ProcessorId = FloatingTileContent::numPropertyIds,
        Index,
        FollowWorkspace,
        numPanelPropertyIds
    };

    PanelWithProcessorConnection (MainController* mc, FloatingTile* parentTile);
    ~PanelWithProcessorConnection() override;

    //==============================================================================
    /** The module type the panel shows ("unsupported" unless a panel says otherwise). */
    virtual juce::Identifier getProcessorTypeId() const     { return "unsupported"; }

    /** The content for the connected module and the index, or null for none. */
    virtual juce::Component* createContentComponent (int index) = 0;

    /** The ids of the modules the panel's module selector offers, in tree order. */
    virtual void fillModuleList (juce::StringArray& moduleList) = 0;

    /** The entries of the index selector (none by default). */
    virtual void fillIndexList (juce::StringArray& indexList)  { juce::ignoreUnused (indexList); }

    /** True for panels that show one data object of the module by index: they show nothing
        while the index is -1.
    */
    virtual bool hasSubIndex() const                        { return false; }

    /** Called at the end of refreshContent(). */
    virtual void contentChanged()                           {}

    /** State of the panel's own that each connection action keeps (void by default) and
        gives back to restoreExtraUndoState() when it is undone.
    */
    virtual juce::var getExtraUndoState() const             { return {}; }
    virtual void restoreExtraUndoState (const juce::var& state) { juce::ignoreUnused (state); }

    /** Whether the panel follows the workspace for a module of a type: the workspace button
        is on and the type is getProcessorTypeId(); the module itself is not looked at.
    */
    virtual bool shouldFollowWorkspace (Processor* p, const juce::Identifier& typeId) const;

    //==============================================================================
    /** Connects the panel to the module (null: to none) and the index (-1 keeps the index),
        as an undoable action of the main controller's control undo manager. A request made
        while a connection is being made is ignored.
    */
    void setContentWithUndo (Processor* newProcessor, int newIndex);

    /** Builds the content again for the current module and index. */
    void refreshContent();

    Processor* getConnectedProcessor() const noexcept       { return connectedProcessor.get(); }
    int getCurrentIndex() const noexcept                    { return currentIndex; }
    juce::Component* getContentComponent() const noexcept   { return content.get(); }

    /** The tile's main controller, else the one the panel was made with. */
    MainController* getPanelMainController() const noexcept;

    /** The state of the workspace button ("FollowWorkspace"). */
    bool isFollowingWorkspace() const noexcept              { return followWorkspaceButton.getToggleState(); }

    juce::Button& getFollowWorkspaceButton() noexcept       { return followWorkspaceButton; }

    //==============================================================================
    int getNumDefaultableProperties() const override        { return numPanelPropertyIds; }
    juce::Identifier getDefaultablePropertyId (int index) const override;
    juce::var getDefaultProperty (int index) const override;

    bool wantsTitleBar() const override                     { return true; }

    /** The base's properties, then "ProcessorId", "Index" and "FollowWorkspace" (always). */
    juce::var toDynamicObject() const override;

    /** Connects to the module named by "ProcessorId" (from the main controller's root) with
        "Index"; an id that names no module leaves the panel unconnected. "FollowWorkspace"
        sets the workspace button without notification.
    */
    void fromDynamicObject (const juce::var& object) override;

    void paint (juce::Graphics&) override                   {}
    void resized() override;

    void processorDeleted (Processor* deletedProcessor) override;
    void rebuildRequested (bool) override                   {}

protected:
    /** The ids of the modules of the type below the root synth chain, parents before their
        children, collected under the IteratorLock.
    */
    template <typename ModuleType>
    void fillModuleListWithType (juce::StringArray& moduleList)
    {
        for (auto& weak : collectModuleTree())
            if (auto* p = dynamic_cast<ModuleType*> (weak.get()))
                moduleList.add (weak->getId());
    }

    /** The modules below the root synth chain, parents before their children, collected
        under the IteratorLock.
    */
    ProcessorHelpers::ProcessorList collectModuleTree() const;

    /** Sets both module references (null clears them); the panel stops listening to the
        deletion of the module shown before.
    */
    void setCurrentProcessor (Processor* p);

private:
    class ProcessorConnection;
    class DestroyedModuleWatcher;

    /** The workspace icon. */
    struct Factory : public PathFactory
    {
        juce::Path createPath (const juce::String& id) const override;
    };

    void updateShownTitle();

    /** Follows the root chain of the panel's main controller for destroyed modules. */
    void watchForDestroyedModules();

    /** A module was destroyed somewhere: if it was the connected one, disconnect. */
    void moduleDestroyed();

    MainController* const ownMainController;
    Factory iconFactory;
    KobuShapeButton followWorkspaceButton { "workspace", nullptr, iconFactory };

    juce::WeakReference<Processor> currentProcessor, connectedProcessor;
    int currentIndex = -1;
    bool changingConnection = false;
    std::unique_ptr<juce::Component> content;
    std::unique_ptr<DestroyedModuleWatcher> destroyedModuleWatcher;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PanelWithProcessorConnection)
    JUCE_DECLARE_NON_COPYABLE (PanelWithProcessorConnection)
};

} // namespace kobu
