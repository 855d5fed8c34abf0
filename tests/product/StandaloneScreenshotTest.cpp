// The standalone application under a display: started as a user starts it, it opens a window
// that shows the product's editor (and no notice of a muted audio input above it, which an
// instrument does not have), and a screenshot of that window (read back from the X
// server, as a person sees it) matches the editor's reference image; clicks of the next-preset
// button (sent as the mouse sends them) step through the shipped presets. KOBU_KEEP_SCREENSHOT=1
// keeps the window as build/screenshots/standalone-window.png and standalone-preset-<n>.png.
// The application runs on an X server of the test's own, which no other test's window shares.

#include "../../apps/common/XWindowCapture.h"
#include "support/ComponentImage.h"
#include "support/DemoSetInstall.h"
#include "support/MessageLoop.h"
#include "support/PrivateXServer.h"
#include "support/ReferenceImage.h"
#include "support/TemporaryFolder.h"
#include "support/SourceTree.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

extern char** environ;

namespace kobu::test::standaloneShot
{
    using StandaloneChildProcess = kobu::test::ChildProgram;
    using StandalonePrivateDisplay = kobu::test::PrivateXServer;

    /** Xlib's own handler ends the process on an X error (a window read while it is still
        being mapped, say): the test counts them instead, and reads the window again.
    */
    std::atomic<int> standaloneXErrors { 0 };

    int countStandaloneXError (Display*, XErrorEvent*)
    {
        ++standaloneXErrors;
        return 0;
    }

    struct StandaloneDisplayCloser
    {
        void operator() (Display* d) const { XCloseDisplay (d); }
    };

    /** The first mapped top-level window (or its child, for a window manager's frame) whose
        name is the given one.
    */
    Window findStandaloneWindowNamed (Display* display, Window parent, const juce::String& name)
    {
        Window root = 0, parentOfParent = 0;
        Window* children = nullptr;
        unsigned int numChildren = 0;

        if (XQueryTree (display, parent, &root, &parentOfParent, &children, &numChildren) == 0)
            return 0;

        Window found = 0;

        for (unsigned int i = 0; i < numChildren && found == 0; ++i)
        {
            // JUCE names its windows with a UTF-8 text, which XFetchName() does not read.
            XTextProperty text {};
            XWindowAttributes attributes {};

            if (XGetWMName (display, children[i], &text) != 0 && text.value != nullptr)
            {
                if (name == juce::String::fromUTF8 ((const char*) text.value, (int) text.nitems)
                    && XGetWindowAttributes (display, children[i], &attributes) != 0 && attributes.map_state == IsViewable)
                    found = children[i];

                XFree (text.value);
            }

            if (found == 0)
                found = findStandaloneWindowNamed (display, children[i], name);
        }

        if (children != nullptr)
            XFree (children);

        return found;
    }

/** The share of the pixels of two areas of one size that differ by more than the edges'
    smoothing does (a panel's corner painted again over its neighbour, a text drawn again at
    another sub-pixel position): 1 for areas of different sizes.
*/
double shareOfDifferentPixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds() || a.getBounds().isEmpty())
        return 1.0;

    constexpr int tolerance = 24;
    int different = 0;

    for (int y = 0; y < a.getHeight(); ++y)
    {
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);

            if (std::abs (p.getRed() - q.getRed()) > tolerance || std::abs (p.getGreen() - q.getGreen()) > tolerance
                || std::abs (p.getBlue() - q.getBlue()) > tolerance)
                ++different;
        }
    }

    return (double) different / (double) (a.getWidth() * a.getHeight());
}

/** Whether two areas show the same picture (see shareOfDifferentPixels()). */
bool isSameStandaloneImage (const juce::Image& a, const juce::Image& b)
{
    return shareOfDifferentPixels (a, b) <= 0.01;
}

/** Whether two looks of the editor show the very same pixels, outside an area that may move
    by itself (the level meter, which follows the output). A window that paints nothing between
    two looks gives the same pixels; one that is still painting a preset's parts (the label in
    one paint, the knobs and choosers in the next) differs in some of them, which can be far
    fewer than isSameStandaloneImage() lets pass.
*/
bool isUnchangedEditor (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> movingArea)
{
    if (a.getBounds() != b.getBounds() || a.getBounds().isEmpty())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (! movingArea.contains (x, y) && a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

/** The bounds of a component of the interface as the product's module tree declares it. */
juce::Rectangle<int> findStandaloneDeclaredBounds (const juce::String& id)
{
    const auto tree = juce::parseXML (juce::File (QUILLMERE_PRODUCT_DIR).getChildFile ("ModuleTree.xml"));

    if (tree == nullptr)
        return {};

    std::function<juce::XmlElement* (juce::XmlElement&)> find = [&] (juce::XmlElement& parent) -> juce::XmlElement*
    {
        for (auto* child : parent.getChildIterator())
        {
            if (child->hasTagName ("Component") && child->getStringAttribute ("id") == id)
                return child;

            if (auto* found = find (*child))
                return found;
        }

        return nullptr;
    };

    auto* c = find (*tree);
    return c == nullptr ? juce::Rectangle<int>()
                        : juce::Rectangle<int> (c->getIntAttribute ("x"), c->getIntAttribute ("y"),
                                                c->getIntAttribute ("width"), c->getIntAttribute ("height"));
}

/** The standalone application started under the display, with its window found and its
    editor painted.
*/
class StandaloneScreenshot : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! juce::File ("/usr/bin/Xvfb").existsAsFile())
            GTEST_SKIP() << "needs Xvfb";

        ASSERT_FALSE (privateDisplay.name.empty()) << "can't start an X server";
        XSetErrorHandler (countStandaloneXError);
        display.reset (XOpenDisplay (privateDisplay.name.c_str()));
        ASSERT_NE (display, nullptr) << "can't open the display " << privateDisplay.name;
        ASSERT_TRUE (quillmere::test::installDemoSet (home.getFolder()));

        app = std::make_unique<StandaloneChildProcess> (std::vector<std::string> { QUILLMERE_STANDALONE },
                                                        std::vector<std::string> { "HOME=" + home.getFolder().getFullPathName().toStdString(),
                                                                                   "DISPLAY=" + privateDisplay.name });
        ASSERT_TRUE (app->started) << QUILLMERE_STANDALONE;

        // The window opens, takes the editor's size (900 x 600 below the title bar) and the
        // editor paints: its background shows between the slot panels.
        const auto painted = runMessageLoopUntil ("the standalone's window to show the painted editor", [&]
        {
            if (! app->isRunning())
                return true;

            if (window == 0)
                window = findStandaloneWindowNamed (display.get(), DefaultRootWindow (display.get()), "Quillmere");

            if (window == 0 || ! capture())
                return false;

            return editorArea.getPixelAt (301, 140) == juce::Colour (0xff252525)
                && editorArea.getPixelAt (450, 206) == juce::Colour (0xff252525);
        });

        ASSERT_TRUE (app->isRunning()) << "the standalone ended at start-up";
        ASSERT_TRUE (painted) << "window " << (int) window << ", " << shot.getWidth() << " x " << shot.getHeight();

        // The script's widgets are painted after the editor's background: the preset label
        // shows its text (light on its dark ground) and nothing moves any more.
        const auto label = findStandaloneDeclaredBounds ("PresetName");
        ASSERT_FALSE (label.isEmpty());
        ASSERT_FALSE (levelMeter.isEmpty());

        ASSERT_TRUE (waitForSettledEditor ("the interface to show the preset label's text",
                                           [&] { return maxBrightness (editorArea, label) > 0.5f; }));
    }

    void TearDown() override
    {
        app.reset();
        display.reset();
    }

    /** Reads the window and the editor's area in it; false while it is not the editor's size yet. */
    bool capture()
    {
        shot = kobu::tool::captureXWindow (display.get(), window);

        if (shot.getWidth() < 900 || shot.getHeight() <= 600)
            return false;

        // The editor fills the window below its title bar, inside its border.
        const auto border = (shot.getWidth() - 900) / 2;
        editorOrigin = { border, shot.getHeight() - border - 600 };
        editorArea = shot.getClippedImage ({ editorOrigin.x, editorOrigin.y, 900, 600 }).createCopy();
        return true;
    }

    /** The point of the editor as a point of the screen. */
    juce::Point<int> toScreen (juce::Point<int> p)
    {
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates (display.get(), window, DefaultRootWindow (display.get()),
                               editorOrigin.x + p.x, editorOrigin.y + p.y, &x, &y, &child);
        return { x, y };
    }

    /** Moves the mouse over an area of the editor, as the X server gets it from a mouse, and
        waits until the area shows it (a button draws its hover state).
    */
    bool hoverOver (juce::Rectangle<int> area)
    {
        const auto before = editorArea.getClippedImage (area).createCopy();
        int moves = 0;

        // The mouse moves by a pixel at each look, as a hand's does, until the button shows it.
        return runMessageLoopUntil ("the mouse to be over the button", [&]
        {
            const auto p = toScreen (area.getCentre().translated (++moves % 2, 0));
            XTestFakeMotionEvent (display.get(), -1, p.x, p.y, CurrentTime);
            XFlush (display.get());
            return capture() && ! isSameStandaloneImage (editorArea.getClippedImage (area), before);
        });
    }

    /** Puts the mouse over the middle of an area of the editor where the window shows it now.
        The window may still change its size after it first painted (as JUCE's window does
        when it adds a notification bar above the editor), which moves the editor away from
        under a mouse left where it was.
    */
    bool pointAt (juce::Rectangle<int> area)
    {
        if (! capture())
            return false;

        const auto p = toScreen (area.getCentre());
        XTestFakeMotionEvent (display.get(), -1, p.x, p.y, CurrentTime);
        XFlush (display.get());
        return true;
    }

    /** Looks at the window until it shows what the condition asks and then stays exactly as
        it is for a while (outside the level meter): the editor's parts may reach the window in
        more than one paint (the script's widgets after the editor's background, a preset's
        label in one paint and its knobs and choosers in the next), and a machine whose cores
        are busy may let a look fall between two. Counts the looks, those that found no window
        of the editor's size, and how much of the editor changed between the last two.
    */
    ::testing::AssertionResult waitForSettledEditor (const std::string& what, const std::function<bool()>& shows)
    {
        constexpr juce::uint32 settleMilliseconds = 300;
        juce::Image previous;
        juce::uint32 unchangedSince = 0;
        looks = failedCaptures = 0;
        lastEditorChange = -1.0;

        return runMessageLoopUntil (what, [&]
        {
            ++looks;

            if (! capture())
            {
                ++failedCaptures;
                return false;
            }

            const auto now = juce::Time::getMillisecondCounter();
            lastEditorChange = previous.isValid() ? shareOfDifferentPixels (editorArea, previous) : -1.0;

            if (! shows() || ! previous.isValid() || ! isUnchangedEditor (editorArea, previous, levelMeter))
            {
                unchangedSince = now;
                previous = editorArea.createCopy();
                return false;
            }

            return now - unchangedSince >= settleMilliseconds;
        });
    }

    /** Where the mouse is, as a point of the editor (for the messages of a failed step). */
    juce::Point<int> pointerInEditor()
    {
        Window root = 0, child = 0;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned int mask = 0;
        XQueryPointer (display.get(), window, &root, &child, &rootX, &rootY, &x, &y, &mask);
        return { x - editorOrigin.x, y - editorOrigin.y };
    }

    /** The preset files under the application's home folder (for the messages of a failed step). */
    juce::String listPresetFiles() const
    {
        juce::StringArray names;

        for (const auto& f : home.getFolder().findChildFiles (juce::File::findFilesAndDirectories, true, "*.preset"))
            names.add (f.getRelativePathFrom (home.getFolder()));

        return names.joinIntoString (", ");
    }

    /** A press and a release of the left button where the mouse is. */
    void click()
    {
        XTestFakeButtonEvent (display.get(), 1, True, CurrentTime);
        XFlush (display.get());
        XTestFakeButtonEvent (display.get(), 1, False, CurrentTime);
        XFlush (display.get());
    }

    StandalonePrivateDisplay privateDisplay;
    std::unique_ptr<Display, StandaloneDisplayCloser> display;
    TemporaryFolder home;
    std::unique_ptr<StandaloneChildProcess> app;
    Window window = 0;
    juce::Image shot, editorArea;
    juce::Point<int> editorOrigin;
    // The one part of the editor that moves by itself (it follows the output).
    const juce::Rectangle<int> levelMeter = findStandaloneDeclaredBounds ("Level");
    int looks = 0, failedCaptures = 0;
    double lastEditorChange = -1.0;
};

TEST_F (StandaloneScreenshot, TheWindowShowsTheProductsEditorAsItsReferenceImageShowsIt)
{
    keepScreenshotIfAsked (shot, "standalone-window.png");

    // The same picture as the editor test's, within the tolerance of a live window (the level
    // meter and the caret may differ).
    EXPECT_TRUE (matchesReferenceImage (editorArea.convertedToFormat (juce::Image::ARGB), "product-editor.png",
                                        ImageTolerance { 32, 0.02 }));
}

TEST_F (StandaloneScreenshot, AnInstrumentsWindowShowsNoNoticeOfAMutedInputAboveTheEditor)
{
    // JUCE's window shows "Audio input is muted to avoid feedback loop" on a light yellow bar
    // between its title bar and the editor when the instance has audio inputs; an instrument
    // has none, so nothing lies between the two.
    const juce::Colour noticeColour (juce::Colours::lightgoldenrodyellow);
    int noticePixels = 0;

    for (int y = 0; y < editorOrigin.y; ++y)
        for (int x = 0; x < shot.getWidth(); ++x)
            noticePixels += shot.getPixelAt (x, y).withAlpha (1.0f) == noticeColour ? 1 : 0;

    keepScreenshotIfAsked (shot, "standalone-window.png");
    EXPECT_EQ (noticePixels, 0) << "the window shows a notice above the editor (" << shot.getWidth() << " x "
                                << shot.getHeight() << ", the editor at y = " << editorOrigin.y << ")";
}

TEST_F (StandaloneScreenshot, ClickingTheNextPresetButtonStepsThroughTheShippedPresetsInACircle)
{
    const auto next = findStandaloneDeclaredBounds ("PresetNext");
    const auto label = findStandaloneDeclaredBounds ("PresetName");
    const auto firstChooser = findStandaloneDeclaredBounds ("Effect1");
    ASSERT_FALSE (next.isEmpty());
    ASSERT_FALSE (label.isEmpty());
    ASSERT_FALSE (firstChooser.isEmpty());

    // What the preset label and the first slot's chooser show: before any preset, then after
    // each of four clicks (the three presets in the order of their names, then the first again).
    std::vector<juce::Image> labels { editorArea.getClippedImage (label).createCopy() };
    std::vector<juce::Image> choosers { editorArea.getClippedImage (firstChooser).createCopy() };
    ASSERT_TRUE (hoverOver (next));

    for (int step = 1; step <= 4; ++step)
    {
        SCOPED_TRACE ("click " + juce::String (step));
        ASSERT_TRUE (pointAt (next));
        click();

        // A step has come when the label shows another preset and the whole editor then stays
        // as it is (the preset's networks and knobs are shown too).
        double labelChange = 0.0;
        const bool stepped = waitForSettledEditor ("the preset label to show the next preset", [&]
        {
            labelChange = shareOfDifferentPixels (editorArea.getClippedImage (label), labels.back());
            return ! isSameStandaloneImage (editorArea.getClippedImage (label), labels.back());
        });

        // What a step that did not come looked like: whether the label stayed or the editor
        // went on changing, and the last look itself (beside the test's other images).
        if (! stepped && shot.isValid())
        {
            const auto kept = getActualImageFolder().getChildFile ("standalone-step-" + juce::String (step) + "-failed.png");
            kept.getParentDirectory().createDirectory();
            kept.deleteFile();
            juce::FileOutputStream out (kept);
            juce::PNGImageFormat().writeImageToStream (shot, out);
        }

        EXPECT_TRUE (stepped) << "the mouse at " << pointerInEditor().toString() << " of the editor, the button at " << next.toString()
            << ", the window " << shot.getWidth() << " x " << shot.getHeight() << ", the presets: " << listPresetFiles()
            << "; " << looks << " looks, " << failedCaptures << " without a window; at the last look the label differed from the one before the click in "
            << labelChange << " of its pixels and the editor from the look before in " << lastEditorChange << " of its pixels";

        labels.push_back (editorArea.getClippedImage (label).createCopy());
        choosers.push_back (editorArea.getClippedImage (firstChooser).createCopy());
        keepScreenshotIfAsked (shot, "standalone-preset-" + juce::String (step) + ".png");
    }

    ASSERT_TRUE (app->isRunning());

    // "No preset" and the three presets all look different, and after the last comes the first:
    // the fourth label is nearer the first than any other. (A label drawn again with the same
    // text may differ from the first drawing by a few per cent of its pixels, at the edges of
    // its letters; another text differs far more.)
    for (size_t i = 0; i < 4; ++i)
        for (size_t j = i + 1; j < 4; ++j)
            EXPECT_FALSE (isSameStandaloneImage (labels[i], labels[j])) << i << " and " << j << ": " << shareOfDifferentPixels (labels[i], labels[j]);

    for (size_t other : { 0, 2, 3 })
        EXPECT_LT (shareOfDifferentPixels (labels[4], labels[1]), shareOfDifferentPixels (labels[4], labels[other])) << other;

    // "Bright Hall" keeps the first slot's network; "Warm Echo" puts Saturation there and
    // "Wide Chorus" Chorus, and the fourth click brings Wobble back.
    EXPECT_TRUE (isSameStandaloneImage (choosers[1], choosers[0])) << shareOfDifferentPixels (choosers[1], choosers[0]);
    EXPECT_FALSE (isSameStandaloneImage (choosers[2], choosers[1]));
    EXPECT_FALSE (isSameStandaloneImage (choosers[3], choosers[2]));

    for (size_t other : { 2, 3 })
        EXPECT_LT (shareOfDifferentPixels (choosers[4], choosers[1]), shareOfDifferentPixels (choosers[4], choosers[other])) << other;

}

} // namespace kobu::test::standaloneShot
