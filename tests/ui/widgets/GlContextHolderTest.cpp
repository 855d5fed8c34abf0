// The OpenGL context holder: the viewports of its components and the passes that initialise,
// render and close them. The passes run here without a context: the GL calls are recorded.

#include "ui/widgets/GlContextHolder.h"

#include <gtest/gtest.h>

namespace kobu::test
{

namespace glHolderHelpers
{
    struct Renderer : public juce::Component,
                      public juce::OpenGLRenderer
    {
        void newOpenGLContextCreated() override     { events.add ("created"); }
        void renderOpenGL() override                { events.add ("render"); }
        void openGLContextClosing() override        { events.add ("closing"); }

        juce::StringArray events;
    };

    /** Records the viewports instead of calling OpenGL. */
    struct Holder : public GlContextHolder
    {
        using GlContextHolder::GlContextHolder;

        void setViewport (juce::Rectangle<int> v) override      { viewports.add (v); }
        void clearSurface() override                            { ++clears; }
        double getRenderScale() const override                  { return scale; }

        juce::Array<juce::Rectangle<int>> viewports;
        int clears = 0;
        double scale = 2.0;
    };
}

using namespace glHolderHelpers;

TEST (GlContextHolder, ViewportsCountFromTheBottomAtTheRenderScale)
{
    EXPECT_EQ (GlContextHolder::getViewport ({ 0, 10, 100, 50 }, 2.0, 300), juce::Rectangle<int> (0, 480, 200, 100));
    EXPECT_EQ (GlContextHolder::getViewport ({ 5, 0, 10, 10 }, 1.5, 20), juce::Rectangle<int> (7, 15, 16, 15));
}

TEST (GlContextHolder, ComponentsAreInitialisedRenderedAndClosedAsTheyShowAndHide)
{
    juce::Component window;
    window.setSize (300, 300);
    Renderer r;
    r.setBounds (0, 10, 100, 50);
    window.addAndMakeVisible (r);

    glHolderHelpers::Holder holder (window);
    holder.registerOpenGlRenderer (&r);

    // Initialised in one pass, drawn from the next.
    holder.checkComponents (false, true);
    EXPECT_EQ (r.events, juce::StringArray ("created"));
    holder.checkComponents (false, true);
    EXPECT_EQ (r.events, juce::StringArray ("created", "render"));
    ASSERT_EQ (holder.viewports.size(), 1);
    EXPECT_EQ (holder.viewports[0], juce::Rectangle<int> (0, 480, 200, 100));

    // Hidden: closed on the next pass, no more drawing.
    r.setVisible (false);
    holder.checkComponents (false, true);
    EXPECT_EQ (r.events.joinIntoString (" "), "created render closing");
    holder.checkComponents (false, true);
    EXPECT_EQ (r.events.size(), 3);

    // Shown again: created, then drawn from the pass after.
    r.setVisible (true);
    holder.checkComponents (false, true);
    holder.checkComponents (false, true);
    EXPECT_EQ (r.events.joinIntoString (" "), "created render closing created render");

    // Taken out of the window while visible: no longer drawn.
    window.removeChildComponent (&r);
    holder.checkComponents (false, true);
    EXPECT_EQ (r.events.getReference (r.events.size() - 1), "closing");

    // The context closes: everything active closes.
    window.addAndMakeVisible (r);
    holder.checkComponents (false, false);
    holder.checkComponents (true, false);
    EXPECT_EQ (r.events.getReference (r.events.size() - 1), "closing");
}

TEST (GlContextHolder, AComponentThatGoesIsClosedFirst)
{
    juce::Component window;
    window.setSize (300, 300);
    glHolderHelpers::Holder holder (window);

    auto r = std::make_unique<Renderer>();
    window.addAndMakeVisible (*r);
    holder.registerOpenGlRenderer (r.get());
    holder.checkComponents (false, false);

    // Unregistered (as a component does in its destructor), it has been closed.
    holder.unregisterOpenGlRenderer (r.get());
    EXPECT_EQ (r->events.joinIntoString (" "), "created closing");

    // Deleted without unregistering: it leaves the list and is never called again.
    holder.registerOpenGlRenderer (r.get());
    holder.checkComponents (false, false);
    r.reset();
    holder.checkComponents (false, true);
    holder.checkComponents (true, false);
    EXPECT_TRUE (holder.viewports.isEmpty());
}

} // namespace kobu::test
