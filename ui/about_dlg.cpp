/*
 * Ties the About box to its dialog template, passing no owner.
 */
#include "ui/about_dlg.h"

#include "ui/res/resource.h"

namespace lockvane {

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX) {}

}  // namespace lockvane
