/*
 * Runs one OpenGL context for a window and shares it among the registered components.
 * Message-thread calls change the entry list and each entry's visible flag, and checkComponents()
 * turns these flags into initialise, render and close calls. The context's own callbacks all lead
 * to checkComponents(), so a change of visibility takes effect in a later pass. Entries are shared
 * between the threads under listLock and renderLock.
 */
#include "ui/widgets/GlContextHolder.h"

#include <cmath>

namespace kobu
{

GlContextHolder::GlContextHolder (juce::Component& topLevelComponent)
    : parent (topLevelComponent)
{
}

GlContextHolder::~GlContextHolder()
{
    // Detaches while the list and the locks still exist, since closing the context runs a pass
    // over them.
    detach();
}

void GlContextHolder::attach()
{
    context.setRenderer (this);
    context.setContinuousRepainting (true);
    context.attachTo (parent);
}

void GlContextHolder::detach()
{
    {
        const juce::ScopedLock sl (listLock);

        for (auto& e : entries)
            if (e.component != nullptr)
                e.component->removeComponentListener (this);
    }

    // Detaching makes the context call openGLContextClosing(), which closes the components still
    // active. The renderer is cleared only afterwards, as JUCE wants it changed while the context
    // is detached.
    if (context.isAttached())
        context.detach();

    context.setRenderer (nullptr);
}

int GlContextHolder::indexOf (juce::Component* c) const
{
    const juce::ScopedLock sl (listLock);

    for (int i = 0; i < entries.size(); ++i)
        if (entries.getReference (i).component == c)
            return i;

    return -1;
}

void GlContextHolder::registerOpenGlRenderer (juce::Component* component)
{
    auto* renderer = dynamic_cast<juce::OpenGLRenderer*> (component);

    // Null, a component that is no OpenGLRenderer and a second registration are all ignored.
    if (renderer == nullptr || indexOf (component) >= 0)
        return;

    {
        const juce::ScopedLock sl (listLock);
        entries.add ({ component, renderer, 0, false });
    }

    component->addComponentListener (this);
    // The listener reports later changes only, so the present state is read once here.
    updateVisibility (*component);
}

void GlContextHolder::updateVisibility (juce::Component& c)
{
    const auto index = indexOf (&c);

    if (index < 0)
        return;

    // The walk starts at the component itself and must meet the window: a visible component in a
    // detached hierarchy counts as hidden.
    auto inside = false;

    for (auto* p = &c; p != nullptr; p = p->getParentComponent())
        if (p == &parent)
            inside = true;

    const juce::ScopedLock sl (renderLock);
    entries.getReference (index).visible = c.isVisible() && inside;
}

void GlContextHolder::unregisterOpenGlRenderer (juce::Component* component)
{
    if (indexOf (component) < 0)
        return;

    {
        const juce::ScopedLock sl (renderLock);
        entries.getReference (indexOf (component)).visible = false;
    }

    // With the listener gone, no visibility callback can set the flag again before the closing
    // pass below.
    component->removeComponentListener (this);

    // The component's openGLContextClosing runs on the GL thread before it goes.
    if (context.isAttached())
        context.executeOnGLThread ([this] (juce::OpenGLContext&) { checkComponents (false, false); }, true);
    else
        checkComponents (false, false);

    const juce::ScopedLock sl (listLock);
    const auto index = indexOf (component);

    if (index >= 0)
    {
        entries.getReference (index).component = nullptr;
        entries.remove (index);
    }
}

void GlContextHolder::componentBeingDeleted (juce::Component& c)
{
    c.removeComponentListener (this);

    const juce::ScopedLock sl1 (listLock);
    const juce::ScopedLock sl2 (renderLock);
    const auto index = indexOf (&c);

    if (index >= 0)
        entries.remove (index);
}

juce::Rectangle<int> GlContextHolder::getViewport (juce::Rectangle<int> b, double s, int parentHeight)
{
    // Edges round outwards, then y is flipped. Bounds (10, 20, 101, 50) at scale 1.5 in a window
    // 301 high give h 452, left 15, top 30, right 167 and bottom 105, so the viewport is (15, 347,
    // 152, 75).
    const auto h = (int) std::ceil ((double) parentHeight * s);
    const auto left = (int) std::floor ((double) b.getX() * s);
    const auto top = (int) std::floor ((double) b.getY() * s);
    const auto right = (int) std::ceil ((double) b.getRight() * s);
    const auto bottom = (int) std::ceil ((double) b.getBottom() * s);

    return { left, h - bottom, right - left, bottom - top };
}

void GlContextHolder::setViewport (juce::Rectangle<int> v)
{
    juce::gl::glViewport (v.getX(), v.getY(), v.getWidth(), v.getHeight());
}

void GlContextHolder::clearSurface()
{
    juce::OpenGLHelpers::clear (backgroundColour);
    juce::gl::glClear (juce::gl::GL_COLOR_BUFFER_BIT | juce::gl::GL_STENCIL_BUFFER_BIT | juce::gl::GL_DEPTH_BUFFER_BIT);
}

void GlContextHolder::renderOpenGL()
{
    clearSurface();
    checkComponents (false, true);
}

void GlContextHolder::checkComponents (bool isClosing, bool isDrawing)
{
    juce::Array<Entry> initialise, render;

    {
        const juce::ScopedLock sl1 (listLock);
        const juce::ScopedLock sl2 (renderLock);

        for (auto& e : entries)
        {
            if (e.component == nullptr)
                continue;

            // A newly shown component goes from active 0 to 1 and is initialised in this pass,
            // then rendered from the next one on. Closing the context resets active but leaves
            // visible alone, so a new context initialises the component again.
            const auto wanted = isClosing ? 0 : (e.visible ? 1 : 0);

            if (e.active == 1 && wanted == 1)
                render.add (e);
            else if (e.active == 1 && wanted == 0)
                e.renderer->openGLContextClosing();
            else if (e.active == 0 && wanted == 1)
                initialise.add (e);

            e.active = wanted;
        }
    }

    // Works on copies after both locks are released, so slow renderers don't hold up the message
    // thread's flag changes.
    for (auto& e : initialise)
        e.renderer->newOpenGLContextCreated();

    if (isDrawing && ! render.isEmpty())
    {
        const auto scale = getRenderScale();

        for (auto& e : render)
        {
            setViewport (getViewport (parent.getLocalArea (e.component, e.component->getLocalBounds()), scale, parent.getHeight()));
            clearSurface();
            e.renderer->renderOpenGL();
        }
    }
}

} // namespace kobu
