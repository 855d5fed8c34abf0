#include "markdown/ui/preview/MarkdownPreview.h"

#include "markdown/ui/MarkdownElements.h"
#include "markdown/ui/preview/MarkdownPreviewSyncer.h"
#include "update/SystemOpener.h"

namespace kobu
{

MarkdownPreview::MarkdownPreview (MarkdownDatabaseHolder& holderToUse)
    : MarkdownContentProcessor (holderToUse),
      renderer ({}, {}, &layoutCache),
      toc (*this),
      viewport (*this),
      internalComponent (*this),
      topbar (*this)
{
    viewport.setScrollBarThickness (13);
    viewport.fader.addScrollBarToFade (viewport.getVerticalScrollBar());

    rootDirectory = holder.getSourceFolder();
    renderer.databaseHolder = &holder;
    topbar.database = &holder.getDatabase();

    setLookAndFeel (&laf);
    viewport.setViewedComponent (&internalComponent, false);
    viewport.addScrollListener (&renderer);

    addAndMakeVisible (viewport);
    addAndMakeVisible (toc);
    addAndMakeVisible (topbar);
    setWantsKeyboardFocus (true);

    holder.addContentProcessor (this);
    internalComponent.setNewText (" ", true);
}

MarkdownPreview::~MarkdownPreview()
{
    editorSyncer.reset();
    viewport.removeScrollListener (&renderer);
    closeSearchResults();
    viewport.setViewedComponent (nullptr, false);
    setLookAndFeel (nullptr);
}

void MarkdownPreview::databaseWasRebuild()
{
    rootDirectory = holder.getSourceFolder();
}

void MarkdownPreview::resolversUpdated()
{
    copyResolversTo (renderer, true);
}

void MarkdownPreview::resized()
{
    auto area = getLocalBounds();

    if ((viewOptions & TopbarPanel) != 0)
    {
        topbar.setBounds (area.removeFromTop (juce::jmin (area.getHeight(), topbarHeight)));
        topbar.resized();
    }

    if ((viewOptions & TocPanel) != 0 && toc.isVisible())
    {
        auto width = toc.fixedWidth;

        if (width == -1)
        {
            width = defaultTocWidth;

            if (toc.rootItem != nullptr)
                width = juce::jmax (width, toc.rootItem->getItemWidth());
        }

        toc.setBounds (area.removeFromLeft (juce::jmin (width, area.getWidth())));
    }

    renderer.updateCreatedComponents();

    area.removeFromLeft (juce::jmin (32, area.getWidth()));
    area.removeFromTop (juce::jmin (16, area.getHeight()));
    area.removeFromRight (juce::jmin (16, area.getWidth()));
    area.removeFromBottom (juce::jmin (16, area.getHeight()));
    viewport.setBounds (area);

    const auto width = juce::jmin (viewport.getWidth() - viewport.getScrollBarThickness(),
                                   InternalComponent::maxColumnWidth);
    internalComponent.setSize (juce::jmax (0, width), 0);
    internalComponent.setSize (internalComponent.getWidth(),
                               (int) renderer.getHeightForWidth ((float) internalComponent.getWidth()));
}

void MarkdownPreview::paint (juce::Graphics& g)
{
    g.fillAll (internalComponent.styleData.bgColour);
}

void MarkdownPreview::mouseDown (const juce::MouseEvent& e)
{
    closeSearchResults();

    if (e.mods.testFlags (MarkdownPreview::backButtonModifier))
    {
        renderer.getUndoManager().undo();
        return;
    }

    if (e.mods.testFlags (MarkdownPreview::forwardButtonModifier))
    {
        renderer.getUndoManager().redo();
        return;
    }

    if (e.mods.isRightButtonDown())
        showLinkMenu ({}, renderer.getLastLink());
}

void MarkdownPreview::syncWithEditor (vesk::FullEditor& editor)
{
    editorSyncer.reset();
    editorSyncer = std::make_unique<vesk::MarkdownPreviewSyncer> (*this, editor);
}

juce::String MarkdownPreview::getSelectedText() const
{
    juce::String text;

    for (auto* e : renderer.getElements())
        if (e->selected)
            text << e->getTextToCopy() << "\n";

    return text;
}

bool MarkdownPreview::keyPressed (const juce::KeyPress& key)
{
    if (! key.getModifiers().isCommandDown())
        return false;

    if (key.getKeyCode() == 'F' || key.getKeyCode() == 'f')
    {
        topbar.searchBar.showEditor();
        return true;
    }

    if (key.getKeyCode() == 'C' || key.getKeyCode() == 'c')
    {
        const auto text = getSelectedText();

        if (text.isNotEmpty())
            juce::SystemClipboard::copyTextToClipboard (text);

        return true;
    }

    return false;
}

void MarkdownPreview::addLinkMenuItems (juce::PopupMenu& m) const
{
    m.addItem (CopyLink, "Copy link");

    if (editingEnabled)
    {
        m.addSectionHeader ("Editing Tools");
        m.addItem (EditPage, "Edit this page in new editor tab");
        m.addItem (CopyMarkdownLink, "Create markdown formatted link");
        m.addItem (ShowFile, "Show file");
        m.addItem (DebugContent, "Debug current content");
    }
}

void MarkdownPreview::performLinkMenuAction (int result, const MarkdownLink& link)
{
    switch (result)
    {
        case EditPage:          editCurrentPage (link, false); break;
        case CopyMarkdownLink:  juce::SystemClipboard::copyTextToClipboard (link.toString (MarkdownLink::MarkdownLinkText)); break;
        case CopyLink:          juce::SystemClipboard::copyTextToClipboard (link.toString (MarkdownLink::Complete)); break;
        case DebugContent:      editCurrentPage ({}, true); break;

        case ShowFile:
        {
            const auto folder = link.resolveToFile (MarkdownLink::Directory, {});

            if (folder.isDirectory())
            {
                SystemOpener::revealFile (folder);
                break;
            }

            const auto file = link.resolveToFile (MarkdownLink::ContentFile, {});

            if (file.existsAsFile())
                SystemOpener::revealFile (file);

            break;
        }

        default: break;
    }
}

void MarkdownPreview::showLinkMenu (juce::PopupMenu menu, const MarkdownLink& link, std::function<void (int)> first)
{
    addLinkMenuItems (menu);
    menu.setLookAndFeel (&menuLookAndFeel);

    juce::Component::SafePointer<MarkdownPreview> safeThis (this);

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withMousePosition(),
                        [safeThis, link, first] (int result)
    {
        if (safeThis == nullptr)
            return;

        if (first)
            first (result);

        safeThis->performLinkMenuAction (result, link);
    });
}

} // namespace kobu
