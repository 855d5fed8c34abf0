/*
 * Shows a row of small arcs below a slider, one for each given modulation source, and lets the
 * mouse change, retype, invert or remove the connection behind each arc. The connections live in
 * the matrix value tree; sourceIndexes, sourceNames and the value and converter vectors are
 * parallel lists over the same rows, and hoverIndex picks the row that text, menu, drag and editor
 * act on. Edits go into the tree through the undo manager, while painting takes the intensities
 * from currentValues, so an edit has to update both. Closing is posted to the message loop, so
 * that a mouse, timer or menu callback returns before the slider takes the popup down.
 */
#include "ui/widgets/KoSliderHoverPopup.h"

#include "ui/css/CSSRootComponent.h"

#include "identifiers/SharedIdentifiers.h"
#include "core/modulation/MatrixIds.h"
#include "core/modulation/ui/IntensityTextConverter.h"
#include "frontend/controller/MainController.h"
#include "identifiers/StaticTypefaces.h"

#include <atomic>

namespace kobu
{

//==============================================================================
KoSlider::HoverPopupLookandFeel::PositionData KoSlider::HoverPopupLookandFeel::getPositionData (KoSlider& s, const juce::StringArray& sourceNames)
{
    // The rectangles are in the coordinates of the slider's parent, the component that the popup
    // is added to; the popup's constructor makes them local. With the slider at x 100 and bottom
    // 50, two sources get cells at (100, 55) and (130, 55), and the text starts at x 170.
    PositionData d;
    const auto bounds = s.getBounds();
    auto x = bounds.getX();
    const auto y = bounds.getBottom() + 5;

    for (int i = 0; i < sourceNames.size(); ++i, x += 30)
        d.rowBounds.add ({ x, y, 30, 30 });

    // The loop leaves x just past the last cell, so the text follows the row at any number of
    // sources; with no sources it starts 10 pixels right of the slider's left edge.
    d.textBounds = { x + 10, y, 100, 30 };
    return d;
}

void KoSlider::HoverPopupLookandFeel::drawHoverPopupBackground (juce::Graphics& g, KoSlider&, const ItemData& item, juce::Rectangle<int> textBounds)
{
    // paint() sets selected here only while a row is hovered, so without one neither the text box
    // nor its fill is drawn.
    if (! item.selected)
        return;

    g.setColour (juce::Colour (0xffe0e0e0));
    g.fillRoundedRectangle (textBounds.toFloat(), 3.0f);
    g.setColour (juce::Colour (0xff313131));
    g.setFont (StaticTypefaces::getRegularFont (13.0f));

    const auto textArea = textBounds.withTrimmedLeft (3).withWidth (juce::jmax (0, textBounds.getWidth() - 6));
    g.drawText (item.sourceName + ": " + item.valueText, textArea, juce::Justification::centredLeft, true);
}

void KoSlider::HoverPopupLookandFeel::drawHoverPopupItem (juce::Graphics& g, KoSlider& s, const ItemData& item)
{
    const auto a = item.area;
    // The 4 pixel inset leaves room for the 3 pixel stroke. A 30 x 30 cell gives radii of 11
    // around its centre; a cell smaller than the inset gives 0 and not a negative radius.
    const auto rx = juce::jmax (0.0f, (a.getWidth() - 8.0f) * 0.5f);
    const auto ry = juce::jmax (0.0f, (a.getHeight() - 8.0f) * 0.5f);
    const auto cx = a.getX() + 4.0f + rx;
    const auto cy = a.getY() + 4.0f + ry;

    float start = 0.0f, end = 1.0f;

    switch (item.mode)
    {
        // Angles are radians clockwise from the top, and the full track runs from -2.5 to 2.5.
        // Mode 0 fills from the left end: 0.75 ends at 1.25. Mode 1 fills from the top in the
        // direction of the sign: -0.4 ends at -1.0. Mode 2 spreads to both sides: 0.4 covers -1.0
        // to 1.0.
        case 0:  start = -2.5f; end = item.value * 5.0f - 2.5f; break;
        case 1:  start = 0.0f; end = item.value * 2.5f; break;
        case 2:  start = -(item.value * 2.5f); end = item.value * 2.5f; break;
        default: break;
    }

    const juce::PathStrokeType stroke (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    auto arcPath = [&] (float from, float to)
    {
        juce::Path p;
        // These two sub-paths hold no line; they stretch the path's bounds to the whole cell,
        // however short the arc is.
        p.startNewSubPath (a.getTopLeft());
        p.startNewSubPath (a.getBottomRight());
        p.addCentredArc (cx, cy, rx, ry, 0.0f, from, to, true);
        return p;
    };

    g.setColour (juce::Colour (0x44000000));
    g.strokePath (arcPath (-2.5f, 2.5f), stroke);

    auto colour = s.findColour (0xff123533, true);

    // A fully transparent colour would leave the value arc invisible, so it gives way to a
    // translucent white.
    if (colour.getAlpha() == 0)
        colour = juce::Colour (0xccffffff);

    // Unless the row is pressed, its arc has 80 % of the colour's alpha: the fallback's 204
    // becomes 163.
    if (! item.mouseDown)
        colour = colour.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt (colour.getAlpha() * 0.8f)));

    g.setColour (colour);
    g.strokePath (arcPath (start, end), stroke);
}

//==============================================================================
namespace
{
    PooledUIUpdater* updaterOf (KoSlider& s)
    {
        // Each step may be null (a slider without a module, a module without a controller); the
        // null is then handed on to the timer base.
        auto* p = s.getProcessor();
        auto* mc = p != nullptr ? p->getMainController() : nullptr;
        return mc != nullptr ? mc->getGlobalUIUpdater() : nullptr;
    }
}

// Takes positions in the parent's coordinates, sizes the popup to enclose them and then shifts
// them into its own. The rows in sourceIndexes, names and rowBounds must be in the same order, as
// they are matched by index alone.
KoSlider::HoverPopup::HoverPopup (KoSlider& parent, const juce::ValueTree& data, const juce::String& target,
                                  const juce::Array<int>& indexes, const juce::StringArray& names,
                                  const HoverPopupLookandFeel::PositionData& positionData)
    : SimpleTimer (updaterOf (parent), true),
      parentSlider (&parent),
      targetId (target),
      matrixData (data),
      sourceIndexes (indexes),
      sourceNames (names),
      rowBounds (positionData.rowBounds),
      textBounds (positionData.textBounds),
      dragSensitivity (positionData.dragSensitivity),
      dragStyle (positionData.dragStyle)
{
    // Starts the grace period now; timerCallback() measures the time outside from this value.
    lastInsideTime = juce::Time::getMillisecondCounter();

    juce::Rectangle<int> area;

    for (const auto& r : rowBounds)
        area = area.isEmpty() ? r : area.getUnion (r);

    if (! textBounds.isEmpty())
        area = area.isEmpty() ? textBounds : area.getUnion (textBounds);

    area = area.expanded (positionData.margin);
    // A negative margin can shrink the area below nothing, so the size is held at 0 or more.
    area.setSize (juce::jmax (0, area.getWidth()), juce::jmax (0, area.getHeight()));

    if (auto* p = parent.getParentComponent())
        p->addAndMakeVisible (this);

    // The popup is added to its parent before this, so that getScreenBounds() below takes the
    // parent's position into account. The hover area is one rectangle around popup and slider,
    // including the gap between them, and is taken once: it doesn't follow a later move.
    setBounds (area);
    hoverArea = getScreenBounds().getUnion (parent.getScreenBounds());

    // Hit tests, painting and mouse events use local coordinates, hence the shift by the popup's
    // position; the text area below needs the same shift.
    for (auto& r : rowBounds)
        r = r - area.getPosition();

    textBounds = textBounds - area.getPosition();

    rebuildValues();
}

KoSlider::HoverPopup::~HoverPopup()
{
    // The timer and the editor go first, while the members that their callbacks use still exist.
    stop();
    valueEditor = nullptr;
}

// Returns the first connection of this source that ends at the target; an empty target id accepts
// a connection to any target. The result shares its data with the matrix tree, so setting a
// property on it edits the matrix. With no match it is an invalid tree, whose properties read as 0
// or false.
juce::ValueTree KoSlider::HoverPopup::getConnection (int sourceIndex) const
{
    for (const auto& c : matrixData)
        if (c.hasType (MatrixIds::Connection) && (int) c[MatrixIds::SourceIndex] == sourceIndex
              && (targetId.isEmpty() || c[MatrixIds::TargetId].toString() == targetId))
            return c;

    return {};
}

// Null when the slider, its module or the controller is missing; a value tree then takes the
// change without an undo step.
juce::UndoManager* KoSlider::HoverPopup::getUndoManager()
{
    auto* s = parentSlider.getComponent();
    auto* p = s != nullptr ? s->getProcessor() : nullptr;
    auto* mc = p != nullptr ? p->getMainController() : nullptr;
    return mc != nullptr ? mc->getControlUndoManager() : nullptr;
}

// Mode 0 allows intensities from 0 to 1, the other modes from -1 to 1. A missing connection reads
// as mode 0.
float KoSlider::HoverPopup::getLowerLimit (int row) const
{
    const auto c = getConnection (sourceIndexes[row]);
    return (int) c[MatrixIds::Mode] != 0 ? -1.0f : 0.0f;
}

namespace koSliderHoverPopupHelpers
{
    std::atomic<KoSlider::HoverPopup::IntensityRangeFinder>& getIntensityRangeFinder() noexcept
    {
        // Being local to the function, the pointer is built on first use and is ready even for a
        // caller that runs during static initialisation.
        static std::atomic<KoSlider::HoverPopup::IntensityRangeFinder> finder { nullptr };
        return finder;
    }
} // namespace koSliderHoverPopupHelpers

// Replaces the finder for all popups; null takes it away, and rebuildValues() then uses its other
// ranges. An open popup keeps its converters until its next rebuild.
bool KoSlider::HoverPopup::installIntensityRangeFinder (IntensityRangeFinder finder) noexcept
{
    koSliderHoverPopupHelpers::getIntensityRangeFinder().store (finder);
    return true;
}

// Fills the three per-row vectors anew from the matrix tree, one entry per source even where the
// connection is missing (value 0, mode 0), so that a row index stays valid in all of them. Needed
// whenever the rows or a connection's mode change.
void KoSlider::HoverPopup::rebuildValues()
{
    dragStartValues.clear();
    currentValues.clear();
    intensityConverters.clear();

    auto* s = parentSlider.getComponent();
    auto* module = s != nullptr ? s->getProcessor() : nullptr;
    const int attributeIndex = s != nullptr ? s->getParameter() : -1;

    // A target of matrix modulators shows its intensities in the range and unit of the
    // modulator that serves it; a control of an interface script in those that its own
    // matrix connection gives for each source.
    const bool matrixTarget = module != nullptr && MatrixIds::Helpers::getTargetState (module->getMainController(), targetId) == 1;
    std::vector<ProcessorRangeReference> ranges;
    auto* finder = koSliderHoverPopupHelpers::getIntensityRangeFinder().load();
    // The finder fills the ranges before their count is compared. A list of another length is
    // dropped as a whole, because the loop below reads ranges[i] for each source.
    const bool rangesFound = finder != nullptr && finder (module, attributeIndex, targetId, matrixTarget, sourceIndexes, ranges)
                              && ranges.size() == (size_t) sourceIndexes.size();

    for (int i = 0; i < sourceIndexes.size(); ++i)
    {
        const auto c = getConnection (sourceIndexes[i]);
        const auto v = c.isValid() ? (float) c[MatrixIds::Intensity] : 0.0f;
        dragStartValues.push_back (v);
        currentValues.push_back (v);

        MatrixIds::Helpers::IntensityTextConverter::ConstructData cd;

        const auto fromRangeReference = [&cd] (const ProcessorRangeReference& r)
        {
            cd.modulatedModule = r.processor;
            cd.targetAttribute = r.index;
            cd.converterModeName = r.textMode;
            cd.targetRange = r.range.range;
        };

        // The finder's range wins; next comes the slider's own attribute. A matrix target without
        // found ranges gets neither and keeps the defaults of the construct data.
        if (rangesFound)
        {
            fromRangeReference (ranges[(size_t) i]);
        }
        else if (s != nullptr && ! matrixTarget)
        {
            // A slider of a module's own attribute shows the intensity in that attribute's range.
            cd.modulatedModule = module;
            cd.targetAttribute = attributeIndex;
            cd.converterModeName = s->getValueToTextConverter().modeName;
            cd.targetRange = s->getRange();
        }

        cd.intensityMode = c.isValid() ? (int) c[MatrixIds::Mode] : 0;
        intensityConverters.push_back (ValueToTextConverter::createForCustomConverter (new MatrixIds::Helpers::IntensityTextConverter (cd)));
    }

    repaint();
}

juce::String KoSlider::HoverPopup::getValueText (int row) const
{
    if (! juce::isPositiveAndBelow (row, (int) intensityConverters.size()))
        return {};

    return intensityConverters[(size_t) row] (currentValues[(size_t) row]);
}

// Drops the flags that hold the popup open and posts the close; the popup still exists when this
// returns.
void KoSlider::HoverPopup::closeOnSourceChange()
{
    keepOpen = false;
    mouseOverSlider = false;
    clear();
}

void KoSlider::HoverPopup::setIntensityFromText (int row, const juce::String& text)
{
    if (! juce::isPositiveAndBelow (row, (int) intensityConverters.size()))
        return;

    auto c = getConnection (sourceIndexes[row]);
    // The typed value is held to the limits of the row's mode: 1.4 becomes 1.0, while -0.3 becomes
    // 0 in mode 0 and stays -0.3 in the others.
    const auto value = juce::jlimit (getLowerLimit (row), 1.0f, (float) intensityConverters[(size_t) row].textToValue (text));

    currentValues[(size_t) row] = value;

    if (c.isValid())
        c.setProperty (MatrixIds::Intensity, value, getUndoManager());

    repaint();
}

void KoSlider::HoverPopup::showEditor()
{
    if (! juce::isPositiveAndBelow (hoverIndex, (int) intensityConverters.size()))
        return;

    // Typing may go on with the mouse far away; without this flag the timer would close the popup
    // under the editor. commitEditor() clears it.
    keepOpen = true;
    valueEditor = std::make_unique<juce::TextEditor>();
    addAndMakeVisible (*valueEditor);

    if (auto* s = parentSlider.getComponent())
        valueEditor->setLookAndFeel (&s->getLookAndFeel());

    valueEditor->setText (intensityConverters[(size_t) hoverIndex] (currentValues[(size_t) hoverIndex]), true);
    valueEditor->setBounds (textBounds);

    // In a style-sheet interface the sheet for text inputs styles the editor (its padding is
    // taken from its bounds).
    if (auto* s = parentSlider.getComponent())
        if (auto* root = simple_css::CSSRootComponent::find (s))
            if (auto sheet = root->css.getForComponent (valueEditor.get()))
                sheet->applyToComponent (root, valueEditor.get(), 0);
    // Must come before the focus is grabbed below, so that the old text is selected at once and
    // typing replaces it.
    valueEditor->setSelectAllWhenFocused (true);

    // Return and loss of focus both commit, so clicking elsewhere keeps the typed value.
    valueEditor->onReturnKey = [this] { commitEditor(); };
    valueEditor->onFocusLost = [this] { commitEditor(); };

    if (valueEditor->isShowing())
        valueEditor->grabKeyboardFocus();
}

void KoSlider::HoverPopup::commitEditor()
{
    if (valueEditor == nullptr)
        return;

    setIntensityFromText (hoverIndex, valueEditor->getText());
    keepOpen = false;

    // Deleted later: this runs inside the editor's own callback.
    valueEditor->onReturnKey = nullptr;
    // With the callbacks gone, a loss of focus before the deferred deletion can't commit a second
    // time.
    valueEditor->onFocusLost = nullptr;

    // The popup may itself be deleted before the message arrives; the weak reference then reads
    // null and nothing is done.
    juce::WeakReference<HoverPopup> safe (this);
    juce::MessageManager::callAsync ([safe]
    {
        if (auto* popup = safe.get())
            popup->valueEditor = nullptr;
    });
}

// Takes a valid row out of the display only; the connection is removed by the caller. The last row
// closes the popup instead of leaving it empty.
void KoSlider::HoverPopup::removeConnectionRow (int row)
{
    if (sourceIndexes.size() == 1)
    {
        clear();
        return;
    }

    sourceNames.remove (row);
    sourceIndexes.remove (row);
    // The last cell goes, not the removed row's, so the remaining sources close up: of A, B and C
    // without B, C moves into the second cell. The popup's size and text area stay as they are.
    rowBounds.removeLast();
    // The rows after the removed one have moved, so the old index could name another source. The
    // rebuild then brings the value vectors to the new count.
    hoverIndex = -1;
    rebuildValues();
}

void KoSlider::HoverPopup::removeHoveredConnection()
{
    if (! juce::isPositiveAndBelow (hoverIndex, sourceIndexes.size()))
        return;

    auto c = getConnection (sourceIndexes[hoverIndex]);

    // The row disappears even if its connection has already left the tree.
    if (c.isValid())
        c.getParent().removeChild (c, getUndoManager());

    removeConnectionRow (hoverIndex);
}

void KoSlider::HoverPopup::clear()
{
    // Holds the slider, which owns the popup, and not the popup: the message can arrive after
    // either is gone, and the safe pointer is null once the slider is.
    juce::Component::SafePointer<KoSlider> slider (parentSlider);

    juce::MessageManager::callAsync ([slider]
    {
        if (auto* s = slider.getComponent())
            s->closeCurrentPopup();
    });
}

void KoSlider::HoverPopup::handleMenuResult (int result)
{
    // 0 is the menu's result when it is dismissed without a choice; the flag that mouseDown() set
    // for the menu is then released.
    if (result == 0)
    {
        keepOpen = false;
        return;
    }

    if (! juce::isPositiveAndBelow (hoverIndex, sourceIndexes.size()))
        return;

    auto c = getConnection (sourceIndexes[hoverIndex]);

    switch (result)
    {
        case RemoveConnection:
            removeHoveredConnection();
            break;

        case EnterValue:
            showEditor();
            break;

        case Inverted:
            if (c.isValid())
                c.setProperty (MatrixIds::Inverted, ! (bool) c[MatrixIds::Inverted], getUndoManager());
            break;

        case Scaled:
        case Unipolar:
        case Bipolar:
            // The menu ids Scaled, Unipolar and Bipolar must stay consecutive and in this order,
            // since their distance from Scaled is the stored mode: Bipolar gives 2. The rebuild is
            // needed because each text converter is made for one mode.
            if (c.isValid())
                c.setProperty (MatrixIds::Mode, result - Scaled, getUndoManager());

            rebuildValues();
            break;

        default:
            break;
    }
}

//==============================================================================
KoSlider::HoverPopupLookandFeel& KoSlider::HoverPopup::getPopupLookAndFeel()
{
    auto* s = parentSlider.getComponent();
    jassert (s != nullptr);

    // A look-and-feel of the slider that also implements the popup's drawing interface takes over;
    // otherwise the slider's default one draws. The slider must still exist, which paint() checks
    // before calling this.
    if (auto* laf = dynamic_cast<HoverPopupLookandFeel*> (&s->getLookAndFeel()))
        return *laf;

    return s->getDefaultPopupLookAndFeel();
}

// Only the cells and the text area take the mouse; clicks in the margin or in gaps reach the
// components behind.
bool KoSlider::HoverPopup::hitTest (int x, int y)
{
    if (textBounds.contains (x, y))
        return true;

    for (const auto& r : rowBounds)
        if (r.contains (x, y))
            return true;

    return false;
}

void KoSlider::HoverPopup::paint (juce::Graphics& g)
{
    auto* s = parentSlider.getComponent();

    if (s == nullptr)
        return;

    auto& laf = getPopupLookAndFeel();

    // Row -1 gives an item with just the target and the maximum, which serves the background while
    // nothing is hovered.
    auto itemFor = [&] (int row)
    {
        HoverPopupLookandFeel::ItemData item;
        item.targetId = targetId;
        item.maxValue = 1.0;

        if (juce::isPositiveAndBelow (row, sourceIndexes.size()))
        {
            const auto c = getConnection (sourceIndexes[row]);
            item.sourceIndex = sourceIndexes[row];
            item.sourceName = sourceNames[row];
            item.mode = (int) c[MatrixIds::Mode];
            item.minValue = item.mode != 0 ? -1.0 : 0.0;
            item.value = currentValues[(size_t) row];
        }

        return item;
    };

    auto background = itemFor (hoverIndex);
    background.area = getLocalBounds().toFloat();
    background.selected = hoverIndex != -1;
    background.mouseDown = isMouseButtonDown();

    // Only the background item carries the value text; the row items leave theirs empty.
    if (juce::isPositiveAndBelow (hoverIndex, (int) intensityConverters.size()))
        background.valueText = intensityConverters[(size_t) hoverIndex] (currentValues[(size_t) hoverIndex]);

    // The background is drawn first so that the arcs lie on top of it.
    laf.drawHoverPopupBackground (g, *s, background, textBounds);

    for (int i = 0; i < rowBounds.size() && i < sourceIndexes.size(); ++i)
    {
        auto item = itemFor (i);
        item.area = rowBounds[i].toFloat();
        item.selected = i == hoverIndex;
        item.mouseDown = item.selected && isMouseButtonDown();
        laf.drawHoverPopupItem (g, *s, item);
    }
}

void KoSlider::HoverPopup::mouseMove (const juce::MouseEvent& e)
{
    int index = -1;

    for (int i = 0; i < rowBounds.size(); ++i)
        if (rowBounds[i].contains (e.getPosition()))
        {
            index = i;
            break;
        }

    setHoverIndex (index);
}

void KoSlider::HoverPopup::mouseEnter (const juce::MouseEvent&)
{
    // The pointer is back over the popup, so the timer's own area test can take over from the
    // flag.
    keepOpen = false;
    repaint();
}

void KoSlider::HoverPopup::mouseExit (const juce::MouseEvent&)
{
    repaint();
}

void KoSlider::HoverPopup::mouseDown (const juce::MouseEvent& e)
{
    // The row is found again from the press position, so the action doesn't depend on an earlier
    // mouse move having set it.
    hoverIndex = -1;

    for (int i = 0; i < rowBounds.size(); ++i)
        if (rowBounds[i].contains (e.getMouseDownPosition()))
        {
            hoverIndex = i;
            break;
        }

    if (hoverIndex == -1)
    {
        repaint();
        return;
    }

    const auto c = getConnection (sourceIndexes[hoverIndex]);

    if (e.mods.isRightButtonDown())
    {
        juce::PopupMenu m;
        m.setLookAndFeel (&juce::LookAndFeel::getDefaultLookAndFeel());
        m.addItem (RemoveConnection, "Remove connection");
        m.addItem (EnterValue, "Enter value");
        m.addSeparator();
        m.addItem (Inverted, "Inverted", true, (bool) c[MatrixIds::Inverted]);
        m.addItem (Scaled, "Scaled", true, (int) c[MatrixIds::Mode] == 0);
        m.addItem (Unipolar, "Unipolar", true, (int) c[MatrixIds::Mode] == 1);
        m.addItem (Bipolar, "Bipolar", true, (int) c[MatrixIds::Mode] == 2);

        // The pointer can leave the hover area while it is on the menu; the flag keeps the timer
        // from closing the popup meanwhile. The weak reference covers a popup that is deleted
        // before the menu answers.
        keepOpen = true;
        juce::WeakReference<HoverPopup> safe (this);

        m.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this)
                                                   .withTargetScreenArea (juce::Rectangle<int>().withPosition (e.getScreenPosition())),
                         [safe] (int result)
                         {
                             if (auto* popup = safe.get())
                                 popup->handleMenuResult (result);
                         });
        return;
    }

    // The drag starts from the value in the tree, so a change made there since the last rebuild is
    // taken in.
    dragStartValues[(size_t) hoverIndex] = c.isValid() ? (float) c[MatrixIds::Intensity] : 0.0f;
    repaint();
}

void KoSlider::HoverPopup::mouseDrag (const juce::MouseEvent& e)
{
    // A drag may run outside the popup without closing it; back inside, the flag isn't needed.
    keepOpen = ! getLocalBounds().contains (e.getPosition());

    auto* s = parentSlider.getComponent();

    if (s == nullptr || ! juce::isPositiveAndBelow (hoverIndex, sourceIndexes.size()))
        return;

    // Movement counts relative to the slider's size, with at least 1 as the divisor. A vertical
    // bar style ignores the horizontal part and a horizontal bar style the vertical one.
    const auto dx = dragStyle == juce::Slider::LinearBarVertical ? 0.0f
                                                                 : (float) juce::roundToInt (e.position.x - e.mouseDownPosition.x) / (float) juce::jmax (1, s->getWidth());
    const auto dy = dragStyle == juce::Slider::LinearBar ? 0.0f
                                                         : (float) juce::roundToInt (e.position.y - e.mouseDownPosition.y) / (float) juce::jmax (1, s->getHeight());

    // Measured from the press, not from the last event, so rounding doesn't add up. Up is negative
    // y, hence the minus. With sensitivity 1 and a 100 x 50 slider, 40 right and 10 up give (0.4 +
    // 0.2) * 0.25 = 0.15, so 0.5 becomes 0.65.
    const auto value = juce::jlimit (getLowerLimit (hoverIndex), 1.0f,
                                     dragStartValues[(size_t) hoverIndex] + (dx - dy) * dragSensitivity * 0.25f);

    currentValues[(size_t) hoverIndex] = value;

    auto c = getConnection (sourceIndexes[hoverIndex]);

    if (c.isValid())
        c.setProperty (MatrixIds::Intensity, value, getUndoManager());

    repaint();
}

void KoSlider::HoverPopup::mouseUp (const juce::MouseEvent& e)
{
    // The release of a right click must leave the flag set, as the menu opened by the press is
    // still waiting.
    if (! e.mods.isRightButtonDown())
    {
        keepOpen = false;
        repaint();
    }
}

void KoSlider::HoverPopup::mouseDoubleClick (const juce::MouseEvent&)
{
    removeHoveredConnection();
}

// Any reason to stay open restarts the grace period, so only an unbroken stay outside of more than
// 300 ms closes the popup: last inside at 1000, a tick at 1300 does nothing and one at 1310
// closes. The unsigned difference stays right when the millisecond counter wraps round.
void KoSlider::HoverPopup::timerCallback()
{
    const auto now = juce::Time::getMillisecondCounter();

    if (keepOpen || mouseOverSlider || hoverArea.contains (juce::Desktop::getMousePosition()))
    {
        lastInsideTime = now;
        return;
    }

    if (now - lastInsideTime > 300)
        clear();
}

} // namespace kobu
