#pragma once

#include "ui/css/Animator.h"
#include "ui/css/StateWatcher.h"
#include "ui/css/StyleSheetCollection.h"

#include <memory>

namespace kobu::simple_css
{

/** The top of a CSS-styled component tree.

    Every CSS-aware component below a root takes its style sheet from the nearest root's
    collection (css), lets the root's animator run its transitions, and keeps its rendering
    state in the root's state watcher. A concrete root derives from juce::Component first and
    from this class second, so that this part is destroyed before the component part:

    @code
    struct Panel : public juce::Component, public simple_css::CSSRootComponent { ... };
    @endcode

    The members are built in the order animator, state watcher, collection (and destroyed in
    the reverse order); the animator's timer runs for the root's whole life. Message thread
    only.
*/
class CSSRootComponent
{
public:
    /** Starts the animator and hands it to the (empty) collection. */
    CSSRootComponent();
    virtual ~CSSRootComponent();

    /** A new provider of the resources that style sheets name (fonts, imports, images), owned
        by the caller; none by default, so images that need one are not drawn.
    */
    virtual std::unique_ptr<StyleSheet::Collection::DataProvider> createDataProvider();

    /** The nearest root of a component: the component itself when it is one, else its nearest
        ancestor that is; null when there is none (or for a null component).
    */
    static CSSRootComponent* find (juce::Component* c);

    /** Installs a collection: moves it into css, keeping the parsed style texts of the one
        it replaces, hands it the animator again (the move took the other collection's pointer)
        and runs its at-rules with a data provider when the root makes one. The result is that
        of the at-rules.
    */
    juce::Result setStyleSheets (StyleSheet::Collection&& newCollection);

    /** Parses and installs a CSS text; on a syntax error the installed sheets stay and the
        result carries the parser's message.
    */
    juce::Result setStyleSheets (const juce::String& cssCode);

    Animator animator;
    StateWatcher stateWatcher;
    StyleSheet::Collection css;

private:
    JUCE_DECLARE_NON_COPYABLE (CSSRootComponent)
};

} // namespace kobu::simple_css
