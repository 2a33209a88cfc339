// Resource identifiers, shared by the resource script and the code.
#pragma once

#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_MAIN 102
#define IDR_MAINFRAME 128

#define IDM_ABOUTBOX 0x0010

#define IDC_FILE_LIST 1001
#define IDC_ADD_FILES 1002
#define IDC_REMOVE_FILE 1003
#define IDC_ASK_OVERWRITE 1004
#define IDC_PASSWORD 1005
#define IDC_VERIFY 1006
#define IDC_RUN 1007
#define IDC_EXIT 1008
#define IDC_DELETE_SOURCES 1009
#define IDC_WEB 1010
