#pragma once

#include "frontend/controller/ControlledObject.h"
#include "nodegraph/NodeBase.h"
#include "markdown/ui/MarkdownRenderer.h"
#include "ui/laf/KobuShapeButton.h"
#include "update/ValueTreePropertyListeners.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>

namespace vantra
{

/** The help of one node: its "Comment" rendered as markdown beside the node's box in the
    graph, in the node's "NodeColour" (0xff90ffb1 when the node has none).

    It follows both properties asynchronously on the message thread (a loaded comment is
    rendered once the first delivery arrived). The help is as wide as the comment's widest
    line in the default font at height 14, plus 10, at most 300, and as high as the rendered
    markdown at that width. Its links are made against the documentation of the node's main
    controller (ProjectDocDatabaseHolder::getFor()), the one the documentation preview shows.
    A collapsed help shows only its comment button (the "comment" icon), made on demand by
    initCommentButton() and placed by the container that draws the help: its tooltip is the
    comment's first line (with " [...] (click to show full content)" when there are more), and
    a click expands the help and lays the graph out again.

    The interface keeps one help manager per node in the shared Registry, so that every
    component and layout pass that shows a node sees the same one:

    @code
    juce::SharedResourcePointer<HelpManager::Registry> helps;
    auto& help = helps->getFor (*node);
    @endcode

    Message thread only.
*/
class HelpManager : public kobu::ControlledObject,
                    public kobu::PathFactory
{
public:
    /** Told by a help manager when its size or its look changes. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The help's area is now that wide (the comment width plus 30) and high. */
        virtual void helpChanged (float newWidth, float newHeight) = 0;
        virtual void repaintHelp() = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    /** The help managers of the nodes that the interface shows, one per node, made when first
        asked for. Hold it through juce::SharedResourcePointer; the help managers go with it.
    */
    class Registry
    {
    public:
        Registry() = default;

        /** The node's help manager (made on the first request). */
        HelpManager& getFor (NodeBase& node);

        /** The node's help manager, or null when none was made. */
        HelpManager* find (const NodeBase& node) const;

    private:
        std::map<const NodeBase*, std::unique_ptr<HelpManager>> helps;

        JUCE_DECLARE_NON_COPYABLE (Registry)
    };

    static constexpr juce::uint32 defaultColour = 0xff90ffb1;
    static constexpr float maxWidth = 300.0f;

    explicit HelpManager (NodeBase& node);
    ~HelpManager() override;

    NodeBase* getNode() const noexcept                       { return node.get(); }

    bool isCommentCollapsed() const noexcept                 { return collapsed; }

    /** Collapses the help to its comment button or expands it again. */
    void setCommentCollapsed (bool shouldBeCollapsed);

    juce::Colour getColour() const noexcept                  { return juce::Colour (colour); }
    float getWidth() const noexcept                          { return width; }
    float getHeight() const noexcept                         { return height; }
    const juce::String& getComment() const noexcept          { return lastText; }

    /** The rendered comment; null while the comment is empty. */
    const kobu::MarkdownRenderer* getRenderer() const noexcept { return renderer.get(); }

    /** Sets the size of the help, as measuring the comment does, and tells the listeners
        (a collapsed help too: its button takes room once it has a comment).
    */
    void setHelpSize (float newWidth, float newHeight);

    /** The room the help takes beside or below the box: (width + 30, height + 20) with a
        rendered comment, (30, 30) collapsed when the help has a size, else nothing.
    */
    juce::Point<float> getHelpExtent() const noexcept;

    /** True when the help lies below the node's box rather than to its right: inside a serial
        container laid out side by side ("IsVertical" false).
    */
    static bool isHelpBelow (const NodeBase& node);

    /** The node's box without the help's area; a folded node is 24 high. */
    juce::Rectangle<int> getBoundsWithoutHelp (juce::Rectangle<int> box) const;

    /** Draws the help into the area (or places the comment button there when collapsed). */
    void render (juce::Graphics& g, juce::Rectangle<float> area);

    /** Makes the comment button when there is none yet (a shape button named "comment" with
        this help's icon and the comment's tooltip), shown while the help is collapsed. The
        caller adds it to the component that draws the help.
    */
    void initCommentButton();

    /** Moves the comment button into the component that draws this help: it leaves the
        component that held it; when the node has a comment it is made if needed and added to
        holder, and the help collapses to it unless the network shows its comments.
    */
    void holdCommentButtonIn (juce::Component& holder, bool commentsShown);

    /** Sets the button's tooltip from the comment. */
    void updateCommentTooltip();

    /** The comment button, or null before initCommentButton(). */
    kobu::KobuShapeButton* getCommentButton() const noexcept { return commentButton.get(); }

    /** The button's tooltip for a comment: its first line, with " [...] (click to show full
        content)" when it has more.
    */
    static juce::String getCommentTooltip (const juce::String& comment);

    /** The width of a comment: its widest line at height 14 plus 10, at most 300; 0 when
        empty.
    */
    static float getCommentWidth (const juce::String& comment);

    /** The comment icon: the same path whatever the name. */
    juce::Path createPath (const juce::String& name) const override;

    void addListener (Listener* l)                           { listeners.addIfNotAlreadyThere (l); }
    void removeListener (Listener* l)                        { listeners.removeAllInstancesOf (l); }

private:
    void propertyChanged (const juce::Identifier& id, const juce::var& value);
    void commentChanged (const juce::String& newComment);
    kobu::MarkdownLayout::StyleData getStyle() const;
    void colourChanged (const juce::var& value);

    template <class F>
    void callListeners (F&& f);

    bool collapsed = false;
    juce::String lastText;
    juce::uint32 colour = defaultColour;
    float width = maxWidth;
    float height = 0.0f;
    juce::WeakReference<NodeBase> node;
    juce::Array<juce::WeakReference<Listener>> listeners;
    std::unique_ptr<kobu::MarkdownRenderer> renderer;
    kobu::valuetree::PropertyListener commentListener;
    std::unique_ptr<kobu::KobuShapeButton> commentButton;

    JUCE_DECLARE_NON_COPYABLE (HelpManager)
};

} // namespace vantra
