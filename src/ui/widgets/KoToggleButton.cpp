/*
 * Binds a toggle button to a module attribute in both directions. Changes of the attribute reach
 * updateValue(), which sets the toggle state, while a click reaches buttonClicked(), which moves a
 * driving macro and then writes the attribute. setup() has to run before either does anything,
 * since both return early without a module. mouseDown() decides between the automation menu and a
 * normal press, which may also toggle the popup.
 */
#include "ui/widgets/KoToggleButton.h"

#include "frontend/controller/MainController.h"
#include "ui/laf/GlobalLookAndFeelProvider.h"

namespace kobu
{

KoToggleButton::KoToggleButton (const juce::String& name)
    : MomentaryToggleButton (name)
{
    addChildComponent (getNumberTag());
    addListener (this);
    setWantsKeyboardFocus (false);

    setDefaultWidgetColours (*this, false);
}

KoToggleButton::~KoToggleButton()
{
    abortTouch();
    removeListener (this);
    setLookAndFeel (nullptr);
}

void KoToggleButton::setup (Processor* p, int attributeIndex, const juce::String& parameterName)
{
    MacroControlledObject::setup (p, attributeIndex, parameterName);

    // A bound button draws as the instance's other widgets do, until its owner gives it a look.
    if (auto* mc = p != nullptr ? p->getMainController() : nullptr)
        setLookAndFeel (&GlobalLookAndFeelProvider::getFor (mc));

    setDefaultWidgetColours (*this, true);
}

void KoToggleButton::updateValue (juce::NotificationType)
{
    auto* p = getProcessor();

    if (p == nullptr || getParameter() < 0)
        return;

    setEnabled (canBeEditedNow());

    const bool on = p->getAttribute (getParameter()) >= 0.5f;

    // The notification comes from setNotificationType(), not from the argument, and is sent just
    // for a real change of state.
    if (on != getToggleState())
        setToggleState (on, notificationType);
}

ValueToTextConverter KoToggleButton::getValueToTextConverter() const
{
    ValueToTextConverter c;
    c.active = true;
    c.items = { "Off", "On" };
    return c;
}

// The toggle state read here is already the new one. A macro in learn mode takes the click as a
// connection, so the attribute is then not written.
void KoToggleButton::buttonClicked (juce::Button*)
{
    auto* p = getProcessor();

    if (p == nullptr)
        return;

    if (auto* m = getMacroManager())
    {
        const auto slot = findMacroIndex();

        if (slot != -1 && ! isReadOnly())
        {
            m->getMacroControlData (slot)->setValue (getToggleState() ? 127.0f : 0.0f);
            m->sendMacroChangeMessage();
        }
    }

    if (checkLearnMode())
        return;

    // The old value for the undo step is read from the attribute, because false makes the -1
    // unused.
    setAttributeWithUndo (getToggleState() ? 1.0f : 0.0f, false, -1.0f);
}

void KoToggleButton::mouseDown (const juce::MouseEvent& e)
{
    // Returning here keeps the press from the base class and from the popup.
    if (! e.mods.isLeftButtonDown())
    {
        showAutomationPopup();
        return;
    }

    startTouch (e.getPosition());
    checkLearnMode();

    markStateAsChanged();

    MomentaryToggleButton::mouseDown (e);

    // The press opens the layout's popup, or closes the one it opened.
    if (popup.hasPopupData())
        togglePopup();
}

void KoToggleButton::mouseUp (const juce::MouseEvent& e)
{
    abortTouch();
    MomentaryToggleButton::mouseUp (e);
}

void KoToggleButton::setPopupData (const juce::var& layoutData, juce::Rectangle<int> area)
{
    popup.setPopupData (layoutData, area);
}

bool KoToggleButton::togglePopup()
{
    return popup.toggle (*this, getMainController());
}

void KoToggleButton::resized()
{
    MomentaryToggleButton::resized();
    getNumberTag().setBounds (getLocalBounds());
}

} // namespace kobu
