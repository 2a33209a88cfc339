// Lockvane's application object: its start-up step runs the main window
// modally, and its command map answers the Help command.
#pragma once

#include <windows.h>

#include "framework/win_app.h"

namespace lockvane {

class CLockvaneApp final : public CWinApp {
public:
    CLockvaneApp() = default;
    ~CLockvaneApp() override = default;

    // The Help command; nothing else reaches the application.
    bool OnCommand(UINT id) override;
    // Runs the main window to its end; FALSE always, so no second loop runs.
    BOOL InitInstance() override;
};

}  // namespace lockvane
