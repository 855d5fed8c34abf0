/*
 * Keeps a combo box and a module attribute in step: updateValue() selects the item from the
 * attribute without a notification, and a choice comes back through comboBoxChanged(), since the
 * box listens to itself. The rest postpones label rebuilds with a counter per box. While the
 * counter is above zero, lookAndFeelChanged() just sets a pending flag, and the release that
 * brings it back to zero does the rebuild. Batches take part by adding one hold to each box and
 * dropping it when they end.
 */
#include "ui/widgets/KoComboBox.h"

#include "frontend/controller/MainController.h"
#include "identifiers/StaticTypefaces.h"
#include "ui/laf/GlobalLookAndFeelProvider.h"
#include <utility>

namespace kobu
{

KoComboBox::KoComboBox (const juce::String& name)
    : SubmenuComboBox (name),
      font (StaticTypefaces::getRegularFont (13.0f))
{
    const LabelRebuildDeferral hold (*this);

    if (auto* batch = LabelRebuildBatch::getActiveBatch())
    {
        // This hold comes on top of the local one, so the end of the constructor lowers the count
        // from 2 to 1 and the label waits for the batch.
        holdLabelRebuilds();
        batch->heldBoxes.add (this);
    }

    addChildComponent (getNumberTag());
    addListener (this);
    setWantsKeyboardFocus (false);

    setDefaultWidgetColours (*this, false);
    setColour (0xff123536, juce::Colour (0xffffffff));
}

KoComboBox::~KoComboBox()
{
    abortTouch();
    removeListener (this);
    setLookAndFeel (nullptr);
}

void KoComboBox::setup (Processor* p, int attributeIndex, const juce::String& parameterName)
{
    const LabelRebuildDeferral hold (*this);
    MacroControlledObject::setup (p, attributeIndex, parameterName);

    // A bound box draws as the instance's other widgets do, until its owner gives it a look.
    if (auto* mc = p != nullptr ? p->getMainController() : nullptr)
        setLookAndFeel (&GlobalLookAndFeelProvider::getFor (mc));

    setDefaultWidgetColours (*this, true);
}

void KoComboBox::updateValue (juce::NotificationType)
{
    auto* p = getProcessor();

    if (p == nullptr || getParameter() < 0)
        return;

    setEnabled (canBeEditedNow());
    // Without dontSendNotification the selection would return through comboBoxChanged() and be
    // written to the attribute again.
    setSelectedId (juce::roundToInt (p->getAttribute (getParameter())), juce::dontSendNotification);
}

juce::NormalisableRange<double> KoComboBox::getRange() const
{
    return { 1.0, juce::jmax (1.0, (double) getNumItems()), 1.0 };
}

ValueToTextConverter KoComboBox::getValueToTextConverter() const
{
    ValueToTextConverter c;
    c.active = true;
    // The extra entry at index 0 moves the first item's text to index 1, in line with ids that
    // start at 1.
    c.items.add ("Nothing");

    for (int i = 0; i < getNumItems(); ++i)
        c.items.add (getItemText (i));

    return c;
}

void KoComboBox::comboBoxChanged (juce::ComboBox*)
{
    const auto id = getSelectedId();

    if (id == 0 || getProcessor() == nullptr)
        return;

    if (auto* m = getMacroManager())
    {
        const auto slot = findMacroIndex();

        if (slot != -1 && ! isReadOnly())
        {
            // The id is scaled to the macro's 0 to 127: with five items, id 2 lies at 0.25 of the
            // range 1 to 5 and gives 31.75.
            m->getMacroControlData (slot)->setValue ((float) (getRange().convertTo0to1 ((double) id) * 127.0));
            m->sendMacroChangeMessage();
        }
    }

    if (! checkLearnMode())
        setAttributeWithUndo ((float) id, false, -1.0f);
}

void KoComboBox::mouseDown (const juce::MouseEvent& e)
{
    // The host sees the press as a gesture of the parameter that mirrors the attribute.
    beginHostGesture();

    if (! e.mods.isLeftButtonDown())
    {
        showAutomationPopup();
        return;
    }

    startTouch (e.getPosition());
    checkLearnMode();

    markStateAsChanged();

    SubmenuComboBox::mouseDown (e);
}

void KoComboBox::mouseUp (const juce::MouseEvent& e)
{
    // Runs for any button, because mouseDown() begins the gesture before it checks which button
    // was pressed.
    endHostGesture();
    abortTouch();
    SubmenuComboBox::mouseUp (e);
}

void KoComboBox::resized()
{
    SubmenuComboBox::resized();
    getNumberTag().setBounds (getLocalBounds());
}

void KoComboBox::lookAndFeelChanged()
{
    // A box changed while a batch lives joins it.
    if (labelRebuildHolds == 0)
    {
        if (auto* batch = LabelRebuildBatch::getActiveBatch())
        {
            holdLabelRebuilds();
            batch->heldBoxes.add (this);
        }
    }

    if (labelRebuildHolds > 0)
    {
        labelRebuildPending = true;
        return;
    }

    SubmenuComboBox::lookAndFeelChanged();
}

void KoComboBox::holdLabelRebuilds() noexcept
{
    ++labelRebuildHolds;
}

void KoComboBox::releaseLabelRebuilds()
{
    // The flag is read and cleared only when the last hold goes; with other holds left it stays
    // set for them. A batch active at that moment makes lookAndFeelChanged() join it and set the
    // flag again.
    if (--labelRebuildHolds == 0 && std::exchange (labelRebuildPending, false))
        lookAndFeelChanged();
}

//==============================================================================
KoComboBox::LabelRebuildDeferral::LabelRebuildDeferral (KoComboBox& b) noexcept
    : box (b)
{
    box.holdLabelRebuilds();
}

KoComboBox::LabelRebuildDeferral::~LabelRebuildDeferral()
{
    box.releaseLabelRebuilds();
}

//==============================================================================
KoComboBox::LabelRebuildBatch*& KoComboBox::LabelRebuildBatch::getActiveBatch() noexcept
{
    static thread_local LabelRebuildBatch* active = nullptr;
    return active;
}

KoComboBox::LabelRebuildBatch::LabelRebuildBatch()
{
    auto& active = getActiveBatch();

    if (active == nullptr)
    {
        active = this;
        isActive = true;
    }
}

KoComboBox::LabelRebuildBatch::~LabelRebuildBatch()
{
    if (! isActive)
        return;

    // Must happen before the releases: with the batch still registered, each released box would
    // join it again instead of building its label, and nothing would release that new hold.
    getActiveBatch() = nullptr;

    // A rebuild may make or delete other components: the list is taken first.
    const auto boxes = std::move (heldBoxes);

    for (const auto& box : boxes)
        if (auto* b = box.getComponent())
            b->releaseLabelRebuilds();
}

int KoComboBox::LabelRebuildBatch::getNumHeldBoxes() const noexcept
{
    // Boxes deleted in the meantime still count, as their emptied pointers stay in the list until
    // the batch ends.
    return heldBoxes.size();
}

} // namespace kobu
