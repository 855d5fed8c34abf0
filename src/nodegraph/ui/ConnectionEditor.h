#pragma once

#include "nodegraph/ui/MacroPropertyEditor.h"
#include "nodegraph/ui/NodeComponentFactory.h"
#include "ui/laf/KobuShapeButton.h"

namespace kobu { class ZoomableViewport; }

namespace vantra
{

/** One row of the macro property editor's connection list: the node and parameter at the
    other end of a connection ("filter1.Frequency"), between two bars in the colour of the
    target node (or of the nearest coloured tree above it), and three buttons: show the node
    in the graph ("goto"), replace the connection by a local cable ("local", hidden when the
    target is a local cable already) and delete the connection ("delete", undoable).

    The buttons act from posted calls that keep their own copies of what they need, so a
    popup that closes or rebuilds meanwhile is no trouble.

    Message thread only.
*/
class MacroPropertyEditor::ConnectionEditor : public juce::Component,
                                              public juce::Button::Listener
{
public:
    ConnectionEditor (NodeBase* node, juce::ValueTree connection, bool showsSource);
    ~ConnectionEditor() override;

    /** The row's text: showing the source, the "ID" of the tree four levels above the
        connection, ".", and the "ID" of the tree two levels above it (a container parameter's
        connection: container and parameter); else the connection's "NodeId", "." and
        "ParameterId". Missing parts are empty; the "." is always there.
    */
    static juce::String getConnectionText (const juce::ValueTree& connection, bool showsSource);

    /** Unfolds every node from the node up to the first locked one, closes the viewport's
        popup, makes the locked container (or, when the node is outside the graph's shown
        root, the node's container) the graph's root, focuses the node's box and selects the
        node alone. The viewport's content must be the graph.
    */
    static void showInGraph (kobu::ZoomableViewport& viewport, NodeBase& node);

    /** The colour of the target node, 0 when it has none. */
    juce::Colour getColour() const noexcept                 { return colour; }

    kobu::KobuShapeButton& getDeleteButton() noexcept       { return deleteButton; }
    kobu::KobuShapeButton& getGotoButton() noexcept         { return gotoButton; }
    kobu::KobuShapeButton& getLocalButton() noexcept        { return localButton; }
    const juce::ValueTree& getConnection() const noexcept   { return connection; }
    bool showsSource() const noexcept                       { return showSource; }

    /** The bars beside the text in a row of the size (empty when the row has no colour). */
    juce::Rectangle<float> getLeftBarArea() const;
    juce::Rectangle<float> getRightBarArea() const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* b) override;

private:
    juce::Rectangle<float> getInnerBox() const;
    float getSideWidth() const;
    NodeBase* getNodeToShow() const;

    juce::Colour colour;
    juce::WeakReference<NodeBase> node;
    juce::ValueTree connection;
    NodeComponentFactory factory;
    kobu::KobuShapeButton deleteButton, gotoButton, localButton;
    bool showSource = false;

    JUCE_DECLARE_NON_COPYABLE (ConnectionEditor)
};

} // namespace vantra
