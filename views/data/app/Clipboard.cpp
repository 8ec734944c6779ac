/*
 * Offers one copy as a single composite object, so that the receiving program picks Rich Text or
 * the preferred plain text; the locker closes the clipboard on return.
 */
#include "views/data/app/Clipboard.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

namespace qvx::app::dataview {

bool PutTextAndRtfOnClipboard(const std::string& plainUtf8, const std::string& rtf)
{
    wxClipboardLocker locker;
    if (!locker)
        return false;
    auto* both = new wxDataObjectComposite;
    auto* rich = new wxCustomDataObject(wxDataFormat("text/rtf"));
    rich->SetData(rtf.size(), rtf.data());
    both->Add(rich);
    both->Add(new wxTextDataObject(wxString::FromUTF8(plainUtf8)), true);
    return wxTheClipboard->SetData(both);
}

} // namespace qvx::app::dataview
