// A loaded form under FLTK: its window and one widget per control.
#pragma once

#include "vb/fltk/fltk_identity.h"
#include "vb/forms.h"
#include "vb/toolkit.h"

#include <map>
#include <memory>

class Fl_Group;
class Fl_RGB_Image;
class Fl_Widget;

namespace vb::fltk {

class FormWindow;

class FormWindowPeer final : public vb::FormPeer {
public:
    explicit FormWindowPeer(Form& form);
    ~FormWindowPeer() override;

    void FormChanged(Prop) override;
    void ControlChanged(Control&, Prop) override;
    void Show(bool modal) override;
    void Hide() override;
    int32_t NativeHandle() const override;

    // The control whose widget lies under a window point, or nullptr.
    Control* ControlAt(int x, int y) const;
    Fl_Widget* WidgetOf(Control& control) const;
    Control* ControlOf(const Fl_Widget* widget) const;

private:
    void Build(ControlContainer& container, Fl_Group* group);
    Fl_Widget* MakeWidget(Control& control);
    void Apply(Control& control);
    void ApplyGeometry(Control& control);
    void Reorder(ControlContainer& container);
    void ApplyWindowGeometry();
    void ApplyWindowManagerHints();
    void FocusFirst();
    Control* ControlAtIn(const ControlContainer& container, int x, int y) const;

    Form& form_;
    FormWindow* window_;
    WindowIdentity identity_;
    std::map<Control*, Fl_Widget*> widgets_;
};

}  // namespace vb::fltk
