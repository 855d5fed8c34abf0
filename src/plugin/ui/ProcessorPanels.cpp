/*
 * Registers the functions that build the interface's panels: each panel id is paired in the
 * floating tiles' content factory with a captureless lambda that makes the panel when a tile asks
 * for it. Nothing is built during registration, only the ids and lambdas are handed over. Two
 * kinds of creator exist, one that also passes the tile's main controller and one that passes the
 * tile alone, and the panel's constructor decides which one fits. The same run gives the
 * complex-data objects the function that makes their default editor. All of it happens inside one
 * std::call_once, so repeated calls do nothing.
 */
#include "plugin/ui/ProcessorPanels.h"

#include "modules/sampler/ModulatorSampler.h"
#include "ui/panels/AboutPagePanel.h"
#include "ui/panels/ActivityLedPanel.h"
#include "ui/panels/ComplexDataEditorPanel.h"
#include "ui/panels/CustomSettingsWindowPanel.h"
#include "ui/panels/ExpansionEditBar.h"
#include "ui/panels/ExternalFileTableBase.h"
#include "modules/effects/ui/FilterDragOverlayPanel.h"
#include "modules/effects/ui/FilterGraphPanel.h"
#include "ui/panels/FrontendMacroPanel.h"
#include "ui/panels/GlobalConnectorPanel.h"
#include "ui/panels/MarkdownEditorPanel.h"
#include "ui/panels/MarkdownPreviewPanel.h"
#include "ui/panels/MatrixPeakMeter.h"
#include "ui/panels/MidiChannelPanel.h"
#include "ui/panels/MidiKeyboardPanel.h"
#include "scripting/components/ui/MidiLearnPanel.h"
#include "ui/panels/MidiOverlayPanel.h"
#include "ui/panels/MidiSourcePanel.h"
#include "modules/sampler/ui/PerformanceLabelPanel.h"
#include "ui/panels/PlotterPanel.h"
#include "ui/panels/TooltipPanel.h"
#include "modules/generators/ui/WaterfallComponentPanel.h"
#include "ui/panels/WaveformComponentPanel.h"
#include "ui/presetbrowser/PresetBrowserPanel.h"
#include "ui/tiles/FloatingTile.h"

#include <memory>
#include <mutex>

namespace kobu
{

namespace processorPanelsHelpers
{
    // The lambda needs no capture because the panel type is fixed by the template argument, so
    // each instantiation is a creator of its own. This overload takes the id from the type's
    // static getPanelId().
    template <class PanelType>
    void installTilePanel()
    {
        FloatingTile::ContentFactory::registerContentType (PanelType::getPanelId(), [] (FloatingTile* tile)
        {
            // The explicit conversion gives the lambda the return type that holds a
            // juce::Component, whatever the panel type is.
            return std::unique_ptr<juce::Component> (std::make_unique<PanelType> (tile));
        });
    }

    // For panels whose constructor takes the main controller before the tile. The controller is
    // looked up when the panel is made, not when it is registered.
    template <class PanelType>
    void installProcessorPanel (const juce::Identifier& id)
    {
        FloatingTile::ContentFactory::registerContentType (id, [] (FloatingTile* tile)
        {
            // A null tile yields a null controller instead of being dereferenced; the panel's
            // constructor then receives two null pointers.
            auto* mc = tile != nullptr ? tile->getMainController() : nullptr;
            return std::unique_ptr<juce::Component> (std::make_unique<PanelType> (mc, tile));
        });
    }

    /** A front-end panel that is made with its tile alone. */
    template <class PanelType>
    void installTilePanel (const juce::Identifier& id)
    {
        FloatingTile::ContentFactory::registerContentType (id, [] (FloatingTile* tile)
        {
            return std::unique_ptr<juce::Component> (std::make_unique<PanelType> (tile));
        });
    }
} // namespace processorPanelsHelpers

void ProcessorPanels::installInterfaceCreators()
{
    // One flag for the whole process. A caller on another thread waits in call_once until the
    // first run has finished, and if that run throws, the flag stays unset and the next call tries
    // again.
    static std::once_flag installed;

    std::call_once (installed, []
    {
        using namespace processorPanelsHelpers;

        // The default editor of a complex-data object, by its kind, for every caller that
        // asks the data for one.
        brel::ExternalData::setEditorMaker ([] (ComplexDataUIBase* object) -> juce::Component*
        {
            // release() gives up ownership, so whoever receives the raw pointer has to delete the
            // editor.
            return ComplexDataEditorPanel::createDefaultEditor (brel::ExternalData::getDataTypeOf (object), object).release();
        });

        installProcessorPanel<TableEditorPanel> (TableEditorPanel::getPanelId());
        installProcessorPanel<SliderPackPanel> (SliderPackPanel::getPanelId());
        installProcessorPanel<MidiOverlayPanel> (MidiOverlayPanel::getPanelId());
        installProcessorPanel<PlotterPanel> (PlotterPanel::getPanelId());
        installProcessorPanel<MatrixPeakMeter> (MatrixPeakMeter::getPanelId());
        installProcessorPanel<FilterDragOverlay::Panel> (FilterDragOverlay::Panel::getPanelId());
        installProcessorPanel<FilterGraph::Panel> (FilterGraph::Panel::getPanelId());
        installProcessorPanel<WaveformComponent::Panel> (WaveformComponent::Panel::getPanelId());
        installProcessorPanel<WaterfallComponent::Panel> (WaterfallComponent::Panel::getPanelId());
        // Each template argument makes a different panel type, so a connector for another kind of
        // module needs a registration of its own.
        installProcessorPanel<GlobalConnectorPanel<ModulatorSampler>> (GlobalConnectorPanel<ModulatorSampler>::getPanelId());
        PresetBrowserPanel::installCreator();
        // From here on the constructors take only the tile, so a panel that needs the controller
        // belongs with the group above.
        installTilePanel<AboutPagePanel> (AboutPagePanel::getPanelId());
        installTilePanel<MidiKeyboardPanel> (MidiKeyboardPanel::getPanelId());
        installTilePanel<TooltipPanel> (TooltipPanel::getPanelId());
        installTilePanel<PerformanceLabelPanel> (PerformanceLabelPanel::getPanelId());
        installTilePanel<FrontendMacroPanel> (FrontendMacroPanel::getPanelId());
        installTilePanel<MidiLearnPanel> (MidiLearnPanel::getPanelId());
        installTilePanel<MidiChannelPanel> (MidiChannelPanel::getPanelId());
        installTilePanel<MidiSourcePanel> (MidiSourcePanel::getPanelId());
        installTilePanel<ActivityLedPanel> (ActivityLedPanel::getPanelId());
        installTilePanel<CustomSettingsWindowPanel> (CustomSettingsWindowPanel::getPanelId());
        installTilePanel<MarkdownPreviewPanel> (MarkdownPreviewPanel::getPanelId());
        installTilePanel<MarkdownEditorPanel> (MarkdownEditorPanel::getPanelId());

        // Called without an argument, these pick the overload that reads the id from the type; the
        // effect is the same as passing getPanelId().
        installTilePanel<ExpansionEditBar>();
        installTilePanel<SampleMapPoolTable>();
        installTilePanel<AudioFilePoolTable>();
        installTilePanel<MidiFilePoolTable>();
        installTilePanel<ImagePoolTable>();
    });
}

} // namespace kobu
