#include "ui/laf/GlobalLookAndFeelProvider.h"

#include "frontend/controller/MainController.h"
#include "ui/laf/ScriptedLookAndFeelFactory.h"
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

    std::shared_ptr<GlobalKobuLookAndFeel> laf = ScriptedLookAndFeelFactory::create (mc);

    if (laf == nullptr)
        laf = std::make_shared<GlobalKobuLookAndFeel>();

    auto& result = *laf;
    mc->setGlobalLookAndFeel (std::move (laf));

    // The global font that a script sets (Engine.setGlobalFont) is this look's font too, now
    // and whenever it changes; what it draws is told of the change.
    if (mc->isGlobalFontSet())
        result.setGlobalFont (mc->getGlobalFont());

    mc->getGlobalFontBroadcaster().addListener<juce::LookAndFeel> (result, [] (juce::LookAndFeel& l, const juce::Font& f)
    {
        if (auto* global = dynamic_cast<GlobalKobuLookAndFeel*> (&l))
            global->setGlobalFont (f);

        refreshComponentsUsing (l);
    }, false);

    return result;
}

void GlobalLookAndFeelProvider::refreshComponentsUsing (juce::LookAndFeel& laf)
{
    // Each component on the screen that draws with it is told (its children with it), so that
    // what takes its fonts when the look changes (a combo box's text) takes the new one.
    std::function<void (juce::Component&)> refresh = [&] (juce::Component& c)
    {
        if (&c.getLookAndFeel() == &laf)
        {
            c.sendLookAndFeelChange();
            c.repaint();
            return;
        }

        for (auto* child : c.getChildren())
            refresh (*child);
    };

    auto& desktop = juce::Desktop::getInstance();

    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* c = desktop.getComponent (i))
            refresh (*c);
}

juce::LookAndFeel& GlobalLookAndFeelProvider::getPopupMenuLookAndFeel (juce::Component& widget, MainController* mc)
{
    auto& own = widget.getLookAndFeel();

    if (dynamic_cast<simple_css::StyleSheetLookAndFeel*> (&own) != nullptr)
        return own;

    if (auto* named = ScriptedLookAndFeelFactory::getStyleSheetPart (own))
        return *named;

    return getFor (mc);
}

} // namespace kobu
