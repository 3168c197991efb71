// The message box under FLTK: OK only, no icon, modal.
#pragma once

#include <string>

namespace vb::fltk {

// Shows the text (lines broken at CR LF, CR or LF) with an OK button and
// returns when the user closed the box (OK, Enter, Space, Escape or the close
// box). Other windows take no input meanwhile.
void ShowMessageBox(const std::string& text, const std::string& title);

}  // namespace vb::fltk
