/*
 * Turns the state of the expansion handler into a markdown report and shows it under a top strip
 * that holds one button. initialise() builds the text with createReport() and passes it to the
 * base class, which parses it and sizes the popup. Without a handler the popup keeps no content
 * and no size.
 */
#include "ui/panels/ExpansionHandlerPopup.h"

#include "resources/expansions/Expansion.h"

namespace kobu
{

ExpansionHandlerPopup::ExpansionHandlerPopup (MainController* mc)
    : ExpansionPopupBase (mc)
{
    // buttonLaf belongs to the base class, so it outlives this button, which is destroyed first as
    // a member of the derived class.
    refreshButton.setLookAndFeel (&buttonLaf);
    addAndMakeVisible (refreshButton);
}

juce::String ExpansionHandlerPopup::createReport (const ExpansionHandler& handler)
{
    juce::String s;
    s << "### Global Expansion Properties\n";
    s << "There are " << juce::String (handler.getNumExpansions()) << " expansions that have been initialised successfully.  \n";

    auto* current = handler.getCurrentExpansion();

    if (current != nullptr)
        s << "The current expansion is: " << current->getProperty ("Name").toString() << "\n";
    else
        s << "The current expansion has not been set\n";

    s << "#### Allowed expansion types\n";

    for (const auto type : handler.getAllowedExpansionTypes())
        s << "- **" << ExpansionHandler::getExpansionTypeName (type) << "**\n";

    s << "#### Expansion list\n";
    s << "| Expansion | Type |\n";
    s << "| ==== | === |\n";

    for (int i = 0; i < handler.getNumExpansions(); ++i)
    {
        auto* e = handler.getExpansion (i);
        const auto name = e->getProperty ("Name").toString();
        s << "| " << (e == current ? "**" + name + "**" : name) << " | " << "File-Based |\n";
    }

    s << "\n";

    const auto& errors = handler.getInitialisationErrors();

    if (! errors.isEmpty())
    {
        s << "##### Initialisation error details\n";
        s << "| Expansion | Error |\n";
        s << "| === | ======== |\n";

        for (const auto& r : errors)
        {
            // The error may outlast its expansion; the name cell then stays blank but the message
            // is still listed.
            auto* e = r.expansion.get();
            s << "| " << (e != nullptr ? e->getProperty ("Name").toString() : juce::String()) << " | " << r.text << " |\n";
        }
    }

    return s;
}

void ExpansionHandlerPopup::initialise()
{
    auto* h = getHandler();

    if (h == nullptr)
        return;

    // setContent() doesn't store the top height, so this field must match its last argument.
    topHeight = 50;
    setContent (createReport (*h), 500, 50);
}

void ExpansionHandlerPopup::resized()
{
    ExpansionPopupBase::resized();

    const int w = getWidth();
    const int top = juce::jmin (getHeight(), 50);
    // At width 500 the button gets x 330 and width 160; at 180 or less its width is 0.
    const int e = juce::jmin (w - juce::jmin (w, 180), 180);
    refreshButton.setBounds (w - e + 10, 10, juce::jmax (0, e - 20), juce::jmax (0, top - 20));
}

} // namespace kobu
