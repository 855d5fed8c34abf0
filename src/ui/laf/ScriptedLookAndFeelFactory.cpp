/*
 * Forwards requests for scripted look-and-feels to a table of function pointers that another part
 * of the program installs. Until then the pointers are null and the requests answer with null.
 */
#include "ui/laf/ScriptedLookAndFeelFactory.h"

#include "ui/laf/GlobalKobuLookAndFeel.h"

namespace kobu
{

namespace scriptedLookAndFeelFactoryHelpers
{
    ScriptedLookAndFeelFactory::Functions& getFunctions() noexcept
    {
        // Being local to the function, the table is constructed on first use, so a global
        // initialiser in another source file can install into it whatever the initialisation
        // order.
        static ScriptedLookAndFeelFactory::Functions functions;
        return functions;
    }
} // namespace scriptedLookAndFeelFactoryHelpers

bool ScriptedLookAndFeelFactory::install (const Functions& functions) noexcept
{
    scriptedLookAndFeelFactoryHelpers::getFunctions() = functions;
    return true;
}

std::unique_ptr<GlobalKobuLookAndFeel> ScriptedLookAndFeelFactory::create (MainController* mc)
{
    const auto& f = scriptedLookAndFeelFactoryHelpers::getFunctions();
    return f.create != nullptr ? f.create (mc) : nullptr;
}

std::unique_ptr<GlobalKobuLookAndFeel> ScriptedLookAndFeelFactory::createIfTheScriptMadeOne (MainController* mc)
{
    const auto& f = scriptedLookAndFeelFactoryHelpers::getFunctions();

    // The order matters: hasScriptObject is called neither through a null pointer nor with a null
    // controller.
    if (mc == nullptr || f.hasScriptObject == nullptr || ! f.hasScriptObject (mc))
        return nullptr;

    return create (mc);
}

juce::LookAndFeel* ScriptedLookAndFeelFactory::getStyleSheetPart (juce::LookAndFeel& laf)
{
    const auto& f = scriptedLookAndFeelFactoryHelpers::getFunctions();
    return f.getStyleSheetPart != nullptr ? f.getStyleSheetPart (laf) : nullptr;
}

} // namespace kobu
