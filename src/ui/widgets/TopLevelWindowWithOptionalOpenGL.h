#pragma once

#include "ui/widgets/GlContextHolder.h"

#include <memory>

namespace kobu
{

/** A top-level window that may render through OpenGL (the user's "OPEN_GL" setting): it
    owns the context holder while OpenGL is on. A component that draws with OpenGL finds the
    nearest window of this kind and registers with its holder through a Registration.
*/
class TopLevelWindowWithOptionalOpenGL
{
public:
    virtual ~TopLevelWindowWithOptionalOpenGL()                 { contextHolder.reset(); }

    /** True while the window renders through OpenGL. */
    bool isUsingOpenGL() const noexcept                         { return contextHolder != nullptr; }

    GlContextHolder* getContextHolder() const noexcept          { return contextHolder.get(); }

    /** Registers a component (a juce::OpenGLRenderer) with the holder of the nearest window,
        when it has one, for the registration's lifetime.
    */
    class Registration
    {
    public:
        Registration (juce::Component* componentInWindow, juce::Component& renderer)
            : component (&renderer)
        {
            for (auto* c = componentInWindow; c != nullptr; c = c->getParentComponent())
                if (auto* w = dynamic_cast<TopLevelWindowWithOptionalOpenGL*> (c))
                {
                    holder = w->getContextHolder();
                    break;
                }

            if (holder != nullptr)
                holder->registerOpenGlRenderer (component);
        }

        ~Registration()
        {
            if (holder != nullptr)
                holder->unregisterOpenGlRenderer (component);
        }

        bool isRegistered() const noexcept                      { return holder != nullptr; }

    private:
        GlContextHolder* holder = nullptr;
        juce::Component* component;

        JUCE_DECLARE_NON_COPYABLE (Registration)
    };

protected:
    std::unique_ptr<GlContextHolder> contextHolder;
};

} // namespace kobu
