#include "multipage/factory/ui/Skip.h"

#include "multipage/DescriptionValues.h"
#include "multipage/ui/Dialog.h"

namespace kobu::multipage::factory
{

Skip::Skip (Dialog& d, int width, const juce::var& info)
    : ImmediateAction (d, width, info)
{
}

juce::Result Skip::onAction()
{
    const auto forward = rootDialog.isNavigatingForward();
    const auto target = readInt (infoObject["Target"]);
    juce::WeakReference<Dialog> dialog (&rootDialog);

    if (triggerType == TriggerType::OnCall && target >= 1 && target <= rootDialog.getPageInfos().size())
    {
        const auto checkSubmit = (bool) infoObject["CheckSubmit"];
        auto* state = &rootDialog.getState();

        if (state != nullptr)
            state->currentPageIndex = checkSubmit ? target - 2 : target - 1;

        juce::MessageManager::callAsync ([dialog, checkSubmit]
        {
            if (dialog != nullptr)
            {
                if (checkSubmit)
                    dialog->navigate (true);
                else
                    dialog->refreshCurrentPage();
            }
        });

        return juce::Result::ok();
    }

    juce::MessageManager::callAsync ([dialog, forward]
    {
        if (dialog != nullptr)
            dialog->navigate (forward);
    });

    return juce::Result::ok();
}

} // namespace kobu::multipage::factory
