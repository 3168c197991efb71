// The launcher's identity on the desktop, the same for every window it shows:
// - WM_CLASS: the class is the program's id, which its menu entry names in
//   StartupWMClass, so that a task bar or dock ties the windows to the entry
//   and groups them; the instance stays the window's own name (the form's
//   name, "MsgBox" for a message box), which tells the windows apart.
// - The icon at every size the program has it in (the sizes its package
//   installs in the icon theme), so that the desktop shows the size it needs
//   instead of scaling one.
#pragma once

#include "vb/picture.h"

#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Window.H>

#include <memory>
#include <string>
#include <vector>

namespace vb::fltk {

// The program's id: its menu entry's name and its windows' class.
extern const char* const kAppId;

class WindowIdentity {
public:
    // Before the window is first shown: the instance name and the icons (a
    // window's own icon, when it has one, else the program's).
    void Prepare(Fl_Window& window, const std::string& instance, const Picture& ownIcon = Picture());
    // Once the window is shown: FLTK makes the class from the instance name,
    // so the class is set here, before the window manager looks at it.
    void Apply(Fl_Window& window) const;

private:
    std::string instance_;
    std::vector<Picture> pictures_;  // the images share their pixels
    std::vector<std::unique_ptr<Fl_RGB_Image>> icons_;
};

}  // namespace vb::fltk
