// Access keys by the key's place on the keyboard. FLTK matches an access key
// ("&1", "&E") with the character the key typed, so letters follow the
// layout: Alt and the key that types "e" is Alt+E on every layout. Digits do
// not: on a French (AZERTY) layout the key marked "1" types "&" and gives
// "1" only with Shift, so Alt and that key would match nothing. As other
// toolkits do, a key that matched nothing by its character is tried once more
// by the digit it carries at another shift level.
#pragma once

class Fl_Window;

namespace vb::fltk {

// On the window thread, for an FL_SHORTCUT that the window's widgets did not
// take with Alt held: offers it to the window again as the digit on the
// pressed key. Returns the window's answer; 0 when the key carries no other
// digit.
int ShortcutByKeyDigit(Fl_Window& window);

}  // namespace vb::fltk
