/*
 * Turns key events into the parts Windows key messages carry: a set-1 scan code becomes a US
 * virtual-key code, the key state becomes a message lParam and a message ID, and a virtual key
 * plus the modifier state becomes the character TranslateMessage would produce. Lookups use
 * constant tables: the plain-key table is indexed directly by scan code, the extended keys are
 * searched in order, and the punctuation characters are looked up by virtual key. The functions
 * share no state and can be called in any order.
 */
#include "platform/keyboard.h"

namespace {

// Virtual keys of the set-1 scan codes without the E0 prefix, 0x00 to 0x58.
// The keypad (0x47 to 0x53) is listed with NumLock on.
constexpr UINT kPlainKeys[0x59] = {
    0,          VK_ESCAPE,  '1',        '2',         '3',           '4',        '5',        '6',       // 00
    '7',        '8',        '9',        '0',         VK_OEM_MINUS,  VK_OEM_PLUS, VK_BACK,   VK_TAB,    // 08
    'Q',        'W',        'E',        'R',         'T',           'Y',        'U',        'I',       // 10
    'O',        'P',        VK_OEM_4,   VK_OEM_6,    VK_RETURN,     VK_CONTROL, 'A',        'S',       // 18
    'D',        'F',        'G',        'H',         'J',           'K',        'L',        VK_OEM_1,  // 20
    VK_OEM_7,   VK_OEM_3,   VK_SHIFT,   VK_OEM_5,    'Z',           'X',        'C',        'V',       // 28
    'B',        'N',        'M',        VK_OEM_COMMA, VK_OEM_PERIOD, VK_OEM_2,  VK_SHIFT,   VK_MULTIPLY, // 30
    VK_MENU,    VK_SPACE,   VK_CAPITAL, VK_F1,       VK_F1 + 1,     VK_F1 + 2,  VK_F1 + 3,  VK_F1 + 4, // 38
    VK_F1 + 5,  VK_F1 + 6,  VK_F1 + 7,  VK_F1 + 8,   VK_F1 + 9,     VK_PAUSE,   VK_SCROLL,  VK_NUMPAD0 + 7, // 40
    VK_NUMPAD0 + 8, VK_NUMPAD0 + 9, VK_SUBTRACT, VK_NUMPAD0 + 4, VK_NUMPAD0 + 5, VK_NUMPAD0 + 6, VK_ADD, VK_NUMPAD0 + 1, // 48
    VK_NUMPAD0 + 2, VK_NUMPAD0 + 3, VK_NUMPAD0, VK_DECIMAL, 0,     0,          VK_OEM_102, VK_F11,    // 50
    VK_F12,                                                                                           // 58
};

// The keypad's keys with NumLock off, 0x47 to 0x53.
constexpr UINT kKeypadCursorKeys[0x0D] = {
    VK_HOME, VK_UP, VK_PRIOR, VK_SUBTRACT, VK_LEFT, VK_CLEAR, VK_RIGHT,
    VK_ADD,  VK_END, VK_DOWN, VK_NEXT,     VK_INSERT, VK_DELETE,
};

// scan is the byte that follows the E0 prefix.
struct ExtendedKey {
    BYTE scan;
    UINT vk;
};

// Keys with the E0 prefix.
constexpr ExtendedKey kExtendedKeys[] = {
    {0x1C, VK_RETURN}, {0x1D, VK_CONTROL}, {0x35, VK_DIVIDE}, {0x37, VK_SNAPSHOT},
    {0x38, VK_MENU},   {0x45, VK_NUMLOCK}, {0x47, VK_HOME},   {0x48, VK_UP},
    {0x49, VK_PRIOR},  {0x4B, VK_LEFT},    {0x4D, VK_RIGHT},  {0x4F, VK_END},
    {0x50, VK_DOWN},   {0x51, VK_NEXT},    {0x52, VK_INSERT}, {0x53, VK_DELETE},
    {0x5B, VK_LWIN},   {0x5C, VK_RWIN},    {0x5D, VK_APPS},
};

// The characters a punctuation key types without and with Shift.
struct OemCharacters {
    UINT vk;
    char plain;
    char shifted;
};

constexpr OemCharacters kOemCharacters[] = {
    {VK_OEM_1, ';', ':'},      {VK_OEM_PLUS, '=', '+'}, {VK_OEM_COMMA, ',', '<'},
    {VK_OEM_MINUS, '-', '_'},  {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},
    {VK_OEM_3, '`', '~'},      {VK_OEM_4, '[', '{'},    {VK_OEM_5, '\\', '|'},
    {VK_OEM_6, ']', '}'},      {VK_OEM_7, '\'', '"'},   {VK_OEM_102, '\\', '|'},
};

// Indexed by the digit's value: '1' gives '!', and '0' gives ')'.
constexpr char kShiftedDigits[] = ")!@#$%^&*(";

} // namespace

UINT VirtualKeyForScan(BYTE scan, bool extended, bool numLock)
{
    // A linear search; an extended code that is not listed gives 0.
    if (extended) {
        for (const ExtendedKey& k : kExtendedKeys)
            if (k.scan == scan)
                return k.vk;
        return 0;
    }
    // Codes from 0x59 up give 0, and so do the table's own zero entries (0x00, 0x54 and 0x55).
    if (scan >= sizeof kPlainKeys / sizeof kPlainKeys[0])
        return 0;
    // For example, scan 0x48 with NumLock off gives index 1, VK_UP; with NumLock on it gives
    // VK_NUMPAD0 + 8. The extended 0x48 is found earlier and always gives VK_UP.
    if (!numLock && scan >= 0x47 && scan <= 0x53)
        return kKeypadCursorKeys[scan - 0x47];
    return kPlainKeys[scan];
}

LPARAM KeyMessageLParam(BYTE scan, bool extended, bool up, bool wasDown, bool altDown)
{
    LPARAM l = 1 | (static_cast<LPARAM>(scan) << KF_SCANSHIFT);
    if (extended)
        l |= KF_EXTENDED_BIT;
    if (altDown)
        l |= KF_ALTDOWN_BIT;
    // A release always sets the previous-state bit, because the key was down before it.
    if (wasDown || up)
        l |= KF_REPEAT_BIT;
    if (up)
        l |= KF_UP_BIT;
    return l;
}

UINT KeyMessageFor(UINT virtualKey, bool up, bool altDown, bool ctrlDown)
{
    // F10 and the Alt key itself are always system keys. Alt together with Ctrl counts as an
    // ordinary key.
    const bool system = virtualKey == VK_F10 || virtualKey == VK_MENU || (altDown && !ctrlDown);
    if (system)
        return up ? WM_SYSKEYUP : WM_SYSKEYDOWN;
    return up ? WM_KEYUP : WM_KEYDOWN;
}

int CharacterForKey(UINT virtualKey, bool shift, bool capsLock, bool ctrl)
{
    if (virtualKey >= 'A' && virtualKey <= 'Z') {
        // Ctrl with a letter gives its control code: 'C' - 'A' + 1 = 3.
        if (ctrl)
            return static_cast<int>(virtualKey - 'A' + 1);
        // Shift and CapsLock cancel each other: Shift with CapsLock on gives lower case.
        const bool upper = shift != capsLock;
        return static_cast<int>(upper ? virtualKey : virtualKey - 'A' + 'a');
    }
    // With Ctrl held, every key other than a letter gives no character.
    if (ctrl)
        return 0;
    if (virtualKey >= '0' && virtualKey <= '9')
        return shift ? kShiftedDigits[virtualKey - '0'] : static_cast<int>(virtualKey);
    // Keypad digits give the same digit whether or not Shift is held.
    if (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD0 + 9)
        return static_cast<int>('0' + (virtualKey - VK_NUMPAD0));
    switch (virtualKey) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_BACK: return 8;
    case VK_TAB: return '\t';
    case VK_ESCAPE: return 27;
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
    default: break;
    }
    // Punctuation is checked last; for example, VK_OEM_1 with Shift gives ':'.
    for (const OemCharacters& o : kOemCharacters)
        if (o.vk == virtualKey)
            return shift ? o.shifted : o.plain;
    return 0;
}
