// Stores 23 into element 3 and then 12 into element 2 of an array of 50 ints, reads
// element 3 and then element 2 back and prints them: 23 shows only if the two elements
// are separate storage.
#include <cstdint>

#include "qelcmain.h"
#include "qeltty.h"

extern "C" int32_t _qel_main(void) {
    qel_array _qelt__tmp_1 = qel_array_alloc(sizeof(int32_t), 50);
    qel_array _qelv_A = _qelt__tmp_1;
    auto *_qelt__tmp_2 = static_cast<int32_t *>(qel_array_sub(_qelv_A, 3, sizeof(int32_t)));
    *static_cast<int32_t *>(qel_deref(_qelt__tmp_2)) = 23;
    auto *_qelt__tmp_3 = static_cast<int32_t *>(qel_array_sub(_qelv_A, 2, sizeof(int32_t)));
    *static_cast<int32_t *>(qel_deref(_qelt__tmp_3)) = 12;
    int32_t _qelt__tmp_4 = *static_cast<int32_t *>(qel_array_sub(_qelv_A, 3, sizeof(int32_t)));
    printint(_qelt__tmp_4);
    int32_t _qelt__tmp_5 = *static_cast<int32_t *>(qel_array_sub(_qelv_A, 2, sizeof(int32_t)));
    printint(_qelt__tmp_5);
    return 0;
}
