// The message boxes of a batch run, owned by the main window so that the
// window takes no input while one is open.
#pragma once

#include <windows.h>

#include <string>

#include "core/batch_run.h"

namespace lockvane {

class CMessageBoxPrompt final : public UserPrompt {
public:
    explicit CMessageBoxPrompt(HWND owner) : owner_(owner) {}

    void ShowError(const std::string& text, const std::string& caption) override;
    bool AskYesNo(const std::string& text, const std::string& caption) override;

private:
    HWND owner_ = nullptr;  // not owned
};

}  // namespace lockvane
