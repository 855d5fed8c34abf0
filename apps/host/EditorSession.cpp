#include "EditorSession.h"
#include "LiveRenderThread.h"

#include "../common/XWindowCapture.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <unordered_set>
#include <utility>

namespace quillmere::host
{

namespace
{
    /** Whether the picture shows an interface: at least this many colours (the anti-aliased
        edges of any text give them), not the one or two of a window that is still empty.
    */
    constexpr int interfaceColours = 64;

    bool showsAnInterface (const juce::Image& image)
    {
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
        std::unordered_set<juce::uint32> colours;

        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x)
                if (colours.insert (pixels.getPixelColour (x, y).getARGB()).second && (int) colours.size() >= interfaceColours)
                    return true;

        return false;
    }

    constexpr int tickMilliseconds = 100;
    constexpr int settledCaptures = 5;
    constexpr double settleTimeoutSeconds = 30.0;
}

//==============================================================================
/** The host's window around the editor. Its timer keeps time: once the session's seconds
    are over it captures the editor until the picture settles, then calls onFinished; so does
    the window's close button.
*/
class EditorSession::Window : public juce::DocumentWindow,
                              private juce::Timer
{
public:
    Window (const juce::String& title, juce::AudioProcessorEditor& e, double secondsOpen, bool wantsScreenshot)
        : juce::DocumentWindow (title, juce::Colours::black, juce::DocumentWindow::closeButton, true),
          editor (e), seconds (secondsOpen), screenshotWanted (wantsScreenshot)
    {
        setUsingNativeTitleBar (true);
        setContentNonOwned (&editor, true);
        setVisible (true);
        opened = juce::Time::getMillisecondCounterHiRes();
        startTimer (tickMilliseconds);
    }

    ~Window() override
    {
        stopTimer();
        clearContentComponent();
    }

    std::function<void (bool closedByUser)> onFinished;

    /** The last capture of the editor, and whether it had settled. */
    juce::Image screenshot;
    bool settled = false;

    void closeButtonPressed() override
    {
        finish (true);
    }

private:
    double elapsedSeconds (double since) const
    {
        return (juce::Time::getMillisecondCounterHiRes() - since) / 1000.0;
    }

    /** The editor's part of the window as the X server shows it. */
    juce::Image captureEditor()
    {
        auto* peer = getPeer();

        if (peer == nullptr)
            return {};

        const auto window = kobu::tool::captureXWindow ((unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle());
        const auto scale = (float) peer->getPlatformScaleFactor();
        const auto area = (getLocalArea (&editor, editor.getLocalBounds()).toFloat() * scale).getSmallestIntegerContainer();

        if (! window.isValid() || ! window.getBounds().contains (area) || area.isEmpty())
            return {};

        return window.getClippedImage (area).createCopy();
    }

    /** JUCE's LV2 hosting embeds the plug-in's window in one of its own, which takes the
        plug-in window's size from the first change of that size it sees; a change that the
        plug-in made before the host watched its window is missed, and the plug-in's interface
        then stays hidden in a window of 1 x 1 pixels. Until the window shows an interface, the
        editor is made one pixel taller and back now and then: the plug-in follows the host's
        size and changes its own twice, which the host sees.
    */
    void revealInterface()
    {
        if (interfaceSeen || ++ticksSinceNudge < ticksBetweenNudges)
            return;

        if (const auto capture = captureEditor(); capture.isValid() && showsAnInterface (capture))
        {
            interfaceSeen = true;
            return;
        }

        ticksSinceNudge = 0;
        const auto width = editor.getWidth(), height = editor.getHeight();
        editor.setSize (width, height + 1);
        editor.setSize (width, height);
    }

    void timerCallback() override
    {
        revealInterface();

        if (elapsedSeconds (opened) < seconds)
            return;

        if (! screenshotWanted)
        {
            finish (false);
            return;
        }

        if (settleStart == 0.0)
            settleStart = juce::Time::getMillisecondCounterHiRes();

        auto capture = captureEditor();
        sameCaptures = capture.isValid() && showsAnInterface (capture) && kobu::tool::isSamePicture (capture, screenshot) ? sameCaptures + 1 : 1;
        screenshot = capture;

        if (sameCaptures >= settledCaptures)
            settled = true;

        if (settled || elapsedSeconds (settleStart) > settleTimeoutSeconds)
            finish (false);
    }

    void finish (bool closedByUser)
    {
        stopTimer();

        if (onFinished != nullptr)
            std::exchange (onFinished, nullptr) (closedByUser);
    }

    juce::AudioProcessorEditor& editor;
    const double seconds;
    const bool screenshotWanted;
    double opened = 0.0, settleStart = 0.0;
    int sameCaptures = 0, ticksSinceNudge = 0;
    bool interfaceSeen = false;
    static constexpr int ticksBetweenNudges = 5;
};

//==============================================================================
EditorSession::EditorSession (juce::AudioPluginInstance& p, Options o)
    : plugin (p), options (std::move (o))
{
}

EditorSession::~EditorSession() = default;

juce::Result EditorSession::run (Report& report)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return juce::Result::fail ("--editor needs a display, and none could be opened (run it under xvfb-run without one)");

    // The instance is prepared for the largest block it will get.
    const auto largestBlock = options.blockSizes.isEmpty() ? 512 : *std::max_element (options.blockSizes.begin(), options.blockSizes.end());
    plugin.enableAllBuses();
    plugin.setRateAndBufferSizeDetails (options.sampleRate, largestBlock);
    plugin.setNonRealtime (false);
    plugin.prepareToPlay (options.sampleRate, largestBlock);

    // The audio runs the whole time the window is open, as in a DAW.
    LiveRenderThread renderer (plugin, options.sampleRate, options.blockSizes);
    renderer.start();

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
    auto result = juce::Result::ok();

    if (editor == nullptr)
    {
        result = juce::Result::fail (plugin.getName() + " made no editor");
    }
    else
    {
        Window window (plugin.getName(), *editor, options.seconds, options.takeScreenshot);

        // The window closes and the editor goes while the message loop still runs, as when a
        // user closes it; the loop stops after that.
        window.onFinished = [&] (bool closedByUser)
        {
            report.closedByUser = closedByUser;
            report.editorWidth = editor->getWidth();
            report.editorHeight = editor->getHeight();

            window.setVisible (false);
            window.clearContentComponent();
            editor.reset();

            juce::MessageManager::callAsync ([] { juce::MessageManager::getInstance()->stopDispatchLoop(); });
        };

        juce::MessageManager::getInstance()->runDispatchLoop();

        report.screenshotSettled = window.settled;

        if (options.takeScreenshot)
        {
            if (report.closedByUser)
                result = juce::Result::fail ("The window was closed before the screenshot was taken");
            else if (! window.screenshot.isValid())
                result = juce::Result::fail ("Can't read the editor's window for the screenshot");
            else
                report.screenshot = window.screenshot;
        }
    }

    renderer.stop();
    report.blocksRendered = renderer.getNumBlocksRendered();
    plugin.releaseResources();
    return result;
}

} // namespace quillmere::host
