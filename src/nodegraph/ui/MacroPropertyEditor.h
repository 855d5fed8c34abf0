#pragma once

#include "nodegraph/ui/PropertyEditor.h"
#include "ui/laf/BlackTextButtonLookAndFeel.h"
#include "update/ValueTreeChildListeners.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vantra
{

class NodeBase;
class Parameter;

/** The popup in which one parameter or one modulation source of a network is edited: the
    property rows of its tree on top, and below them a searchable list of its connections,
    one ConnectionEditor row each.

    It works in one of two views, chosen when it is made:
    - the source view, for a container's parameter or a modulation source (a container node,
      or the child id "ModulationTargets"): the list holds the children of the edited tree's
      connections child ("Connections" or "ModulationTargets") and follows their additions
      and removals;
    - the target view, for a plain node parameter: the list holds the connections of the
      enclosing containers' parameters that drive it (nearest container first), and the
      parameter's driving connection when it is "Automated"; an undriven parameter gets the
      "Add connection" button, which offers the enclosing containers' parameters and
      modulation sources as new sources.

    The opener shows it through kobu::ZoomableViewport::showModalComponent(), which owns it.

    @code
    auto* editor = new MacroPropertyEditor (node, node->getParameterTree (0), "Connections");
    viewport->showModalComponent (editor, area);
    @endcode

    Message thread only.
*/
class MacroPropertyEditor : public juce::Component,
                            public juce::TextEditor::Listener,
                            public juce::Button::Listener
{
public:
    class ConnectionEditor;

    /** The scrolled part: the "Connections" title, the search field and the rows. */
    class Content : public juce::Component
    {
    public:
        explicit Content (MacroPropertyEditor& owner);

        void paint (juce::Graphics& g) override;
        void resized() override;

        juce::TextEditor searchField;

    private:
        MacroPropertyEditor& parent;

        JUCE_DECLARE_NON_COPYABLE (Content)
    };

    static constexpr int rowWidth = 400;
    static constexpr int rowHeight = 24;
    static constexpr int rowGap = 10;
    static constexpr int contentTop = 84;
    static constexpr int addButtonHeight = 32;

    /** First ids of the add button's menu items (macro parameters, modulation sources). */
    static constexpr int firstMacroItemId = 9000;
    static constexpr int firstModulationItemId = 12000;

    MacroPropertyEditor (NodeBase* node, juce::ValueTree data, const juce::Identifier& childId);
    ~MacroPropertyEditor() override;

    /** Makes the rows again (filtered by the search text) and lays out the content. */
    void rebuildConnections();

    /** The height of the list area for that many connections (before the add button). */
    static int getListHeight (int numConnections) noexcept;

    /** One entry the add button offers: the container's or the source's id and what the
        menu item says.
    */
    struct SourceEntry
    {
        juce::String containerId, sourceId;
        bool isModulation = false;

        juce::String getMenuText() const                    { return containerId + sourceId; }
        juce::var createDescription() const;
    };

    /** What the add button offers, macro parameters first (nearest container outward). */
    juce::Array<SourceEntry> getSourceEntries() const;

    /** Connects the parameter to the entry of a menu result (nothing for other results). */
    void connectMenuResult (int result);

    bool isSourceView() const noexcept                      { return sourceView; }
    Parameter* getParameter() const noexcept                { return parameter; }
    const juce::Array<juce::ValueTree>& getConnections() const noexcept { return connections; }
    int getNumRows() const noexcept                         { return rows.size(); }
    ConnectionEditor* getRow (int index) const noexcept     { return rows[index]; }
    juce::TextButton& getAddButton() noexcept               { return addButton; }
    juce::Viewport& getViewport() noexcept                  { return viewport; }
    juce::ResizableCornerComponent& getResizer() noexcept   { return resizer; }
    Content& getContent() noexcept                          { return content; }
    PropertyEditor& getPropertyEditor() noexcept            { return propertyEditor; }

    void paint (juce::Graphics&) override                   {}
    void resized() override;
    void buttonClicked (juce::Button* b) override;
    void textEditorTextChanged (juce::TextEditor& e) override;

private:
    void connectionAddedOrRemoved (const juce::ValueTree& child, bool wasAdded);

    juce::String filter;
    bool sourceView = false;
    Parameter* parameter = nullptr;
    juce::WeakReference<NodeBase> node;
    juce::ValueTree connectionsTree;
    juce::Array<juce::ValueTree> connections;
    kobu::valuetree::ChildListener connectionListener;
    PropertyEditor propertyEditor;
    juce::OwnedArray<ConnectionEditor> rows;
    juce::Viewport viewport;
    Content content;
    juce::ComponentBoundsConstrainer constrainer;
    juce::ResizableCornerComponent resizer;
    juce::TextButton addButton { "Add connection" };
    kobu::BlackTextButtonLookAndFeel buttonLookAndFeel;

    JUCE_DECLARE_NON_COPYABLE (MacroPropertyEditor)
};

} // namespace vantra
