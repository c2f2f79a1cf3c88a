/*
 * Holds one unowned pointer, null until SetViewHost stores a host.
 */
#include "view/form_view/view_host.h"

namespace {
CViewHost *g_host = nullptr;
}

CViewHost *GetViewHost() { return g_host; }

void SetViewHost(CViewHost *host) { g_host = host; }
