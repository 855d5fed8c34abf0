// The standalone application under a display: started as a user starts it, it opens a window
// that shows the product's editor, and a screenshot of that window (read back from the X
// server, as a person sees it) matches the editor's reference image. KOBU_KEEP_SCREENSHOT=1
// keeps the whole window as build/screenshots/standalone-window.png.

#include "support/DemoSetInstall.h"
#include "support/MessageLoop.h"
#include "support/ReferenceImage.h"
#include "support/TemporaryFolder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace kobu::test
{

namespace
{
    /** The standalone application, started with a home of its own and ended (by its process
        id) when the object goes.
    */
    class StandaloneProcess
    {
    public:
        StandaloneProcess (const juce::File& home)
        {
            std::vector<std::string> env;

            for (char** e = environ; *e != nullptr; ++e)
                if (! juce::String (*e).startsWith ("HOME="))
                    env.push_back (*e);

            env.push_back ("HOME=" + home.getFullPathName().toStdString());

            std::vector<char*> envp;

            for (auto& e : env)
                envp.push_back (e.data());

            envp.push_back (nullptr);

            std::string program (QUILLMERE_STANDALONE);
            char* argv[] = { program.data(), nullptr };
            started = posix_spawn (&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) == 0;
        }

        ~StandaloneProcess()
        {
            if (! started)
                return;

            kill (pid, SIGTERM);
            int status = 0;

            while (waitpid (pid, &status, 0) < 0 && errno == EINTR)
            {
            }
        }

        /** Whether the process still runs (it did not crash at start-up). */
        bool isRunning() const
        {
            int status = 0;
            return started && waitpid (pid, &status, WNOHANG) == 0;
        }

        bool started = false;
        pid_t pid = 0;
    };

    struct DisplayCloser
    {
        void operator() (Display* d) const { XCloseDisplay (d); }
    };

    /** The first mapped top-level window (or its child, for a window manager's frame) whose
        name is the given one.
    */
    Window findWindowNamed (Display* display, Window parent, const juce::String& name)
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
                found = findWindowNamed (display, children[i], name);
        }

        if (children != nullptr)
            XFree (children);

        return found;
    }

    /** The window's pixels as the X server holds them (an empty image when it can't read them). */
    juce::Image captureWindow (Display* display, Window window)
    {
        XWindowAttributes attributes {};

        if (XGetWindowAttributes (display, window, &attributes) == 0 || attributes.width <= 0 || attributes.height <= 0)
            return {};

        auto* xImage = XGetImage (display, window, 0, 0, (unsigned) attributes.width, (unsigned) attributes.height, AllPlanes, ZPixmap);

        if (xImage == nullptr)
            return {};

        juce::Image image (juce::Image::RGB, attributes.width, attributes.height, false);

        for (int y = 0; y < attributes.height; ++y)
        {
            for (int x = 0; x < attributes.width; ++x)
            {
                const auto pixel = XGetPixel (xImage, x, y);
                image.setPixelAt (x, y, juce::Colour ((juce::uint8) ((pixel & xImage->red_mask) >> 16),
                                                      (juce::uint8) ((pixel & xImage->green_mask) >> 8),
                                                      (juce::uint8) (pixel & xImage->blue_mask)));
            }
        }

        XDestroyImage (xImage);
        return image;
    }

    void keepStandaloneScreenshot (const juce::Image& image)
    {
        if (juce::SystemStats::getEnvironmentVariable ("KOBU_KEEP_SCREENSHOT", {}).isEmpty())
            return;

        const auto build = getActualImageFolder().getParentDirectory().getParentDirectory();
        const auto kept = build.getChildFile ("screenshots").getChildFile ("standalone-window.png");
        kept.getParentDirectory().createDirectory();
        kept.deleteFile();
        juce::FileOutputStream out (kept);
        EXPECT_TRUE (out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out)) << kept.getFullPathName();
    }
} // namespace

TEST (StandaloneScreenshot, TheWindowShowsTheProductsEditorAsItsReferenceImageShowsIt)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs a display (xvfb-run)";

    std::unique_ptr<Display, DisplayCloser> display (XOpenDisplay (nullptr));
    ASSERT_NE (display, nullptr) << "can't open the display";

    TemporaryFolder home;
    ASSERT_TRUE (quillmere::test::installDemoSet (home.getFolder()));

    StandaloneProcess app (home.getFolder());
    ASSERT_TRUE (app.started) << QUILLMERE_STANDALONE;

    const auto rootWindow = DefaultRootWindow (display.get());
    Window window = 0;
    juce::Image shot, editorArea;

    // The window opens, takes the editor's size (900 x 600 below the title bar) and the editor
    // paints: its background shows between the slot panels.
    const auto painted = runMessageLoopUntil ("the standalone's window to show the painted editor", [&]
    {
        if (! app.isRunning())
            return true;

        if (window == 0)
            window = findWindowNamed (display.get(), rootWindow, "Quillmere");

        if (window == 0)
            return false;

        shot = captureWindow (display.get(), window);

        if (shot.getWidth() < 900 || shot.getHeight() <= 600)
            return false;

        // The editor fills the window below its title bar, inside its border.
        const auto border = (shot.getWidth() - 900) / 2;
        editorArea = shot.getClippedImage ({ border, shot.getHeight() - border - 600, 900, 600 });
        return editorArea.getPixelAt (301, 140) == juce::Colour (0xff252525)
            && editorArea.getPixelAt (450, 232) == juce::Colour (0xff252525);
    });

    ASSERT_TRUE (app.isRunning()) << "the standalone ended at start-up";
    ASSERT_TRUE (painted) << "window " << (int) window << ", " << shot.getWidth() << " x " << shot.getHeight();

    keepStandaloneScreenshot (shot);

    // The same picture as the editor test's, within the tolerance of a live window (the level
    // meter and the caret may differ).
    const juce::Image editor (editorArea.createCopy());
    EXPECT_TRUE (matchesReferenceImage (editor.convertedToFormat (juce::Image::ARGB), "product-editor.png",
                                        ImageTolerance { 32, 0.02 }));
}

} // namespace kobu::test
