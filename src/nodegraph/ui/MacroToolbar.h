#pragma once

#include "ui/laf/KobuShapeButton.h"
#include "ui/laf/PathFactory.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vantra
{

class NodeBase;

/** The three buttons left of a container's parameter strip: "add" asks for the name of a new
    container parameter (again, after a message, while the name is taken), "drag" switches
    the strip's container parameter knobs into connection-edit mode and back, and "tabs"
    (shown only while "CurrentPageIndex" is -1) groups the parameters into pages again.

    The container's strip hides "add" and "drag" for a container whose parameters its type
    defines (setEditingPrevented()).

    Message thread only.
*/
class MacroToolbar : public juce::Component,
                     public juce::Button::Listener
{
public:
    /** The icons "add", "drag" and "tabs" (names normalised like documentation links). */
    struct Factory : public kobu::PathFactory
    {
        juce::String getId() const override                 { return "ParameterEditIcons"; }
        juce::Path createPath (const juce::String& name) const override;
    };

    explicit MacroToolbar (NodeBase& container);
    ~MacroToolbar() override;

    /** Hides "add" and "drag" when editing is prevented. */
    void setEditingPrevented (bool shouldBePrevented);
    bool isEditingPrevented() const noexcept                { return editingPrevented; }

    /** Asks for a parameter name and makes the parameter (see the class comment). */
    static void askForNewParameter (NodeBase& container, const juce::String& message = "Enter the parameter name");

    kobu::KobuShapeButton& getEditButton() noexcept         { return editButton; }
    kobu::KobuShapeButton& getAddButton() noexcept          { return addButton; }
    kobu::KobuShapeButton& getTabsButton() noexcept         { return tabsButton; }

    void resized() override;
    void buttonClicked (juce::Button* b) override;

    static constexpr int defaultWidth = 32;
    static constexpr int defaultHeight = 40;

private:
    bool editingPrevented = false;
    juce::WeakReference<NodeBase> node;
    Factory factory;
    kobu::KobuShapeButton editButton, addButton, tabsButton;

    JUCE_DECLARE_NON_COPYABLE (MacroToolbar)
};

} // namespace vantra
