#pragma once

#include <juce_opengl/juce_opengl.h>

namespace kobu
{

/** Renders a component through OpenGL for the holder's lifetime: it attaches an OpenGL
    context to the component; detach() (or the destructor) releases it.
*/
class GlContextHolder
{
public:
    explicit GlContextHolder (juce::Component& target)
    {
        context.attachTo (target);
    }

    ~GlContextHolder()                                          { detach(); }

    void detach()
    {
        if (context.isAttached())
            context.detach();
    }

    juce::OpenGLContext& getContext() noexcept                  { return context; }

private:
    juce::OpenGLContext context;

    JUCE_DECLARE_NON_COPYABLE (GlContextHolder)
};

/** A top-level window that may render through OpenGL (the user's "OPEN_GL" setting). */
class TopLevelWindowWithOptionalOpenGL
{
public:
    virtual ~TopLevelWindowWithOptionalOpenGL() = default;

    /** True while the window renders through OpenGL. */
    virtual bool isUsingOpenGL() const = 0;
};

/** A window that shows modal dialogs over its content, with the asynchronous forms only (no
    modal loops inside a plug-in host).
*/
class ModalBaseWindow
{
public:
    virtual ~ModalBaseWindow() = default;

    /** The component over which modal dialogs are shown. */
    virtual juce::Component* getModalParent() = 0;
};

} // namespace kobu
