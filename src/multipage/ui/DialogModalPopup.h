#pragma once

#include "multipage/ui/Dialog.h"
#include "multipage/ui/DialogPageInfo.h"
#include "ui/css/FlexboxComponent.h"
#include "ui/css/FlexboxViewport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace kobu::multipage
{

/** A page shown over the whole dialog with "OK" and "Cancel" (Dialog::showModalPopup()).

    Its content is an element tree built from a PageInfo; "OK" (also Return) checks it and
    closes the popup when the check passes, while a failing element is marked as the dialog's
    error page and the popup stays. "Cancel", Escape and a click on the grey backdrop or on the
    panel's own background close it without a check. A closed popup is only hidden: the dialog
    deletes it with its next page, its next popup or itself.

    The parts are flex boxes that the style sheet reaches through ".modal-bg", ".modal-popup",
    ".modal-content", ".modal-bottom" and ".modal-button" (with the ids "#modal-ok" and
    "#modal-cancel").
*/
class Dialog::ModalPopup : public simple_css::FlexboxComponent
{
public:
    ModalPopup (Dialog& dialog, PageInfo::Ptr info);
    ~ModalPopup() override;

    /** Checks the content and closes the popup when it passes (without content: nothing). */
    void onOk();

    /** Closes the popup without a check. */
    void dismiss();

    void mouseDown (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;

    Dialog& dialog;
    std::unique_ptr<PageBase> content;
    PageInfo::Ptr info;
    juce::TextButton okButton { "OK" }, cancelButton { "Cancel" };
    simple_css::FlexboxComponent panel { simple_css::Selector (".modal-popup") };
    simple_css::FlexboxComponent bottom { simple_css::Selector (".modal-bottom") };
    simple_css::FlexboxViewport contentViewport { simple_css::Selector (".modal-content") };

private:
    void close();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModalPopup)
};

} // namespace kobu::multipage
