#pragma once

#include "multipage/factory/ui/ImmediateAction.h"

namespace kobu::multipage::factory
{

/** Opens what "Text" names ("$" expanded when the action runs): a web address in the browser,
    a folder in the file browser, a file with its application (an executable file is run) or,
    with "Args", a program with the arguments as one argument. A path that names an unknown
    "$" value is refused.

    Addresses and files open through the SystemOpener and programs start through the
    ProcessLauncher: no text reaches a shell. An address that the opener refuses (one that is
    not http, https or mailto) fails the action with its message.
*/
class Launch : public ImmediateAction
{
public:
    static juce::Identifier getStaticId()               { return "Launch"; }

    Launch (Dialog& rootDialog, int width, const juce::var& infoObject);

    juce::String getDescription() const override;

    juce::Result onAction() override;

private:
    juce::String text, args;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Launch)
};

} // namespace kobu::multipage::factory
