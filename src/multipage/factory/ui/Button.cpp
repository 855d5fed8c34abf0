#include "multipage/factory/ui/Button.h"

#include "complexdata/ComplexDataBase64.h"
#include "multipage/DescriptionValues.h"
#include "multipage/State.h"
#include "multipage/factory/ui/Action.h"
#include "ui/css/ComponentSelectors.h"
#include "ui/laf/KobuShapeButton.h"

#include <cmath>

namespace kobu::multipage::factory
{

namespace buttonElementHelpers
{
    juce::Button* createInnerButton (Button& owner, const juce::var& info)
    {
        const auto type = info["ButtonType"].toString();

        if (type == "Text")
            return new juce::TextButton (info["Text"].toString());

        if (type == "Icon")
            return new KobuShapeButton ("icon", &owner, Button::IconFactory (nullptr, info), {});

        return new juce::ToggleButton();
    }
}

//==============================================================================================
Button::IconFactory::IconFactory (Dialog* d, const juce::var& infoObject)
    : dialog (d), info (infoObject)
{
}

juce::Path Button::IconFactory::createPath (const juce::String&) const
{
    auto text = info["Icon"].toString();

    if (dialog != nullptr)
        text = dialog->getState().loadText (text, false);

    juce::MemoryBlock mb;

    // Icons come from the description: JUCE's own decoder would size its block from the count
    // the text claims, and a path with non-finite points cannot be drawn.
    if (text.isNotEmpty() && ComplexDataBase64::decode (text, mb, maxIconBytes) && mb.getSize() > 0)
    {
        juce::Path p;
        p.loadPathFromData (mb.getData(), mb.getSize());
        const auto area = p.getBounds();

        if (! p.isEmpty() && std::isfinite (area.getX()) && std::isfinite (area.getY())
            && std::isfinite (area.getWidth()) && std::isfinite (area.getHeight()))
            return p;
    }

    return createDefaultIcon();
}

juce::Path Button::IconFactory::createDefaultIcon()
{
    juce::Path p;
    p.addEllipse (0.0f, 0.0f, 24.0f, 24.0f);
    p.setUsingNonZeroWinding (false);
    p.addEllipse (7.0f, 7.0f, 10.0f, 10.0f);
    return p;
}

//==============================================================================================
Button::Button (Dialog& d, int width, const juce::var& info)
    : LabelledComponent (d, width, info, buttonElementHelpers::createInnerButton (*this, info))
{
    auto& b = getButton();
    b.setWantsKeyboardFocus (false);

    simple_css::setComponentClasses (&b, { simple_css::Selector (info["ButtonType"].toString() == "Text" ? ".text-button"
                                                                                                       : ".toggle-button") },
                                     false);
    loadFromInfo (info);
}

Button::~Button()
{
    getButton().removeListener (this);
}

juce::NamedValueSet Button::getDefaultProperties() const
{
    return { { "Text", "Label" }, { "ID", "tickId" }, { "Help", "" }, { "Required", false } };
}

juce::Result Button::loadFromInfo (const juce::var& info)
{
    LabelledComponent::loadFromInfo (info);

    isTrigger = (bool) info["Trigger"];
    getButton().setClickingTogglesState (! isTrigger);

    if (info.hasProperty ("Required"))
        requiredState = true;

    return juce::Result::ok();
}

void Button::postInit()
{
    LabelledComponent::postInit();

    auto& b = getButton();

    if (auto* shape = dynamic_cast<KobuShapeButton*> (&b))
    {
        const IconFactory factory (&rootDialog, infoObject);
        const auto p = factory.createPath ("icon");
        shape->onShape = p;
        shape->offShape = p;
        shape->onColour = rootDialog.getStyleData().headlineColour;
        shape->offColour = rootDialog.getStyleData().textColour;
        shape->enableSelfToggle();
        shape->setShape (p, false, true, true);
        shape->refreshButtonColours();
    }

    const auto text = infoObject["Text"].toString();

    if (b.getButtonText() != text)
    {
        b.setButtonText (text);
        b.repaint();
    }

    radioGroup.clearQuick();
    radioIndex = -1;

    juce::Component* top = getParentComponent();

    while (dynamic_cast<Dialog::PageBase*> (top) != nullptr)
        top = top->getParentComponent();

    if (top != nullptr && ! id.isNull())
    {
        callRecursive<Button> (top, [this] (Button* other)
        {
            if (other->id == id)
                radioGroup.add (&other->getButton());

            return false;
        });
    }

    if (radioGroup.size() < 2)
    {
        radioGroup.clearQuick();
        b.setToggleState ((bool) getValueFromGlobalState (false), juce::dontSendNotification);
    }
    else
    {
        radioIndex = radioGroup.indexOf (&b);
        const auto selected = readInt (getValueFromGlobalState (-1), -1);

        for (int i = 0; i < radioGroup.size(); ++i)
            setGroupButtonState (*radioGroup[i], i == selected);
    }

    if (auto* shape = dynamic_cast<KobuShapeButton*> (&b))
        shape->setToggleStateAndRefreshShape (b.getToggleState(), true);

    b.addListener (this);
    b.setColour (juce::ToggleButton::tickColourId, Dialog::getDefaultFont (*this).second);
}

void Button::setGroupButtonState (juce::Button& b, bool on)
{
    if (auto* shape = dynamic_cast<KobuShapeButton*> (&b))
        shape->setToggleStateAndRefreshShape (on);
    else
        b.setToggleState (on, juce::dontSendNotification);
}

void Button::buttonClicked (juce::Button* b)
{
    if (isTrigger)
    {
        writeState (true);

        callRecursive<Action> (&rootDialog, [this] (Action* a)
        {
            if (a->id != id)
                return false;

            a->perform();
            return true;
        });
    }
    else if (! radioGroup.isEmpty())
    {
        const auto index = radioGroup.indexOf (b);
        writeState (index);

        for (auto* other : radioGroup)
            setGroupButtonState (*other, other == b);
    }
    else
    {
        writeState (b->getToggleState());
    }

    callOnValueChange ("click");
}

juce::Result Button::checkGlobalState (juce::var)
{
    if (isTrigger)
        return juce::Result::ok();

    auto& b = getButton();

    if (required)
    {
        if (radioGroup.isEmpty())
        {
            if (b.getToggleState() != requiredState)
                return juce::Result::fail ("You need to tick this button");
        }
        else
        {
            bool any = false;

            for (auto* other : radioGroup)
                any = any || other->getToggleState();

            if (! any)
                return juce::Result::fail ("You need to select one option");
        }
    }

    if (radioGroup.isEmpty())
        writeState (b.getToggleState());
    else if (b.getToggleState())
        writeState (radioIndex);

    return juce::Result::ok();
}

} // namespace kobu::multipage::factory
