#pragma once

#include "scripting/components/ScriptDynamicContainer.h"
#include "scripting/components/dynamic/ui/Root.h"
#include "scripting/components/ui/ScriptCreatedComponentWrapper.h"

namespace kobu::ScriptCreatedComponentWrappers
{

/** The widget of a dynamic container on the script interface: a component that holds the
    Root of the container's current model and builds a new one for every model the container
    announces (also for the one it had when the wrapper was made).
*/
class DynamicComponentWrapper : public ScriptCreatedComponentWrapper
{
public:
    /** Holds the root widget; fills itself with it. */
    class WrapperComponent : public juce::Component
    {
    public:
        WrapperComponent() = default;
        ~WrapperComponent() override;

        void resized() override;

        /** Replaces the root by one for the model (nothing for null). */
        static void onDataChange (WrapperComponent& w, dyncomp::Data::Ptr newData);

        dyncomp::Root* getRoot() const noexcept         { return root.get(); }

    private:
        std::unique_ptr<dyncomp::Root> root;

        JUCE_DECLARE_WEAK_REFERENCEABLE (WrapperComponent)
        JUCE_DECLARE_NON_COPYABLE (WrapperComponent)
    };

    DynamicComponentWrapper (Holder& holder, int index);
    ~DynamicComponentWrapper() override;

    void updateWidget() override                        {}

    WrapperComponent* getWrapperComponent() const;

private:
    JUCE_DECLARE_NON_COPYABLE (DynamicComponentWrapper)
};

} // namespace kobu::ScriptCreatedComponentWrappers
