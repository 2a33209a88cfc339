#include "app/lockvane_app.h"

#include "framework/command_ids.h"
#include "ui/lockvane_dlg.h"

namespace lockvane {

namespace {

struct AppCommand {
    UINT id;
    void (CWinApp::*handler)();
};

const AppCommand kCommandMap[] = {
    {kHelpCommand, &CWinApp::OnHelp},
};

}  // namespace

bool CLockvaneApp::OnCommand(UINT id) {
    for (const AppCommand& command : kCommandMap) {
        if (command.id == id) {
            (this->*command.handler)();
            return true;
        }
    }
    return CWinApp::OnCommand(id);
}

BOOL CLockvaneApp::InitInstance() {
    Enable3dControls();
    // The dialog object is this step's and ends with it; its destruction
    // also drops the main-window reference if the window never existed.
    CLockvaneDlg dialog(nullptr);
    SetMainWindow(&dialog);
    dialog.DoModal();
    return FALSE;
}

}  // namespace lockvane
