#pragma once

#include "multipage/ui/DialogPageBase.h"
#include "multipage/ui/PlaceholderContentBase.h"
#include "ui/css/ComponentSelectors.h"

#include <memory>

namespace kobu::multipage::factory
{

/** A slot of a dialog page into which embedding code puts its own component.

    "ContentType" names the content: the first creator of the dialog's placeholderCreators
    with that name makes it; without one, the default content T (DummyContent) is used. The
    content fills the element (at least 32 px high) and takes part in its post-initialisation
    and its check.
*/
template <typename T>
class Placeholder : public Dialog::PageBase
{
public:
    static juce::Identifier getStaticId()               { return "Placeholder"; }

    Placeholder (Dialog& d, int width, const juce::var& info)
        : Dialog::PageBase (d, width, info)
    {
        const auto type = info["ContentType"].toString();

        if (type.isNotEmpty())
        {
            const juce::Identifier typeId (type);

            for (const auto& [creatorId, creator] : d.placeholderCreators)
            {
                if (creatorId == typeId && creator)
                {
                    content.reset (creator (d, info));
                    break;
                }
            }
        }

        if (content == nullptr)
            content = std::make_unique<T> (d, info);

        simple_css::setInlineStyle (this, "display:flex;min-height:32px;width:100%;");

        if (auto* c = getContentComponent())
        {
            simple_css::setInlineStyle (c, "width:100%;height:100%;");
            addFlexItem (*c);
        }

        setSize (width, 0);
    }

    ~Placeholder() override
    {
        if (auto* c = getContentComponent())
            removeFlexItem (*c);
    }

    void postInit() override
    {
        init();
        content->postInit();
    }

    juce::Result checkGlobalState (juce::var globalState) override
    {
        return content->checkGlobalState (globalState);
    }

    juce::Component* getContentComponent() const        { return dynamic_cast<juce::Component*> (content.get()); }

    std::unique_ptr<PlaceholderContentBase> content;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Placeholder)
};

} // namespace kobu::multipage::factory
