// The one application object; constructing it makes it the current one
// before the framework's WinMain starts it.
#include "app/lockvane_app.h"

namespace {

lockvane::CLockvaneApp theApp;

}  // namespace
