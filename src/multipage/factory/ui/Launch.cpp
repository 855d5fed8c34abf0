#include "multipage/factory/ui/Launch.h"

#include "multipage/factory/ui/TaskPaths.h"
#include "multipage/ui/Dialog.h"

namespace kobu::multipage::factory
{

namespace launchHelpers
{
    struct SystemLauncher : public Launch::Launcher
    {
        void openInBrowser (const juce::URL& url) override            { url.launchInDefaultBrowser(); }
        void revealFolder (const juce::File& folder) override          { folder.revealToUser(); }
        void openFile (const juce::File& file) override                { file.startAsProcess(); }

        void startProgram (const juce::File& program, const juce::String& arguments) override
        {
            // Left running on its own: releasing the handle neither waits for the program nor
            // stops it, and without captured output it writes into no pipe of ours.
            juce::ChildProcess process;
            process.start (juce::StringArray { program.getFullPathName(), arguments }, 0);
        }
    };

    std::shared_ptr<Launch::Launcher>& testLauncher()
    {
        static std::shared_ptr<Launch::Launcher> l;
        return l;
    }
}

Launch::Launch (Dialog& d, int width, const juce::var& info)
    : ImmediateAction (d, width, info),
      text (info["Text"].toString()),
      args (info["Args"].toString())
{
}

juce::String Launch::getDescription() const
{
    return "launch(" + expandStateVariables (text, &rootDialog.getState()).quoted() + ")";
}

void Launch::setLauncherForTesting (std::shared_ptr<Launcher> newLauncher)
{
    launchHelpers::testLauncher() = std::move (newLauncher);
}

Launch::Launcher& Launch::getLauncher()
{
    static launchHelpers::SystemLauncher system;
    auto& l = launchHelpers::testLauncher();
    return l != nullptr ? *l : static_cast<Launcher&> (system);
}

juce::Result Launch::onAction()
{
    auto& state = rootDialog.getState();
    juce::String target;

    if (auto r = expandStatePath (text, &state, target); r.failed())
        return r;

    const auto arguments = expandStateVariables (args, &state).trim();

    // A sandboxed state opens nothing on this machine.
    if (state.isSandboxed())
        return juce::Result::ok();

    if (juce::URL::isProbablyAWebsiteURL (target))
    {
        getLauncher().openInBrowser (juce::URL (target));
        return juce::Result::ok();
    }

    const auto file = TaskPaths::getAbsoluteFile (target);

    if (file == juce::File())
        return juce::Result::ok();

    if (! file.exists())
        return juce::Result::fail ("The file does not exist");

    if (file.isDirectory())
        getLauncher().revealFolder (file);
    else if (arguments.isNotEmpty())
        getLauncher().startProgram (file, arguments);
    else
        getLauncher().openFile (file);

    return juce::Result::ok();
}

} // namespace kobu::multipage::factory
