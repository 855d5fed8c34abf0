/*
 * Opens one network for editing and runs the message loop until its window is done, with a picture
 * of the window's content taken on the way if asked for. open() picks the source, a file or a copy
 * of a product's network, and settles where a save goes while no window exists yet. run() then
 * takes the network through begin(), a window that lives in an inner block, and end(). The
 * window's close callback and the screenshot timer end the loop through one shared lambda, so it
 * does not matter which comes first.
 */
#include "NetworkEditSession.h"
#include "NetworkEditorWindow.h"
#include "NetworkFileHolder.h"

#include "../common/OutputFiles.h"
#include "../common/XWindowCapture.h"

#include "networks/hosts/FrontendHostFactory.h"
#include "nodegraph/core/ProcessData.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/network/NetworkFile.h"

#include <cstdlib>
#include <new>
#include <utility>

namespace quillmere::network
{

namespace
{
    /** Whether a network file holds the binary form rather than the XML text. */
    bool isBinaryNetworkFile (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        // A file that can't be read counts as XML here; openFile() asks this after the load has
        // succeeded.
        return file.loadFileAsData (bytes) && ! vantra::NetworkFile::isXmlData (bytes.getData(), bytes.getSize());
    }

    /** How far apart a channel of two captures may be while they show the same picture: the
        knobs repaint with every tick of the boxes (which animate their cables), and their
        antialiased edges may come out a step apart.
    */
    constexpr int pictureTolerance = 8;

    /** Takes the screenshot: once the graph shows, captures the window's content until the
        picture settles, then calls onTaken.
    */
    class ScreenshotTimer : private juce::Timer
    {
    public:
        explicit ScreenshotTimer (NetworkEditorWindow& w) : window (w)
        {
            // The timeout counts from construction, so the time the window needs to appear is part
            // of it.
            started = juce::Time::getMillisecondCounterHiRes();
            startTimer (NetworkEditSession::tickMilliseconds);
        }

        // Called at most once, on a settled picture or on the timeout, so screenshot may still be
        // null then.
        std::function<void()> onTaken;
        juce::Image screenshot;
        bool settled = false;

    private:
        juce::Image capture()
        {
            auto* peer = window.getPeer();
            auto& editor = window.getEditor();

            if (peer == nullptr || ! editor.isShowing())
                return {};

            // The capture is in physical pixels and component bounds are logical, hence the scale:
            // an editor at (0, 26) of 800 x 600 at scale 1.5 is cut out at (0, 39) with 1200 x
            // 900.
            const auto image = kobu::tool::captureXWindow ((unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle());
            const auto scale = (float) peer->getPlatformScaleFactor();
            const auto area = (window.getLocalArea (&editor, editor.getLocalBounds()).toFloat() * scale).getSmallestIntegerContainer();

            // An editor area that reaches outside the capture gives no picture rather than a
            // cropped one; the next tick tries again.
            if (! image.isValid() || area.isEmpty() || ! image.getBounds().contains (area))
                return {};

            // A clipped image still refers to the pixels of the whole capture; the copy lets those
            // go.
            return image.getClippedImage (area).createCopy();
        }

        void timerCallback() override
        {
            auto shot = capture();
            // Compares with the previous shot, so this must come before screenshot is replaced.
            // Shots A, B, B, B count 1, 1, 2, 3 and settle on the last; a failed capture puts the
            // count back to 1 but keeps the older picture.
            sameCaptures = shot.isValid() && kobu::tool::isSamePicture (shot, screenshot, pictureTolerance) ? sameCaptures + 1 : 1;

            if (shot.isValid())
                screenshot = shot;

            settled = screenshot.isValid() && sameCaptures >= NetworkEditSession::settledCaptures;
            const auto timedOut = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0 > NetworkEditSession::settleTimeoutSeconds;

            if (settled || timedOut)
            {
                stopTimer();

                // The member is emptied before the call, so the callback can't run a second time.
                if (onTaken != nullptr)
                    std::exchange (onTaken, nullptr)();
            }
        }

        NetworkEditorWindow& window;
        double started = 0.0;
        int sameCaptures = 0;
    };
} // namespace

juce::Result NetworkEditSession::prepare (vantra::DspNetwork& network)
{
    // A missing property gives 2 channels, 0 or less gives 1, and anything above maxChannels is
    // cut to it.
    const auto numChannels = juce::jlimit (1, vantra::ProcessData::maxChannels,
                                           (int) network.getValueTree().getProperty ("CompileChannelAmount", 2));

    try
    {
        network.setNumChannels (numChannels);
        network.prepareToPlay (48000.0, 512);
    }
    catch (const std::bad_alloc&)
    {
        return juce::Result::fail ("the network " + network.getId() + " can't be prepared (not enough memory for its buffers)");
    }

    return juce::Result::ok();
}

vantra::DspNetwork* NetworkEditSession::openFile (NetworkFileHolder& holder, const juce::File& file,
                                                  NetworkEditor::SaveTarget& target, juce::Result& result)
{
    result = juce::Result::ok();

    // A node takes its editor when it is made: the editors are listed before the first one.
    kobu::FrontendHostFactory::installEditorCreators();

    // The loader takes anything that is no file for a missing one.
    if (file.isDirectory())
    {
        result = juce::Result::fail ("can't read the network file '" + file.getFullPathName() + "' (it is a folder)");
        return nullptr;
    }

    auto* network = holder.loadNetworkFile (file, &result);

    if (result.failed() || network == nullptr)
    {
        // A null network without a message gets a general one, so that null comes with an error to
        // show.
        if (result.wasOk())
            result = juce::Result::fail ("can't load '" + file.getFullPathName() + "'");

        return nullptr;
    }

    if (network->getRootNode() == nullptr)
    {
        const auto& problems = network->getCreationErrors();
        result = juce::Result::fail ("the network " + network->getId() + " in '" + file.getFullPathName() + "' has no root container"
                                     + (problems.isEmpty() ? juce::String() : ": " + problems.getLast().message));
        return nullptr;
    }

    // Set on success alone: the failing returns above leave the caller's target as it was.
    target = { file, isBinaryNetworkFile (file) };
    return network;
}

vantra::DspNetwork* NetworkEditSession::open (NetworkFileHolder& holder, const Request& request,
                                              NetworkEditor::SaveTarget& target, juce::Result& result)
{
    result = juce::Result::ok();
    vantra::DspNetwork* network = nullptr;

    // A node takes its editor when it is made: the editors are listed before the first one.
    kobu::FrontendHostFactory::installEditorCreators();

    // A file wins over networkId when both are given. A product's network sets no target, so
    // without an output the caller's own value stays.
    if (request.file != juce::File())
        network = openFile (holder, request.file, target, result);
    else
        network = holder.addCopyOfProductNetwork (request.networkId, result);

    if (network == nullptr)
        return nullptr;

    // Replaces what openFile() stored, form included: a binary network with an output is saved
    // there as XML.
    if (request.output != juce::File())
        target = { request.output, false };

    // A file that could not be saved is found before the window opens.
    if (auto r = checkWritable (target.file); r.failed())
    {
        result = r;
        return nullptr;
    }

    return network;
}

juce::Result NetworkEditSession::checkWritable (const juce::File& file)
{
    kobu::tool::OutputFiles trial;
    juce::File temporary;
    // The trial is never committed; whether begin() succeeds is the whole answer.
    return trial.begin (file, temporary);
}

juce::Result NetworkEditSession::begin (vantra::DspNetwork& network)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return juce::Result::fail (noDisplayMessage);

    if (auto r = prepare (network); r.failed())
        return r;

    // Comes last, so a failed begin() has not turned undo on and needs no end(). It must also
    // precede the window, whose editor clears the undo history when it is made.
    network.setUndoEnabled (true);
    return juce::Result::ok();
}

void NetworkEditSession::end (vantra::DspNetwork& network)
{
    network.setUndoEnabled (false);
}

juce::Result NetworkEditSession::run (vantra::DspNetwork& network, const Options& options, Report& report)
{
    report = {};

    if (auto r = begin (network); r.failed())
        return r;

    auto result = juce::Result::ok();

    {
        // The block destroys the window before end() runs. Locals go in reverse order, so the
        // timer goes before the window it refers to.
        NetworkEditorWindow window (network, options.target);
        std::unique_ptr<ScreenshotTimer> screenshot;
        bool finished = false;

        const auto finish = [&finished]
        {
            if (std::exchange (finished, true))
                return;

            // The stop is posted rather than made directly, so the callback that asked for it
            // returns first.
            juce::MessageManager::callAsync ([] { juce::MessageManager::getInstance()->stopDispatchLoop(); });
        };

        window.onClosed = [&]
        {
            report.closedByUser = true;
            // Hidden, not deleted: this runs inside the window's own callback, and numSaves is
            // still read from its editor.
            window.setVisible (false);
            finish();
        };

        window.setVisible (true);
        window.getEditor().getGraph().grabKeyboardFocus();

        if (options.takeScreenshot)
        {
            screenshot = std::make_unique<ScreenshotTimer> (window);
            screenshot->onTaken = [&]
            {
                // Hiding the window directly goes past requestClose(), so unsaved changes raise no
                // question, and closedByUser stays false.
                window.setVisible (false);
                finish();
            };
        }

        juce::MessageManager::getInstance()->runDispatchLoop();

        report.numSaves = window.getEditor().getNumSaves();

        if (screenshot != nullptr)
        {
            report.screenshotSettled = screenshot->settled;

            // A close by the user counts as a failure even if a picture exists. A timeout with a
            // picture is a success, with screenshotSettled false.
            if (report.closedByUser)
                result = juce::Result::fail ("the window was closed before the screenshot was taken");
            else if (! screenshot->screenshot.isValid())
                result = juce::Result::fail ("can't read the editor's window for the screenshot");
            else
                report.screenshot = screenshot->screenshot;
        }
    }

    end (network);
    return result;
}

} // namespace quillmere::network
