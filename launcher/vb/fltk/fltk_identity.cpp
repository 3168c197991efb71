/*
 * Gives a window its desktop identity in two steps. Prepare runs before the first show: it stores
 * the instance name, sets it as FLTK's xclass and hands FLTK the icons. Apply runs once the X
 * window exists and writes the class hint, with kAppId as the class.
 */
#include "vb/fltk/fltk_identity.h"

#include "vb/fltk/fltk_style.h"
#include "vb/picture.h"

#include <FL/x.H>

#include <X11/Xutil.h>

namespace vb::fltk {

const char* const kAppId = KORRIN_APP_ID;

void WindowIdentity::Prepare(Fl_Window& window, const std::string& instance, const Picture& ownIcon)
{
    instance_ = instance;
    window.xclass(instance_.c_str());
    pictures_ = ownIcon.IsEmpty() ? ApplicationIconSizes() : std::vector<Picture>{ownIcon};
    icons_.clear();
    std::vector<const Fl_RGB_Image*> images;
    for (const Picture& picture : pictures_) {
        icons_.push_back(ToImage(picture));
        images.push_back(icons_.back().get());
    }
    // The images point into pictures_, so both vectors must outlive this window's use of them.
    window.icons(images.data(), static_cast<int>(images.size()));
}

void WindowIdentity::Apply(Fl_Window& window) const
{
    const Window xid = fl_xid(&window);
    // Without a display connection or an X window id there is nothing to set yet.
    if (!fl_display || !xid)
        return;
    XClassHint hint;
    // Copies are taken because XClassHint's fields are non-const char pointers.
    std::string instance = instance_;
    std::string appClass = kAppId;
    hint.res_name = instance.data();
    hint.res_class = appClass.data();
    XSetClassHint(fl_display, xid, &hint);
}

}  // namespace vb::fltk
