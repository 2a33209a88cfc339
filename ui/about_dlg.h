// The About box: the product, its version, the maker, and what the file
// format does and does not protect. Everything it shows is in its template.
#pragma once

#include "framework/dialog.h"

namespace lockvane {

class CAboutDlg : public CDialog {
public:
    // Owned by the main window when there is one, like every other box.
    CAboutDlg();
};

}  // namespace lockvane
