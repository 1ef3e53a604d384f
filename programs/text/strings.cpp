// Lowers the upper-case letters of "HEllo There!?" one character at a time, through
// char arrays and character codes, and prints the result.
#include <cstdint>

#include "qelcmain.h"
#include "qeltty.h"
#include "string_lower.h"

// Maps only the codes from 'A' to 'Z'; a space, a digit or a letter already in lower case comes
// back unchanged.
extern "C" qel_char _qel_char_tolower(qel_char _qelv_c) {
    int32_t _qelt__tmp_1 = char_ord(_qelv_c);
    int32_t _qelv_ccode = _qelt__tmp_1;
    bool _qelt__tmp_4;
    int32_t _qelt__tmp_2 = char_ord('A');
    // The upper bound is looked at only when the lower one holds, which keeps the short-circuit
    // order of a logical and.
    if (_qelt__tmp_2 <= _qelv_ccode) {
        int32_t _qelt__tmp_3 = char_ord('Z');
        _qelt__tmp_4 = _qelv_ccode <= _qelt__tmp_3;
    } else {
        _qelt__tmp_4 = false;
    }
    if (_qelt__tmp_4) {
        int32_t _qelt__tmp_5 = char_ord('a');
        int32_t _qelt__tmp_6 = char_ord('A');
        // In ASCII the shift is 97 - 65 = 32, so 'H', 72, becomes 104, 'h'.
        int32_t _qelv_shift = qel_sub(_qelt__tmp_5, _qelt__tmp_6);
        qel_char _qelt__tmp_7 = char_chr(qel_add(_qelv_shift, _qelv_ccode));
        return _qelt__tmp_7;
    }
    return _qelv_c;
}

// Reads from one char array and writes to a second, so the argument's text is not written to. An
// empty string skips the loop and leaves just the terminator.
extern "C" qel_string _qel_string_lower(qel_string _qelv_s) {
    int32_t _qelt__tmp_8 = string_length(_qelv_s);
    int32_t _qelv_len = _qelt__tmp_8;
    qel_array _qelt__tmp_9 = string_to_chararray(_qelv_s);
    qel_array _qelv_A = _qelt__tmp_9;
    // One element more than the length, for the closing NUL: 13 characters need 14 elements.
    qel_array _qelt__tmp_10 = qel_array_alloc(sizeof(qel_char), qel_add(_qelv_len, 1));
    qel_array _qelv_B = _qelt__tmp_10;
    for (int32_t _qelv_i = 0; _qelv_i < _qelv_len; _qelv_i = qel_add(_qelv_i, 1)) {
        auto *_qelt__tmp_11 = static_cast<qel_char *>(qel_array_sub(_qelv_B, _qelv_i, sizeof(qel_char)));
        qel_char _qelt__tmp_12 = *static_cast<qel_char *>(qel_array_sub(_qelv_A, _qelv_i, sizeof(qel_char)));
        qel_char _qelt__tmp_13 = _qel_char_tolower(_qelt__tmp_12);
        *static_cast<qel_char *>(qel_deref(_qelt__tmp_11)) = _qelt__tmp_13;
    }
    // The loop stops at index len - 1, so the terminator is stored separately, before the array is
    // turned into a string.
    auto *_qelt__tmp_14 = static_cast<qel_char *>(qel_array_sub(_qelv_B, _qelv_len, sizeof(qel_char)));
    *static_cast<qel_char *>(qel_deref(_qelt__tmp_14)) = 0;
    qel_string _qelt__tmp_15 = string_from_chararray(_qelv_B);
    return _qelt__tmp_15;
}

extern "C" int32_t _qel_main(void) {
    qel_string _qelt__tmp_16 = _qel_string_lower("HEllo There!?");
    print(_qelt__tmp_16);
    return 0;
}
