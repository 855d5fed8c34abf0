// The product's editor under a display when the demo set's monolith is not in the sample
// folder: the sampler cannot find its samples, and the blocking overlay lies over the whole
// interface with the missing-folder text, "Choose Sample Folder" and "Ignore", over a darkened,
// blurred picture of the interface. Its screenshot matches a reference image; the interface
// under it takes no mouse until "Ignore" is clicked. The overlay's "Install Samples" opens the
// sample archive installer inside the editor; its screenshot matches a reference image too.

#include "plugin/FrontendProcessor.h"
#include "frontend/OverlayMessageBroadcaster.h"
#include "plugin/ui/DeactiveOverlay.h"
#include "plugin/ui/FrontendProcessorEditor.h"
#include "scripting/components/ui/ScriptContentComponent.h"
#include "scripting/components/ui/InterfaceContentPanel.h"
#include "ProductHomeTest.h"
#include "resources/handlers/FrontendHandler.h"
#include "ui/widgets/SampleDataImporter.h"
#include "streaming/codec/ArchiveTestHelpers.h"
#include "support/DemoSetInstall.h"
#include "support/MessageLoop.h"
#include "support/ReferenceImage.h"

#include <gtest/gtest.h>

#include <memory>

namespace kobu::test
{

class ProductEditorWithoutSamples : public ProductHomeTest
{
protected:
    void SetUp() override
    {
        ProductHomeTest::SetUp();

        // A user who installed the plug-in but not (or no longer) its samples.
        const auto monolith = quillmere::test::getSampleFolderInHome (home.getFolder())
                                  .getChildFile (quillmere::demo::DemoSet::monolithFileName);
        ASSERT_TRUE (monolith.deleteFile()) << monolith.getFullPathName();
        ASSERT_FALSE (monolith.existsAsFile());
    }

    /** The editor's window, shown at the interface's size, with the overlay showing the missing
        samples (checked with failures; false when a wait ran out).
    */
    static bool showWithOverlay (FrontendProcessorEditor& editor)
    {
        editor.addToDesktop (0);
        editor.setVisible (true);

        if (! runMessageLoopUntil ("the editor's window to show", [&] { return editor.isShowing() && editor.getPeer() != nullptr; }))
            return false;

        if (! runMessageLoopUntil ("the window to take the interface size", [&]
            {
                return editor.getPeer()->getBounds().getWidth() == 900 && editor.getPeer()->getBounds().getHeight() == 600;
            }))
            return false;

        auto* overlay = editor.getDeactiveOverlay();

        return overlay != nullptr && runMessageLoopUntil ("the overlay to show the missing samples", [&]
        {
            return overlay->isShowing() && overlay->isStateSet (DeactiveOverlay::SampleFolderMissing)
                    && overlay->getBackgroundImage().isValid();
        });
    }

    /** True when the point of the editor reaches the component or one of its children. */
    static bool pointReaches (juce::Component& editor, juce::Point<int> p, const juce::Component& target)
    {
        for (auto* c = editor.getComponentAt (p); c != nullptr; c = c->getParentComponent())
            if (c == &target)
                return true;

        return false;
    }
};

TEST_F (ProductEditorWithoutSamples, TheOverlayCoversTheInterfaceUntilTheMissingSamplesAreIgnored)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no display: run under Xvfb (xvfb-run) to open the editor in a window";

    auto fp = createProduct();
    ASSERT_NE (fp, nullptr);
    fp->setGlobalScaleFactor (1.0, juce::dontSendNotification);

    {
        std::unique_ptr<juce::AudioProcessorEditor> created (fp->createEditor());
        auto* editor = dynamic_cast<FrontendProcessorEditor*> (created.get());
        ASSERT_NE (editor, nullptr);
        auto* overlay = editor->getDeactiveOverlay();
        ASSERT_NE (overlay, nullptr);

        auto* panel = dynamic_cast<InterfaceContentPanel*> (editor->getInterfaceTile()->getCurrentContent());
        ASSERT_NE (panel, nullptr);
        auto* gain = panel->getContent()->getWidgetFor ("Gain");
        ASSERT_NE (gain, nullptr);
        const auto gainCentre = editor->getLocalPoint (gain, gain->getLocalBounds().getCentre());

        editor->addToDesktop (0);
        editor->setVisible (true);
        ASSERT_TRUE (runMessageLoopUntil ("the editor's window to show", [&] { return editor->isShowing() && editor->getPeer() != nullptr; }));
        ASSERT_TRUE (runMessageLoopUntil ("the window to take the interface size", [&]
        {
            return editor->getPeer()->getBounds().getWidth() == 900 && editor->getPeer()->getBounds().getHeight() == 600;
        })) << editor->getPeer()->getBounds().toString();

        // The sampler's map names a monolith that is not there: the overlay shows state 10.
        ASSERT_TRUE (runMessageLoopUntil ("the overlay to show the missing samples", [&]
        {
            return overlay->isShowing() && overlay->isStateSet (DeactiveOverlay::SampleFolderMissing)
                    && overlay->getBackgroundImage().isValid();
        }));

        EXPECT_FALSE (overlay->isStateSet (DeactiveOverlay::SampleArchiveNeeded)) << "the product installs no sample archive";
        EXPECT_EQ (overlay->getBounds(), editor->getLocalBounds());
        EXPECT_EQ (overlay->getBackgroundImage().getBounds(), editor->getLocalBounds());
        EXPECT_EQ (overlay->getDescriptionLabel().getText(),
                   OverlayMessageBroadcaster::getOverlayTextMessage (OverlayMessageBroadcaster::SamplesNotFound));
        EXPECT_FALSE (overlay->getInstallSamplesButton().isVisible());
        ASSERT_TRUE (overlay->getChooseSampleFolderButton().isVisible());
        ASSERT_TRUE (overlay->getDismissButton().isVisible());
        EXPECT_EQ (overlay->getChooseSampleFolderButton().getBounds(), juce::Rectangle<int> (350, 284, 200, 32));
        EXPECT_EQ (overlay->getDismissButton().getBounds(), juce::Rectangle<int> (350, 324, 200, 32));
        EXPECT_EQ (overlay->getDismissButton().getButtonText(), "Ignore");

        // The mouse over the gain knob reaches the overlay, not the knob.
        EXPECT_TRUE (pointReaches (*editor, gainCentre, *overlay));
        EXPECT_FALSE (pointReaches (*editor, gainCentre, *gain));

        dispatchPendingMessages();
        juce::Component::unfocusAllComponents();
        const auto screenshot = editor->createComponentSnapshot (editor->getLocalBounds());
        ASSERT_EQ (screenshot.getBounds(), juce::Rectangle<int> (0, 0, 900, 600));

        // The interface's background (0xff252525 in the editor's own screenshot) shows at about
        // a third of its brightness; the noise of the picture stays within a few steps.
        for (const auto p : { juce::Point<int> (301, 140), juce::Point<int> (598, 500), juce::Point<int> (450, 518) })
        {
            const auto c = screenshot.getPixelAt (p.x, p.y);
            SCOPED_TRACE (p.toString().toStdString() + ": " + c.toDisplayString (true).toStdString());
            EXPECT_NEAR (c.getRed(), 0.34 * 0x25, 7);
            EXPECT_NEAR (c.getGreen(), 0.34 * 0x25, 7);
            EXPECT_NEAR (c.getBlue(), 0.34 * 0x25, 7);
        }

        // The noise differs from run to run: a slightly wider tolerance than the default.
        EXPECT_TRUE (matchesReferenceImage (screenshot, "product-editor-samples-missing.png", { 32, 0.02 }));

        // "Ignore" lets the user go on without the samples: the overlay goes one tick later and
        // the knob takes the mouse again.
        overlay->getDismissButton().triggerClick();
        ASSERT_TRUE (runMessageLoopUntil ("the overlay to go", [&] { return ! overlay->isVisible(); }));
        EXPECT_FALSE (overlay->hasAnyState());
        EXPECT_TRUE (pointReaches (*editor, gainCentre, *gain));

        editor->removeFromDesktop();
    }

    fp.reset();
}

//==============================================================================
namespace missingSamplesImporter
{
    /** The installer's choosers, answered at once: both cancelled. */
    struct CancellingChoosers : public SampleDataImporter::Choosers
    {
        CancellingChoosers()             { SampleDataImporter::setChoosers (this); }
        ~CancellingChoosers() override   { SampleDataImporter::setChoosers (nullptr); }

        void chooseFile (const juce::String& title, const juce::File&, const juce::String&,
                         std::function<void (const juce::File&)> onChosen) override
        {
            asked.add (title);
            onChosen ({});
        }

        void chooseFolder (const juce::String& title, const juce::File&, std::function<void (const juce::File&)> onChosen) override
        {
            asked.add (title);
            onChosen ({});
        }

        juce::StringArray asked;
    };

    juce::TextButton* findButton (juce::Component& parent, const juce::String& name)
    {
        for (auto* child : parent.getChildren())
            if (auto* b = dynamic_cast<juce::TextButton*> (child))
                if (b->getName() == name)
                    return b;

        return nullptr;
    }

    SampleDataImporter* findImporter (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* importer = dynamic_cast<SampleDataImporter*> (child))
                return importer;

            if (auto* inside = findImporter (*child))
                return inside;
        }

        return nullptr;
    }
    /** Answers the installer's choosers with the files given. */
    struct ChosenFiles : public SampleDataImporter::Choosers
    {
        ChosenFiles()             { SampleDataImporter::setChoosers (this); }
        ~ChosenFiles() override   { SampleDataImporter::setChoosers (nullptr); }

        void chooseFile (const juce::String&, const juce::File&, const juce::String&, std::function<void (const juce::File&)> onChosen) override
        {
            onChosen (archive);
        }

        void chooseFolder (const juce::String&, const juce::File&, std::function<void (const juce::File&)> onChosen) override
        {
            onChosen (folder);
        }

        juce::File archive, folder;
    };
} // namespace missingSamplesImporter

TEST_F (ProductEditorWithoutSamples, InstallSamplesOpensTheArchiveInstallerInsideTheEditor)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no display: run under Xvfb (xvfb-run) to open the editor in a window";

    missingSamplesImporter::CancellingChoosers answers;

    auto fp = createProduct();
    ASSERT_NE (fp, nullptr);
    fp->setGlobalScaleFactor (1.0, juce::dontSendNotification);

    {
        std::unique_ptr<juce::AudioProcessorEditor> created (fp->createEditor());
        auto* editor = dynamic_cast<FrontendProcessorEditor*> (created.get());
        ASSERT_NE (editor, nullptr);
        ASSERT_TRUE (showWithOverlay (*editor));
        auto* overlay = editor->getDeactiveOverlay();

        // A product that ships a sample archive offers its installer on the overlay.
        overlay->setState (DeactiveOverlay::SampleArchiveNeeded, true);
        ASSERT_TRUE (overlay->getInstallSamplesButton().isVisible());
        overlay->getInstallSamplesButton().triggerClick();

        // The editor shows the choosers' instructions in its boxes, above the installer, which
        // stays open under them.
        juce::StringArray boxes;
        SampleDataImporter* importer = nullptr;
        ASSERT_TRUE (runMessageLoopUntil ("the installer to show with its boxes answered", [&]
        {
            importer = missingSamplesImporter::findImporter (*editor);

            if (auto* box = editor->getDialogHandler().getCurrentBox())
            {
                if (auto* ok = missingSamplesImporter::findButton (*box, "OK"); ok != nullptr && ! boxes.contains (box->getName()))
                {
                    boxes.add (box->getName());
                    ok->triggerClick();
                }

                return false;
            }

            return importer != nullptr && importer->isShowing();
        })) << boxes.joinIntoString ("|");

        EXPECT_EQ (answers.asked, juce::StringArray ("Choose the Sample Archive", "Choose the Sample location folder"));
        EXPECT_EQ (boxes, juce::StringArray ("Choose the Sample Archive", "Choose the Sample location folder"));
        EXPECT_TRUE (importer->getArchiveChooser().getCurrentFileText().isEmpty());
        EXPECT_EQ (importer->getFolderChooser().getCurrentFile(), FrontendHandler::getDefaultSampleFolder());
        EXPECT_TRUE (FrontendHandler::getDefaultSampleFolder().isDirectory());
        EXPECT_EQ (importer->getStatusText(), "Please choose the Sample Archive file");
        EXPECT_TRUE (editor->getLocalBounds().contains (editor->getLocalArea (importer, importer->getLocalBounds())));

        // The temporary home's path differs from run to run: the picture shows a fixed one.
        importer->getFolderChooser().setCurrentFile (juce::File ("/home/user/Quillmere Samples"), false, juce::dontSendNotification);

        dispatchPendingMessages();
        juce::Component::unfocusAllComponents();
        const auto screenshot = editor->createComponentSnapshot (editor->getLocalBounds());
        EXPECT_TRUE (matchesReferenceImage (screenshot, "product-editor-sample-importer.png", { 32, 0.02 }));

        editor->removeFromDesktop();
    }

    fp.reset();
}

// The editor shows the framework's boxes in the place of its dialog: the installer's result comes
// once the installer has finished and gone, and the box that tells it stays in the editor.
TEST_F (ProductEditorWithoutSamples, AFailedInstallInTheEditorEndsTheInstallerAndShowsItsErrorThere)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no display: run under Xvfb (xvfb-run) to open the editor in a window";

    missingSamplesImporter::ChosenFiles choosers;
    choosers.archive = home.getFolder().getChildFile ("Quillmere Resources.kr1");
    ASSERT_TRUE (choosers.archive.replaceWithText ("no archive"));
    choosers.folder = home.getFolder().getChildFile ("Chosen Samples");
    ASSERT_TRUE (choosers.folder.createDirectory());

    auto fp = createProduct();
    ASSERT_NE (fp, nullptr);
    fp->setGlobalScaleFactor (1.0, juce::dontSendNotification);

    {
        std::unique_ptr<juce::AudioProcessorEditor> created (fp->createEditor());
        auto* editor = dynamic_cast<FrontendProcessorEditor*> (created.get());
        ASSERT_NE (editor, nullptr);
        ASSERT_TRUE (showWithOverlay (*editor));

        // Opened from the overlay, its instruction boxes answered in the editor.
        auto* overlay = editor->getDeactiveOverlay();
        overlay->setState (DeactiveOverlay::SampleArchiveNeeded, true);
        overlay->getInstallSamplesButton().triggerClick();

        SampleDataImporter* importer = nullptr;
        ASSERT_TRUE (runMessageLoopUntil ("the installer with its boxes answered", [&]
        {
            importer = missingSamplesImporter::findImporter (*editor);

            if (auto* box = editor->getDialogHandler().getCurrentBox())
            {
                if (auto* ok = missingSamplesImporter::findButton (*box, "OK"))
                    ok->triggerClick();

                return false;
            }

            return importer != nullptr && importer->isShowing();
        }));

        juce::Component::SafePointer<SampleDataImporter> shown (importer);
        EXPECT_EQ (importer->getStatusText(), "Press OK to extract the samples");

        auto* ok = missingSamplesImporter::findButton (*importer, "OK");
        ASSERT_NE (ok, nullptr);
        importer->buttonClicked (ok);

        ASSERT_TRUE (runMessageLoopUntil ("the error box", [&]
        {
            auto* box = editor->getDialogHandler().getCurrentBox();
            return shown == nullptr && box != nullptr && box->getName().isNotEmpty();
        }));

        auto* box = editor->getDialogHandler().getCurrentBox();
        EXPECT_TRUE (box->getName().contains ("Error during sample installation")) << box->getName();
        EXPECT_TRUE (choosers.archive.existsAsFile());

        editor->removeFromDesktop();
    }

    fp.reset();
}

// A successful install tells the processor that its samples are installed; the box that says so
// comes once the installer has gone.
TEST_F (ProductEditorWithoutSamples, ASuccessfulInstallInTheEditorMarksTheSamplesInstalled)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no display: run under Xvfb (xvfb-run) to open the editor in a window";

    missingSamplesImporter::ChosenFiles choosers;
    choosers.archive = home.getFolder().getChildFile ("Quillmere Resources.kr1");
    choosers.folder = home.getFolder().getChildFile ("Chosen Samples");
    ASSERT_TRUE (choosers.folder.createDirectory());

    {
        mavo::test::ArchiveBuilder builder (choosers.archive);
        builder.metadata().monolith ("Piano.ch1", mavo::test::PcmSignal::make (2, 4000, 5).toFlac()).end();
        builder.write();
    }

    auto fp = createProduct();
    ASSERT_NE (fp, nullptr);
    fp->setGlobalScaleFactor (1.0, juce::dontSendNotification);
    fp->setSamplesInstalled (false);

    {
        std::unique_ptr<juce::AudioProcessorEditor> created (fp->createEditor());
        auto* editor = dynamic_cast<FrontendProcessorEditor*> (created.get());
        ASSERT_NE (editor, nullptr);
        ASSERT_TRUE (showWithOverlay (*editor));

        auto* overlay = editor->getDeactiveOverlay();
        overlay->setState (DeactiveOverlay::SampleArchiveNeeded, true);
        overlay->getInstallSamplesButton().triggerClick();

        SampleDataImporter* importer = nullptr;
        ASSERT_TRUE (runMessageLoopUntil ("the installer with its boxes answered", [&]
        {
            importer = missingSamplesImporter::findImporter (*editor);

            if (auto* box = editor->getDialogHandler().getCurrentBox())
            {
                if (auto* ok = missingSamplesImporter::findButton (*box, "OK"))
                    ok->triggerClick();

                return false;
            }

            return importer != nullptr && importer->isShowing();
        }));

        juce::Component::SafePointer<SampleDataImporter> shown (importer);
        EXPECT_EQ (editor->getModalComponent(), importer);
        EXPECT_FALSE (fp->areSamplesInstalled());

        auto* ok = missingSamplesImporter::findButton (*importer, "OK");
        ASSERT_NE (ok, nullptr);
        importer->buttonClicked (ok);

        ASSERT_TRUE (runMessageLoopUntil ("the result box", [&]
        {
            auto* box = editor->getDialogHandler().getCurrentBox();
            return shown == nullptr && box != nullptr && box->getName().isNotEmpty();
        }));

        EXPECT_TRUE (editor->getDialogHandler().getCurrentBox()->getName().contains ("Samples imported"));
        EXPECT_TRUE (fp->areSamplesInstalled());
        EXPECT_TRUE (choosers.folder.getChildFile ("Piano.ch1").existsAsFile());

        editor->removeFromDesktop();
    }

    fp.reset();
}

} // namespace kobu::test
