/*
 * Builds one row of controls around a modulator and keeps both in step. The KoSliders and the
 * gesture selector are bound to attributes through their setup calls, while the mode selector is
 * translated by hand: comboBoxChanged writes the choice into the modulator and updateModeSelector
 * turns the modulator's state back into an item. Changes made elsewhere arrive through
 * onOtherChange, which refreshes the controls without notifications so that nothing is written
 * back. A timer feeds the meter separately. The modulator is held weakly, so methods that use it
 * fetch it again and check for null.
 */
#include "modules/modulators/ui/mpe/MPEPanelRow.h"

#include "core/presets/MidiControllerAutomationHandler.h"
#include "modules/modulators/ui/mpe/MPEPanel.h"
#include "modules/modulators/ui/mpe/MPEPanelFactory.h"
#include "modules/modulators/ui/mpe/MPEPanelLookAndFeel.h"

#include <cmath>

namespace kobu
{

namespace mpeRowHelpers
{
    /** A column of the given width from the left of the area, clamped to what is left. */
    juce::Rectangle<int> takeColumn (juce::Rectangle<int>& area, int width)
    {
        // With 30 pixels left, a request for 80 yields 30 and later columns get width 0, so a
        // narrow row loses its right-hand controls first.
        return area.removeFromLeft (juce::jmin (width, area.getWidth()));
    }

    /** The column with a margin of 2 on each side (x + 2, y 2, w - 4, h - 4, clamped at 0). */
    juce::Rectangle<int> withMargin (juce::Rectangle<int> column, int rowHeight)
    {
        // Top and height come from the row, not the column: a column 100 wide at x 180 in a row 30
        // high gives x 182, y 2, width 96, height 26.
        return { column.getX() + 2, 2, juce::jmax (0, column.getWidth() - 4), juce::jmax (0, rowHeight - 4) };
    }
} // namespace mpeRowHelpers

MPEPanelRow::MPEPanelRow (MPEModulator& m, MPEPanel& p)
    : Processor::OtherListener (m, Processor::CustomContentChanged),
      curveDisplay (nullptr, m.getTable (0)),
      mod (&m),
      panel (p),
      laf (p.getPanelLookAndFeel())
{
    addAndMakeVisible (gestureSelector);
    addAndMakeVisible (deleteButton);
    addAndMakeVisible (smoothingSlider);
    addAndMakeVisible (curveDisplay);
    addAndMakeVisible (meter);
    addAndMakeVisible (intensitySlider);
    addAndMakeVisible (defaultSlider);
    addAndMakeVisible (modeSelector);

    modeSelector.addItem ("Polyphonic", 1);
    modeSelector.addItem ("Legato", 2);
    modeSelector.addItem ("Retrigger", 3);

    const auto mode = m.getMode();

    // The bipolar items repeat the first three in the same order with ids raised by 3.
    // comboBoxChanged and updateModeSelector both rely on that offset.
    if (mode == Modulation::Pan)
    {
        modeSelector.addItem ("Polyphonic Bipolar", 4);
        modeSelector.addItem ("Legato Bipolar", 5);
        modeSelector.addItem ("Retrigger Bipolar", 6);
    }

    deleteButton.setShape (MPEPanelFactory().createPath ("delete"), false, true, false);
    deleteButton.addListener (this);

    gestureSelector.setup (&m, MPEModulator::GestureCC, "Gesture");
    gestureSelector.addItem ("Press", MPEModulator::Press);
    gestureSelector.addItem ("Slide", MPEModulator::Slide);
    gestureSelector.addItem ("Glide", MPEModulator::Glide);
    gestureSelector.addItem ("Stroke", MPEModulator::Stroke);
    gestureSelector.addItem ("Lift", MPEModulator::Lift);

    smoothingSlider.setup (&m, MPEModulator::SmoothingTime, "Smoothing");
    juce::NormalisableRange<double> smoothingRange (0.0, 2000.0, 0.1);
    // This skew puts 200 at the middle of the slider: log (0.5) / log (0.1) is about 0.301, and
    // 0.1 to the power of 0.301 is 0.5. Short times thus get half of the travel.
    smoothingRange.skew = std::log (0.5) / std::log (200.0 / 2000.0);
    smoothingSlider.setModeAndRange (KoSlider::Time, smoothingRange);

    defaultSlider.setup (&m, MPEModulator::DefaultValue, "Default");
    defaultSlider.setMode (KoSlider::NormalizedPercentage);

    intensitySlider.setup (&m, MPEModulator::SmoothedIntensity, "Intensity");

    // Intensity and default value share the unit of the modulation mode. A mode without a case
    // here keeps the percentage display set above for the default value.
    switch (mode)
    {
        case Modulation::Pitch:
            for (auto* s : { &intensitySlider, &defaultSlider })
            {
                s->setModeAndRange (KoSlider::Linear, { -12.0, 12.0, 0.01 });
                s->setTextValueSuffix (" st.");
            }
            break;

        case Modulation::Pan:
            intensitySlider.setMode (KoSlider::Pan);
            defaultSlider.setMode (KoSlider::Pan);
            break;

        case Modulation::Gain:
        case Modulation::Raw:
            intensitySlider.setMode (KoSlider::NormalizedPercentage);
            defaultSlider.setMode (KoSlider::NormalizedPercentage);
            break;

        default:
            break;
    }

    // The casts give the list one element type, since the meter is a plain juce::Slider and the
    // others are KoSliders.
    for (auto* s : { static_cast<juce::Slider*> (&smoothingSlider), static_cast<juce::Slider*> (&intensitySlider), &meter,
                     static_cast<juce::Slider*> (&defaultSlider) })
    {
        s->setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000));
        s->setSliderStyle (juce::Slider::LinearBar);
        s->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    }

    // The wheel scrolls the list, not the sliders.
    for (auto* s : { &intensitySlider, &defaultSlider, &smoothingSlider })
        s->setScrollWheelEnabled (false);

    modeSelector.addListener (this);

    // The curve is for viewing: editing is disabled, and background and line are transparent so
    // that just the filled shape shows over the row.
    curveDisplay.setEnabled (false);
    curveDisplay.customColours = true;
    curveDisplay.setColour (TableEditor::backgroundColourId, juce::Colour (0x00000000));
    curveDisplay.setColour (TableEditor::lineColourId, juce::Colour (0x00000000));
    curveDisplay.setColour (TableEditor::fillColourId, laf.fillColour);
    curveDisplay.repaint();

    // Clicks on the row's empty parts reach the list, which selects the row.
    setInterceptsMouseClicks (false, true);

    startTimer (50);
    meter.setEnabled (false);
    meter.setRange (0.0, 1.0, 0.01);

    for (auto* c : { static_cast<juce::Component*> (&gestureSelector), static_cast<juce::Component*> (&deleteButton),
                     static_cast<juce::Component*> (&smoothingSlider), static_cast<juce::Component*> (&curveDisplay),
                     static_cast<juce::Component*> (&meter), static_cast<juce::Component*> (&intensitySlider),
                     static_cast<juce::Component*> (&defaultSlider), static_cast<juce::Component*> (&modeSelector) })
        c->setLookAndFeel (&laf);

    // The controls have no values from the modulator's voice mode or bypass state until this first
    // refresh.
    onOtherChange (&m);
}

MPEPanelRow::~MPEPanelRow()
{
    // Changes and timer ticks are cut off first, so neither callback can reach the row while it is
    // being taken apart.
    removeOtherListener();
    stopTimer();
    modeSelector.removeListener (this);
    deleteButton.removeListener (this);

    // The look and feel belongs to the panel, so the controls must let go of it before they are
    // destroyed.
    for (auto* c : getChildren())
        c->setLookAndFeel (nullptr);
}

void MPEPanelRow::paint (juce::Graphics& g)
{
    auto* m = getModulator();

    if (m == nullptr)
        return;

    g.setFont (laf.font);
    // A bypassed modulator has its name drawn at 40 percent of the text colour's alpha.
    g.setColour (m->isBypassed() ? laf.textColour.withMultipliedAlpha (0.4f) : laf.textColour);
    g.drawText (getMPEDisplayName (m->getId()), 0, 0, juce::jmin (getWidth(), columnWidths[0]), getHeight(),
                juce::Justification::centred, true);
}

void MPEPanelRow::resized()
{
    using namespace mpeRowHelpers;

    auto area = getLocalBounds();
    const auto h = getHeight();

    // The first column has no component: paint draws the modulator's name there. Each call takes
    // its width off the area, so the order of these lines is the order on screen and must match
    // columnWidths.
    takeColumn (area, columnWidths[0]);
    gestureSelector.setBounds (takeColumn (area, columnWidths[1]));
    modeSelector.setBounds (withMargin (takeColumn (area, columnWidths[2]), h));
    curveDisplay.setBounds (withMargin (takeColumn (area, columnWidths[3]), h));
    intensitySlider.setBounds (withMargin (takeColumn (area, columnWidths[4]), h));
    smoothingSlider.setBounds (withMargin (takeColumn (area, columnWidths[5]), h));
    defaultSlider.setBounds (withMargin (takeColumn (area, columnWidths[6]), h));
    meter.setBounds (withMargin (takeColumn (area, columnWidths[7]), h));

    // The button gets a square at the right edge, inset by 8 on each side. In a row 750 wide and
    // 40 high, the columns take 710, s is 40, and the button lies at x 718 with a size of 24 by
    // 24.
    const auto s = juce::jmin (area.getWidth(), h);
    deleteButton.setBounds (getWidth() - s + 8, 8, juce::jmax (0, s - 16), juce::jmax (0, h - 16));
}

bool MPEPanelRow::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();

    // Plain up and down keys are handed to the list so that the selection moves even when a
    // control in the row has the focus. Other keys return false and stay unhandled here.
    if ((code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
        && ! key.getModifiers().isAnyModifierKeyDown())
    {
        if (auto* list = findParentComponentOfClass<juce::ListBox>())
            return list->keyPressed (key);
    }

    return false;
}

void MPEPanelRow::timerCallback()
{
    if (auto* m = getModulator())
        meter.setValue ((double) m->getDisplayValue (1), juce::sendNotificationAsync);
}

void MPEPanelRow::onOtherChange (Processor*)
{
    smoothingSlider.updateValue (juce::dontSendNotification);
    gestureSelector.updateValue (juce::dontSendNotification);
    intensitySlider.updateValue (juce::dontSendNotification);
    defaultSlider.updateValue (juce::dontSendNotification);
    updateModeSelector();
}

void MPEPanelRow::buttonClicked (juce::Button* b)
{
    if (getModulator() != nullptr && b == &deleteButton)
        deleteThisRow();
}

void MPEPanelRow::comboBoxChanged (juce::ComboBox* box)
{
    auto* m = getModulator();

    if (m == nullptr || box != &modeSelector)
        return;

    const auto id = modeSelector.getSelectedId();

    if (m->getMode() != Modulation::Gain)
        m->setBipolar (id >= 4);

    if (id <= 0)
        return;

    // Both groups of three map to the same voice modes: id 2 and id 5 each give 1, which is
    // Legato. The bipolar half of the choice was already applied above.
    switch ((id - 1) % 3)
    {
        case 0:
            m->setAttribute (EnvelopeModulator::Monophonic, 0.0f, dispatch::dispatchSync);
            break;

        case 1:
            // Legato and Retrigger take two attributes. Monophonic goes first, so it is already
            // set when the synchronous Retrigger change is dispatched.
            m->setInternalAttribute (EnvelopeModulator::Monophonic, 1.0f);
            m->setAttribute (EnvelopeModulator::Retrigger, 0.0f, dispatch::dispatchSync);
            break;

        case 2:
            m->setInternalAttribute (EnvelopeModulator::Monophonic, 1.0f);
            m->setAttribute (EnvelopeModulator::Retrigger, 1.0f, dispatch::dispatchSync);
            break;

        default:
            break;
    }
}

void MPEPanelRow::updateModeSelector()
{
    auto* m = getModulator();

    if (m == nullptr)
        return;

    int id = 1;

    // Retrigger matters just for a monophonic modulator; a polyphonic one stays at item 1 whatever
    // its value.
    if (m->getAttribute (EnvelopeModulator::Monophonic) > 0.5f)
        id = m->getAttribute (EnvelopeModulator::Retrigger) > 0.5f ? 3 : 2;

    // Items 4 to 6 exist for a pan modulator alone, so a bipolar modulator of another mode must
    // keep its base id. A bipolar, monophonic pan modulator without retrigger gives 2 + 3 = 5.
    if (m->isBipolar() && m->getMode() == Modulation::Pan)
        id += 3;

    // A notification here would call comboBoxChanged and write the state just read back into the
    // modulator.
    modeSelector.setSelectedId (id, juce::dontSendNotification);

    const auto enabled = ! m->isBypassed();
    intensitySlider.setEnabled (enabled);
    smoothingSlider.setEnabled (enabled);
    gestureSelector.setEnabled (enabled);
    repaint();
}

void MPEPanelRow::deleteThisRow()
{
    auto* m = getModulator();

    if (m == nullptr)
        return;

    // The selection is cleared while the modulator is still connected, before the disconnection
    // changes the rows of the list.
    panel.clearSelection();
    panel.disconnect (*m);
}

} // namespace kobu
