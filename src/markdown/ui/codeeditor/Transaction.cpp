#include "markdown/ui/codeeditor/Transaction.h"

#include "markdown/ui/codeeditor/TextDocument.h"

namespace vesk
{

Transaction::Undoable::Undoable (TextDocument& documentToUse, Callback onAppliedToUse, const Transaction& editToUse)
    : onApplied (std::move (onAppliedToUse)), edit (editToUse), document (documentToUse)
{
}

bool Transaction::Undoable::perform()
{
    inverse = document.applyEdit (edit);

    if (onApplied)
        onApplied (inverse);

    return true;
}

bool Transaction::Undoable::undo()
{
    edit = document.applyEdit (inverse);

    if (onApplied)
        onApplied (edit);

    return true;
}

} // namespace vesk
