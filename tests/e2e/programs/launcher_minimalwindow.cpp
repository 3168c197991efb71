// The smallest FLTK program that opens a window of the main window's size:
// the yardstick for the launcher's start-up time (bench/launcher_startup.sh).
#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>

int main()
{
    Fl_Double_Window window(566, 427, "Korrin Vireo Demo");
    window.xclass("Minimal");
    window.end();
    window.show();
    return Fl::run();
}
