#include "modules/modulators/ui/mpe/MPEPanelLastRow.h"

#include "core/presets/MidiControllerAutomationHandler.h"
#include "core/presets/ModuleTreeWalk.h"
#include "frontend/controller/KillStateHandler.h"
#include "frontend/controller/MainController.h"
#include "update/DelayedFunctionCaller.h"
#include "modules/modulators/ui/mpe/MPEPanel.h"
#include "modules/modulators/ui/mpe/MPEPanelLookAndFeel.h"

namespace kobu
{

MPEPanelLastRow::MPEPanelLastRow (MPEPanel& p)
    : parent (p)
{
    addAndMakeVisible (addButton);
    addButton.setLookAndFeel (&parent.getPanelLookAndFeel());
    addButton.addListener (this);
}

MPEPanelLastRow::~MPEPanelLastRow()
{
    addButton.removeListener (this);
    addButton.setLookAndFeel (nullptr);
}

void MPEPanelLastRow::resized()
{
    addButton.setBounds (getLocalBounds());
}

juce::PopupMenu MPEPanelLastRow::createAddMenu() const
{
    juce::PopupMenu m;
    m.setLookAndFeel (&parent.getPanelLookAndFeel());

    if (auto* data = parent.getMPEData())
    {
        int id = 1;

        for (const auto& name : data->collectUnassignedModulators (true))
            m.addItem (id++, name);
    }

    return m;
}

void MPEPanelLastRow::buttonClicked (juce::Button* b)
{
    if (b != &addButton)
        return;

    juce::Component::SafePointer<MPEPanelLastRow> safeThis (this);

    createAddMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&addButton), [safeThis] (int result)
    {
        if (safeThis != nullptr)
            safeThis->performAdd (result);
    });
}

void MPEPanelLastRow::performAdd (int menuResult)
{
    auto* data = parent.getMPEData();
    auto* mc = parent.getMainController();

    if (menuResult <= 0 || data == nullptr || mc == nullptr)
        return;

    const auto ids = data->collectUnassignedModulators (false);
    const auto id = ids[menuResult - 1];

    auto* p = id.isNotEmpty() ? ModuleTreeWalk::findById (mc->getMainSynthChain(), id) : nullptr;

    if (! MidiControllerAutomationHandler::MPEData::isMPEModulator (p))
        return;

    juce::Component::SafePointer<juce::ListBox> list (findParentComponentOfClass<juce::ListBox>());

    mc->getKillStateHandler().deferToThread (p, [list] (Processor* added)
    {
        added->getMainController()->getMidiControllerAutomationHandler().getMPEData().addConnection (added, true);

        juce::WeakReference<Processor> weakAdded (added);

        // The panel catches up on the message thread, once the notifications have arrived.
        juce::MessageManager::callAsync ([list, weakAdded]
        {
            new DelayedFunctionCaller ([list, weakAdded]
            {
                if (list == nullptr)
                    return;

                if (auto* panel = list->findParentComponentOfClass<MPEPanel>())
                    panel->showAddedModulator (dynamic_cast<MPEModulator*> (weakAdded.get()));
            }, 51);
        });

        return SafeFunctionCall::succeeded;
    }, TargetThread::SampleLoadingThread);
}

} // namespace kobu
