#pragma once

#include "ui/panels/ExpansionPopupBase.h"

namespace kobu
{

/** The status popup of the expansion edit bar ("Rebuild"): a report of the expansion
    handler: how many expansions are loaded, the current one, the allowed types, the list of
    expansions and the errors of the expansions that failed to initialise.
*/
class ExpansionHandlerPopup : public ExpansionPopupBase
{
public:
    explicit ExpansionHandlerPopup (MainController* mc);

    void initialise() override;
    void resized() override;

    /** The report of the handler, as markdown. */
    static juce::String createReport (const ExpansionHandler& handler);

    juce::TextButton& getRefreshButton() noexcept                   { return refreshButton; }

private:
    juce::TextButton refreshButton { "Refresh expansions" };

    JUCE_DECLARE_NON_COPYABLE (ExpansionHandlerPopup)
};

} // namespace kobu
