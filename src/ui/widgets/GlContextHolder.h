#pragma once

#include <juce_opengl/juce_opengl.h>

namespace kobu
{

/** The OpenGL context of a top-level window and the components that draw into it.

    The holder is the context's only renderer. Components that are juce::OpenGLRenderers
    register with it; on the GL thread it initialises, renders and closes each of them as it
    is shown and hidden, in the viewport of its bounds in the window. Lock order: the list
    lock, then the render lock; the message thread's flag changes take the render lock only.
*/
class GlContextHolder : private juce::ComponentListener,
                        private juce::OpenGLRenderer
{
public:
    explicit GlContextHolder (juce::Component& topLevelComponent);
    ~GlContextHolder() override;

    /** Sets the holder as the context's renderer, repaints continuously and attaches the
        context to the window.
    */
    void attach();

    /** Stops listening to the registered components, detaches the context and clears its
        renderer.
    */
    void detach();

    /** Adds a component (which must be a juce::OpenGLRenderer) at the end of the list,
        inactive; it is drawn once it is visible inside the window. Message thread.
    */
    void registerOpenGlRenderer (juce::Component* component);

    /** Removes a component: its openGLContextClosing has run on the GL thread (or on this
        thread when no context is attached) before the call returns. Message thread; a
        component calls it in its destructor.
    */
    void unregisterOpenGlRenderer (juce::Component* component);

    /** The GL viewport of a component whose bounds in the window are given, at the render
        scale, with OpenGL's origin at the bottom-left corner of a window of that height.
    */
    static juce::Rectangle<int> getViewport (juce::Rectangle<int> boundsInParent, double renderScale, int parentHeight);

    /** One pass over the components: those that are wanted and not yet active are
        initialised, those that are active and no longer wanted (all of them when closing) are
        closed, and when drawing every component that was active already is rendered in its
        viewport. Runs on the GL thread; tests run it without a context.
    */
    void checkComponents (bool isClosing, bool isDrawing);

    juce::OpenGLContext& getContext() noexcept                  { return context; }

    juce::Colour backgroundColour { 0xff000000 };

protected:
    /** The GL calls of a render pass; a test replaces them to run passes without a context. */
    virtual void setViewport (juce::Rectangle<int> viewport);
    virtual void clearSurface();
    virtual double getRenderScale() const                       { return context.getRenderingScale(); }

private:
    struct Entry
    {
        juce::Component* component = nullptr;
        juce::OpenGLRenderer* renderer = nullptr;
        int active = 0;
        bool visible = false;
    };

    int indexOf (juce::Component* c) const;
    void updateVisibility (juce::Component& c);

    void componentVisibilityChanged (juce::Component& c) override        { updateVisibility (c); }
    void componentParentHierarchyChanged (juce::Component& c) override   { updateVisibility (c); }
    /** The component's own part is destroyed by now: it leaves the list without a call (a
        component unregisters in its own destructor, see TopLevelWindowWithOptionalOpenGL's
        Registration, to get its openGLContextClosing first).
    */
    void componentBeingDeleted (juce::Component& c) override;

    void newOpenGLContextCreated() override                               { checkComponents (false, false); }
    void renderOpenGL() override;
    void openGLContextClosing() override                                  { checkComponents (true, false); }

    juce::Component& parent;
    juce::OpenGLContext context;
    juce::CriticalSection renderLock, listLock;
    juce::Array<Entry> entries;

    JUCE_DECLARE_NON_COPYABLE (GlContextHolder)
};

} // namespace kobu
