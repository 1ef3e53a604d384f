// Stores 1, "potato chip" and 23 into the fields of one record, then prints the string
// field, the first int field and the second: neither declaration nor store order.
#include <cstdint>

#include "qelcmain.h"
#include "qeltty.h"

struct _qel_test {
    int32_t _qel_a;
    qel_string _qel_b;
    int32_t _qel_c;
};

extern "C" int32_t _qel_main(void) {
    auto *_qelt__tmp_1 = static_cast<_qel_test *>(qel_alloc(sizeof(_qel_test)));
    _qel_test *_qelv_t = _qelt__tmp_1;
    int32_t *_qelt__tmp_2 = &static_cast<_qel_test *>(qel_deref(_qelv_t))->_qel_a;
    *static_cast<int32_t *>(qel_deref(_qelt__tmp_2)) = 1;
    qel_string *_qelt__tmp_3 = &static_cast<_qel_test *>(qel_deref(_qelv_t))->_qel_b;
    *static_cast<qel_string *>(qel_deref(_qelt__tmp_3)) = "potato chip";
    int32_t *_qelt__tmp_4 = &static_cast<_qel_test *>(qel_deref(_qelv_t))->_qel_c;
    *static_cast<int32_t *>(qel_deref(_qelt__tmp_4)) = 23;
    qel_string _qelt__tmp_5 = static_cast<_qel_test *>(qel_deref(_qelv_t))->_qel_b;
    print(_qelt__tmp_5);
    int32_t _qelt__tmp_6 = static_cast<_qel_test *>(qel_deref(_qelv_t))->_qel_a;
    printint(_qelt__tmp_6);
    int32_t _qelt__tmp_7 = static_cast<_qel_test *>(qel_deref(_qelv_t))->_qel_c;
    printint(_qelt__tmp_7);
    return 0;
}
