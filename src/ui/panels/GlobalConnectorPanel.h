#pragma once

#include "frontend/controller/LockFreeDispatcher.h"
#include "frontend/controller/MainController.h"
#include "ui/tiles/FloatingTileContainer.h"
#include "ui/tiles/PanelWithProcessorConnection.h"

namespace kobu
{

/** A panel that steers the other panels of its container: connected to one module of the
    type, it connects every panel of that module type in the same container (and the
    containers below it) to the module whenever its own connection changes. After every load
    of a module tree, and when it is made, it connects itself to the first module of the
    type in the tree. It shows nothing: no title bar, 18 pixels high.
*/
template <class ModuleType>
class GlobalConnectorPanel : public PanelWithProcessorConnection,
                             public LockFreeDispatcher::PresetLoadListener
{
public:
    GlobalConnectorPanel (MainController* mc, FloatingTile* parentTile)
        : PanelWithProcessorConnection (mc, parentTile)
    {
        if (auto* m = getPanelMainController())
            m->getLockFreeDispatcher().addPresetLoadListener (this);
    }

    ~GlobalConnectorPanel() override
    {
        if (auto* m = getPanelMainController())
            m->getLockFreeDispatcher().removePresetLoadListener (this);
    }

    static juce::Identifier getPanelId()                    { return FloatingTileContent::Factory::getSamplerConnectorId(); }
    juce::Identifier getTypeId() const override             { return getPanelId(); }
    juce::Identifier getProcessorTypeId() const override    { return "Skip"; }
    bool wantsTitleBar() const override                     { return false; }
    int getFixedHeight() const override                     { return 18; }

    juce::Component* createContentComponent (int) override  { return new juce::Component(); }
    void fillModuleList (juce::StringArray& list) override  { fillModuleListWithType<ModuleType> (list); }

    bool shouldFollowWorkspace (Processor* p, const juce::Identifier&) const override
    {
        return isFollowingWorkspace() && dynamic_cast<ModuleType*> (p) != nullptr;
    }

    /** Connects the panel to the first module of the type in the tree (parents first): the
        first sampler for the sample-map connector.
    */
    void connectToFirstSampler()
    {
        for (auto& weak : collectModuleTree())
        {
            if (auto* m = dynamic_cast<ModuleType*> (weak.get()))
            {
                setContentWithUndo (m, getCurrentIndex());
                return;
            }
        }
    }

    void newKobuPresetLoaded() override                     { connectToFirstSampler(); }

    /** Connects the panels of the module type in the container of this panel's tile. */
    void contentChanged() override
    {
        auto* tile = getParentTile();
        auto* container = tile != nullptr ? tile->getParentContainer() : nullptr;

        if (container == nullptr)
            return;

        drivePanelsIn (*container);
    }

private:
    void drivePanelsIn (FloatingTileContainer& container)
    {
        for (int i = 0; i < container.getNumComponents(); ++i)
        {
            auto* tile = container.getComponent (i);

            if (tile == nullptr)
                continue;

            auto* content = tile->getCurrentContent();

            if (auto* panel = dynamic_cast<PanelWithProcessorConnection*> (content); panel != nullptr && panel != this)
                if (panel->getProcessorTypeId() == juce::Identifier (ModuleTypeName()))
                    panel->setContentWithUndo (getConnectedProcessor(), juce::jmax (0, panel->getCurrentIndex()));

            if (auto* inner = dynamic_cast<FloatingTileContainer*> (content))
                drivePanelsIn (*inner);
        }
    }

    static const char* ModuleTypeName()                     { return "StreamingSampler"; }

    JUCE_DECLARE_NON_COPYABLE (GlobalConnectorPanel)
};

} // namespace kobu
