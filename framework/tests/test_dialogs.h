// The framework tests' own dialog templates.
#pragma once

#define IDD_TEST_MAIN 200
#define IDD_TEST_BOX 201
#define IDD_TEST_MISSING 299

#define IDC_TEST_EDIT 1001
#define IDC_TEST_BUTTON 1002
