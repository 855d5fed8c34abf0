#pragma once

#include "multipage/factory/ui/ImmediateAction.h"

#include <memory>

namespace kobu::multipage::factory
{

/** Opens what "Text" names ("$" expanded when the action runs): a web address in the browser,
    a folder in the file browser, a file with its application or, with "Args", a program with
    the arguments as one argument. A path that names an unknown "$" value is refused.

    The system is reached through a Launcher, which tests replace with setLauncherForTesting().
*/
class Launch : public ImmediateAction
{
public:
    /** What the action asks of the system. */
    class Launcher
    {
    public:
        virtual ~Launcher() = default;

        virtual void openInBrowser (const juce::URL& url) = 0;
        virtual void revealFolder (const juce::File& folder) = 0;
        virtual void openFile (const juce::File& file) = 0;

        /** Starts the program with the arguments as one argument; it is left running. */
        virtual void startProgram (const juce::File& program, const juce::String& args) = 0;
    };

    static juce::Identifier getStaticId()               { return "Launch"; }

    Launch (Dialog& rootDialog, int width, const juce::var& infoObject);

    juce::String getDescription() const override;

    juce::Result onAction() override;

    /** Replaces the system launcher for all Launch actions (nullptr restores it). */
    static void setLauncherForTesting (std::shared_ptr<Launcher> newLauncher);

private:
    static Launcher& getLauncher();

    juce::String text, args;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Launch)
};

} // namespace kobu::multipage::factory
