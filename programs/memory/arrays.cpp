// Asks for an array of -2 ints.  Should the runtime hand one back, stores 0 to 3 into
// element 3 in turn, reads it back and prints it; a runtime that refuses the negative
// length ends the run inside the allocation.
#include <cstdint>

#include "qelcmain.h"
#include "qeltty.h"

extern "C" int32_t _qel_main(void) {
    qel_array _qelt__tmp_1 = qel_array_alloc(sizeof(int32_t), -2);
    qel_array _qelv_A = _qelt__tmp_1;
    auto *_qelt__tmp_2 = static_cast<int32_t *>(qel_array_sub(_qelv_A, 3, sizeof(int32_t)));
    *static_cast<int32_t *>(qel_deref(_qelt__tmp_2)) = 0;
    auto *_qelt__tmp_3 = static_cast<int32_t *>(qel_array_sub(_qelv_A, 3, sizeof(int32_t)));
    *static_cast<int32_t *>(qel_deref(_qelt__tmp_3)) = 1;
    auto *_qelt__tmp_4 = static_cast<int32_t *>(qel_array_sub(_qelv_A, 3, sizeof(int32_t)));
    *static_cast<int32_t *>(qel_deref(_qelt__tmp_4)) = 2;
    auto *_qelt__tmp_5 = static_cast<int32_t *>(qel_array_sub(_qelv_A, 3, sizeof(int32_t)));
    *static_cast<int32_t *>(qel_deref(_qelt__tmp_5)) = 3;
    int32_t _qelt__tmp_6 = *static_cast<int32_t *>(qel_array_sub(_qelv_A, 3, sizeof(int32_t)));
    printint(_qelt__tmp_6);
    return 0;
}
