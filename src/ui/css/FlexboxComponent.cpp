/*
 * Lays out child components as a CSS flex container by translating their style sheets into
 * juce::FlexBox items. setCSS() takes the sheets from the collection, descends into nested
 * containers and ends in rebuildLayout(), which applies visibility and calls resized(). There a
 * Positioner turns the sheets into flex items and absolute bounds, which are then applied to the
 * children. Sizing also runs upwards: for a nested container with "auto" height, the Positioner
 * asks calculateLayoutSize() how tall its content is. The methods share the container's own sheet,
 * the child sheets and the per-child visibility overrides, so sheets must be set before painting
 * or layout has an effect.
 */
#include "ui/css/FlexboxComponent.h"

#include "markdown/ui/SimpleMarkdownDisplay.h"
#include "ui/css/CSSRootComponent.h"
#include "ui/css/ComponentSelectors.h"
#include "ui/css/ExpressionParser.h"
#include "ui/css/PropertyNames.h"
#include "ui/css/Renderer.h"

#include <algorithm>

namespace kobu::simple_css
{

namespace flexboxHelpers
{
    // State 0 has no pseudo-class bit set. Layout looks its values up in this state, while
    // painting passes the component's current one.
    const PseudoState plain (0);

    // The two sizes are read from a child's property set as fallbacks; the two position marks
    // below are written by the Positioner.
    const juce::Identifier defaultWidth ("defaultWidth");
    const juce::Identifier defaultHeight ("defaultHeight");
    const juce::Identifier firstChild ("first-child");
    const juce::Identifier lastChild ("last-child");

    /** A leading decimal integer (blanks and a sign allowed); 0 without digits. */
    int leadingInteger (const juce::String& text)
    {
        return text.trimStart().getIntValue();
    }

    // The font size is fixed at 16 here, so a gap of "2em" is 32 pixels whatever font the
    // container uses.
    float evaluate (const juce::String& text, bool useWidth, juce::Rectangle<float> area)
    {
        ExpressionContext context;
        context.useWidth = useWidth;
        context.area = area;
        context.fontSize = 16.0f;
        return ExpressionParser::evaluate (text, context);
    }

    bool isColumn (juce::FlexBox::Direction d) noexcept
    {
        return d == juce::FlexBox::Direction::column || d == juce::FlexBox::Direction::columnReverse;
    }

    CSSRootComponent* findRoot (juce::Component* c)
    {
        return CSSRootComponent::find (c);
    }
} // namespace flexboxHelpers

//==============================================================================
FlexboxComponent::SimpleTextDisplay::SimpleTextDisplay (ElementType type)
    : elementType (type)
{
}

void FlexboxComponent::SimpleTextDisplay::paint (juce::Graphics& g)
{
    // The sheet is looked up on each paint instead of being held, so a repaint is enough to show a
    // changed style. Without a root or a sheet nothing is drawn.
    if (auto* root = CSSRootComponent::find (this))
        if (auto sheet = root->css.getForComponent (this))
        {
            Renderer r (this, &root->stateWatcher);
            root->stateWatcher.checkChanges ({ this }, sheet, Renderer::getPseudoClassState (this));
            r.drawBackground (g, getLocalBounds().toFloat(), sheet);
            r.renderText (g, getLocalBounds().toFloat(), text, sheet);
        }
}

void FlexboxComponent::SimpleTextDisplay::setText (const juce::String& newText)
{
    // Setting the same text again must stay cheap, since a change lays out the whole root.
    if (newText == text)
        return;

    text = newText;

    // A new text can change the natural size of this component and so of the containers around it,
    // hence layout restarts at the root. Before the component is under a root, the text is just
    // stored.
    if (auto* root = findParentComponentOfClass<CSSRootComponent>())
        if (auto* rootComponent = dynamic_cast<juce::Component*> (root))
            rootComponent->resized();

    repaint();
}

//==============================================================================
FlexboxComponent::FlexboxComponent (const Selector& s)
    : selector (s)
{
    // The background may leave parts uncovered, so the parent has to be painted behind it.
    setOpaque (false);

    // A type selector is the container's element type, which the collection reads from the
    // selector itself; an id or a class is the component's own.
    if (s.type != SelectorType::Type && s.type != SelectorType::None)
        setComponentSelectors (this, { s.toString() });

    // Mouse enter, exit and press must trigger a repaint for pseudo-class rules such as ":hover"
    // to show.
    setRepaintsOnMouseActivity (true);
}

FlexboxComponent::~FlexboxComponent()
{
    childSheets.clear();
    styleSheet = nullptr;

    // Counting down keeps the remaining indices valid while elements are removed.
    for (int i = textDisplays.size(); --i >= 0;)
        textDisplays.remove (i);

    for (int i = spacers.size(); --i >= 0;)
        spacers.remove (i);
}

void FlexboxComponent::paint (juce::Graphics& g)
{
    if (styleSheet == nullptr)
        return;

    // Found on demand, as the container may be constructed before it has a root above it, and kept
    // for later paints.
    if (rootComponent == nullptr)
        rootComponent = CSSRootComponent::find (this);

    if (rootComponent == nullptr)
        return;

    Renderer r (this, &rootComponent->stateWatcher);
    rootComponent->stateWatcher.checkChanges ({ this }, styleSheet, Renderer::getPseudoClassState (this));
    // The Positioner insets the children by the margin under the same flag, so background and
    // content must use it alike.
    r.applyMargin = applyMargin;
    r.drawBackground (g, getLocalBounds().toFloat(), styleSheet);
}

// Works from the top down: this container's sheet, then its children's, then nested containers
// through their own setCSS(). Layout comes last because measuring an "auto" child reads the sheet
// that the nested container holds itself.
void FlexboxComponent::setCSS (StyleSheet::Collection& collection)
{
    styleSheet = collection.getForComponent (this);
    childSheets.clear();

    for (auto* c : getChildren())
    {
        // A child without a sheet gets no entry here and is later sized by its default size.
        if (auto sheet = collection.getForComponent (c))
        {
            childSheets[c] = sheet;
            c->setMouseCursor (getCursorFromSheet (sheet));
        }

        if (auto* container = dynamic_cast<FlexboxContainer*> (c))
            container->setCSS (collection);
    }

    rebuildLayout();
    repaint();
}

void FlexboxComponent::setInlineStyle (const juce::String& css)
{
    simple_css::setInlineStyle (this, css);
}

void FlexboxComponent::rebuildLayout()
{
    for (auto* c : getChildren())
    {
        // Indexing inserts a null entry for an unknown child, which counts as having no sheet;
        // such a child keeps its visibility as it is.
        auto sheet = childSheets[c];

        if (sheet == nullptr)
            continue;

        auto shown = sheet->getPropertyValueString ({ PropertyNames::display, flexboxHelpers::plain }) != "none";

        // The overrides beat "display", and forceHide beats forceShow: a child with "display:
        // none" and forceShow is shown, but hidden again once forceHide is set too.
        if (const auto it = childInfo.find (c); it != childInfo.end())
            shown = (shown || it->second.forceShow) && ! it->second.forceHide;

        c->setVisible (shown);
    }

    // Visits this container as well as those below it. The flag is needed because JUCE calls
    // resized() from setBounds() just when the size changes, so a nested container with new sheets
    // but an equal size would otherwise keep its old layout.
    forEachContainer (this, [] (FlexboxContainer* f)
    {
        if (auto* c = dynamic_cast<juce::Component*> (f); c != nullptr && c->isVisible())
            f->fullRelayoutPending = true;

        return false;
    });

    // Without a size or a sheet the pending flag stays set, and the work waits for a later
    // resized().
    if (getWidth() > 0 && getHeight() > 0 && styleSheet != nullptr)
        resized();
}

void FlexboxComponent::addFlexItem (juce::Component& c)
{
    addAndMakeVisible (c);

    // With no root above, the child has no sheet until setCSS() runs. No layout is requested here,
    // so several items can be added before one rebuildLayout().
    if (auto* root = CSSRootComponent::find (this))
        childSheets[&c] = root->css.getForComponent (&c);
}

// Detaches the child without deleting it and hands it back; null means it was not a child of this
// container.
juce::Component* FlexboxComponent::removeFlexItem (juce::Component& c)
{
    // Both maps are keyed by address, so entries go even when the component has already left: a
    // later component at the same address would otherwise inherit them.
    childSheets.erase (&c);
    childInfo.erase (&c);

    if (c.getParentComponent() != this)
        return nullptr;

    removeChildComponent (&c);
    return &c;
}

FlexboxComponent::SimpleTextDisplay* FlexboxComponent::addTextElement (const juce::StringArray& selectors,
                                                                       const juce::String& text)
{
    // The display is added first, so that the style and selector writers can find its CSS root,
    // and the text is set last, so that the layout it triggers sees both.
    auto* display = new SimpleTextDisplay (textElementType);
    addFlexItem (*display);
    textDisplays.add (display);
    simple_css::setInlineStyle (display, "background:transparent;");

    if (! selectors.isEmpty())
        setComponentSelectors (display, selectors);

    display->setText (text);
    return display;
}

// Turns the container into a shell around its first child: the child takes over its id and
// classes, so rules written for the container style the child instead. The child must be added
// before this call, or the selectors are dropped. A second call does nothing.
void FlexboxComponent::makeInvisibleWrapper()
{
    if (isInvisibleWrapper)
        return;

    isInvisibleWrapper = true;

    // Collected before the properties are cleared further down, which would leave nothing to pass
    // on.
    juce::StringArray selectors;
    const auto idSelector = getIdSelectorFromComponent (this);

    if (idSelector.type == SelectorType::ID)
        selectors.add (idSelector.toString());

    for (const auto& c : getClassSelectorsFromComponent (this))
        selectors.add (c.toString());

    // Selector and custom type are reset together, so the shell is matched as a plain panel and no
    // longer by its former type.
    selector = Selector (ElementType::Panel);
    getProperties().remove (ComponentPropertyIds::customType);

    if (auto* first = getChildComponent (0))
        if (! selectors.isEmpty())
            setComponentSelectors (first, selectors);

    getProperties().remove (ComponentPropertyIds::id);
    // An empty list without appending clears the classes.
    setComponentClasses (this, {}, false);
    // Written directly because setInlineStyle() keeps a style that is already there; the direct
    // write does not drop the cached sheet, hence the refresh after it.
    getProperties().set (ComponentPropertyIds::style, "display: flex; gap: 0px; width: auto; height: auto;");
    refreshComponentStyle (this);
}

void FlexboxComponent::addSpacer()
{
    auto* spacer = new juce::Component();
    setComponentSelectors (spacer, { ".spacer" });
    // Class and style are set before the spacer is added, so the sheet that addFlexItem() fetches
    // already lets it grow into the free space.
    simple_css::setInlineStyle (spacer, "flex-grow: 1;");
    spacers.add (spacer);
    addFlexItem (*spacer);
}

juce::MouseCursor FlexboxComponent::getCursorFromSheet (StyleSheet::Ptr sheet)
{
    if (sheet == nullptr)
        return {};

    // The case numbers are positions in the sheet's keyword list for the cursor property, so list
    // and switch must change together. The fallback 0 gives the normal cursor.
    switch (sheet->getKeywordIndex ({ PropertyNames::cursor, flexboxHelpers::plain }, 0))
    {
        case 1:  return juce::MouseCursor::PointingHandCursor;
        case 2:  return juce::MouseCursor::WaitCursor;
        case 3:  return juce::MouseCursor::CrosshairCursor;
        case 4:  return juce::MouseCursor::IBeamCursor;
        case 5:  return juce::MouseCursor::CopyingCursor;
        case 6:  return juce::MouseCursor::DraggingHandCursor;
        default: return juce::MouseCursor::NormalCursor;
    }
}

// Walks depth first, a container before its descendants, and passes through components that are no
// containers. It stops as soon as f returns true and reports whether that happened. f must not add
// or remove children, because the child arrays are being iterated.
bool FlexboxComponent::forEachContainer (juce::Component* start, const std::function<bool (FlexboxContainer*)>& f)
{
    if (start == nullptr)
        return false;

    if (auto* container = dynamic_cast<FlexboxContainer*> (start))
        if (f (container))
            return true;

    for (auto* c : start->getChildren())
        if (forEachContainer (c, f))
            return true;

    return false;
}

StyleSheet::Ptr FlexboxComponent::getChildSheet (juce::Component* c)
{
    return childSheets[c];
}

std::pair<int, int> FlexboxComponent::getDefaultSize (juce::Component* c)
{
    const auto& p = c->getProperties();
    const auto* w = p.getVarPointer (flexboxHelpers::defaultWidth);
    const auto* h = p.getVarPointer (flexboxHelpers::defaultHeight);
    // 0 stands for "no default"; createFlexItem() ignores such values.
    return { w != nullptr ? (int) *w : 0, h != nullptr ? (int) *h : 0 };
}

// Decides whether a child takes part in layout, which can differ from being visible:
// includeWhenHidden reserves room for a hidden child and is tested before forceHide.
bool FlexboxComponent::isVisibleFlexChild (juce::Component* c) const
{
    const auto it = childInfo.find (c);

    if (it == childInfo.end())
        return c->isVisible();

    if (it->second.includeWhenHidden)
        return true;

    return (c->isVisible() || it->second.forceShow) && ! it->second.forceHide;
}

// Finds the outermost flow children by their "order" values, not by child index, so that the gap
// is trimmed at the right ends. With orders unset, 2 and 1, the first child comes first and the
// one with 2 last.
std::pair<juce::Component*, juce::Component*> FlexboxComponent::getFirstAndLastChild()
{
    struct Entry
    {
        juce::Component* c;
        int index;
        int order;
    };

    std::vector<Entry> entries;
    int index = 0;

    for (auto* c : getChildren())
    {
        // Counts skipped children too, so the index is the real child position.
        const auto i = index++;

        if (! isVisibleFlexChild (c))
            continue;

        auto order = -1;

        if (auto sheet = childSheets[c])
        {
            const auto position = sheet->getPositionType (flexboxHelpers::plain);

            // These two position types are placed by their own bounds and take no part in the
            // flow, so they cannot be an end of it.
            if (position == 2 || position == 3)
                continue;

            if (const auto text = sheet->getPropertyValueString ({ PropertyNames::order, flexboxHelpers::plain }); text.isNotEmpty())
                order = flexboxHelpers::leadingInteger (text);
        }

        entries.push_back ({ c, i, order });
    }

    // A null pair matches no child, so nothing is trimmed.
    if (entries.empty())
        return { nullptr, nullptr };

    // Stable, so that children of one explicit order keep their child order.
    std::stable_sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b)
    {
        if (a.order == -1 && b.order == -1)
            return a.index < b.index;

        return a.order < b.order;
    });

    return { entries.front().c, entries.back().c };
}

//==============================================================================
FlexboxComponent::Positioner::Positioner (FlexboxComponent& container)
    : area (0.0f, 0.0f, (float) container.getWidth(), (float) container.getHeight())
{
    using namespace flexboxHelpers;

    // Building a Positioner moves no component; bounds change when performLayout() runs on its
    // flex box. That lets createFlexItem() use one just to measure. Without a sheet the item list
    // stays empty.
    auto ss = container.styleSheet;

    if (ss == nullptr)
        return;

    // Margin comes off first, then padding off what is left; percentages and absolute bounds below
    // refer to this inner area.
    if (container.applyMargin)
        area = ss->getArea (area, { PropertyNames::margin, plain });

    area = ss->getArea (area, { PropertyNames::padding, plain });

    // Keyword indices are cast straight to JUCE's enums, so the keyword lists must keep the enums'
    // order. With another display value, the JUCE defaults stay, a single row.
    if (ss->getPropertyValueString ({ PropertyNames::display, plain }) == "flex")
    {
        flexBox.flexDirection = (juce::FlexBox::Direction) ss->getKeywordIndex ({ PropertyNames::flexDirection, plain }, 0);
        flexBox.flexWrap = (juce::FlexBox::Wrap) ss->getKeywordIndex ({ PropertyNames::flexWrap, plain }, 0);
        flexBox.justifyContent = (juce::FlexBox::JustifyContent) ss->getKeywordIndex ({ PropertyNames::justifyContent, plain }, 0);
        flexBox.alignItems = (juce::FlexBox::AlignItems) ss->getKeywordIndex ({ PropertyNames::alignItems, plain }, 3);
        flexBox.alignContent = (juce::FlexBox::AlignContent) ss->getKeywordIndex ({ PropertyNames::alignContent, plain }, 3);
    }

    // JUCE's flex box has no gap, so half of it becomes a margin on each side of a child. With a
    // gap of 10, two neighbours bring 5 each; the outer halves at both ends of the main axis are
    // removed below.
    float halfGap = 0.0f;

    if (const auto gap = ss->getPropertyValueString ({ PropertyNames::gap, plain }); gap.isNotEmpty())
        halfGap = evaluate (gap, true, area) * 0.5f;

    const auto [first, last] = container.getFirstAndLastChild();
    const auto column = isColumn (flexBox.flexDirection);

    for (auto* c : container.getChildren())
    {
        if (! container.isVisibleFlexChild (c))
            continue;

        // Set to true or false on each pass, so a child that is no longer first or last loses its
        // mark.
        c->getProperties().set (firstChild, c == first);
        c->getProperties().set (lastChild, c == last);

        juce::FlexItem::Margin margin (halfGap, halfGap, halfGap, halfGap);   // top, right, bottom, left

        if (c == first)
            (column ? margin.top : margin.left) = 0.0f;

        if (c == last)
            (column ? margin.bottom : margin.right) = 0.0f;

        auto childSheet = container.childSheets[c];

        // Without a sheet, the default size is the sole source; a missing dimension is left at
        // JUCE's unassigned value.
        if (childSheet == nullptr)
        {
            juce::FlexItem item (*c);
            const auto [dw, dh] = getDefaultSize (c);

            if (dw > 0)
                item.width = (float) dw;

            if (dh > 0)
                item.height = (float) dh;

            item.margin = margin;
            flexBox.items.add (item);
            continue;
        }

        // Out-of-flow children are recorded with rounded bounds in the content area and skip the
        // item list, so they take no room from the others.
        if (const auto position = childSheet->getPositionType (plain); position == 2 || position == 3)
        {
            const auto b = childSheet->getBounds (area, plain);
            absolutePositions.push_back ({ c, { juce::roundToInt (b.getX()), juce::roundToInt (b.getY()),
                                                juce::roundToInt (b.getWidth()), juce::roundToInt (b.getHeight()) } });
            continue;
        }

        auto item = createFlexItem (childSheet, c, area, column);
        item.margin = margin;
        flexBox.items.add (item);
    }
}

// Fills the size from several sources in turn: the sheet, the child's default size, then what its
// content needs. Below 0 means still unset, so an earlier source wins: a button with a width of
// 100px and no height keeps 100 and takes its height from its text. Only "auto" on a nested
// container overwrites a value found before.
juce::FlexItem FlexboxComponent::Positioner::createFlexItem (StyleSheet::Ptr s, juce::Component* c,
                                                              juce::Rectangle<float> a, bool isColumn)
{
    using namespace flexboxHelpers;

    juce::FlexItem item;
    item.associatedComponent = c;

    if (s == nullptr || c == nullptr)
        return item;

    item.width = s->getPixelValue (a, { PropertyNames::width, plain }, -1.0f);
    item.height = s->getPixelValue (a, { PropertyNames::height, plain }, -1.0f);
    item.maxWidth = s->getPixelValue (a, { PropertyNames::maxWidth, plain }, -1.0f);
    item.maxHeight = s->getPixelValue (a, { PropertyNames::maxHeight, plain }, -1.0f);

    // An unset minimum is no minimum, JUCE's 0: JUCE sizes an item without a width (or a
    // height) by its minimum, and -1 there made every child without a size one pixel smaller
    // than nothing, so that the next one overlapped the child before it.
    item.minWidth = juce::jmax (0.0f, s->getPixelValue (a, { PropertyNames::minWidth, plain }, 0.0f));
    item.minHeight = juce::jmax (0.0f, s->getPixelValue (a, { PropertyNames::minHeight, plain }, 0.0f));

    // Comes before the content measurements, so a default size beats the text size.
    if (item.width < 0.0f || item.height < 0.0f)
    {
        const auto [dw, dh] = getDefaultSize (c);

        if (item.height < 0.0f && dh > 0)
            item.height = (float) dh;

        if (item.width < 0.0f && dw > 0)
            item.width = (float) dw;
    }

    // Measures the component that a wrapper stands for, while the item still positions the wrapper
    // itself.
    if (auto* t = StyleSheet::Collection::resolveInvisibleParent (c))
    {
        if (auto* b = dynamic_cast<juce::Button*> (t))
        {
            const auto [pw, ph] = s->getPreferredTextBounds (b->getButtonText(), plain);

            if (item.width < 0.0f)
                item.width = pw;

            if (item.height < 0.0f)
                item.height = ph;
        }

        // A markdown text without a height is as tall as its text at the item's width (the
        // area's when the sheet gives it no width).
        if (auto* markdown = dynamic_cast<SimpleMarkdownDisplay*> (t); markdown != nullptr && item.height < 0.0f)
            item.height = markdown->getHeightForWidth (item.width >= 0.0f ? item.width : a.getWidth());

        // After the button case, so a button of this type keeps the size set there.
        if (auto* autoText = dynamic_cast<ComponentWithAutoTextSize*> (t))
        {
            const auto [pw, ph] = s->getPreferredTextBounds (autoText->getTextForAutoSize(), plain);

            if (item.height < 0.0f)
                item.height = ph;

            if (item.width < 0.0f)
                item.width = pw + 4.0f;
        }

        if (auto* nested = dynamic_cast<FlexboxComponent*> (t))
        {
            if (nested->isInvisibleWrapper)
            {
                // The item carries the child's size, order and flex values but points to the
                // wrapper. The wrapper is what gets moved, and its resized() passes the bounds on
                // to the child.
                auto wrapped = nested->createFlexItemFromFirstChild (a);
                wrapped.associatedComponent = t;
                return wrapped;
            }

            if (s->getPropertyValueString ({ PropertyNames::width, plain }) == "auto")
            {
                // Creating the nested Positioner runs createFlexItem() for the grandchildren, so
                // "auto" widths resolve from the inside out. Its items are just read.
                Positioner p (*nested);
                float w = 0.0f;

                // An unset width of -1 counts as 0, so it cannot shrink the sum.
                for (const auto& i : p.flexBox.items)
                    w += juce::jmax (0.0f, i.width) + juce::jmax (i.margin.left, i.margin.right);

                if (auto ns = nested->styleSheet)
                {
                    // The container's own width is not known yet, so percentages refer to the
                    // width of its children. Padding, and margin when applied, are added because
                    // the nested Positioner takes them off again.
                    const juce::Rectangle<float> ref (0.0f, 0.0f, w, 0.0f);
                    auto extra = ns->getPixelValue (ref, { PropertyNames::paddingLeft, plain }, 0.0f)
                               + ns->getPixelValue (ref, { PropertyNames::paddingRight, plain }, 0.0f);

                    if (nested->applyMargin)
                        extra += ns->getPixelValue (ref, { PropertyNames::marginLeft, plain }, 0.0f)
                               + ns->getPixelValue (ref, { PropertyNames::marginRight, plain }, 0.0f);

                    w += extra;
                }

                item.width = w;
            }

            // Must follow the width, since the height can depend on it. With a width of 200 and
            // paddings of 10 on both sides, the content is measured at 180.
            if (s->getPropertyValueString ({ PropertyNames::height, plain }) == "auto")
            {
                const auto pl = s->getPixelValue (a, { PropertyNames::paddingLeft, plain }, 0.0f);
                const auto pr = s->getPixelValue (a, { PropertyNames::paddingRight, plain }, 0.0f);
                item.height = nested->calculateLayoutSize (item.width - pl - pr);
            }
        }
    }

    // Without the property, the item keeps JUCE's order of 0.
    if (const auto v = s->getPropertyValue ({ PropertyNames::order, plain }); v.isSet())
        item.order = leadingInteger (s->getPropertyValueString ({ PropertyNames::order, plain }));

    item.alignSelf = (juce::FlexItem::AlignSelf) s->getKeywordIndex ({ PropertyNames::alignSelf, plain }, 0);

    // Leaves the target at JUCE's default when the property is unset. Plain factors are evaluated
    // against an area of 1 by 1, so "2" is 2 and "50%" is 0.5; a share uses the given reference
    // area.
    auto readNumber = [&s] (const juce::String& name, float& target, bool asShareOf, juce::Rectangle<float> ref, bool useWidth)
    {
        if (const auto v = s->getPropertyValue ({ name, plain }); v.isSet())
        {
            const auto text = s->getPropertyValueString ({ name, plain });
            target = asShareOf ? evaluate (text, useWidth, ref) : evaluate (text, false, { 0.0f, 0.0f, 1.0f, 1.0f });
        }
    };

    readNumber (PropertyNames::flexGrow, item.flexGrow, false, {}, false);
    readNumber (PropertyNames::flexShrink, item.flexShrink, false, {}, false);

    // As in browsers, a basis in percent is a share of the container's main size.
    readNumber (PropertyNames::flexBasis, item.flexBasis, true, a, ! isColumn);

    return item;
}

// Describes the wrapped child as a flex item, for use in place of the wrapper. Without a child, or
// when no sheet can be found, the result is a default item.
juce::FlexItem FlexboxComponent::createFlexItemFromFirstChild (juce::Rectangle<float> referenceArea)
{
    auto* c = getChildComponent (0);

    if (c == nullptr)
        return {};

    auto sheet = childSheets[c];

    // A wrapper can be measured before its own setCSS() ran; the sheet fetched here is stored, so
    // the next measurement finds it.
    if (sheet == nullptr && rootComponent != nullptr)
        childSheets[c] = sheet = rootComponent->css.getForComponent (c);

    if (sheet != nullptr)
        return Positioner::createFlexItem (sheet, c, referenceArea);

    return {};
}

//==============================================================================
void FlexboxComponent::resized()
{
    // Returns with fullRelayoutPending untouched, so a relayout asked for at size 0 happens at the
    // first real size.
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    // A wrapper does no flex layout: its first child fills it.
    if (isInvisibleWrapper)
    {
        if (auto* c = getChildComponent (0))
            c->setBounds (getLocalBounds());

        return;
    }

    // Built before the sizes are remembered, because measuring a nested wrapping column changes
    // that container's height.
    Positioner p (*this);

    struct Remembered
    {
        // A layout callback may delete a component before the loop below reaches it; the safe
        // pointer then reads as null.
        juce::Component::SafePointer<juce::Component> c;
        int w, h;
    };

    std::vector<Remembered> nested;

    // Remembers the nested containers whose size may come out unchanged; JUCE would not call their
    // resized(), so they are called by hand below.
    if (fullRelayoutPending)
        for (auto* c : getChildren())
            if (c->isVisible() && dynamic_cast<FlexboxContainer*> (c) != nullptr)
                nested.push_back ({ c, c->getWidth(), c->getHeight() });

    p.flexBox.performLayout (p.area);

    // Applied after the flow, and brought to the front so they lie over it; later entries end up
    // on top. The loop runs over a separate list because toFront() reorders the children.
    for (const auto& a : p.absolutePositions)
    {
        a.component->toFront (false);
        a.component->setBounds (a.bounds);
    }

    // A changed size means resized() has already run through setBounds(), so it is not repeated.
    for (const auto& r : nested)
        if (auto* c = r.c.getComponent(); c != nullptr && c->getWidth() == r.w && c->getHeight() == r.h)
            c->resized();

    fullRelayoutPending = false;
}

// Gives the height the container needs around its content. The given width matters to a wrapper
// and to a wrapping row; the other cases measure children against the current size. A wrapping
// container is really laid out for this, so the call can move children.
float FlexboxComponent::calculateLayoutSize (float width)
{
    using namespace flexboxHelpers;

    if (isInvisibleWrapper)
    {
        const auto item = createFlexItemFromFirstChild ({ 0.0f, 0.0f, width, 0.0f });
        auto h = item.height;

        // Limits of 0 or less, including the -1 of an unset maximum, do not apply.
        if (item.minHeight > 0.0f)
            h = juce::jmax (h, item.minHeight);

        if (item.maxHeight > 0.0f)
            h = juce::jmin (h, item.maxHeight);

        return h;
    }

    // Sizes a child just as the layout would, through createFlexItem(), then applies its limits. A
    // height still unset at -1 becomes 0, and a child without a sheet counts with its default
    // height.
    auto childHeight = [this] (juce::Component* c)
    {
        if (auto sheet = childSheets[c])
        {
            const auto item = Positioner::createFlexItem (sheet, c, { 0.0f, 0.0f, (float) getWidth(), (float) getHeight() });
            auto v = item.height;

            if (item.minHeight > 0.0f)
                v = juce::jmax (v, item.minHeight);

            if (item.maxHeight > 0.0f)
                v = juce::jmin (v, item.maxHeight);

            return juce::jmax (0.0f, v);
        }

        return (float) getDefaultSize (c).second;
    };

    auto tallestRow = [this, &childHeight]
    {
        float h = 0.0f;

        for (auto* c : getChildren())
            if (isVisibleFlexChild (c))
                h = juce::jmax (h, childHeight (c));

        return h;
    };

    // Without a sheet there is no direction, gap or padding to add, so the children count as one
    // row.
    if (styleSheet == nullptr)
        return tallestRow();

    const auto wrap = styleSheet->getKeywordIndex ({ PropertyNames::flexWrap, plain }, 0);
    const auto direction = styleSheet->getKeywordIndex ({ PropertyNames::flexDirection, plain }, 0);
    // Keyword indices follow JUCE's direction enum, where the two column values come after the two
    // row values.
    const auto column = direction >= 2;

    float h = 0.0f;

    // Reads the bounds children have now, so a layout must come first. A child above the top edge
    // adds to the height: a top of -10 and a bottom of 90 give 100, while a top of 5 and a bottom
    // of 95 give 95.
    auto extentOfChildren = [this]
    {
        float bottom = 0.0f, top = 0.0f;
        bool any = false;

        for (auto* c : getChildren())
        {
            if (! isVisibleFlexChild (c))
                continue;

            bottom = any ? juce::jmax (bottom, (float) c->getBottom()) : (float) c->getBottom();
            top = any ? juce::jmin (top, (float) c->getY()) : (float) c->getY();
            any = true;
        }

        return any ? bottom - juce::jmin (0.0f, top) : 0.0f;
    };

    if (wrap == 1 || wrap == 2)
    {
        if (column)
        {
            // A column wraps against its height, which is what is being looked for, so it is laid
            // out at a trial height of 1000. The container keeps that height until its parent
            // places it. The explicit resized() covers the case where the size was already the
            // same.
            setBounds (getX(), getY(), getWidth(), 1000);
            resized();
        }
        else
        {
            // Lines break at the given width. The children are moved, but not the container; its
            // next resized() places them again.
            Positioner p (*this);
            p.area.setWidth (width);
            p.flexBox.performLayout (p.area);
        }

        h = extentOfChildren();
    }
    else if (! column)
    {
        // A row that does not wrap is as tall as its tallest child.
        h = tallestRow();
    }
    else
    {
        float gap = 0.0f;

        if (const auto text = styleSheet->getPropertyValueString ({ PropertyNames::gap, plain }); text.isNotEmpty())
            gap = evaluate (text, true, { 0.0f, 0.0f, (float) getWidth(), (float) getHeight() });

        // The gap is added after each child but one: three children of 20 with a gap of 10 need
        // 80.
        const auto last = getFirstAndLastChild().second;

        for (auto* c : getChildren())
        {
            if (! isVisibleFlexChild (c))
                continue;

            h += childHeight (c);

            if (c != last)
                h += gap;
        }
    }

    // Holds the content height before margins and padding are added, so adding the margin does not
    // enlarge what the padding's percentages refer to.
    const juce::Rectangle<float> ref (0.0f, 0.0f, 0.0f, h);

    if (applyMargin)
        h += styleSheet->getPixelValue (ref, { PropertyNames::marginTop, plain }, 0.0f)
           + styleSheet->getPixelValue (ref, { PropertyNames::marginBottom, plain }, 0.0f);

    h += styleSheet->getPixelValue (ref, { PropertyNames::paddingTop, plain }, 0.0f)
       + styleSheet->getPixelValue (ref, { PropertyNames::paddingBottom, plain }, 0.0f);

    return h;
}

} // namespace kobu::simple_css
