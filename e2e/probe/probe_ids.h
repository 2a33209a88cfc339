/*
 * Identifiers by which the probe's code reaches its dialog and controls.
 */
#pragma once
#define IDD_PROBE 200
#define IDC_PROBE_ADD 10
#define IDC_PROBE_EDIT 11
#define IDC_PROBE_LIST 12
#define IDC_PROBE_ASK 13
#define IDC_PROBE_OPTION 14
#define IDC_PROBE_EXIT 15
