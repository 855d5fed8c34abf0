/*
 * Keeps the table's rows in step with the connection tree and lays out the search bar, header and
 * rows. The constructor looks up the tree and registers a queued child listener, whose callback
 * creates or deletes a Row and then calls resized(). Layout runs top down: the sheet's margin and
 * padding come off first, the search bar and header take their strips, and the viewport gets the
 * rest. Header and rows share one width, which keeps captions above their cells.
 */
#include "modules/modulators/ui/mpe/MatrixContent.h"

#include "frontend/controller/MainController.h"
#include "modules/generators/GlobalModulatorContainer.h"
#include "ui/css/ComponentSelectors.h"
#include "ui/css/Renderer.h"
#include "modules/modulators/ui/mpe/MatrixContentRow.h"

namespace kobu
{

namespace
{
    struct Column
    {
        juce::Identifier id;
        const char* caption;
    };
} // namespace

// The order matters: the constructor pairs captions with these ids by position, and each row
// listens for changes of exactly these properties.
const juce::Array<juce::Identifier>& MatrixContent::getPropertyIds()
{
    static const juce::Array<juce::Identifier> ids { MatrixIds::SourceIndex, MatrixIds::TargetId, MatrixIds::Mode,
                                                     MatrixIds::Inverted, MatrixIds::Intensity, MatrixIds::AuxIndex,
                                                     MatrixIds::AuxIntensity };
    return ids;
}

juce::Component* MatrixContent::Header::addColumnLabel (const juce::Identifier& id, const juce::String& caption)
{
    auto* label = addTextElement ({ "#" + id.toString() }, id.toString());

    // The width comes from the function that also sizes the row's cells, so caption and column
    // line up. The caption is put between single quotes and must not contain one itself.
    simple_css::addInlineStyle (label, Row::getColumnStyle (id) + "content: '" + caption + "';" + "height: 24px;"
                                       + "font-weight: bold;" + "font-family: 'Lato';" + "font-size: 14px;"
                                       + "color:rgba(255,255,255,0.4);");
    return label;
}

//==============================================================================
MatrixContent::MatrixContent (MainController* mc, const juce::String& filter)
    : MatrixBase (mc)
{
    static const char* const captions[] = { "Source", "Target", "Mode", "Inverted", "Intensity", "Aux", "Aux Intensity" };

    for (int i = 0; i < getPropertyIds().size(); ++i)
        header.addColumnLabel (getPropertyIds()[i], captions[i]);

    header.addColumnLabel ("Plotter", "Plotter");

    // With no controller or no container the tree stays invalid, no listener is set and the table
    // stays without rows.
    if (mc != nullptr)
        if (auto* container = findFirstGlobalModulatorContainer<GlobalModulatorContainer> (mc->getMainSynthChain()))
            matrixData = container->getMatrixConnectionData();

    targetFilter = filter;

    addAndMakeVisible (searchBar);

    viewport.setViewedComponent (&content, false);
    addAndMakeVisible (viewport);
    viewport.setScrollBarThickness (scrollBarThickness);
    fader.addScrollBarToFade (viewport.getVerticalScrollBar());

    simple_css::setComponentSelectors (this, { ".matrix" });

    if (matrixData.isValid())
    {
        childListener.setCallback (matrixData, valuetree::Asynchronously,
                                   [this] (juce::ValueTree& c, bool wasAdded) { onConnectionAddedOrRemoved (c, wasAdded); });
    }

    addAndMakeVisible (header);
}

MatrixContent::~MatrixContent()
{
    // The callback captures this and edits the rows, so it is stopped before they are deleted.
    childListener.cancel();
    rows.clear();
}

void MatrixContent::setSliderStyle (int newStyle)
{
    if (newStyle == sliderStyle)
        return;

    MatrixBase::setSliderStyle (newStyle);

    for (auto* r : rows)
        r->setSliderStyle (newStyle);
}

void MatrixContent::onConnectionAddedOrRemoved (juce::ValueTree connection, bool wasAdded)
{
    // With a filter set, additions and removals for other targets are both ignored; the id must
    // match exactly.
    if (targetFilter.isNotEmpty() && connection[MatrixIds::TargetId].toString() != targetFilter)
        return;

    if (wasAdded)
    {
        auto* row = new Row (getMainController(), connection, targetFilter.isNotEmpty());
        row->setSliderStyle (sliderStyle);
        content.addAndMakeVisible (row);
        row->setLookAndFeel (&getLookAndFeel());

        if (auto* root = simple_css::CSSRootComponent::find (this))
            row->setCSS (root->css);

        rows.add (row);
    }
    else
    {
        for (int i = 0; i < rows.size(); ++i)
        {
            // ValueTree's == compares the underlying node, not its properties, so of two
            // connections with equal settings the right row goes.
            if (rows.getUnchecked (i)->data == connection)
            {
                rows.remove (i);
                break;
            }
        }
    }

    resized();
}

void MatrixContent::resized()
{
    auto area = getLocalBounds();

    if (auto* root = simple_css::CSSRootComponent::find (this))
    {
        area = getAreaInsideMarginAndPadding (*root, *this, area);

        header.setCSS (root->css);
    }

    // The scroll bar's width is kept free even while the bar is not showing, so rows keep their
    // width when it appears: an area 800 wide gives rows of 788.
    const auto rowWidth = juce::jmax (0, area.getWidth() - viewport.getScrollBarThickness());

    searchBar.setBounds (area.removeFromTop (juce::jmin (searchBar.getPreferredHeight(), area.getHeight())));

    // Applying the sheets above can hide the header, so its visibility is tested only now.
    if (header.isVisible())
    {
        const auto h = rowWidth > 0 ? (int) header.calculateLayoutSize ((float) rowWidth) : 0;
        header.setBounds (area.removeFromTop (juce::jmin (h, area.getHeight())).withWidth (rowWidth));
    }

    viewport.setBounds (area);

    const int y = MatrixBase::stackRows (rows, rowWidth);

    content.setSize (rowWidth, y);
    repaint();
}

void MatrixContent::paint (juce::Graphics& g)
{
    auto* root = simple_css::CSSRootComponent::find (this);

    if (root == nullptr)
        return;

    if (auto sheet = root->css.getForComponent (this))
    {
        simple_css::Renderer r (this, &root->stateWatcher);
        r.forcePseudoClassState = true;
        // A table without rows is painted in the empty state, which lets the sheet style it
        // differently.
        r.pseudoClassState = rows.isEmpty() ? (int) simple_css::PseudoClassType::Empty : 0;
        root->stateWatcher.checkChanges ({ this }, sheet, r.pseudoClassState);
        r.drawBackground (g, getLocalBounds().toFloat(), sheet);
        r.renderText (g, getLocalBounds().toFloat(), {}, sheet);
    }
}

} // namespace kobu
