// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Translate.h"
#include "framework/MessageBox.h"

#include <cstdio>

namespace {

MessageBoxHandler& Handler()
{
    static MessageBoxHandler handler = StderrMessageBox;
    return handler;
}

} // namespace

const CString& AfxGetAppName()
{
    static const CString name("Norvik");
    return name;
}

int StderrMessageBox(const MessageBoxRequest& request)
{
    std::string text = request.text.str();
    // Box texts break lines with CR LF; a terminal wants LF alone.
    for (size_t p; (p = text.find("\r\n")) != std::string::npos;)
        text.erase(p, 1);
    const CString caption = request.caption.IsEmpty() ? AfxGetAppName() : CString(fw::Tr(request.caption));
    std::fprintf(stderr, "%s: %s\n", static_cast<LPCTSTR>(caption), text.c_str());
    return UnattendedAnswer(request.type);
}

int UnattendedAnswer(UINT type)
{
    switch (type & 0x0F) {
    case MB_YESNO:
        return IDNO;
    case MB_YESNOCANCEL:
        return IDCANCEL;
    default:
        return IDOK;
    }
}

int FwMessageBox(CWnd* owner, const CString& text, const CString& caption, UINT type)
{
    return Handler()(MessageBoxRequest{owner, text, caption, type});
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler)
{
    MessageBoxHandler previous = std::move(Handler());
    Handler() = handler ? std::move(handler) : MessageBoxHandler(StderrMessageBox);
    return previous;
}
