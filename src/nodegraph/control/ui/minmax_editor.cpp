/*
 * Draws the output curve of a node that maps a normalised input onto a range, and lets the user
 * overwrite the node's parameters from a list of range presets. rebuildPaths() turns the six
 * watched values into a range, samples it into two paths and fits them into the area set by
 * resized(), so the layout has to come first. paint() only shows what was built, with the text of
 * getRangeText(). applyPreset() works the other way, from the preset box into the node's value
 * tree, and needs the node handed over in initialise().
 */
#include "nodegraph/control/ui/minmax_editor.h"

#include "identifiers/StaticTypefaces.h"
#include "nodegraph/control/multilogic/minmax.h"
#include "nodegraph/ObjectWithValueTree.h"
#include "nodegraph/control/ui/NodeEditorPainter.h"
#include "nodegraph/ranges/RangeHelpers.h"
#include "complexdata/ValueToTextConverter.h"
#include "core/presets/ConverterTextForm.h"
#include "update/IntervalSteps.h"

namespace vantra::control
{

minmax_editor::minmax_editor (mothernode* object, kobu::PooledUIUpdater* updater)
    : curve_editor (object, updater)
{
    range.range = { 0.0, 1.0 };
    range.checkIfIdentity();

    addAndMakeVisible (combo);
    // comboLookAndFeel is declared before combo in the class, so it is destroyed after the box
    // that points to it. Keep that order.
    combo.setLookAndFeel (&comboLookAndFeel);
    combo.setColour (juce::ComboBox::textColourId, juce::Colour (0xccffffff));

    const int watched[] = { 0, 1, 2, 3, 4, 5 };
    setWatchedParameters (watched, 6);

    // JUCE reserves item id 0 for "nothing selected", hence the + 1. The id is not read back,
    // since applyPreset() looks a preset up by its name.
    for (const auto& p : presets.presets)
        combo.addItem (p.name, p.id + 1);

    combo.onChange = [this] { applyPreset (combo.getText()); };
    // Comes last because it runs resized(), which already builds the curve from the watched
    // values.
    setSize (256, 100);
}

minmax_editor::~minmax_editor()
{
    combo.onChange = nullptr;
}

void minmax_editor::initialise (ObjectWithValueTree* node)
{
    source = node;
}

void minmax_editor::resized()
{
    // At 256 x 100 the box gets (0, 72, 246, 28) and the curve area is 62 high, which leaves a gap
    // of 10 above the box. The jmin calls keep sizes from going negative in a small editor.
    const int w = getWidth(), h = getHeight();
    const int b = juce::jmin (h, 28);
    combo.setBounds (0, h - b, w - juce::jmin (w, 10), b);

    const int c = h - b;
    area = { 0.0f, 0.0f, (float) w, (float) (c - juce::jmin (c, 10)) };
    rebuildPaths();
}

void minmax_editor::rebuildPaths()
{
    fullPath.clear();
    valuePath.clear();

    const int width = getWidth();

    if (width == 0)
        return;

    // The range the node builds from the same values.
    multilogic::minmax logic;
    logic.setParameter<0> (getWatchedValue (0));
    logic.setParameter<1> (getWatchedValue (1));
    logic.setParameter<2> (getWatchedValue (2));
    logic.setParameter<3> (getWatchedValue (3));
    logic.setParameter<4> (getWatchedValue (4));
    logic.setParameter<5> (getWatchedValue (5));
    range = logic.range;

    const auto start = range.range.start, end = range.range.end;
    const auto skew = range.range.skew, interval = range.range.interval;
    const auto identity = range.isUnitRange;
    const auto value = (double) getWatchedValue (0);

    // Written as a negation so that a NaN bound also ends here. Both paths stay empty, and the
    // display is still told about it.
    if (! (start < end))
    {
        curvesChanged();
        return;
    }

    double bottom = start, top = end;

    if (identity)
    {
        bottom = 0.0;
        top = 1.0;
    }
    else if (skew == 1.0 && interval != 0.0)
    {
        bottom = kobu::IntervalSteps::truncateToStep (start, interval);
        top = kobu::IntervalSteps::truncateToStep (end, interval);
    }

    // These loose points span the full width and height of the range in both paths. With equal
    // bounds both get the same scaling below, so the solid stretch lies exactly on the dashed
    // curve. Values are negated because y grows downwards on screen.
    for (auto* p : { &fullPath, &valuePath })
    {
        p->startNewSubPath (1.0f, (float) -top);
        p->startNewSubPath (1.0f, (float) -bottom);
        p->startNewSubPath (0.0f, (float) -top);
        p->startNewSubPath (0.0f, (float) -bottom);
    }

    for (int k = 0; k < width; k += 3)
    {
        const auto x = (float) k / (float) width;
        double u;

        // At x = 0 the logarithm is minus infinity and exp() turns it into 0, so with a positive
        // skew the curve begins exactly at start.
        if (identity)
            u = x;
        else if (skew != 1.0)
            u = start + (end - start) * std::exp (std::log ((double) x) / skew);
        else
        {
            u = start + (end - start) * x;

            if (interval != 0.0)
                u = kobu::IntervalSteps::truncateToStep (u, interval);
        }

        // Rounds to the nearest step counted from start: with start 0 and interval 0.25, 0.4
        // becomes floor (1.6 + 0.5) = 2 steps, so 0.5.
        if (interval > 0.0)
            u = start + interval * std::floor ((u - start) / interval + 0.5);

        // Rounding can overshoot the range: with 0 to 1 and a step of 0.6, 0.95 snaps to 1.2 and
        // is brought back to 1.
        u = (u <= start || start >= end) ? start : juce::jmin (u, end);

        fullPath.lineTo (x, (float) -u);

        if (value > x)
            valuePath.lineTo (x, (float) -u);
    }

    // The loop ends below x = 1 (at width 256 the last x is 255 / 256), so the end point is added
    // here. The solid path gets it only at a value of exactly 1.
    fullPath.lineTo (1.0f, (float) -top);

    if (value == 1.0)
        valuePath.lineTo (1.0f, (float) -top);

    const auto target = NodeEditorPainter::reduced (area, 10.0f);
    NodeEditorPainter::stretchInto (fullPath, target);
    NodeEditorPainter::stretchInto (valuePath, target);
    curvesChanged();
}

juce::String minmax_editor::getRangeText() const
{
    juce::String converterText;

    if (source != nullptr)
    {
        const auto minimum = source->getValueTree().getChildWithName ("Parameters").getChild (1);
        converterText = minimum.getProperty ("TextToValueConverter").toString();
    }

    // The stored converter of "Minimum": a mode name, its stored form or a JSON description.
    const auto converter = kobu::ConverterTextForm::fromText (converterText);
    const auto text = [&] (double v) { return converter.active ? converter (v) : juce::String (v); };

    return "[" + text (range.range.start) + " - " + text (range.range.end) + "]";
}

void minmax_editor::paint (juce::Graphics& g)
{
    NodeEditorPainter::fillPanel (g, area);

    g.setFont (kobu::StaticTypefaces::getDefaultFont (14.0f));
    g.setColour (juce::Colours::white);
    // The text goes where the curve leaves room. With a skew of 0.5 the middle of the input
    // reaches only a quarter of the range, so the space above is free.
    g.drawText (getRangeText(), NodeEditorPainter::reduced (area, 10.0f),
                range.range.skew < 1.0 ? juce::Justification::centredTop : juce::Justification::centredBottom, true);

    paintCurves (g);
}

void minmax_editor::applyPreset (const juce::String& presetName)
{
    if (source == nullptr)
        return;

    for (const auto& preset : presets.presets)
    {
        if (preset.name != presetName)
            continue;

        auto params = source->getValueTree().getChildWithName ("Parameters");
        const auto um = [this] { return source->getUndoManager(); };
        auto p0 = params.getChild (0), p1 = params.getChild (1), p2 = params.getChild (2);
        const auto& r = preset.range;

        RangeHelpers::storeDoubleRange (p1, r, um(), RangeHelpers::IdSet::vantra);
        RangeHelpers::storeDoubleRange (p2, r, um(), RangeHelpers::IdSet::vantra);

        p0.setProperty ("TextToValueConverter", "NormalizedPercentage", um());
        p1.setProperty ("TextToValueConverter", preset.textConverterMode, um());
        p2.setProperty ("TextToValueConverter", preset.textConverterMode, um());

        // An inverted preset of 0 to 10 stores 10 in the second parameter and 0 in the third.
        p1.setProperty ("Value", r.inverted ? r.range.end : r.range.start, um());
        p2.setProperty ("Value", r.inverted ? r.range.start : r.range.end, um());

        // The first three parameters are taken as present, while the later ones are checked,
        // because JUCE asserts when a property is set on an invalid tree.
        if (params.getNumChildren() > 3)
            params.getChild (3).setProperty ("Value", r.range.skew, um());

        if (params.getNumChildren() > 4)
            params.getChild (4).setProperty ("Value", r.range.interval, um());

        if (params.getNumChildren() > 5)
            params.getChild (5).setProperty ("Value", r.inverted ? 1.0 : 0.0, um());

        rebuildPaths();
    }
}

} // namespace vantra::control
