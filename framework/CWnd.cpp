#include "framework/CWnd.h"

namespace {
CWnd* g_mainWnd = nullptr;
}

CWnd* AfxGetMainWnd() { return g_mainWnd; }
void AfxSetMainWnd(CWnd* wnd) { g_mainWnd = wnd; }
