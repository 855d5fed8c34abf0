#pragma once

#include "core/modules/Processor.h"
#include "ui/viewers/ComponentWithPreferredSize.h"
#include "update/PooledUIUpdater.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu::ScriptingObjects
{

/** The map item of a module that a broadcaster's module-parameter source watches: one row per
    watched attribute, "module.attribute: value", that lights up when the value changes and
    fades out over 20 ticks. The rows read the module through weak references, so the item
    keeps working while the source changes and shows empty rows once the module is gone.
*/
class ModuleConnectionViewer : public juce::Component,
                               public ComponentWithPreferredSize
{
public:
    /** One watched attribute. */
    class ParameterConnection : public juce::Component,
                                public ComponentWithPreferredSize,
                                public PooledUIUpdater::SimpleTimer
    {
    public:
        ParameterConnection (Processor* module, int attributeIndex);

        /** "module.attribute: value" (one decimal place) while the module lives, else empty. */
        juce::String getText() const;

        int getPreferredWidth() const override;
        int getPreferredHeight() const override             { return 24; }

        void timerCallback() override;
        void paint (juce::Graphics& g) override;

        int getAttributeIndex() const noexcept              { return attributeIndex; }
        float getFlash() const noexcept                     { return flash; }

    private:
        int attributeIndex = 0;
        juce::WeakReference<Processor> module;
        float lastValue = 0.0f;
        float flash = 0.0f;
    };

    ModuleConnectionViewer();

    /** A viewer for a child {"processorId", "parameterIds"} of a module-parameter source, with
        a row per id that names an attribute of the module; null when no module has the id or
        the ids are no array (a body factory). The parent gives the main controller.
    */
    static ComponentWithPreferredSize* create (juce::Component* parent, const juce::var& child);

    int getPreferredWidth() const override;
    int getPreferredHeight() const override;

    void resized() override                                 { resizeChildren (this); }

    /** The font of the rows ("Menlo", 14). */
    static juce::Font getRowFont();
};

} // namespace kobu::ScriptingObjects
