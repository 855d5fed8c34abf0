/*
 * Puts the entries of a global modulator container's matrix into a widget's popup menu and acts on
 * the chosen one. attachTo() gets a popup from create() and hands it to the widget; addItems()
 * fills the menu from the data object, and handleResult() passes the chosen id back to that same
 * object. The ids link the two steps, so they must reach the menu unchanged.
 */
#include "modules/generators/ui/GlobalContainerMatrixModulationPopup.h"

#include "core/modules/Processor.h"
#include "frontend/controller/MainController.h"
#include "modules/generators/GlobalModulatorContainer.h"
#include "ui/widgets/KoSlider.h"

namespace kobu
{

GlobalContainerMatrixModulationPopup::GlobalContainerMatrixModulationPopup (GlobalContainerMatrixModulationPopupData::Ptr d)
    : data (d)
{
    // addItems() and handleResult() dereference the data without a check, so it must never be
    // null.
    jassert (data != nullptr);
}

MacroControlledObject::ModulationPopupData::Ptr GlobalContainerMatrixModulationPopup::create (Processor* module, const juce::String& targetId)
{
    // A null module or controller carries through as a null container, so one test below covers
    // every case.
    auto* mc = module != nullptr ? module->getMainController() : nullptr;
    auto* container = mc != nullptr ? findFirstGlobalModulatorContainer<GlobalModulatorContainer> (mc->getMainSynthChain()) : nullptr;

    if (container == nullptr)
        return nullptr;

    return new GlobalContainerMatrixModulationPopup (container->createMatrixPopupData (targetId));
}

// On false the widget keeps the popup data it had.
bool GlobalContainerMatrixModulationPopup::attachTo (MacroControlledObject& widget, const juce::String& targetId)
{
    auto popup = create (widget.getProcessor(), targetId);

    if (popup == nullptr)
        return false;

    widget.setModulationPopupData (popup);
    return true;
}

void GlobalContainerMatrixModulationPopup::addItems (MacroControlledObject&, juce::PopupMenu& menu)
{
    const auto m = data->createMenu();

    menu.addSeparator();
    menu.addSectionHeader (m.header);

    juce::PopupMenu assign;

    for (const auto& item : m.assignItems)
        assign.addItem (item.menuId, item.text);

    // The submenu is added even when assigning is disabled, so its name still shows, greyed out.
    menu.addSubMenu (m.assignMenuName, assign, m.assignEnabled);

    for (const auto& item : m.removeItems)
        menu.addItem (item.menuId, item.text);

    if (m.separatorBeforeCustomItems)
        menu.addSeparator();

    for (const auto& item : m.customItems)
        menu.addItem (item.menuId, item.text);
}

bool GlobalContainerMatrixModulationPopup::handleResult (MacroControlledObject& widget, int chosenId)
{
    if (! data->handlePopupMenuResult (chosenId))
        return false;

    // An assignment shows the slider's rings again, with the new one; a removal closes them
    // (a popup held by the mouse over the slider stays).
    const bool assigns = chosenId >= GlobalContainerMatrixModulationPopupData::assignOffset
                          && chosenId < GlobalContainerMatrixModulationPopupData::removeOffset;
    // The ranges are half-open: an id equal to removeOffset is a removal, and one from
    // customOffset up is neither, which leaves the slider's popup alone.
    const bool removes = chosenId >= GlobalContainerMatrixModulationPopupData::removeOffset
                          && chosenId < GlobalContainerMatrixModulationPopupData::customOffset;

    if (auto* slider = dynamic_cast<KoSlider*> (&widget); slider != nullptr && (assigns || removes))
    {
        slider->showModHoverPopup (false);

        if (assigns)
            slider->showModHoverPopup (true);
    }

    return true;
}

} // namespace kobu

// Script sliders (whose wrappers cannot see this folder) make their popups through the creator
// that this installs (MacroControlledObject::ModulationPopupData::createForTarget()); kept in
// every program by src/CMakeLists.txt.
extern "C" const bool kobuMatrixModulationPopupInstalled;
// The initialiser installs the creator during static initialisation. A const at namespace scope
// has internal linkage by default; the extern declaration above gives it a symbol visible to the
// linker.
const bool kobuMatrixModulationPopupInstalled = kobu::MacroControlledObject::ModulationPopupData::installCreator (
    [] (kobu::Processor* module, const juce::String& targetId) { return kobu::GlobalContainerMatrixModulationPopup::create (module, targetId); });
