// A record with two int fields and an array field: values copied out into locals keep
// what they held while the same memory is stored into again.  7 + 6 + 5 = 18.
#include <cstdint>

#include "qelcmain.h"
#include "qelrt.h"

struct _qel_s {
    int32_t _qel_x;
    int32_t _qel_y;
    qel_array _qel_a;
};

extern "C" int32_t _qel_main(void) {
    auto *_qelt__tmp_1 = static_cast<_qel_s *>(qel_alloc(sizeof(_qel_s)));
    _qel_s *_qelv_example = _qelt__tmp_1;
    // A field store takes two steps: the field's address is formed from the record pointer, then
    // the value is written through that address, and each pointer passes through qel_deref first.
    int32_t *_qelt__tmp_2 = &static_cast<_qel_s *>(qel_deref(_qelv_example))->_qel_y;
    *static_cast<int32_t *>(qel_deref(_qelt__tmp_2)) = 5;
    int32_t *_qelt__tmp_3 = &static_cast<_qel_s *>(qel_deref(_qelv_example))->_qel_x;
    *static_cast<int32_t *>(qel_deref(_qelt__tmp_3)) = 6;
    int32_t _qelt__tmp_4 = static_cast<_qel_s *>(qel_deref(_qelv_example))->_qel_x;
    // Holds 6 + 1 = 7 in a local, so it no longer depends on the record.
    int32_t _qelv_x = qel_add(_qelt__tmp_4, 1);
    qel_array *_qelt__tmp_5 = &static_cast<_qel_s *>(qel_deref(_qelv_example))->_qel_a;
    // The address of the array field is formed before this allocation, and the new array is stored
    // through it afterwards.
    qel_array _qelt__tmp_6 = qel_array_alloc(sizeof(int32_t), 4);
    *static_cast<qel_array *>(qel_deref(_qelt__tmp_5)) = _qelt__tmp_6;

    qel_array _qelt__tmp_7 = static_cast<_qel_s *>(qel_deref(_qelv_example))->_qel_a;
    auto *_qelt__tmp_8 = static_cast<int32_t *>(qel_array_sub(_qelt__tmp_7, 0, sizeof(int32_t)));
    *static_cast<int32_t *>(qel_deref(_qelt__tmp_8)) = 5;
    qel_array _qelt__tmp_9 = static_cast<_qel_s *>(qel_deref(_qelv_example))->_qel_a;
    int32_t _qelt__tmp_10 = *static_cast<int32_t *>(qel_array_sub(_qelt__tmp_9, 0, sizeof(int32_t)));
    // A copy of element 0 while it is 5; the store of 3 below goes to the same element and must
    // not change it.
    int32_t _qelv_y = _qelt__tmp_10;
    qel_array _qelt__tmp_11 = static_cast<_qel_s *>(qel_deref(_qelv_example))->_qel_a;
    auto *_qelt__tmp_12 = static_cast<int32_t *>(qel_array_sub(_qelt__tmp_11, 0, sizeof(int32_t)));
    *static_cast<int32_t *>(qel_deref(_qelt__tmp_12)) = 3;

    int32_t _qelt__tmp_13 = static_cast<_qel_s *>(qel_deref(_qelv_example))->_qel_x;
    // 7 + 6 + 5 = 18. Reading element 0 again here instead of using the copy would give 16.
    return qel_add(qel_add(_qelv_x, _qelt__tmp_13), _qelv_y);
}
