/*
 * Shows markdown text whose height follows from its width, and reports that height to the node.
 * Text that arrives before the widget has a size is marked as pending, and the first resized()
 * with a real size fetches the style, sets the width and lays it out. Later resizes refit the
 * display and update the node's "height".
 */
#include "scripting/components/dynamic/ui/TextBox.h"

#include "ui/css/CSSRootComponent.h"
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

void TextBox::takeStyleFromCSS()
{
    auto* root = simple_css::CSSRootComponent::find (this);

    if (root == nullptr)
        return;

    // Fetched while an update is pending, so until then the sheet is null and resized() takes its
    // plain branch.
    displaySheet = root->css.getForComponent (&component);
    component.renderer.setStyleData (MarkdownLayout::StyleData::fromStyleSheet (root->css, &component));
}

void TextBox::applyText (const juce::String& text)
{
    // The text wraps at the current width, so the width is kept at 1 or more before the text is
    // set.
    component.setBounds (component.getX(), component.getY(), juce::jmax (1, component.getWidth()), component.getHeight());
    component.setText (text);
}

void TextBox::onPropertyChange (const juce::Identifier& id, const juce::var& newValue)
{
    if (id != C::text)
        return;

    if (getWidth() <= 0 || getHeight() <= 0)
    {
        // The text itself is not stored; resized() reads it from the node again.
        pendingUpdate = true;
        return;
    }

    pendingUpdate = false;
    // The flag is already cleared, so this call just brings the display to its width before the
    // text is wrapped.
    resized();
    applyText (newValue.toString());

    if (component.getHeight() > 0)
        dataTree.setProperty (C::height, (double) component.getHeight(), nullptr);
}

void TextBox::resized()
{
    if (pendingUpdate && getWidth() > 0 && getHeight() > 0)
    {
        takeStyleFromCSS();
        component.setBounds (getLocalBounds().withHeight (juce::jmax (1, component.getHeight())));

        if (displaySheet != nullptr)
        {
            // The margin is taken off first and the padding from what remains. This has to happen
            // before applyText(), as a narrower area can need more lines.
            const auto area = displaySheet->getArea (displaySheet->getArea (getLocalBounds().toFloat(), { "margin", simple_css::PseudoState (0) }),
                                                     { "padding", simple_css::PseudoState (0) });
            component.setBounds (area.toNearestInt().withHeight (juce::jmax (1, component.getHeight())));
        }

        applyText (dataTree[C::text].toString());

        if (component.getHeight() > 0)
        {
            // Cleared before the height is written, so a resize caused by the next two calls does
            // not enter this branch again. If the text gave no height, the flag stays set for the
            // next resize.
            pendingUpdate = false;
            dataTree.setProperty (C::height, (double) component.getHeight(), nullptr);
            updatePosition ({}, {});
        }

        return;
    }

    if (displaySheet != nullptr)
    {
        const auto local = getLocalBounds().toFloat();
        const auto area = displaySheet->getArea (displaySheet->getArea (local, { "margin", simple_css::PseudoState (0) }),
                                                 { "padding", simple_css::PseudoState (0) });

        // The display keeps the height of its text; the widget keeps the margin and padding
        // around it.
        component.setBounds (area.toNearestInt().withHeight (juce::jmax (component.getHeight(), 1)));
        // With a widget height of 100 and an area of 80, margin and padding take 20; a text 150
        // high then needs 170. At a height of 170 the sum is again 170, so the value settles.
        const auto needed = juce::roundToInt (local.getHeight() - area.getHeight()) + component.getHeight();

        dataTree.setProperty (C::height, needed, nullptr);

        return;
    }

    // Without a sheet the display takes the full width and at least the widget's height: a text 80
    // high in a widget of 100 gets 100.
    component.setBounds (0, 0, getWidth(), juce::jmax (component.getHeight(), getHeight()));
}

} // namespace kobu::dyncomp
