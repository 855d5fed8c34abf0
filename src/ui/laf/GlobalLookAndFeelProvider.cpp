#include "ui/laf/GlobalLookAndFeelProvider.h"

#include "frontend/controller/MainController.h"
#include "scripting/laf/ui/ScriptedLookAndFeelLaf.h"
#include "scripting/laf/ui/ScriptedLookAndFeelLafBase.h"
#include "ui/css/StyleSheetLookAndFeel.h"
#include "ui/laf/GlobalKobuLookAndFeel.h"

namespace kobu
{

juce::LookAndFeel& GlobalLookAndFeelProvider::getFor (MainController* mc)
{
    if (mc == nullptr)
    {
        static GlobalKobuLookAndFeel withoutInstance;
        return withoutInstance;
    }

    if (auto* existing = mc->getGlobalLookAndFeel())
        return *existing;

    auto laf = std::make_shared<ScriptingObjects::ScriptedLookAndFeel::Laf> (mc);
    auto& result = *laf;
    mc->setGlobalLookAndFeel (std::move (laf));
    return result;
}

juce::LookAndFeel& GlobalLookAndFeelProvider::getPopupMenuLookAndFeel (juce::Component& widget, MainController* mc)
{
    auto& own = widget.getLookAndFeel();

    if (dynamic_cast<simple_css::StyleSheetLookAndFeel*> (&own) != nullptr)
        return own;

    if (auto* scripted = dynamic_cast<ScriptingObjects::ScriptedLookAndFeel::LafBase*> (&own))
        if (auto* named = scripted->getStyleSheetLookAndFeel())
            return *named;

    return getFor (mc);
}

} // namespace kobu
