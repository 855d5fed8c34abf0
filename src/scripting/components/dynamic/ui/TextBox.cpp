#include "scripting/components/dynamic/ui/TextBox.h"

#include "ui/css/ComponentSelectors.h"

namespace kobu::dyncomp
{

namespace C = ComponentIds;

TextBox::TextBox (Data::Ptr d, const juce::ValueTree& node)
    : WrapperBase (std::move (d), node)
{
    simple_css::setCustomTypeProperty (&component, simple_css::Selector (simple_css::ElementType::Paragraph));
    simple_css::setInlineStyle (&component, "width: 100%; height: auto;");
    component.resizeToFit = true;

    listenToProperties ({ C::text });
    initStyledComponent();
}

void TextBox::applyText (const juce::String& text)
{
    pendingUpdate = false;
    component.setBounds (0, 0, getWidth(), component.getHeight());
    component.setText (text);

    if (component.getHeight() > 0)
        dataTree.setProperty (C::height, (double) component.getHeight(), nullptr);
}

void TextBox::onPropertyChange (const juce::Identifier& id, const juce::var& newValue)
{
    if (id != C::text)
        return;

    if (getWidth() <= 0 || getHeight() <= 0)
    {
        pendingUpdate = true;
        return;
    }

    applyText (newValue.toString());
}

void TextBox::resized()
{
    if (pendingUpdate && getWidth() > 0 && getHeight() > 0)
    {
        applyText (dataTree[C::text].toString());
        return;
    }

    component.setBounds (0, 0, getWidth(), juce::jmax (component.getHeight(), getHeight()));
}

} // namespace kobu::dyncomp
