// Division and remainder truncate toward zero; the smallest int by -1 wraps.
#include <cstdint>

#include "checks.h"
#include "export.h"

namespace {

// The true quotient, 2147483648, is one more than an int32_t can hold, and C++ leaves both / and %
// undefined for this pair, so it must be tested before either operator runs.
bool quotient_overflows(int32_t dividend, int32_t divisor) { return dividend == INT32_MIN && divisor == -1; }

}  // namespace

extern "C" QEL_EXPORT int32_t qel_idiv(int32_t dividend, int32_t divisor) {
    qelrt_check_divisor("qel_idiv", dividend, divisor);
    return quotient_overflows(dividend, divisor) ? INT32_MIN : dividend / divisor;
}

extern "C" QEL_EXPORT int32_t qel_imod(int32_t dividend, int32_t divisor) {
    qelrt_check_divisor("qel_imod", dividend, divisor);
    // INT32_MIN is an exact multiple of -1, so nothing remains.
    return quotient_overflows(dividend, divisor) ? 0 : dividend % divisor;
}
