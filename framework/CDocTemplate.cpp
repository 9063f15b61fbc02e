// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Translate.h"
#include "framework/CDocTemplate.h"

#include <utility>

#include "framework/CDocument.h"

namespace fw {

const char kUntitled[] = NT("Senza nome");

namespace {
PromptFileNameHandler& FileNameHandler()
{
    static PromptFileNameHandler handler;
    return handler;
}
RecentFileHandler& RecentHandler()
{
    static RecentFileHandler handler;
    return handler;
}
} // namespace

PromptFileNameHandler SetPromptFileNameHandler(PromptFileNameHandler handler)
{
    PromptFileNameHandler previous = std::move(FileNameHandler());
    FileNameHandler() = std::move(handler);
    return previous;
}

BOOL DoPromptFileName(PromptFileName& request)
{
    return FileNameHandler() ? FileNameHandler()(request) : FALSE;
}

RecentFileHandler SetRecentFileHandler(RecentFileHandler handler)
{
    return std::exchange(RecentHandler(), std::move(handler));
}

void AddToRecentFileList(const CString& path)
{
    if (RecentHandler())
        RecentHandler()(path);
}

} // namespace fw

CDocTemplate::CDocTemplate(UINT idResource, const CString& docStrings, DocumentFactory makeDocument,
                           FrameFactory makeFrame, ViewFactory makeView)
    : m_makeDocument(std::move(makeDocument)), m_makeFrame(std::move(makeFrame)), m_makeView(std::move(makeView)),
      m_nIDResource(idResource),
      m_strDocStrings(docStrings)
{
}

BOOL CDocTemplate::GetDocString(CString& text, DocStringIndex index) const
{
    const std::string& all = m_strDocStrings.str();
    size_t start = 0;
    for (int i = 0; i < index; ++i) {
        const size_t nl = all.find('\n', start);
        if (nl == std::string::npos) {
            text.Empty();
            return FALSE;
        }
        start = nl + 1;
    }
    const size_t end = all.find('\n', start);
    text = CString(all.substr(start, end == std::string::npos ? std::string::npos : end - start));
    return !text.IsEmpty();
}

void CDocTemplate::SetDefaultTitle(CDocument* doc) const
{
    CString title;
    if (!GetDocString(title, docName))
        title = fw::Tr(fw::kUntitled);
    doc->SetTitle(title);
}
