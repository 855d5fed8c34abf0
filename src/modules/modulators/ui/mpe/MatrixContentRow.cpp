/*
 * Binds the widgets of one table row to one connection in the matrix data, in both directions. A
 * user's change arrives in a listener callback, which writes the property through the undo
 * manager; the queued property listener then calls updateFromProperty(), which sets the widgets
 * without notification so that nothing is written back. Each widget carries its property id as its
 * name, and that name is the link between widget and data. Changes of mode, source or target also
 * update dependent parts: slider ranges, enabled states, the layout and the signal shown in the
 * plotter.
 */
#include "modules/modulators/ui/mpe/MatrixContentRow.h"

#include "core/presets/ModuleTreeWalk.h"
#include "frontend/controller/MainController.h"
#include "modules/modulators/MatrixModulator.h"
#include "scripting/components/ScriptSliderMatrixConnectionBase.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "ui/css/ComponentSelectors.h"

namespace kobu
{

// The ValueTree member is a handle to the shared node, so writes through it reach the matrix
// itself. Without a controller the undo manager is null, and changes are then made without an undo
// step.
MatrixContent::Row::Row (MainController* mc, const juce::ValueTree& connection, bool hasTargetFilter)
    : RowBase (mc),
      data (connection),
      undoManager (mc != nullptr ? mc->getControlUndoManager() : nullptr)
{
    plotter.setColour (ModPlotter::backgroundColour, juce::Colour (0xff222222));

    // The widgets are added in the order of getPropertyIds(), with the plotter last, which is the
    // order of the header's captions.
    initColumnComponent (sourceSelector, MatrixIds::SourceIndex);
    initColumnComponent (targetSelector, MatrixIds::TargetId);
    initColumnComponent (modeSelector, MatrixIds::Mode);
    initColumnComponent (invertedButton, MatrixIds::Inverted);
    initColumnComponent (intensitySlider, MatrixIds::Intensity);
    initColumnComponent (auxSourceSelector, MatrixIds::AuxIndex);
    initColumnComponent (auxIntensitySlider, MatrixIds::AuxIntensity);

    simple_css::setComponentSelectors (&plotter, { "#plotter", ".modplotter" });
    simple_css::setInlineStyle (&plotter, "flex-grow:1;height:48px;");
    addFlexItem (plotter);

    // In a filtered table the target is fixed, since another choice would take the connection out
    // of the filter while its row stayed.
    targetSelector.setEnabled (! hasTargetFilter);

    const auto setTooltip = [] (juce::ComboBox& box, const char* text)
    {
        box.setTooltip (text);

        // The selector's label shows the same tooltip.
        for (auto* c : box.getChildren())
            if (auto* l = dynamic_cast<juce::Label*> (c))
                l->setTooltip (text);
    };

    setTooltip (sourceSelector, "The modulation source.");
    setTooltip (targetSelector, "The modulation target.");
    setTooltip (modeSelector, "How the modulation source is applied to the target.");
    intensitySlider.setTooltip ("How much the modulation source is affecting the target.");
    setTooltip (auxSourceSelector, "A modulation source that modulates the intensity of this modulation.");
    auxIntensitySlider.setTooltip ("How much the aux modulation source is affecting the modulation signal.");

    // The aux intensity runs from 0 to 1 in every mode; later updates of this slider pass
    // updateRange as false and so leave the range alone. The text is refreshed because the
    // converter has just been replaced.
    auxIntensitySlider.setNormalisableRange ({ 0.0, 1.0, 0.0, auxIntensitySlider.getSkewFactor() });
    auxIntensitySlider.textConverter = ValueToTextConverter::createForMode ("NormalizedPercentage");
    auxIntensitySlider.updateText();

    simple_css::setInlineStyle (this, "width:100%;gap:10px;height:100%;margin:5px; display:flex;align-items:center;");

    propertyListener.setCallback (data, MatrixContent::getPropertyIds(), valuetree::Asynchronously,
                                  [this] (const juce::Identifier& id, const juce::var& v) { updateFromProperty (id, v); });

    // Called by hand so that the plotter is set up for the look-and-feel in force now; a later
    // setLookAndFeel() on the row triggers it again.
    lookAndFeelChanged();
}

MatrixContent::Row::~Row()
{
    // The callback captures this and touches the widgets, so it is stopped before they are
    // destroyed.
    propertyListener.cancel();
}

// Serves both the cells and the header's captions, so a changed width moves both together. Source,
// target and aux source have no case of their own and take the last line.
juce::String MatrixContent::Row::getColumnStyle (const juce::Identifier& id)
{
    if (id == MatrixIds::Mode)
        return "width: 100px;height:24px;";

    if (id == MatrixIds::Inverted)
        return "width: 60px;height:48px;";

    if (id == MatrixIds::Intensity || id == MatrixIds::AuxIntensity)
        return "width: 128px;height:48px;";

    if (id == juce::Identifier ("Plotter"))
        return "width: 100px; height:48px; flex-grow: 1;";

    return "width: 128px;height:24px;";
}

void MatrixContent::Row::initColumnComponent (juce::Component& c, const juce::Identifier& id)
{
    // The listener callbacks turn this name back into the property to write, so it must stay equal
    // to the property id.
    c.setName (id.toString());
    c.getProperties().set (simple_css::ComponentPropertyIds::id, id.toString());

    addFlexItem (c);
    simple_css::setInlineStyle (&c, getColumnStyle (id));

    const std::pair<juce::uint32, juce::uint32> colours[] = { { 0xff123532u, 0x00000000u }, { 0xff123533u, 0x66333333u },
                                                              { 0xff123534u, 0xfb111111u }, { 0xff123535u, 0x4cffffffu },
                                                              { 0xff123536u, 0xffffffffu } };

    for (const auto& [colourId, colour] : colours)
        c.setColour ((int) colourId, juce::Colour (colour));

    if (auto* s = dynamic_cast<juce::Slider*> (&c))
    {
        simple_css::setComponentSelectors (s, { ".slider" });
        s->addListener (this);
    }
    else if (auto* b = dynamic_cast<juce::ToggleButton*> (&c))
    {
        simple_css::setCustomTypeProperty (b, simple_css::Selector (simple_css::ElementType::Button));
        b->addListener (this);
    }
    else if (auto* box = dynamic_cast<juce::ComboBox*> (&c))
    {
        const auto items = getItemList (id);
        // The list is kept because target ids are stored as text and have to be translated to and
        // from item positions. Item ids start at 1, as a ComboBox reserves 0 for no selection, so
        // the item at index p has the id p + 1.
        itemLists[id] = items;
        box->addItemList (items, 1);
        box->addListener (this);
        selectors[id] = box;
    }
}

void MatrixContent::Row::setSliderStyle (int style)
{
    MatrixBase::applySliderStyle (intensitySlider, style);
    MatrixBase::applySliderStyle (auxIntensitySlider, style);
}

void MatrixContent::Row::updateFromProperty (const juce::Identifier& id, const juce::var& value)
{
    if (id == MatrixIds::Intensity)
    {
        // The slider is set from the whole connection rather than from the value alone, because
        // its range depends on the mode.
        IntensitySlider::updateFromConnection (&intensitySlider, true, data, true);
        return;
    }

    if (id == MatrixIds::AuxIntensity)
    {
        // A queued update can lag behind the drag, so the slider is left alone while the user
        // holds it.
        if (! auxIntensitySlider.isMouseDown)
            auxIntensitySlider.setValue ((double) value, juce::dontSendNotification);

        return;
    }

    if (id == MatrixIds::Inverted)
    {
        invertedButton.setToggleState ((bool) value, juce::dontSendNotification);
        return;
    }

    auto it = selectors.find (id);

    if (it == selectors.end())
        return;

    // Position of the item to select. Modes are stored as the position itself, while source lists
    // begin with "No connection" for the stored -1: source 2 is at position 3 and has the item id
    // 4. A target missing from the list gives -1, which clears the selection below.
    int p;

    if (id == MatrixIds::TargetId)
        p = itemLists[id].indexOf (value.toString());
    else if (id == MatrixIds::Mode)
        p = (int) value;
    else
        p = (int) value + 1;

    auto* box = it->second;

    if (juce::isPositiveAndBelow (p, box->getNumItems()))
        box->setSelectedId (p + 1, juce::dontSendNotification);
    else
        box->setSelectedId (0, juce::dontSendNotification);

    if (id == MatrixIds::Mode)
    {
        // Mode 0 (scale) is plotted over 0 to 1, the other modes over -1 to 1. The intensity
        // slider takes the new mode's range, and the text converters are renewed after it.
        const auto m = (int) value;
        plotter.bipolar = m != 0;
        plotter.range = m == 0 ? juce::Range<float> (0.0f, 1.0f) : juce::Range<float> (-1.0f, 1.0f);
        plotter.fixedRange = true;
        plotter.refresh();
        IntensitySlider::updateFromConnection (&intensitySlider, true, data, true);
        updateTarget();
    }
    else if (id == MatrixIds::AuxIndex)
    {
        // An aux source of -1 means none: the slider then looks unconnected and is disabled, but
        // its range and value are kept.
        const auto a = (int) value;
        IntensitySlider::updateFromConnection (&auxIntensitySlider, a != -1, data, false);
        auxIntensitySlider.setEnabled (a != -1);
    }
    else if (id == MatrixIds::SourceIndex)
    {
        // Without a source there is nothing to scale, so the intensity is disabled and the aux
        // selector is hidden as well. The flex layout has to be rebuilt for the hidden flag to
        // take effect.
        const auto s = (int) value;
        intensitySlider.setEnabled (s != -1);
        auxSourceSelector.setEnabled (s != -1);
        auto& info = childInfo[&auxSourceSelector];
        info.forceHide = s == -1;
        rebuildLayout();
        resized();
    }
    else if (id == MatrixIds::TargetId)
    {
        const auto t = value.toString();
        auto* mc = getMainController();
        updateTarget();

        if (mc != nullptr && MatrixIds::Helpers::getTargetState (mc, t) == 1)
        {
            // The matrix modulator of that id; one that carries the target as its custom id
            // serves it as well.
            auto* target = dynamic_cast<MatrixModulator*> (ModuleTreeWalk::findById (mc->getMainSynthChain(), t));

            // Reached when no module has that id, and also when the module found is not a matrix
            // modulator, as the cast then gives null.
            if (target == nullptr)
            {
                for (const auto& m : ModuleTreeWalk::collect (mc->getMainSynthChain()))
                {
                    if (auto* mm = dynamic_cast<MatrixModulator*> (m.get()); mm != nullptr && mm->getTargetId() == t)
                    {
                        target = mm;
                        break;
                    }
                }
            }

            if (target != nullptr)
                if (auto* b = target->getDisplayBuffer (getIndexWithinTarget()))
                    showRing (b);
        }
        else if (mc != nullptr)
        {
            showSliderDisplayBuffer (t);
        }
    }
}

void MatrixContent::Row::showSliderDisplayBuffer (const juce::String& targetId)
{
    // A target that no matrix modulator serves is a slider of the interface, whose own
    // connection plots each source; of several such sliders the last one is shown.
    using ScriptSlider = ScriptingApi::Content::ScriptSlider;

    auto* script = JavascriptMidiProcessor::findFirstInModuleTree (getMainController());
    auto* content = script != nullptr ? script->getScriptingContent() : nullptr;

    if (content == nullptr)
        return;

    // Read from the tree at the time of the call, so the plot belongs to the source stored at that
    // moment.
    const auto source = (int) data[MatrixIds::SourceIndex];

    for (auto* c : content->getComponentsSnapshot())
    {
        auto* s = dynamic_cast<ScriptSlider*> (c);
        auto* connection = s != nullptr ? s->getMatrixConnection() : nullptr;

        if (connection == nullptr || s->getPropertyValueByIndex (ScriptSlider::matrixTargetId).toString() != targetId)
            continue;

        if (auto b = connection->getDisplayBuffer (source))
            showRing (b.get());
    }
}

// Counts the earlier siblings with the same target, giving this connection's position among them.
// For connections to A, B, A the last one gets 1. The node is compared before it is counted, so it
// never counts itself; a connection that has left its parent gives -1.
int MatrixContent::Row::getIndexWithinTarget() const
{
    auto parent = data.getParent();

    if (! parent.isValid())
        return -1;

    const auto t = getTargetId();
    int count = 0;

    for (const auto& c : parent)
    {
        if (c == data)
            return count;

        if (c[MatrixIds::TargetId].toString() == t)
            ++count;
    }

    return -1;
}

// The reverse of the mapping in updateFromProperty(): the mode is stored as the item position, a
// target as its text, and a source as position minus one, so "No connection" at 0 becomes -1 and
// position 3 becomes source 2.
void MatrixContent::Row::comboBoxChanged (juce::ComboBox* box)
{
    if (! data.isValid() || box == nullptr)
        return;

    const juce::Identifier id (box->getName());
    const auto p = box->getSelectedItemIndex();
    juce::var value;

    if (id == MatrixIds::Mode)
        value = p;
    else if (id == MatrixIds::TargetId)
        value = juce::isPositiveAndBelow (p, itemLists[id].size()) ? itemLists[id][p] : juce::String();
    else
        value = p - 1;

    data.setProperty (id, value, undoManager);
}

// Serves both sliders; the slider's name decides whether the intensity or the aux intensity is
// written.
void MatrixContent::Row::sliderValueChanged (juce::Slider* slider)
{
    if (data.isValid())
        data.setProperty (juce::Identifier (slider->getName()), slider->getValue(), undoManager);
}

void MatrixContent::Row::buttonClicked (juce::Button* button)
{
    if (data.isValid())
        data.setProperty (juce::Identifier (button->getName()), button->getToggleState(), undoManager);
}

// A row also stays visible when the name of its source or aux source contains the text. Only those
// names are lowered here, so the search text must arrive in lower case.
void MatrixContent::Row::applySearch (bool targetMatches, const juce::String& searchText)
{
    setVisible (targetMatches || sourceSelector.getText().toLowerCase().contains (searchText)
                || auxSourceSelector.getText().toLowerCase().contains (searchText));
}

void MatrixContent::Row::showRing (SimpleRingBuffer* ring)
{
    // Only a ring is plotted; anything else leaves the plotter with the one it shows.
    if (ring != nullptr)
        plotter.setComplexDataUIBase (ring);
}

void MatrixContent::Row::lookAndFeelChanged()
{
    // A look-and-feel that draws ring-buffer displays draws the plotter as well, as the
    // plotter's drawing methods and as its component look-and-feel; any other one leaves the
    // plotter as it is.
    auto& laf = getLookAndFeel();

    if (dynamic_cast<RingBufferComponentBase::LookAndFeelMethods*> (&laf) != nullptr)
    {
        plotter.setEditorLookAndFeel (&laf, false);
        plotter.setLookAndFeel (&laf);
    }
}

void MatrixContent::Row::resized()
{
    if (cssApplied)
    {
        FlexboxComponent::resized();
        return;
    }

    // Plain layout without sheets. The bottom 10 pixels are the gap to the next row: a row 58 high
    // leaves 48 for sliders and plotter, and selectors 28 high that start at y = 10.
    const auto w = getWidth();
    const auto h = getHeight() - juce::jmin (getHeight(), 10);
    const auto selectorHeight = juce::jmax (0, h - 20);
    int x = 0;

    const auto place = [&] (juce::Component& c, int width, int y, int height)
    {
        // No widget reaches past the row's right edge. In a row 300 wide, source and target take
        // 128 each, the mode selector starts at 276 and is cut to 24, and those after it get no
        // width.
        const auto clipped = juce::jlimit (0, juce::jmax (0, w - x), width);
        c.setBounds (x, y, clipped, height);
        x += clipped + 10;
    };

    place (sourceSelector, 128, 10, selectorHeight);
    place (targetSelector, 128, 10, selectorHeight);
    place (modeSelector, 100, 10, selectorHeight);
    place (intensitySlider, 128, 0, h);
    place (auxSourceSelector, 128, 10, selectorHeight);
    plotter.setBounds (juce::jmin (x, w), 0, juce::jmax (0, w - x), h);
    // These two have no place in the plain layout; empty bounds keep them from showing.
    auxIntensitySlider.setBounds ({});
    invertedButton.setBounds ({});
}

} // namespace kobu
