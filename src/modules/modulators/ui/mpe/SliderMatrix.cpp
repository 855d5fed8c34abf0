/*
 * Builds one row of intensity sliders per modulation target and keeps them in step with the
 * container's connection tree. A moved slider calls its Row, which finds or creates the connection
 * in the tree and writes to it with undo; the tree's queued listeners then call back into the
 * matrix, which updates the matching sliders. A slider's position in its row is also its source
 * index, and this links the header captions, the menu and the tree. The container and the source
 * list must be set before the rows are built, because each Row reads both in its constructor.
 */
#include "modules/modulators/ui/mpe/SliderMatrix.h"

#include "frontend/controller/MainController.h"
#include "modules/modulators/MatrixModulator.h"
#include "ui/css/CSSRootComponent.h"
#include "ui/css/ComponentSelectors.h"
#include "ui/css/Renderer.h"

namespace kobu
{

//==============================================================================
SliderMatrix::Row::Row (SliderMatrix& owner, const juce::String& target)
    : RowBase (owner.getMainController()),
      matrix (owner),
      targetId (target)
{
    simple_css::setInlineStyle (this, "display:flex;");
    textElementType = simple_css::ElementType::Label;

    // The caption has the same fixed 80 pixels as "Targets" in the header. The sliders and the
    // header's source captions share the rest with flex-grow 1, so a slider stands under the name
    // of its source.
    auto* caption = addTextElement ({ ".targetLabel" }, targetId);
    caption->getProperties().remove (simple_css::ComponentPropertyIds::style);
    simple_css::setInlineStyle (caption, "width:80px;flex-grow:0;");

    for (int i = 0; i < matrix.sources.size(); ++i)
    {
        // The row's array owns the slider. Sliders must be added in the order of the sources, as
        // getSourceIndex() returns the slider index unchanged.
        auto* s = new IntensitySlider (matrix.sources[i]);
        s->onModifierClick = [this] (const juce::MouseEvent& e) { showConnectionMenu (e); };
        // The return value 0 has two uses: a double click or an alt-click resets the slider to it,
        // and sliderDragEnded() compares against it to decide whether the connection goes.
        s->setDoubleClickReturnValue (true, 0.0, juce::ModifierKeys::altModifier);
        simple_css::setComponentSelectors (s, { ".slider" });
        simple_css::setInlineStyle (s, "height:30px;flex-grow:1;");
        addFlexItem (*s);
        s->addListener (this);
        sliders.add (s);

        // Looks up without creating, so that opening the editor writes nothing into the tree. A
        // stored connection with intensity 0 is shown as inactive.
        const auto c = getConnectionData (i, false);
        IntensitySlider::updateFromConnection (s, c.isValid() && (double) c[MatrixIds::Intensity] != 0.0, c, true);
    }

    updateTarget();
}

SliderMatrix::Row::~Row()
{
    for (auto* s : sliders)
        s->removeListener (this);
}

int SliderMatrix::Row::getSliderMode (int index) const
{
    // A stored mode wins. Without one the slider's displayedMode answers, which
    // setTargetModulator() presets; an index outside the row gives a null slider and so 0.
    if (auto c = getConnectionData (index, false); c.isValid() && c.hasProperty (MatrixIds::Mode))
        return (int) c[MatrixIds::Mode];

    if (auto* s = sliders[index])
        return s->displayedMode;

    return 0;
}

juce::ValueTree SliderMatrix::Row::getConnectionData (int sliderIndex, bool createIfMissing) const
{
    auto data = matrix.getMatrixData();

    // Returns the first connection that fits both target and source. A row with an empty target id
    // accepts any target, so there the source index alone decides.
    for (auto c : data)
        if ((targetId.isEmpty() || c[MatrixIds::TargetId].toString() == targetId) && (int) c[MatrixIds::SourceIndex] == sliderIndex)
            return c;

    // Creation needs a valid tree. Once the container is gone the result is an invalid tree, even
    // with createIfMissing set, so callers have to test it.
    if (createIfMissing && data.isValid())
        return MatrixIds::Helpers::addConnection (data, matrix.getMainController(), targetId, sliderIndex);

    return {};
}

void SliderMatrix::Row::sliderValueChanged (juce::Slider* s)
{
    // A slider of another class casts to null, which the array does not hold, so the index becomes
    // -1 and the call ends.
    const auto index = sliders.indexOf (dynamic_cast<IntensitySlider*> (s));

    if (index == -1)
        return;

    // The first movement of an unconnected slider creates its connection here, and later movements
    // find that one and only change its intensity. Passing through 0 during a drag keeps the
    // connection; removal waits for sliderDragEnded().
    if (auto c = getConnectionData (index, true); c.isValid())
        c.setProperty (MatrixIds::Intensity, s->getValue(), matrix.getMainController()->getControlUndoManager());
}

void SliderMatrix::Row::sliderDragEnded (juce::Slider* s)
{
    const auto index = sliders.indexOf (dynamic_cast<IntensitySlider*> (s));

    if (index == -1)
        return;

    // The comparison is exact: letting go at 0 removes the connection, while a value such as 0.01
    // keeps it.
    if (s->getValue() == s->getDoubleClickReturnValue())
        MatrixIds::Helpers::removeConnection (matrix.getMatrixData(), targetId, index,
                                              matrix.getMainController()->getControlUndoManager());
}

juce::PopupMenu SliderMatrix::Row::createConnectionMenu (int sliderIndex) const
{
    juce::PopupMenu m;
    const auto c = getConnectionData (sliderIndex, false);

    // The empty menu is the signal by which showConnectionMenu() knows that there is nothing to
    // open.
    if (! c.isValid())
        return m;

    // Item ids 2 to 4 are the mode plus 2, and applyMenuResult() subtracts it again: "Bipolar" has
    // id 4 and stores mode 2. Id 0 must stay unused, since JUCE reports a dismissed menu with it.
    const auto mode = (int) c[MatrixIds::Mode];
    m.addItem (1, "Invert", true, (bool) c[MatrixIds::Inverted]);
    m.addSeparator();
    m.addItem (2, "Scale", true, mode == 0);
    m.addItem (3, "Unipolar", true, mode == 1);
    m.addItem (4, "Bipolar", true, mode == 2);
    return m;
}

void SliderMatrix::Row::applyMenuResult (int sliderIndex, int result)
{
    // Looks the connection up again rather than keeping it from the time the menu opened, because
    // it may have been removed in between; an invalid tree then ends the call.
    auto c = getConnectionData (sliderIndex, false);

    if (result == 0 || ! c.isValid())
        return;

    auto* um = matrix.getMainController()->getControlUndoManager();

    if (result == 1)
        c.setProperty (MatrixIds::Inverted, ! (bool) c[MatrixIds::Inverted], um);
    else if (result >= 2 && result <= 4)
        c.setProperty (MatrixIds::Mode, result - 2, um);
}

void SliderMatrix::Row::showConnectionMenu (const juce::MouseEvent& e)
{
    const auto index = sliders.indexOf (dynamic_cast<IntensitySlider*> (e.eventComponent));

    if (index == -1)
        return;

    auto menu = createConnectionMenu (index);

    if (menu.getNumItems() == 0)
        return;

    menu.setLookAndFeel (&getLookAndFeel());

    // Asynchronous: the row may be gone when the menu closes.
    juce::Component::SafePointer<Row> safeThis (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withMousePosition(), [safeThis, index] (int result)
    {
        if (safeThis != nullptr)
            safeThis->applyMenuResult (index, result);
    });
}

void SliderMatrix::Row::applySearch (bool matches, const juce::String& searchText)
{
    // Slider names are lowered before the comparison but the search text is not, so callers must
    // pass it in lower case. If at least one name contains it, only those sliders are shown;
    // otherwise all sliders return and "matches" decides whether the row is visible.
    juce::Array<IntensitySlider*> matching;

    if (searchText.isNotEmpty())
        for (auto* s : sliders)
            if (s->getName().toLowerCase().contains (searchText))
                matching.add (s);

    if (! matching.isEmpty())
    {
        for (auto* s : sliders)
        {
            // The flag is set along with the visibility and before rebuildLayout(), so that the
            // layout is built from the new selection.
            auto& info = childInfo[s];
            info.forceHide = ! matching.contains (s);
            s->setVisible (! info.forceHide);
        }

        rebuildLayout();
        resized();
        return;
    }

    // Takes back what an earlier search has hidden, including when the search text is now empty.
    for (auto* s : sliders)
    {
        childInfo[s].forceHide = false;
        s->setVisible (true);
    }

    rebuildLayout();
    setVisible (matches);
    resized();
}

void SliderMatrix::Row::setTargetModulator (MatrixModulator* modulator)
{
    if (modulator == nullptr)
        return;

    // Presets the mode only for sources without a connection, since a stored mode must not be
    // overruled by the target's default. The numbers are those of the menu: 0 for a gain
    // modulator, 2 for a bipolar one, otherwise 1. The gain test comes first, so a bipolar gain
    // modulator still gets 0.
    for (int i = 0; i < sliders.size(); ++i)
    {
        if (! getConnectionData (i, false).isValid())
        {
            int mode = 1;

            if (modulator->getMode() == Modulation::Gain)
                mode = 0;
            else if (modulator->isBipolar())
                mode = 2;

            sliders.getUnchecked (i)->displayedMode = mode;
        }
    }

    RowBase::setTargetModulator (modulator);
}

void SliderMatrix::Row::resized()
{
    // Also protects the division by the number of sliders below.
    if (sliders.isEmpty() || getWidth() == 0 || getHeight() == 0)
        return;

    if (cssApplied)
    {
        FlexboxComponent::resized();
        return;
    }

    // Whole pixels only: a row of 100 pixels with three sliders gives 33 each, at 0, 33 and 66,
    // and leaves one pixel free on the right.
    const auto w = getWidth() / sliders.size();
    int x = 0;

    for (auto* s : sliders)
    {
        const auto width = juce::jlimit (0, juce::jmax (0, getWidth() - x), w);
        s->setBounds (x, 0, width, getHeight());
        x += width;
    }
}

//==============================================================================
SliderMatrix::SliderMatrix (MainController* mc, const juce::String& targetFilter)
    : MatrixBase (mc)
{
    // Without a controller the container stays null. getMatrixData() then returns an invalid tree,
    // so the sliders have no connections and the listeners below are not attached.
    container = mc != nullptr ? findFirstGlobalModulatorContainer<GlobalModulatorContainer> (mc->getMainSynthChain()) : nullptr;
    simple_css::setComponentSelectors (this, { ".matrix" });

    MatrixIds::Helpers::fillModSourceList (mc, sources);

    // A filter narrows the matrix to the one row of that target. Otherwise the full target list is
    // used, less its "no connection" entry, which would make a row that leads nowhere.
    if (targetFilter.isNotEmpty())
        targets.add (targetFilter);
    else
    {
        MatrixIds::Helpers::fillModTargetList (mc, targets, MatrixIds::Helpers::AllTargets);
        targets.removeString (MatrixIds::noConnection);
    }

    addAndMakeVisible (searchBar);

    header = std::make_unique<Header>();
    auto* targetCaption = header->addTextElement ({ ".targetLabel" }, "Targets");
    simple_css::addInlineStyle (targetCaption, "width:80px;flex-grow:0;");

    for (const auto& s : sources)
    {
        auto* caption = header->addTextElement ({}, s);
        simple_css::addInlineStyle (caption, "flex-grow:1;");
    }

    addAndMakeVisible (*header);

    addAndMakeVisible (viewport);
    // False leaves the ownership with the matrix: content is a member, and the viewport must not
    // delete it.
    viewport.setViewedComponent (&content, false);
    fader.addScrollBarToFade (viewport.getVerticalScrollBar());

    for (const auto& t : targets)
    {
        auto* row = rows.add (new Row (*this, t));
        content.addAndMakeVisible (row);
    }

    if (auto data = getMatrixData(); data.isValid())
    {
        // The connections are children of the data tree, hence the recursive listener. It watches
        // Intensity and Mode only; both callbacks are queued and capture this, which is why the
        // destructor cancels them.
        propertyListener.setCallback (data, { MatrixIds::Intensity, MatrixIds::Mode }, valuetree::Asynchronously,
                                      [this] (juce::ValueTree& c, const juce::Identifier& id) { onConnectionPropertyChange (c, id); });
        childListener.setCallback (data, valuetree::Asynchronously,
                                   [this] (juce::ValueTree& c, bool wasAdded) { onConnectionAddedOrRemoved (c, wasAdded); });
    }
}

SliderMatrix::~SliderMatrix()
{
    // Cancelled first, so that no queued callback reaches rows that are being deleted. The rows
    // follow while the matrix they refer to still has all its members.
    childListener.cancel();
    propertyListener.cancel();
    rows.clear();
}

juce::ValueTree SliderMatrix::getMatrixData() const
{
    // The reference is weak and typed as Processor, hence the cast; a deleted container reads as
    // null and ends in the invalid tree.
    if (auto* c = dynamic_cast<GlobalModulatorContainer*> (container.get()))
        return c->getMatrixConnectionData();

    return {};
}

void SliderMatrix::setSliderStyle (int newStyle)
{
    if (newStyle == sliderStyle)
        return;

    MatrixBase::setSliderStyle (newStyle);

    // The base class is told of the style above; sliders that already exist have to be restyled
    // one by one.
    for (auto* r : rows)
        for (auto* s : r->sliders)
            MatrixBase::applySliderStyle (*s, newStyle);
}

void SliderMatrix::onConnectionPropertyChange (juce::ValueTree& connection, const juce::Identifier& id)
{
    const auto source = (int) connection[MatrixIds::SourceIndex];
    const auto target = connection[MatrixIds::TargetId].toString();

    for (auto* r : rows)
    {
        // A row without a target id takes the changes of every target, matching the lookup in
        // getConnectionData().
        if (r->targetId.isNotEmpty() && r->targetId != target)
            continue;

        // The source index comes from the tree and may be -1 or beyond the sliders, so it is
        // checked before the unchecked access.
        if (juce::isPositiveAndBelow (source, r->sliders.size()) && (id == MatrixIds::Intensity || id == MatrixIds::Mode))
            IntensitySlider::updateFromConnection (r->sliders.getUnchecked (source), true, connection, true);

        if (id == MatrixIds::Mode)
            r->updateTarget();
    }
}

void SliderMatrix::onConnectionAddedOrRemoved (juce::ValueTree& connection, bool wasAdded)
{
    const auto source = (int) connection[MatrixIds::SourceIndex];
    const auto target = connection[MatrixIds::TargetId].toString();

    // A removed connection may have lost its source or target by the time this queued call runs,
    // so it no longer tells which slider it belonged to. In that case every slider is compared
    // with the tree, and those without a connection are switched off.
    if (! wasAdded && (source == -1 || target.isEmpty()))
    {
        const auto data = getMatrixData();

        for (auto* r : rows)
            for (int i = 0; i < r->sliders.size(); ++i)
                if (! MatrixIds::Helpers::getConnection (data, i, r->targetId).isValid())
                    IntensitySlider::updateFromConnection (r->sliders.getUnchecked (i), false, connection, true);

        return;
    }

    for (auto* r : rows)
    {
        if (r->targetId.isEmpty() || r->targetId == target)
        {
            if (juce::isPositiveAndBelow (source, r->sliders.size()))
                IntensitySlider::updateFromConnection (r->sliders.getUnchecked (source), wasAdded, connection, true);

            // Stops at the first row that fits, whether or not the source index belonged to one of
            // its sliders.
            break;
        }
    }
}

void SliderMatrix::resized()
{
    auto area = getLocalBounds();

    if (auto* root = simple_css::CSSRootComponent::find (this))
    {
        area = getAreaInsideMarginAndPadding (*root, *this, area);

        // The header and the rows get their CSS before they are measured further down, as their
        // heights can depend on it.
        header->setCSS (root->css);

        for (auto* r : rows)
            r->setCSS (root->css);
    }

    searchBar.setBounds (area.removeFromTop (juce::jmin (searchBar.getPreferredHeight(), area.getHeight())));

    if (header->isVisible())
    {
        const auto h = area.getWidth() > 0 ? (int) header->calculateLayoutSize ((float) area.getWidth()) : 0;
        header->setBounds (area.removeFromTop (juce::jmin (h, area.getHeight())));
    }

    viewport.setBounds (area);

    // The matrix sets no scroll-bar thickness of its own: the rows take the viewport's width.
    const auto rowWidth = viewport.getWidth();
    const int y = MatrixBase::stackRows (rows, rowWidth);

    content.setSize (rowWidth, y);

    // Restyles only when the content changes between empty and filled, or at the first layout,
    // when the last height is still -1. Going from 0 to 76 pixels refreshes; going from 76 to 38
    // does not.
    if ((lastContentHeight == 0) != (y == 0) || lastContentHeight < 0)
    {
        getProperties().set ("manualPseudoState", y == 0 ? (int) simple_css::PseudoClassType::Empty : 0);
        simple_css::refreshComponentStyle (this);
        repaint();
    }

    // Stored last, because the test above needs the height of the previous layout.
    lastContentHeight = y;
}

void SliderMatrix::paint (juce::Graphics& g)
{
    const bool empty = content.getWidth() == 0 || content.getHeight() == 0;
    paintStyledBackground (*this, g, empty ? juce::String ("No connections") : juce::String());
}

} // namespace kobu
